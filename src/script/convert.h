#pragma once
// Conversions between Values, with VBA's rules and the invariant "." decimal point both
// ways whatever the machine's locale. Every function throws RuntimeError (13 Type
// mismatch, 6 Overflow, 94 Invalid use of Null) instead of guessing.

#include <cstdint>
#include <string>
#include <string_view>

#include "script/value.h"

namespace Script {

// Letter case in Windows-1252: ASCII, the accented letters, Š Œ Ž Ÿ.
unsigned char lowerAnsi(unsigned char c);
unsigned char upperAnsi(unsigned char c);

double toDouble(const Value& v);
int32_t toLong(const Value& v);     // rounds half to even; error 6 outside 32 bits
int16_t toInteger(const Value& v);  // rounds half to even; error 6 outside 16 bits
bool toBool(const Value& v);
std::string toStr(const Value& v);  // error 94 for Null
// Converts for a variable declared with a type (Type::Empty is Variant: unchanged).
Value convertTo(const Value& v, Type declared);

// Banker's rounding to a whole number, as VBA's CInt/CLng.
double roundHalfEven(double d);
// A numeric text as VBA reads it: spaces, sign, digits, ".", exponent, &H, &O.
bool parseNumber(std::string_view text, double& out);
std::string formatNumber(double d);

// Dates: days since 1899-12-30, the time as the fraction.
double dateFromParts(int year, int month, int day);  // month and day may overflow
void partsOfDate(double date, int& year, int& month, int& day);
void partsOfTime(double date, int& hour, int& minute, int& second);
double timeFromParts(int hour, int minute, int second);
// "yyyy-mm-dd", "hh:nn:ss" or both, as the invariant text of a date.
std::string formatDate(double date);
// Reads "yyyy-mm-dd", "m/d/yyyy", optionally followed by "hh:nn[:ss]" (or a time alone).
bool parseDate(std::string_view text, double& out);
bool toDate(const Value& v, double& out);

// 1 for a value VBA calls numeric (numbers, numeric text, Empty, Boolean).
bool isNumericValue(const Value& v);
// VBA's VarType number and TypeName text.
int varTypeOf(const Value& v);
std::string typeNameOf(const Value& v);

}  // namespace Script
