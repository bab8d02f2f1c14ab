// Math: Abs Int Fix Sgn Sqr Exp Log Sin Cos Tan Atn Rnd Round Randomize.
#include <cmath>

#include "script/builtins.h"
#include "script/convert.h"
#include "script/errors.h"
#include "script/operators.h"
#include "script/vm.h"

namespace Script {

namespace {

Value finite(double d) {
    if (!std::isfinite(d))
        throw RuntimeError(kErrOverflow);
    return Value::dbl(d);
}

// Keeps whole-number types whole, as VBA's Abs, Int and Fix do.
Value sameKind(const Value& v, double d) {
    switch (v.type()) {
        // Abs(-32768) is 32768, which is too big for an Integer, so it becomes a Long. Int and Fix
        // leave whole numbers as they are, so only the upper limit needs a check. Likewise, a Long
        // result above 2147483647 becomes a Double.
        case Type::Integer:
            if (d > 32767)
                return Value::lng(int32_t(d));
            return Value::integer(int16_t(d));
        case Type::Long:
            if (d > 2147483647.0)
                return Value::dbl(d);
            return Value::lng(int32_t(d));
        case Type::Boolean:
            return Value::integer(int16_t(d));
        case Type::Empty:
            return Value::integer(0);
        case Type::Date:
            return Value::date(d);
        default:
            return Value::dbl(d);
    }
}

Value fnAbs(Vm&, std::span<Value> a) {
    if (a[0].isNull())
        return Value::null();
    return sameKind(a[0], std::fabs(toDouble(a[0])));
}
Value fnInt(Vm&, std::span<Value> a) {
    if (a[0].isNull())
        return Value::null();
    // Int floors and Fix truncates: -2.5 gives -3 from Int and -2 from Fix.
    return sameKind(a[0], std::floor(toDouble(a[0])));
}
Value fnFix(Vm&, std::span<Value> a) {
    if (a[0].isNull())
        return Value::null();
    return sameKind(a[0], std::trunc(toDouble(a[0])));
}
Value fnSgn(Vm&, std::span<Value> a) {
    double d = toDouble(a[0]);
    return Value::integer(d > 0 ? 1 : (d < 0 ? -1 : 0));
}
Value fnSqr(Vm&, std::span<Value> a) {
    double d = toDouble(a[0]);
    if (d < 0)
        throw RuntimeError(kErrInvalidCall);
    return Value::dbl(std::sqrt(d));
}
Value fnExp(Vm&, std::span<Value> a) {
    return finite(std::exp(toDouble(a[0])));
}
Value fnLog(Vm&, std::span<Value> a) {
    double d = toDouble(a[0]);
    if (d <= 0)
        throw RuntimeError(kErrInvalidCall);
    return Value::dbl(std::log(d));
}
Value fnSin(Vm&, std::span<Value> a) {
    return finite(std::sin(toDouble(a[0])));
}
Value fnCos(Vm&, std::span<Value> a) {
    return finite(std::cos(toDouble(a[0])));
}
Value fnTan(Vm&, std::span<Value> a) {
    return finite(std::tan(toDouble(a[0])));
}
Value fnAtn(Vm&, std::span<Value> a) {
    return Value::dbl(std::atan(toDouble(a[0])));
}
Value fnRnd(Vm& vm, std::span<Value> a) {
    double arg = a.empty() || isMissing(a[0]) ? 1 : toDouble(a[0]);
    return Value::dbl(vm.nextRandom(arg));
}
Value fnRandomize(Vm& vm, std::span<Value> a) {
    // Without an argument, the seed is std::rand() plus 0.5.
    double seed = a.empty() || isMissing(a[0]) ? double(std::rand()) + 0.5 : toDouble(a[0]);
    vm.randomize(seed);
    return Value();
}
Value fnRound(Vm&, std::span<Value> a) {
    if (a[0].isNull())
        return Value::null();
    double d = toDouble(a[0]);
    int32_t places = argLong(a, 1, 0);
    if (places < 0 || places > 22)
        throw RuntimeError(kErrInvalidCall);
    // Whole-number rounding keeps the argument's kind. A Double argument is replaced by Double 0
    // only to select the Double branch of sameKind.
    if (places == 0)
        return sameKind(a[0].type() == Type::Double ? Value::dbl(0) : a[0], roundHalfEven(d));
    // Example: 1.2345 with 2 places scales to 123.45, is rounded, and is divided by 100. If
    // scaling overflows, the value is returned unrounded.
    double scale = std::pow(10.0, places);
    double scaled = d * scale;
    if (!std::isfinite(scaled))
        return Value::dbl(d);
    return Value::dbl(roundHalfEven(scaled) / scale);
}

const Builtin kMathBuiltins[] = {
    {"abs", 1, 1, fnAbs},     {"int", 1, 1, fnInt},
    {"fix", 1, 1, fnFix},     {"sgn", 1, 1, fnSgn},
    {"sqr", 1, 1, fnSqr},     {"exp", 1, 1, fnExp},
    {"log", 1, 1, fnLog},     {"sin", 1, 1, fnSin},
    {"cos", 1, 1, fnCos},     {"tan", 1, 1, fnTan},
    {"atn", 1, 1, fnAtn},     {"rnd", 0, 1, fnRnd},
    {"round", 1, 2, fnRound}, {"randomize", 0, 1, fnRandomize},
};

}  // namespace

std::span<const Builtin> mathBuiltins() {
    return kMathBuiltins;
}

}  // namespace Script
