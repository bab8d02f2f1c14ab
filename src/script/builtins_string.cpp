// String functions: Len Left Right Mid InStr InStrRev LCase UCase Trim LTrim RTrim Replace
// StrComp StrReverse Space String Chr Asc Str Val Hex Oct, and the Mid statement's helper.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "script/builtins.h"
#include "script/convert.h"
#include "script/errors.h"
#include "script/operators.h"
#include "script/vm.h"

namespace Script {

// Implements the string built-ins, the Mid statement's helper and the Format entry, all in one
// static table served by stringBuiltins. Arguments are converted with toStr and toLong.
// checkedCount and compareMode raise invalid call for negative counts and for compare modes other
// than 0 or 1. Many functions return Null when their first argument is Null. Positions seen by
// scripts are 1-based and are turned into 0-based offsets just before each std::string call.
std::string formatValue(const Value& v, const std::string& format);  // builtins_format.cpp

namespace {

Value text(std::string s) {
    return Value::str(std::move(s));
}

// Null in gives Null out for the functions that VBA lets pass it through.
bool nullIn(std::span<Value> a) {
    return !a.empty() && a[0].isNull();
}

// Counts are checked before use because a negative int32_t cast to size_t would become a huge
// length.
size_t checkedCount(int32_t n) {
    if (n < 0)
        throw RuntimeError(kErrInvalidCall);
    return size_t(n);
}

// The compare argument at index i must be 0 for binary or 1 for text comparison. When it is absent
// or missing, the VM's compareText setting applies.
bool compareMode(Vm& vm, std::span<Value> a, size_t i) {
    if (i < a.size() && !isMissing(a[i])) {
        int32_t m = toLong(a[i]);
        if (m < 0 || m > 1)
            throw RuntimeError(kErrInvalidCall);
        return m == 1;
    }
    return vm.compareText();
}

// Finds needle in hay from `from`; text mode folds the case of both first.
size_t findText(const std::string& hay, const std::string& needle, size_t from, bool textMode) {
    if (needle.size() > hay.size() || from > hay.size())
        return std::string::npos;
    if (!textMode)
        return hay.find(needle, from);
    std::string h(hay), n(needle);
    for (char& c : h)
        c = char(lowerAnsi(static_cast<unsigned char>(c)));
    for (char& c : n)
        c = char(lowerAnsi(static_cast<unsigned char>(c)));
    return h.find(n, from);
}

Value fnLen(Vm&, std::span<Value> a) {
    if (nullIn(a))
        return Value::null();
    if (a[0].isString())
        return Value::lng(int32_t(a[0].asString().size()));
    return Value::lng(int32_t(toStr(a[0]).size()));
}

Value fnLeft(Vm&, std::span<Value> a) {
    if (nullIn(a))
        return Value::null();
    std::string s = toStr(a[0]);
    size_t n = checkedCount(toLong(a[1]));
    return text(s.substr(0, n));
}

Value fnRight(Vm&, std::span<Value> a) {
    if (nullIn(a))
        return Value::null();
    std::string s = toStr(a[0]);
    size_t n = checkedCount(toLong(a[1]));
    return text(n >= s.size() ? s : s.substr(s.size() - n));
}

Value fnMid(Vm&, std::span<Value> a) {
    if (nullIn(a))
        return Value::null();
    std::string s = toStr(a[0]);
    int32_t start = toLong(a[1]);
    if (start < 1)
        throw RuntimeError(kErrInvalidCall);
    // A missing length means the rest of the string. For example, Mid("hello", 2, 3) takes
    // substr(1, 3), which is "ell", and a start past the end gives "".
    size_t len = a.size() > 2 && !isMissing(a[2]) ? checkedCount(toLong(a[2])) : std::string::npos;
    if (size_t(start) > s.size())
        return text(std::string());
    return text(s.substr(size_t(start) - 1, len));
}

// Mid(s, start[, length]) = replacement: returns the new s.
Value fnMidAssign(Vm&, std::span<Value> a) {
    std::string s = toStr(a[0]);
    int32_t start = toLong(a[1]);
    // An empty s accepts start 1, and then n is 0, so nothing changes. The string never grows.
    // Example: "abcdef", start 3, length missing, "XYZW" gives n = min(4, 4, 4) = 4 and the result
    // "abXYZW".
    if (start < 1 || size_t(start) > s.size() + (s.empty() ? 1 : 0))
        throw RuntimeError(kErrInvalidCall);
    std::string r = toStr(a[3]);
    size_t len = isMissing(a[2]) ? r.size() : checkedCount(toLong(a[2]));
    size_t pos = size_t(start) - 1;
    size_t n = std::min({len, r.size(), s.size() - pos});
    s.replace(pos, n, r.substr(0, n));
    return text(std::move(s));
}

// With three or more arguments, the first one is the start position; with two, the search starts
// at 1.
Value fnInStr(Vm& vm, std::span<Value> a) {
    // InStr([start,] hay, needle[, compare])
    size_t i = 0;
    int32_t start = 1;
    if (a.size() >= 3 || (a.size() == 2 && false)) {
        if (a[0].isNull())
            throw RuntimeError(kErrInvalidUseOfNull);
        start = toLong(a[0]);
        i = 1;
    }
    if (a.size() < i + 2)
        throw RuntimeError(kErrWrongArgs);
    if (start < 1)
        throw RuntimeError(kErrInvalidCall);
    if (a[i].isNull() || a[i + 1].isNull())
        return Value::null();
    std::string hay = toStr(a[i]), needle = toStr(a[i + 1]);
    bool textMode = compareMode(vm, a, i + 2);
    // A start one past the end is still allowed, so an empty needle returns that start. A start
    // further out returns 0.
    if (size_t(start) > hay.size() + 1)
        return Value::lng(0);
    if (needle.empty())
        return Value::lng(start);
    // Example: InStr(3, "abcabc", "bc") searches from offset 2, finds offset 4, and returns 5.
    size_t pos = findText(hay, needle, size_t(start) - 1, textMode);
    return Value::lng(pos == std::string::npos ? 0 : int32_t(pos + 1));
}

Value fnInStrRev(Vm& vm, std::span<Value> a) {
    // InStrRev(hay, needle[, start[, compare]])
    if (a[0].isNull() || a[1].isNull())
        return Value::null();
    std::string hay = toStr(a[0]), needle = toStr(a[1]);
    int32_t start = argLong(a, 2, -1);
    if (start == 0 || start < -1)
        throw RuntimeError(kErrInvalidCall);
    bool textMode = compareMode(vm, a, 3);
    // A start of -1 means the whole string; a larger start is clipped to the length.
    size_t limit = start == -1 ? hay.size() : std::min(hay.size(), size_t(start));
    if (needle.empty())
        return Value::lng(int32_t(limit));
    if (needle.size() > limit)
        return Value::lng(0);
    // The scan runs backward from the last offset where the needle fits. For "abcabc" and "bc"
    // with limit 6, i starts at 4, matches, and returns 5.
    for (size_t i = limit - needle.size() + 1; i-- > 0;) {
        if (compareStrings(std::string_view(hay).substr(i, needle.size()), needle, textMode) == 0)
            return Value::lng(int32_t(i + 1));
    }
    return Value::lng(0);
}

Value fnLCase(Vm&, std::span<Value> a) {
    if (nullIn(a))
        return Value::null();
    std::string s = toStr(a[0]);
    for (char& c : s)
        c = char(lowerAnsi(static_cast<unsigned char>(c)));
    return text(std::move(s));
}

Value fnUCase(Vm&, std::span<Value> a) {
    if (nullIn(a))
        return Value::null();
    std::string s = toStr(a[0]);
    for (char& c : s)
        c = char(upperAnsi(static_cast<unsigned char>(c)));
    return text(std::move(s));
}

// Only the space character is trimmed; tabs and line breaks stay.
Value trimmed(std::span<Value> a, bool left, bool right) {
    if (nullIn(a))
        return Value::null();
    std::string s = toStr(a[0]);
    size_t b = 0, e = s.size();
    if (left)
        while (b < e && s[b] == ' ')
            ++b;
    if (right)
        while (e > b && s[e - 1] == ' ')
            --e;
    return text(s.substr(b, e - b));
}
Value fnTrim(Vm&, std::span<Value> a) {
    return trimmed(a, true, true);
}
Value fnLTrim(Vm&, std::span<Value> a) {
    return trimmed(a, true, false);
}
Value fnRTrim(Vm&, std::span<Value> a) {
    return trimmed(a, false, true);
}

Value fnReplace(Vm& vm, std::span<Value> a) {
    // Replace(s, find, with[, start[, count[, compare]]])
    if (nullIn(a))
        return Value::null();
    std::string s = toStr(a[0]), find = toStr(a[1]), with = toStr(a[2]);
    int32_t start = argLong(a, 3, 1);
    int32_t count = argLong(a, 4, -1);
    if (start < 1 || count < -1)
        throw RuntimeError(kErrInvalidCall);
    bool textMode = compareMode(vm, a, 5);
    if (size_t(start) > s.size())
        return text(std::string());
    // Example: Replace("aXbXc", "X", "-", 3) keeps "bXc" and returns "b-c". A start past the end
    // returns "".
    s = s.substr(size_t(start) - 1);  // as VBA: the result starts at `start`
    if (find.empty() || count == 0)
        return text(std::move(s));
    std::string out;
    size_t pos = 0;
    int32_t done = 0;
    while (count < 0 || done < count) {
        // The search resumes after each inserted replacement, so replacement text is never
        // searched again.
        size_t hit = findText(s, find, pos, textMode);
        if (hit == std::string::npos)
            break;
        out.append(s, pos, hit - pos);
        out += with;
        // The output's size goes to MemoryBudget::ensureRoom after each replacement, so growth is
        // checked as it happens rather than only at the end.
        MemoryBudget::ensureRoom(out.size());
        pos = hit + find.size();
        ++done;
    }
    out.append(s, pos, std::string::npos);
    return text(std::move(out));
}

Value fnStrComp(Vm& vm, std::span<Value> a) {
    if (a[0].isNull() || a[1].isNull())
        return Value::null();
    bool textMode = compareMode(vm, a, 2);
    return Value::integer(int16_t(compareStrings(toStr(a[0]), toStr(a[1]), textMode)));
}

Value fnStrReverse(Vm&, std::span<Value> a) {
    std::string s = toStr(a[0]);
    return text(std::string(s.rbegin(), s.rend()));
}

// The budget check comes before the allocation of n characters.
Value repeated(int32_t count, char c) {
    size_t n = checkedCount(count);
    MemoryBudget::ensureRoom(n);
    return text(std::string(n, c));
}

Value fnSpace(Vm&, std::span<Value> a) {
    return repeated(toLong(a[0]), ' ');
}

Value fnString(Vm&, std::span<Value> a) {
    if (a[1].isNull())
        return Value::null();
    char c;
    // A string argument supplies its first character, and an empty string raises invalid call. A
    // number supplies its low byte, so 321 & 0xFF gives 65.
    if (a[1].isString()) {
        if (a[1].asString().empty())
            throw RuntimeError(kErrInvalidCall);
        c = a[1].asString()[0];
    } else {
        c = char(toLong(a[1]) & 0xFF);
    }
    return repeated(toLong(a[0]), c);
}

Value fnChr(Vm&, std::span<Value> a) {
    int32_t code = toLong(a[0]);
    if (code < 0 || code > 255)
        throw RuntimeError(kErrInvalidCall);
    return text(std::string(1, char(code)));
}

Value fnAsc(Vm&, std::span<Value> a) {
    std::string s = toStr(a[0]);
    if (s.empty())
        throw RuntimeError(kErrInvalidCall);
    // The cast through unsigned char makes bytes above 127 give 128 to 255 rather than negative
    // codes.
    return Value::integer(int16_t(static_cast<unsigned char>(s[0])));
}

Value fnStr(Vm&, std::span<Value> a) {
    if (nullIn(a))
        return Value::null();
    // Double and Date values use the Double conversion, while other numeric types keep their own
    // text. A non-negative result gets a leading space, so Str(5) gives " 5".
    std::string s = toStr(Value::dbl(toDouble(a[0])));
    if (a[0].isNumeric() && a[0].type() != Type::Double && a[0].type() != Type::Date)
        s = toStr(a[0]);
    if (s[0] != '-')
        s.insert(s.begin(), ' ');
    return text(std::move(s));
}

Value fnVal(Vm&, std::span<Value> a) {
    // The longest leading number, spaces ignored; "12abc" is 12, "abc" is 0.
    std::string s = toStr(a[0]);
    std::string digits;
    for (char c : s) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            digits += c;
    }
    // A leading '&' plus one more character is followed by as many hex digits as there are, and
    // that prefix is handed to parseNumber.
    if (digits.size() > 2 && digits[0] == '&') {
        size_t end = 2;
        while (end < digits.size() && std::isxdigit(static_cast<unsigned char>(digits[end])))
            ++end;
        double d;
        if (parseNumber(digits.substr(0, end), d))
            return Value::dbl(d);
        return Value::dbl(0);
    }
    // One forward pass over sign, digits, "." and an exponent that has digits.
    size_t i = 0, end = 0;
    if (i < digits.size() && (digits[i] == '+' || digits[i] == '-'))
        ++i;
    auto isDigit = [&](size_t k) {
        return k < digits.size() && std::isdigit(static_cast<unsigned char>(digits[k]));
    };
    while (isDigit(i))
        end = ++i;
    if (i < digits.size() && digits[i] == '.') {
        ++i;
        while (isDigit(i))
            end = ++i;
    }
    // An e, E, d or D extends the number only when digits follow it, after an optional sign. So
    // "1e5" reads the whole exponent, "1e" reads as 1, and "." alone or "-" alone gives 0.
    if (end > 0 && i < digits.size() &&
        (digits[i] == 'e' || digits[i] == 'E' || digits[i] == 'd' || digits[i] == 'D')) {
        size_t k = i + 1;
        if (k < digits.size() && (digits[k] == '+' || digits[k] == '-'))
            ++k;
        if (isDigit(k)) {
            while (isDigit(k))
                ++k;
            end = k;
        }
    }
    double d = 0;
    if (end > 0 && parseNumber(digits.substr(0, end), d))
        return Value::dbl(d);
    return Value::dbl(0);
}

Value radix(std::span<Value> a, const char* fmt) {
    if (nullIn(a))
        return Value::null();
    int32_t n = toLong(a[0]);
    char buf[16];
    // Integer values, and negatives from -32768 to -1 whose type is not Long, are shown as 16-bit
    // two's complement. So Hex(CInt(-1)) gives "FFFF", while Hex(CLng(-1)) gives "FFFFFFFF".
    uint32_t u =
        (a[0].type() == Type::Integer || (n >= -32768 && n < 0 && a[0].type() != Type::Long))
            ? uint32_t(uint16_t(n))
            : uint32_t(n);
    std::snprintf(buf, sizeof buf, fmt, u);
    return text(buf);
}
Value fnHex(Vm&, std::span<Value> a) {
    return radix(a, "%X");
}
Value fnOct(Vm&, std::span<Value> a) {
    return radix(a, "%o");
}

Value fnFormat(Vm&, std::span<Value> a) {
    // A Null value formats as an empty string rather than Null.
    if (nullIn(a))
        return text(std::string());
    return text(formatValue(a[0], argString(a, 1)));
}

const Builtin kStringBuiltins[] = {
    {"len", 1, 1, fnLen},
    {"left", 2, 2, fnLeft},
    {"right", 2, 2, fnRight},
    {"mid", 2, 3, fnMid},
    {"(midassign)", 4, 4, fnMidAssign},
    {"instr", 2, 4, fnInStr},
    {"instrrev", 2, 4, fnInStrRev},
    {"lcase", 1, 1, fnLCase},
    {"ucase", 1, 1, fnUCase},
    {"trim", 1, 1, fnTrim},
    {"ltrim", 1, 1, fnLTrim},
    {"rtrim", 1, 1, fnRTrim},
    {"replace", 3, 6, fnReplace},
    {"strcomp", 2, 3, fnStrComp},
    {"strreverse", 1, 1, fnStrReverse},
    {"space", 1, 1, fnSpace},
    {"string", 2, 2, fnString},
    {"chr", 1, 1, fnChr},
    {"asc", 1, 1, fnAsc},
    {"str", 1, 1, fnStr},
    {"val", 1, 1, fnVal},
    {"hex", 1, 1, fnHex},
    {"oct", 1, 1, fnOct},
    {"format", 1, 2, fnFormat},
};

}  // namespace

std::span<const Builtin> stringBuiltins() {
    return kStringBuiltins;
}

}  // namespace Script
