/*
 * Evaluates the language's operators on Value. binaryOp() routes each BinaryOp to a helper,
 * negate() and logicalNot() handle the unary operators, and compareValues, compareStrings and
 * likeMatch are also called directly. Concat, Is and the logical operators are dispatched before
 * the Null check because each has its own Null rule; every other operator returns Null when either
 * side is Null. The numeric helpers rank both operands with rankOf, compute in int64_t or double,
 * and narrow back through intResult or doubleResult, which enforce the ranges. Failures are thrown
 * as RuntimeError with the error constants, and no state is kept between calls.
 */
#include "script/operators.h"

#include <cctype>
#include <cmath>
#include <cstdint>

#include "script/convert.h"
#include "script/errors.h"

namespace Script {

namespace {

// Numeric ranks for promotion: the wider of the two operands wins.
enum Rank { kInteger, kLong, kDouble, kDate };

// Empty and Boolean rank as Integer, and String ranks as Double, so '"1.5" - 1' is computed in
// double. Null raises the invalid-use-of-Null error, and any type not listed raises a type
// mismatch.
Rank rankOf(const Value& v) {
    switch (v.type()) {
        case Type::Empty:
        case Type::Boolean:
        case Type::Integer:
            return kInteger;
        case Type::Long:
            return kLong;
        case Type::Date:
            return kDate;
        case Type::Double:
        case Type::String:
            return kDouble;
        case Type::Null:
            throw RuntimeError(kErrInvalidUseOfNull);
        default:
            throw RuntimeError(kErrTypeMismatch);
    }
}

// Narrows an exact int64_t result to the type of the rank, which is only ever kInteger or kLong
// here. Under strict, leaving the range is an overflow; otherwise Integer widens to Long and Long
// to Double. Example: 30000 + 30000 at Integer rank is 60000, which throws under strict and
// returns Long 60000 otherwise; 2147483647 + 1 at Long rank returns Double.
Value intResult(int64_t r, Rank rank, bool strict = true) {
    if (rank == kInteger) {
        if (r >= -32768 && r <= 32767)
            return Value::integer(int16_t(r));
        if (strict)
            throw RuntimeError(kErrOverflow);
    }
    if (r >= INT32_MIN && r <= INT32_MAX)
        return Value::lng(int32_t(r));
    if (strict)
        throw RuntimeError(kErrOverflow);
    return Value::dbl(double(r));
}

// A non-finite result (infinity or NaN) becomes an overflow error, so a non-finite double is never
// stored.
Value doubleResult(double d, bool isDate) {
    if (!std::isfinite(d))
        throw RuntimeError(kErrOverflow);
    return isDate ? Value::date(d) : Value::dbl(d);
}

// Handles Add, Sub and Mul; the default branch is Mul. When both ranks are at most Long the
// operands are combined in int64_t, which holds any sum or product of two 32-bit values exactly,
// and intResult checks the range afterwards.
Value arithmetic(BinaryOp op, const Value& a, const Value& b, bool strict) {
    Rank ra = rankOf(a), rb = rankOf(b);
    Rank rank = ra > rb ? ra : rb;
    if (rank <= kLong) {
        int64_t x = toLong(a), y = toLong(b);
        switch (op) {
            case BinaryOp::Add:
                return intResult(x + y, rank, strict);
            case BinaryOp::Sub:
                return intResult(x - y, rank, strict);
            default:
                return intResult(x * y, rank, strict);
        }
    }
    double x = toDouble(a), y = toDouble(b);
    // Date + number stays a Date; Date - Date is a number of days.
    bool isDate = rank == kDate && !(op == BinaryOp::Sub && ra == kDate && rb == kDate) &&
                  op != BinaryOp::Mul;
    switch (op) {
        case BinaryOp::Add:
            return doubleResult(x + y, isDate);
        case BinaryOp::Sub:
            return doubleResult(x - y, isDate);
        default:
            return doubleResult(x * y, false);
    }
}

Value integerDivision(BinaryOp op, const Value& a, const Value& b) {
    Rank rank = rankOf(a) == kInteger && rankOf(b) == kInteger ? kInteger : kLong;
    int64_t x = toLong(a), y = toLong(b);
    if (y == 0)
        throw RuntimeError(kErrDivByZero);
    return intResult(op == BinaryOp::IntDiv ? x / y : x % y, rank);
}

// Division always yields Double. 0 / 0 reports overflow and x / 0 reports division by zero, so no
// infinity or NaN is ever produced.
Value divide(const Value& a, const Value& b) {
    double x = toDouble(a), y = toDouble(b);
    if (y == 0)
        throw RuntimeError(x == 0 ? kErrOverflow : kErrDivByZero);
    return doubleResult(x / y, false);
}

// Zero to a negative power, and a negative base with a fractional exponent, are refused up front
// as invalid calls: 2 ^ 0.5 works, (-8) ^ 0.5 does not.
Value power(const Value& a, const Value& b) {
    double x = toDouble(a), y = toDouble(b);
    if ((x == 0 && y < 0) || (x < 0 && y != std::floor(y)))
        throw RuntimeError(kErrInvalidCall);
    return doubleResult(std::pow(x, y), false);
}

// Null & Null stays Null, but a single Null side counts as empty text, so Null & "a" is "a". The
// combined length of the string operands is checked against MemoryBudget before anything is
// copied.
Value concat(const Value& a, const Value& b) {
    if (a.isNull() && b.isNull())
        return Value::null();
    size_t size =
        (a.isString() ? a.asString().size() : 0) + (b.isString() ? b.asString().size() : 0);
    MemoryBudget::ensureRoom(size);
    std::string s = a.isNull() ? std::string() : toStr(a);
    if (!b.isNull()) {
        if (b.isString())
            s += b.asString();
        else
            s += toStr(b);
    }
    return Value::str(std::move(s));
}

// Empty counts as numeric for comparisons, so Empty compared with a number does not raise a type
// mismatch.
bool isNumericRank(const Value& v) {
    return v.isNumeric() || v.isEmpty();
}

// Null follows three-valued logic: False And Null is False, True Or Null is True, and every other
// mix with Null gives Null. Two Booleans are mapped to -1 and 0, so the bit operations give a
// Boolean back. Other operands go through toLong, and the result is Integer when both rank as
// Integer, otherwise Long. Examples: 12 And 10 is 8, and True Eqv True is True.
Value bitwise(BinaryOp op, const Value& a, const Value& b) {
    if (a.isNull() || b.isNull()) {
        const Value& other = a.isNull() ? b : a;
        if (!other.isNull()) {
            bool known = toBool(other);
            if (op == BinaryOp::And && !known)
                return Value::boolean(false);
            if (op == BinaryOp::Or && known)
                return Value::boolean(true);
        }
        return Value::null();
    }
    bool bothBool = a.type() == Type::Boolean && b.type() == Type::Boolean;
    int64_t x = bothBool ? (a.asBool() ? -1 : 0) : toLong(a);
    int64_t y = bothBool ? (b.asBool() ? -1 : 0) : toLong(b);
    int64_t r = 0;
    switch (op) {
        case BinaryOp::And:
            r = x & y;
            break;
        case BinaryOp::Or:
            r = x | y;
            break;
        case BinaryOp::Xor:
            r = x ^ y;
            break;
        case BinaryOp::Eqv:
            r = ~(x ^ y);
            break;
        default:
            r = ~x | y;
            break;  // Imp
    }
    if (bothBool)
        return Value::boolean(r != 0);
    bool narrow = rankOf(a) == kInteger && rankOf(b) == kInteger;
    return narrow ? Value::integer(int16_t(r)) : Value::lng(int32_t(r));
}

// Text comparison lowers both sides with lowerAnsi; binary comparison compares the raw bytes.
unsigned char foldCase(unsigned char c, bool text) {
    return text ? lowerAnsi(c) : c;
}

}  // namespace

// Compares bytes as unsigned values, so bytes above 0x7F sort after ASCII. When one string is a
// prefix of the other, the shorter sorts first: "ab" < "abc".
int compareStrings(std::string_view a, std::string_view b, bool textCompare) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = foldCase(a[i], textCompare), y = foldCase(b[i], textCompare);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Two strings compare as text, and a string against Empty compares with "". A string against a
// number is parsed as a number, and if it is not numeric the number sorts first. Two whole numbers
// compare exactly, and everything else compares as doubles. Examples: "10" > 9 is True, and "abc"
// > 9 is also True.
int compareValues(const Value& a, const Value& b, bool textCompare) {
    bool aStr = a.isString(), bStr = b.isString();
    if (aStr && bStr)
        return compareStrings(a.asString(), b.asString(), textCompare);
    if (aStr || bStr) {
        const Value& other = aStr ? b : a;
        if (other.isEmpty()) {
            return compareStrings(aStr ? a.asString() : "", bStr ? b.asString() : "", textCompare);
        }
        if (!isNumericRank(other))
            throw RuntimeError(kErrTypeMismatch);
        double d;
        if (!parseNumber(aStr ? a.asString() : b.asString(), d)) {
            // A number sorts before any text that is not a number.
            return aStr ? 1 : -1;
        }
        double x = aStr ? d : toDouble(a), y = bStr ? d : toDouble(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (!isNumericRank(a) || !isNumericRank(b))
        throw RuntimeError(kErrTypeMismatch);
    // Integer and Long compare through asInt without a conversion to double.
    if ((a.type() == Type::Integer || a.type() == Type::Long) &&
        (b.type() == Type::Integer || b.type() == Type::Long)) {
        return a.asInt() < b.asInt() ? -1 : (a.asInt() > b.asInt() ? 1 : 0);
    }
    double x = toDouble(a), y = toDouble(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

bool likeMatch(std::string_view text, std::string_view pattern, bool textCompare) {
    // Backtracking over the last "*" only: linear in practice, O(text × pattern) at worst.
    size_t t = 0, p = 0, starP = std::string_view::npos, starT = 0;
    // Advances pi past one pattern element and reports whether that element accepts c. '['
    // consumes the whole class up to the next ']', and a class with no ']' is an invalid call.
    auto matchOne = [&](size_t& pi, unsigned char c) -> bool {
        char pc = pattern[pi];
        if (pc == '?') {
            ++pi;
            return true;
        }
        if (pc == '#') {
            ++pi;
            return std::isdigit(c) != 0;
        }
        if (pc == '[') {
            size_t close = pattern.find(']', pi + 1);
            if (close == std::string_view::npos)
                throw RuntimeError(kErrInvalidCall);
            std::string_view set = pattern.substr(pi + 1, close - pi - 1);
            pi = close + 1;
            bool negate = !set.empty() && set[0] == '!';
            if (negate)
                set.remove_prefix(1);
            if (set.empty())
                return !negate;  // "[]" matches nothing, "[!]" one char
            bool in = false;
            unsigned char fc = foldCase(c, textCompare);
            for (size_t i = 0; i < set.size(); ++i) {
                unsigned char lo = foldCase(set[i], textCompare);
                // A '-' between two characters forms a range compared after folding; a '-' that is
                // first or last in the set is a literal. Example: [a-cx] accepts b and x, and [-a]
                // accepts '-'.
                if (i + 2 < set.size() && set[i + 1] == '-') {
                    unsigned char hi = foldCase(set[i + 2], textCompare);
                    if (fc >= lo && fc <= hi)
                        in = true;
                    i += 2;
                } else if (fc == lo) {
                    in = true;
                }
            }
            return in != negate;
        }
        ++pi;
        return foldCase(pc, textCompare) == foldCase(c, textCompare);
    };
    // A '*' records where it was seen. On a mismatch the pattern restarts just after the star and
    // the text one character later. Example: "abcbd" Like "a*bd" first tries b at index 1, fails
    // on c, and succeeds once the star covers "bc".
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = ++p;
            starT = t;
            continue;
        }
        size_t pi = p;
        if (p < pattern.size() && matchOne(pi, text[t])) {
            p = pi;
            ++t;
            continue;
        }
        if (starP == std::string_view::npos)
            return false;
        p = starP;
        t = ++starT;
    }
    // Once the text is used up only trailing stars may remain, so "ab" Like "ab*" is True and "ab"
    // Like "ab?" is False.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

Value negate(const Value& v, bool strict) {
    switch (v.type()) {
        case Type::Null:
            return v;
        case Type::Empty:
            return Value::integer(0);
        case Type::Boolean:
            return Value::integer(v.asBool() ? 1 : 0);
        case Type::Integer:
            return intResult(-int64_t(v.asInt()), kInteger, strict);
        case Type::Long:
            return intResult(-int64_t(v.asInt()), kLong, strict);
        case Type::Date:
            return Value::date(-v.asDouble());
        default:
            return Value::dbl(-toDouble(v));
    }
}

// Not is bitwise except on Booleans: for Integer or Empty, Not 0 is -1 and Not 5 is -6. Every
// other type is converted with toLong and complemented as a Long.
Value logicalNot(const Value& v) {
    switch (v.type()) {
        case Type::Null:
            return v;
        case Type::Boolean:
            return Value::boolean(!v.asBool());
        case Type::Empty:
        case Type::Integer:
            return Value::integer(int16_t(~(v.isEmpty() ? 0 : v.asInt())));
        default:
            return Value::lng(~toLong(v));
    }
}

// Concat, Is and the logical operators are dispatched before the Null shortcut because each has
// its own Null rule. Every other operator, comparisons included, returns Null when either side is
// Null, so Null = Null is Null.
Value binaryOp(BinaryOp op, const Value& a, const Value& b, bool textCompare, bool strict) {
    switch (op) {
        case BinaryOp::Concat:
            return concat(a, b);
        case BinaryOp::Is: {
            if (!a.isObject() || !b.isObject())
                throw RuntimeError(kErrTypeMismatch);
            return Value::boolean(a.asObject() == b.asObject());
        }
        case BinaryOp::And:
        case BinaryOp::Or:
        case BinaryOp::Xor:
        case BinaryOp::Eqv:
        case BinaryOp::Imp:
            return bitwise(op, a, b);
        default:
            break;
    }
    if (a.isNull() || b.isNull())
        return Value::null();
    switch (op) {
        case BinaryOp::Add:
            // + concatenates when both sides are strings, or when one is a string and the other
            // Empty. A string plus a number goes to arithmetic, so "1" + 2 is 3.
            if (a.isString() && (b.isString() || b.isEmpty()))
                return concat(a, b);
            if (b.isString() && a.isEmpty())
                return concat(a, b);
            return arithmetic(op, a, b, strict);
        case BinaryOp::Sub:
        case BinaryOp::Mul:
            return arithmetic(op, a, b, strict);
        case BinaryOp::Div:
            return divide(a, b);
        case BinaryOp::IntDiv:
        case BinaryOp::Mod:
            return integerDivision(op, a, b);
        case BinaryOp::Pow:
            return power(a, b);
        case BinaryOp::Like:
            // Both sides are converted to text first, so 123 Like "1*" is True.
            return Value::boolean(likeMatch(toStr(a), toStr(b), textCompare));
        case BinaryOp::Eq:
            return Value::boolean(compareValues(a, b, textCompare) == 0);
        case BinaryOp::Ne:
            return Value::boolean(compareValues(a, b, textCompare) != 0);
        case BinaryOp::Lt:
            return Value::boolean(compareValues(a, b, textCompare) < 0);
        case BinaryOp::Gt:
            return Value::boolean(compareValues(a, b, textCompare) > 0);
        case BinaryOp::Le:
            return Value::boolean(compareValues(a, b, textCompare) <= 0);
        case BinaryOp::Ge:
            return Value::boolean(compareValues(a, b, textCompare) >= 0);
        default:
            throw RuntimeError(kErrTypeMismatch);
    }
}

}  // namespace Script
