// Arrays: UBound LBound Array Split Join Filter.
#include "script/builtins.h"
#include "script/convert.h"
#include "script/errors.h"
#include "script/operators.h"
#include "script/vm.h"

namespace Script {

namespace {

// Implements the array built-ins as one static table that arrayBuiltins hands to the shared
// registry. UBound and LBound read one bounds entry, picked by an optional 1-based dimension
// argument. Array, Split and Filter collect Values in a vector and pass it to listOf, which builds
// a one-dimensional array from it. Join and Filter accept only one-dimensional arrays. Split and
// Filter take an optional compare argument in which 1 means text comparison; without it they use
// the VM's compareText setting.
const ArrayBlock& arrayArg(const Value& v) {
    if (!v.isArray())
        throw RuntimeError(kErrTypeMismatch);
    return *v.asArray();
}

// The dimension defaults to 1. For a two-dimensional array, UBound(a, 2) reads bounds[1], while a
// dimension of 0 or 3 raises a subscript error.
const ArrayBound& dimension(std::span<Value> a) {
    const ArrayBlock& arr = arrayArg(a[0]);
    int32_t dim = argLong(a, 1, 1);
    if (dim < 1 || size_t(dim) > arr.bounds.size())
        throw RuntimeError(kErrSubscript);
    return arr.bounds[dim - 1];
}

Value fnUBound(Vm&, std::span<Value> a) {
    return Value::lng(dimension(a).upper);
}
Value fnLBound(Vm&, std::span<Value> a) {
    return Value::lng(dimension(a).lower);
}

// The upper bound is lower + count - 1, so an empty vector with lower 0 gives bounds 0 to -1,
// which is an empty array.
Value listOf(std::vector<Value> items, int32_t lower) {
    ArrayBlock* arr = newArray({ArrayBound{lower, lower + int32_t(items.size()) - 1}}, Type::Empty);
    for (size_t i = 0; i < items.size(); ++i)
        arr->items[i] = std::move(items[i]);
    return Value::array(arr);
}

Value fnArray(Vm& vm, std::span<Value> a) {
    std::vector<Value> items(a.begin(), a.end());
    // Array takes its lower bound from the program's optionBase; Split and Filter always start at
    // 0.
    return listOf(std::move(items), vm.program().optionBase);
}

Value fnSplit(Vm& vm, std::span<Value> a) {
    // Split(text[, delimiter[, limit[, compare]]])
    std::string s = toStr(a[0]);
    std::string delim = a.size() > 1 && !isMissing(a[1]) ? toStr(a[1]) : " ";
    int32_t limit = argLong(a, 2, -1);
    bool textMode = a.size() > 3 && !isMissing(a[3]) ? toLong(a[3]) == 1 : vm.compareText();
    std::vector<Value> parts;
    // Empty text yields an empty array rather than an array holding one empty string.
    if (s.empty())
        return listOf({}, 0);
    if (delim.empty() || limit == 1)
        return listOf({Value::str(s)}, 0);
    size_t pos = 0;
    // With a positive limit n the loop stops after n - 1 pieces, and the rest of the text becomes
    // the last piece: Split("a,b,c", ",", 2) gives "a" and "b,c". The default of -1 splits at
    // every match.
    while (limit < 0 || int32_t(parts.size()) < limit - 1) {
        size_t hit = std::string::npos;
        // The delimiter is matched by sliding a window one byte at a time, so compareStrings can
        // apply text mode to each candidate.
        for (size_t i = pos; i + delim.size() <= s.size(); ++i) {
            if (compareStrings(std::string_view(s).substr(i, delim.size()), delim, textMode) == 0) {
                hit = i;
                break;
            }
        }
        if (hit == std::string::npos)
            break;
        parts.push_back(Value::str(s.substr(pos, hit - pos)));
        pos = hit + delim.size();
    }
    parts.push_back(Value::str(s.substr(pos)));
    return listOf(std::move(parts), 0);
}

Value fnJoin(Vm&, std::span<Value> a) {
    const ArrayBlock& arr = arrayArg(a[0]);
    if (arr.bounds.size() > 1)
        throw RuntimeError(kErrInvalidCall);
    std::string delim = a.size() > 1 && !isMissing(a[1]) ? toStr(a[1]) : " ";
    std::string out;
    for (size_t i = 0; i < arr.items.size(); ++i) {
        if (i)
            out += delim;
        out += toStr(arr.items[i]);
        MemoryBudget::ensureRoom(out.size());
    }
    return Value::str(std::move(out));
}

Value fnFilter(Vm& vm, std::span<Value> a) {
    // Filter(array, match[, include[, compare]])
    const ArrayBlock& arr = arrayArg(a[0]);
    if (arr.bounds.size() > 1)
        throw RuntimeError(kErrInvalidCall);
    std::string match = toStr(a[1]);
    bool include = a.size() > 2 && !isMissing(a[2]) ? toBool(a[2]) : true;
    bool textMode = a.size() > 3 && !isMissing(a[3]) ? toLong(a[3]) == 1 : vm.compareText();
    std::vector<Value> kept;
    for (const Value& item : arr.items) {
        std::string s = toStr(item);
        bool found = false;
        // An empty match string is found at offset 0 of every item, so an empty match with include
        // true keeps all items.
        for (size_t i = 0; i + match.size() <= s.size() && !found; ++i) {
            found =
                compareStrings(std::string_view(s).substr(i, match.size()), match, textMode) == 0;
        }
        // Kept items are stored as their string conversions, so numbers in the source array come
        // back as String values.
        if (found == include)
            kept.push_back(Value::str(s));
    }
    return listOf(std::move(kept), 0);
}

const Builtin kArrayBuiltins[] = {
    {"ubound", 1, 2, fnUBound}, {"lbound", 1, 2, fnLBound}, {"array", 0, 255, fnArray},
    {"split", 1, 4, fnSplit},   {"join", 1, 2, fnJoin},     {"filter", 2, 4, fnFilter},
};

}  // namespace

std::span<const Builtin> arrayBuiltins() {
    return kArrayBuiltins;
}

}  // namespace Script
