-- 100,000 pseudo-random numbers sorted in an array by quicksort (the same algorithm as
-- sort.SBS; neither uses a built-in sort).
local a = {}

local function quicksort(lo, hi)
    while lo < hi do
        local i, j = lo, hi
        local pivot = a[(lo + hi) // 2]
        while i <= j do
            while a[i] < pivot do i = i + 1 end
            while a[j] > pivot do j = j - 1 end
            if i <= j then
                a[i], a[j] = a[j], a[i]
                i = i + 1
                j = j - 1
            end
        end
        if j - lo < hi - i then
            quicksort(lo, j)
            lo = i
        else
            quicksort(i, hi)
            hi = j
        end
    end
end

local x = 12345
for i = 1, 100000 do
    x = (x * 1103 + 12345) % 1000003
    a[i] = x
end
quicksort(1, 100000)
for i = 2, 100000 do
    if a[i - 1] > a[i] then print("not sorted at", i) end
end
print(a[1], a[50000], a[100000])
