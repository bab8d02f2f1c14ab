#pragma once
// The operators of the language on Values, with VBA's promotion: Integer with Integer
// stays Integer and overflows into error 6 (never a silent wrap), "/" gives Double,
// "\" and Mod round to Long first, Null propagates through arithmetic.

#include <string_view>

#include "script/value.h"

namespace Script {

enum class BinaryOp : uint8_t {
    Add,
    Sub,
    Mul,
    Div,
    IntDiv,
    Mod,
    Pow,
    Concat,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    Like,
    Is,
    And,
    Or,
    Xor,
    Eqv,
    Imp,
};

// strict: both operands are typed whole numbers (typed variables, literals), so an
// overflow is error 6; otherwise a Variant result widens (Integer to Long to Double).
Value binaryOp(BinaryOp op, const Value& a, const Value& b, bool textCompare, bool strict = false);
Value negate(const Value& v, bool strict = false);
Value logicalNot(const Value& v);

// -1, 0 or 1; Null is not accepted here (callers check it first).
int compareValues(const Value& a, const Value& b, bool textCompare);
int compareStrings(std::string_view a, std::string_view b, bool textCompare);
// VBA's Like: "*", "?", "#", "[a-z]", "[!a-z]".
bool likeMatch(std::string_view text, std::string_view pattern, bool textCompare);

}  // namespace Script
