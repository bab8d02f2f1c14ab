-- A 1 MiB string built from 65,536 pieces of 16 characters, each piece made afresh.
-- Lua builds long strings through a table (repeated .. would copy the whole string).
local parts = {}
for i = 1, 65536 do
    parts[#parts + 1] = "piece-" .. string.sub("0000000000" .. tostring(i), -10)
end
local s = table.concat(parts)
print(#s)
