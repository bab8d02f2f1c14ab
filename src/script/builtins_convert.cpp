// Conversion and inspection: CStr CInt CLng CDbl CSng CBool CDate CVar IsNumeric IsEmpty
// IsNull IsArray IsObject IsDate IsMissing TypeName VarType.
#include "script/builtins.h"
#include "script/convert.h"
#include "script/errors.h"

namespace Script {

namespace {

// Implements the conversion and type-inspection built-ins as one-argument wrappers over the
// convert.h helpers, all gathered in one static table served by conversionBuiltins. The C*
// functions return a Value of the target type; the Is* tests, TypeName and VarType only inspect
// their argument. CSng is registered to the same function as CDbl, so it yields a Double.
Value fnCStr(Vm&, std::span<Value> a) {
    return Value::str(toStr(a[0]));
}
Value fnCInt(Vm&, std::span<Value> a) {
    return Value::integer(toInteger(a[0]));
}
Value fnCLng(Vm&, std::span<Value> a) {
    return Value::lng(toLong(a[0]));
}
Value fnCDbl(Vm&, std::span<Value> a) {
    return Value::dbl(toDouble(a[0]));
}
Value fnCBool(Vm&, std::span<Value> a) {
    return Value::boolean(toBool(a[0]));
}
Value fnCDate(Vm&, std::span<Value> a) {
    return convertTo(a[0], Type::Date);
}
Value fnCVar(Vm&, std::span<Value> a) {
    return a[0];
}

Value fnIsNumeric(Vm&, std::span<Value> a) {
    return Value::boolean(isNumericValue(a[0]));
}
Value fnIsEmpty(Vm&, std::span<Value> a) {
    return Value::boolean(a[0].isEmpty());
}
Value fnIsNull(Vm&, std::span<Value> a) {
    return Value::boolean(a[0].isNull());
}
Value fnIsArray(Vm&, std::span<Value> a) {
    return Value::boolean(a[0].isArray());
}
Value fnIsObject(Vm&, std::span<Value> a) {
    return Value::boolean(a[0].isObject());
}
Value fnIsMissing(Vm&, std::span<Value> a) {
    return Value::boolean(isMissing(a[0]));
}
// IsDate is true for a Date value, or for a String that parseDate accepts. Numbers never count as
// dates here.
Value fnIsDate(Vm&, std::span<Value> a) {
    double d;
    if (a[0].type() == Type::Date)
        return Value::boolean(true);
    return Value::boolean(a[0].isString() && parseDate(a[0].asString(), d));
}
Value fnTypeName(Vm&, std::span<Value> a) {
    return Value::str(typeNameOf(a[0]));
}
Value fnVarType(Vm&, std::span<Value> a) {
    int t = varTypeOf(a[0]);
    // VarType codes above 32767 cannot fit in an Integer, so they are returned as a Long; smaller
    // codes are returned as an Integer.
    return t > 32767 ? Value::lng(t) : Value::integer(int16_t(t));
}

const Builtin kConversionBuiltins[] = {
    {"cstr", 1, 1, fnCStr},         {"cint", 1, 1, fnCInt},       {"clng", 1, 1, fnCLng},
    {"cdbl", 1, 1, fnCDbl},         {"csng", 1, 1, fnCDbl},       {"cbool", 1, 1, fnCBool},
    {"cdate", 1, 1, fnCDate},       {"cvar", 1, 1, fnCVar},       {"isnumeric", 1, 1, fnIsNumeric},
    {"isempty", 1, 1, fnIsEmpty},   {"isnull", 1, 1, fnIsNull},   {"isarray", 1, 1, fnIsArray},
    {"isobject", 1, 1, fnIsObject}, {"isdate", 1, 1, fnIsDate},   {"ismissing", 1, 1, fnIsMissing},
    {"typename", 1, 1, fnTypeName}, {"vartype", 1, 1, fnVarType},
};

}  // namespace

std::span<const Builtin> conversionBuiltins() {
    return kConversionBuiltins;
}

}  // namespace Script
