#include "script/convert.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "script/errors.h"

namespace Script {

namespace {

// Lengths are compared first, then each byte is folded with std::tolower on its unsigned value;
// this is used for the words "true" and "false".
bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Only spaces and tabs are stripped, so a line break at either end makes a number or date text
// fail.
std::string_view trimSpaces(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Digits are accumulated in 64 bits and the text is rejected as soon as the value passes 32 bits,
// so &H100000000 fails. The width follows the value: &H8000 gives -32768, while &H10000 gives
// 65536 as a Long. Leading zeros still count toward the 24-character cap.
bool parseRadix(std::string_view s, int radix, double& out) {
    if (s.empty() || s.size() > 24)
        return false;
    uint64_t n = 0;
    for (char c : s) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        // A digit too large for the base is rejected, so &O8 fails, and letters can pass only in
        // base 16.
        if (digit >= radix)
            return false;
        n = n * radix + digit;
        if (n > 0xFFFFFFFFull)
            return false;
    }
    // As VBA: &HFFFF fits 16 bits and means -1; up to 32 bits the value wraps as a Long.
    if (n <= 0xFFFF)
        out = int16_t(uint16_t(n));
    else
        out = int32_t(uint32_t(n));
    return true;
}

// Returns the days from 1970-01-01 to a proleptic Gregorian date. The year is shifted to begin in
// March so that the leap day comes last, then split into 400-year eras of 146097 days. 719468
// moves the zero of the count, so (1970, 1, 1) gives 0.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Inverse of daysFromCivil: it undoes the same era, year-of-era and March-based day-of-year split,
// then moves January and February back into the following civil year.
void civilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe + era * 400 + (m <= 2));
}

// Day count of serial 0; a serial date is daysFromCivil of the date minus this value.
const int64_t kEpochDays = daysFromCivil(1899, 12, 30);

}  // namespace

// ASCII capitals and the 0xC0–0xDE block shift up by 32, except 0xD7, which is left unchanged; the
// four letters outside those blocks are mapped one by one.
unsigned char lowerAnsi(unsigned char c) {
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 32;
    switch (c) {
        case 0x8A:
            return 0x9A;
        case 0x8C:
            return 0x9C;
        case 0x8E:
            return 0x9E;
        case 0x9F:
            return 0xFF;
        default:
            return c;
    }
}

// Mirrors lowerAnsi, so upperAnsi(lowerAnsi(c)) returns c for each byte that lowerAnsi changes.
unsigned char upperAnsi(unsigned char c) {
    if (c >= 'a' && c <= 'z')
        return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 32;
    switch (c) {
        case 0x9A:
            return 0x8A;
        case 0x9C:
            return 0x8C;
        case 0x9E:
            return 0x8E;
        case 0xFF:
            return 0x9F;
        default:
            return c;
    }
}

// std::nearbyint follows the rounding mode in effect, so for example 2.5 gives 2, 3.5 gives 4 and
// -2.5 gives -2.
double roundHalfEven(double d) {
    double r = std::nearbyint(d);  // default rounding mode: to nearest, ties to even
    return r;
}

// Copies the accepted characters into buf and checks the grammar itself, so strtod never sees hex,
// "inf" or trailing text. An exponent marked with "d" or "D" is rewritten to "e": " -1.5D3 "
// becomes "-1.5e3" and yields -1500. "1." and ".5" pass, while "." and "1e" fail.
bool parseNumber(std::string_view text, double& out) {
    std::string_view s = trimSpaces(text);
    if (s.empty())
        return false;
    // The prefix needs at least one character after it; "&H" alone falls through to the decimal
    // path and fails there for lack of digits.
    if (s.size() > 2 && s[0] == '&') {
        if (s[1] == 'H' || s[1] == 'h')
            return parseRadix(s.substr(2), 16, out);
        if (s[1] == 'O' || s[1] == 'o')
            return parseRadix(s.substr(2), 8, out);
        return false;
    }
    std::string buf;
    size_t i = 0;
    if (s[i] == '+' || s[i] == '-')
        buf += s[i++];
    bool digits = false;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
        buf += s[i++], digits = true;
    if (i < s.size() && s[i] == '.') {
        buf += s[i++];
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            buf += s[i++], digits = true;
    }
    if (!digits)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        buf += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            buf += s[i++];
        bool expDigits = false;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            buf += s[i++], expDigits = true;
        if (!expDigits)
            return false;
    }
    if (i != s.size())
        return false;
    char* end = nullptr;
    out = std::strtod(buf.c_str(), &end);
    // Well-formed text such as "1e999" overflows strtod to infinity and is rejected here as a
    // failed parse.
    return std::isfinite(out);
}

// %G keeps up to 15 significant digits and chooses fixed or exponent form. The exponent is then
// set to at least two digits with no further leading zeros: "1E+015" becomes "1E+15" and "1E-7"
// becomes "1E-07". The test for zero also catches negative zero, which %G would print as "-0".
std::string formatNumber(double d) {
    if (d == 0)
        return "0";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15G", d);
    std::string s(buf);
    // "1E+015" forms differ by C library; VBA writes "1E+15" and "1E-07".
    size_t e = s.find('E');
    if (e != std::string::npos) {
        std::string mant = s.substr(0, e);
        char sign = s[e + 1];
        std::string exp = s.substr(e + 2);
        while (exp.size() > 2 && exp[0] == '0')
            exp.erase(0, 1);
        if (exp.size() < 2)
            exp = "0" + exp;
        s = mant + "E" + sign + exp;
    }
    return s;
}

// Empty is 0, True is -1 and a Date is its serial. A string is read first as a number, then as the
// word True or False in any case, and otherwise raises 13. Null raises 94, and every other type,
// such as an object or an array, raises 13.
double toDouble(const Value& v) {
    switch (v.type()) {
        case Type::Empty:
            return 0;
        case Type::Boolean:
            return v.asBool() ? -1 : 0;
        case Type::Integer:
        case Type::Long:
            return v.asInt();
        case Type::Double:
        case Type::Date:
            return v.asDouble();
        case Type::String: {
            double d;
            if (parseNumber(v.asString(), d))
                return d;
            if (equalsNoCase(trimSpaces(v.asString()), "true"))
                return -1;
            if (equalsNoCase(trimSpaces(v.asString()), "false"))
                return 0;
            throw RuntimeError(kErrTypeMismatch);
        }
        case Type::Null:
            throw RuntimeError(kErrInvalidUseOfNull);
        default:
            throw RuntimeError(kErrTypeMismatch);
    }
}

// Any value that is not an Integer or a Long is rounded first, so 2147483647.5 rounds to the even
// 2147483648 and overflows. The negated range test also rejects NaN.
int32_t toLong(const Value& v) {
    if (v.type() == Type::Integer || v.type() == Type::Long)
        return v.asInt();
    double d = roundHalfEven(toDouble(v));
    if (!(d >= -2147483648.0 && d <= 2147483647.0))
        throw RuntimeError(kErrOverflow);
    return int32_t(d);
}

int16_t toInteger(const Value& v) {
    double d = v.type() == Type::Integer ? v.asInt() : roundHalfEven(toDouble(v));
    if (!(d >= -32768.0 && d <= 32767.0))
        throw RuntimeError(kErrOverflow);
    return int16_t(d);
}

bool toBool(const Value& v) {
    switch (v.type()) {
        case Type::Boolean:
            return v.asBool();
        case Type::String: {
            std::string_view s = trimSpaces(v.asString());
            if (equalsNoCase(s, "true"))
                return true;
            if (equalsNoCase(s, "false"))
                return false;
            return toDouble(v) != 0;
        }
        default:
            return toDouble(v) != 0;
    }
}

// A Missing argument reads as an empty string, like Empty.
std::string toStr(const Value& v) {
    switch (v.type()) {
        case Type::Empty:
            return std::string();
        case Type::Boolean:
            return v.asBool() ? "True" : "False";
        case Type::Integer:
        case Type::Long:
            return std::to_string(v.asInt());
        case Type::Double:
            return formatNumber(v.asDouble());
        case Type::Date:
            return formatDate(v.asDouble());
        case Type::String:
            return v.asString();
        case Type::Null:
            throw RuntimeError(kErrInvalidUseOfNull);
        case Type::Missing:
            return std::string();
        default:
            throw RuntimeError(kErrTypeMismatch);
    }
}

// Returns false instead of throwing, leaving the error to convertTo. Date text is tried before
// number text, so "1/2/2026" is a date, while "2026" fails both date readers and becomes serial
// 2026.
bool toDate(const Value& v, double& out) {
    switch (v.type()) {
        case Type::Date:
        case Type::Double:
            out = v.asDouble();
            return true;
        case Type::Integer:
        case Type::Long:
        case Type::Boolean:
        case Type::Empty:
            out = toDouble(v);
            return true;
        case Type::String:
            return parseDate(v.asString(), out) || parseNumber(v.asString(), out);
        default:
            return false;
    }
}

// Type::Empty and any declared type without a case of its own keep the value unchanged.
Value convertTo(const Value& v, Type declared) {
    switch (declared) {
        case Type::Empty:
            return v;
        case Type::Boolean:
            return Value::boolean(toBool(v));
        case Type::Integer:
            return Value::integer(toInteger(v));
        case Type::Long:
            return Value::lng(toLong(v));
        case Type::Double:
            return Value::dbl(toDouble(v));
        case Type::Date: {
            double d;
            // Null is checked first because toDate returns false for it, which would surface as 13
            // rather than 94.
            if (v.isNull())
                throw RuntimeError(kErrInvalidUseOfNull);
            if (!toDate(v, d))
                throw RuntimeError(kErrTypeMismatch);
            return Value::date(d);
        }
        case Type::String:
            if (v.isString())
                return v;
            return Value::str(toStr(v));
        case Type::Object:
            if (!v.isObject())
                throw RuntimeError(kErrTypeMismatch);
            return v;
        default:
            return v;
    }
}

// Serial 0 is 1899-12-30, so 1900-01-01 is 2. For example, (2025, 13, 1) becomes January 2026,
// (2026, 0, 1) becomes December 2025, and day 0 gives the last day of the previous month.
double dateFromParts(int year, int month, int day) {
    // Month overflow carries into the year, day overflow into the month, as DateSerial.
    int64_t m = int64_t(month) - 1;
    // C++ division truncates toward zero, so subtracting 11 floors negative months: m = -12 gives
    // -1 and m = -13 gives -2.
    int64_t y = int64_t(year) + (m >= 0 ? m / 12 : (m - 11) / 12);
    m = ((m % 12) + 12) % 12 + 1;
    return double(daysFromCivil(y, m, 1) + int64_t(day) - 1 - kEpochDays);
}

// Uses floor, so -0.5 falls on 1899-12-29.
void partsOfDate(double date, int& year, int& month, int& day) {
    civilFromDays(int64_t(std::floor(date)) + kEpochDays, year, month, day);
}

// The absolute fraction is rounded to whole seconds, so 0.75 and -1.75 both give 18:00:00. A
// fraction that rounds to a full day is held at 23:59:59 and is not carried into the date.
void partsOfTime(double date, int& hour, int& minute, int& second) {
    double frac = std::fabs(date - std::trunc(date));
    long secs = std::lround(frac * 86400.0);
    if (secs >= 86400)
        secs = 86399;
    hour = int(secs / 3600);
    minute = int(secs / 60 % 60);
    second = int(secs % 60);
}

double timeFromParts(int hour, int minute, int second) {
    return (double(hour) * 3600 + double(minute) * 60 + second) / 86400.0;
}

// 0.5 prints "12:00:00" alone and 2 prints "1900-01-01" alone; serial 0 prints "1899-12-30",
// because hasDate also holds when there is no time.
std::string formatDate(double date) {
    char buf[48];
    int y, mo, d, h, mi, s;
    partsOfDate(date, y, mo, d);
    partsOfTime(date, h, mi, s);
    bool hasTime = h || mi || s;
    bool hasDate = std::trunc(date) != 0 || !hasTime;
    std::string out;
    if (hasDate) {
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, mo, d);
        out = buf;
    }
    if (hasTime) {
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, mi, s);
        if (!out.empty())
            out += ' ';
        out += buf;
    }
    return out;
}

namespace {

// Reads at most maxDigits digits and advances s past them. It returns false with out = 0 when s
// does not start with a digit.
bool readInt(std::string_view& s, int maxDigits, int& out) {
    int n = 0, count = 0;
    while (!s.empty() && std::isdigit(static_cast<unsigned char>(s[0])) && count < maxDigits) {
        n = n * 10 + (s[0] - '0');
        s.remove_prefix(1);
        ++count;
    }
    out = n;
    return count > 0;
}

// Hours and minutes take one or two digits each; seconds are optional and default to 0. The range
// test rejects "24:00" and "9:60", and s is left after the last digit read.
bool readTime(std::string_view& s, double& out) {
    int h, m, sec = 0;
    if (!readInt(s, 2, h) || s.empty() || s[0] != ':')
        return false;
    s.remove_prefix(1);
    if (!readInt(s, 2, m))
        return false;
    if (!s.empty() && s[0] == ':') {
        s.remove_prefix(1);
        if (!readInt(s, 2, sec))
            return false;
    }
    if (h > 23 || m > 59 || sec > 59)
        return false;
    out = timeFromParts(h, m, sec);
    return true;
}

// The same separator, "-" or "/", must appear twice. Where the first one sits decides the order:
// at offset 4 the text is year-month-day, anywhere else month-day-year, so "2026/03/05" and
// "3-5-2026" both give 5 March. Two-digit years fail the range test.
bool readDay(std::string_view& s, double& out) {
    std::string_view save = s;
    int a, b, c;
    if (!readInt(s, 4, a) || s.empty())
        return false;
    char sep = s[0];
    if (sep != '-' && sep != '/')
        return false;
    s.remove_prefix(1);
    if (!readInt(s, 2, b) || s.empty() || s[0] != sep)
        return false;
    s.remove_prefix(1);
    if (!readInt(s, 4, c))
        return false;
    int y, mo, d;
    if (save.find(sep) == 4) {
        y = a, mo = b, d = c;  // yyyy-mm-dd
    } else {
        mo = a, d = b, y = c;  // m/d/yyyy
    }
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || y < 100 || y > 9999)
        return false;
    // Reading the serial back catches days past the end of the month, which dateFromParts would
    // otherwise carry into the next month.
    double serial = dateFromParts(y, mo, d);
    int cy, cm, cd;
    partsOfDate(serial, cy, cm, cd);
    if (cm != mo)
        return false;  // 2026-02-30
    out = serial;
    return true;
}

}  // namespace

// The date is tried on a copy, so "10:30" is not consumed by the failed attempt and is read as a
// time alone. After a date, only a time may follow: "2026-01-05 10:30" gives the day's serial plus
// 0.4375.
bool parseDate(std::string_view text, double& out) {
    std::string_view s = trimSpaces(text);
    double day = 0, time = 0;
    std::string_view probe = s;
    if (readDay(probe, day)) {
        s = probe;
        s = trimSpaces(s);
        if (s.empty()) {
            out = day;
            return true;
        }
    } else {
        day = 0;
    }
    if (!readTime(s, time) || !trimSpaces(s).empty())
        return false;
    out = day + time;
    return true;
}

bool isNumericValue(const Value& v) {
    double d;
    switch (v.type()) {
        case Type::Empty:
        case Type::Boolean:
        case Type::Integer:
        case Type::Long:
        case Type::Double:
            return true;
        case Type::String:
            return parseNumber(v.asString(), d);
        default:
            return false;
    }
}

// For an array, 8192 is added to an entry of elem indexed by the element Type, so elem must follow
// the order of the Type enumerators.
int varTypeOf(const Value& v) {
    switch (v.type()) {
        case Type::Empty:
            return 0;
        case Type::Null:
            return 1;
        case Type::Integer:
            return 2;
        case Type::Long:
            return 3;
        case Type::Double:
            return 5;
        case Type::Date:
            return 7;
        case Type::String:
            return 8;
        case Type::Object:
            return 9;
        case Type::Missing:
            return 10;
        case Type::Boolean:
            return 11;
        case Type::Array: {
            static const int elem[] = {12, 12, 11, 2, 3, 5, 7, 8, 9, 12, 12};
            return 8192 + elem[int(v.asArray()->elementType)];
        }
    }
    return 0;
}

// An object reports its own typeName, and a null object reads as "Nothing". An array gives its
// element name followed by "()", from a table indexed like the one in varTypeOf.
std::string typeNameOf(const Value& v) {
    switch (v.type()) {
        case Type::Empty:
            return "Empty";
        case Type::Null:
            return "Null";
        case Type::Boolean:
            return "Boolean";
        case Type::Integer:
            return "Integer";
        case Type::Long:
            return "Long";
        case Type::Double:
            return "Double";
        case Type::Date:
            return "Date";
        case Type::String:
            return "String";
        case Type::Missing:
            return "Error";
        case Type::Object:
            return v.asObject() ? v.asObject()->typeName() : "Nothing";
        case Type::Array: {
            static const char* elem[] = {"Variant", "Variant", "Boolean", "Integer",
                                         "Long",    "Double",  "Date",    "String",
                                         "Object",  "Variant", "Variant"};
            return std::string(elem[int(v.asArray()->elementType)]) + "()";
        }
    }
    return "Variant";
}

}  // namespace Script
