// Date and time: Now Date Time Timer DateAdd DateDiff DateSerial TimeSerial Year Month Day
// Weekday Hour Minute Second. The clock is the machine's local time.
#include <chrono>
#include <cmath>
#include <ctime>

#include "script/builtins.h"
#include "script/convert.h"
#include "script/errors.h"

namespace Script {

namespace {

// Reads the clock once and splits it into local fields; tm_year counts from 1900 and tm_mon from
// 0, hence the offsets. Only whole seconds reach the serial, so Now, Date and Time carry no
// fraction of a second.
double nowSerial() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    return dateFromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
           timeFromParts(local.tm_hour, local.tm_min, local.tm_sec);
}

// Null, a value toDate cannot convert and a serial out of range are three distinct errors, checked
// in that order.
double dateArg(const Value& v) {
    double d;
    if (v.isNull())
        throw RuntimeError(kErrInvalidUseOfNull);
    if (!toDate(v, d))
        throw RuntimeError(kErrTypeMismatch);
    // The negated test also rejects NaN, which fails both comparisons.
    if (!(d > -657435.0 && d < 2958466.0))
        throw RuntimeError(kErrInvalidCall);  // years 100..9999
    return d;
}

// The same bounds as dateArg, applied to a computed result so DateAdd, DateSerial and TimeSerial
// cannot return a date outside them.
Value checkedDate(double d) {
    if (!(d > -657435.0 && d < 2958466.0))
        throw RuntimeError(kErrInvalidCall);
    return Value::date(d);
}

Value fnNow(Vm&, std::span<Value>) {
    return Value::date(nowSerial());
}
Value fnDate(Vm&, std::span<Value>) {
    // Date drops the fractional part, the time of day; Time keeps only that fraction.
    return Value::date(std::floor(nowSerial()));
}
Value fnTime(Vm&, std::span<Value>) {
    double n = nowSerial();
    return Value::date(n - std::floor(n));
}
Value fnTimer(Vm&, std::span<Value>) {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // The whole seconds come from the local fields and the milliseconds from the epoch count mod
    // 1000. At 13:05:07.250 the result is 13*3600 + 5*60 + 7 + 0.25 = 47107.25.
    double ms = double(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000) / 1000.0;
    return Value::dbl(local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + ms);
}

int clampInt(double d) {
    // At or beyond 1e7 either way, or NaN, is an invalid call instead of an out-of-range cast;
    // inside the range int() truncates toward zero.
    if (!(d > -1e7 && d < 1e7))
        throw RuntimeError(kErrInvalidCall);
    return int(d);
}

Value fnDateSerial(Vm&, std::span<Value> a) {
    return checkedDate(
        dateFromParts(clampInt(toLong(a[0])), clampInt(toLong(a[1])), clampInt(toLong(a[2]))));
}
Value fnTimeSerial(Vm&, std::span<Value> a) {
    double t =
        timeFromParts(clampInt(toLong(a[0])), clampInt(toLong(a[1])), clampInt(toLong(a[2])));
    return checkedDate(t);
}

// which indexes y, mo, dd, h, mi, s in that order, 0 = year to 5 = second. A Null argument yields
// Null, not an error.
Value part(std::span<Value> a, int which) {
    if (a[0].isNull())
        return Value::null();
    double d = dateArg(a[0]);
    int y, mo, dd, h, mi, s;
    partsOfDate(d, y, mo, dd);
    partsOfTime(d, h, mi, s);
    int values[] = {y, mo, dd, h, mi, s};
    return Value::integer(int16_t(values[which]));
}
Value fnYear(Vm&, std::span<Value> a) {
    return part(a, 0);
}
Value fnMonth(Vm&, std::span<Value> a) {
    return part(a, 1);
}
Value fnDay(Vm&, std::span<Value> a) {
    return part(a, 2);
}
Value fnHour(Vm&, std::span<Value> a) {
    return part(a, 3);
}
Value fnMinute(Vm&, std::span<Value> a) {
    return part(a, 4);
}
Value fnSecond(Vm&, std::span<Value> a) {
    return part(a, 5);
}

Value fnWeekday(Vm&, std::span<Value> a) {
    double d = dateArg(a[0]);
    int first = argLong(a, 1, 1);
    // 0 is taken as 1; anything else outside 1..7 is an invalid call.
    if (first == 0)
        first = 1;
    if (first < 1 || first > 7)
        throw RuntimeError(kErrInvalidCall);
    // With floor(d) = 0: (0 + 7 + 6) % 7 = 6, so that serial counts as Saturday. With first = 2:
    // (6 - 1 + 7) % 7 + 1 = 6.
    int sunday0 = int(((int64_t(std::floor(d)) % 7) + 7 + 6) % 7);  // 0 = Sunday
    return Value::integer(int16_t((sunday0 - (first - 1) + 7) % 7 + 1));
}

std::string intervalOf(const Value& v) {
    // Lower-cased so "YYYY" and "yyyy" pick the same interval.
    std::string s = toStr(v);
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

Value fnDateAdd(Vm&, std::span<Value> a) {
    std::string unit = intervalOf(a[0]);
    double n = toDouble(a[1]);
    double d = dateArg(a[2]);
    if (!(std::fabs(n) < 1e9))
        throw RuntimeError(kErrInvalidCall);
    int y, mo, dd;
    partsOfDate(d, y, mo, dd);
    double time = d - std::floor(d);
    // dateFromParts is given month mo + months, possibly outside 1..12; reading the result back
    // gives the year and month it lands on.
    auto addMonths = [&](int months) {
        int target = mo + months;
        double first = dateFromParts(y, target, 1);
        int ty, tm, td;
        partsOfDate(first, ty, tm, td);
        int lastDay = 31;
        // lastDay ends at the first of 31, 30, 29 whose date still reads back in the target month,
        // else 28. The day is then clamped to it, and the time of day is kept.
        while (lastDay > 28) {
            int cy, cm, cd;
            partsOfDate(dateFromParts(ty, tm, lastDay), cy, cm, cd);
            if (cm == tm)
                break;
            --lastDay;
        }
        return dateFromParts(ty, tm, dd < lastDay ? dd : lastDay) + time;
    };
    // n is truncated toward zero, so 1.9 adds 1 and -1.9 subtracts 1.
    int whole = int(std::trunc(n));
    if (unit == "yyyy")
        return checkedDate(addMonths(whole * 12));
    if (unit == "q")
        return checkedDate(addMonths(whole * 3));
    if (unit == "m")
        return checkedDate(addMonths(whole));
    if (unit == "y" || unit == "d" || unit == "w")
        return checkedDate(d + whole);
    if (unit == "ww")
        return checkedDate(d + 7.0 * whole);
    if (unit == "h")
        return checkedDate(d + whole / 24.0);
    if (unit == "n")
        return checkedDate(d + whole / 1440.0);
    if (unit == "s")
        return checkedDate(d + whole / 86400.0);
    throw RuntimeError(kErrInvalidCall);
}

Value fnDateDiff(Vm&, std::span<Value> a) {
    std::string unit = intervalOf(a[0]);
    double d1 = dateArg(a[1]), d2 = dateArg(a[2]);
    int y1, m1, dd1, y2, m2, dd2;
    partsOfDate(d1, y1, m1, dd1);
    partsOfDate(d2, y2, m2, dd2);
    double days = std::floor(d2) - std::floor(d1);
    double secs = std::round((d2 - d1) * 86400.0);
    double r;
    // yyyy, q and m count boundaries crossed, not whole periods: Dec 31 to the next Jan 1 is 1
    // year. The quarter index is year*4 + (month-1)/3, so March gives 0 and April 1. h, n and s
    // truncate the rounded second difference toward zero.
    if (unit == "yyyy")
        r = y2 - y1;
    else if (unit == "q")
        r = (y2 * 4 + (m2 - 1) / 3) - (y1 * 4 + (m1 - 1) / 3);
    else if (unit == "m")
        r = (y2 * 12 + m2) - (y1 * 12 + m1);
    else if (unit == "y" || unit == "d")
        r = days;
    else if (unit == "w")
        r = std::trunc(days / 7);
    else if (unit == "ww")
        r = std::floor((std::floor(d2) + 6) / 7) - std::floor((std::floor(d1) + 6) / 7);
    else if (unit == "h")
        r = std::trunc(secs / 3600);
    else if (unit == "n")
        r = std::trunc(secs / 60);
    else if (unit == "s")
        r = secs;
    else
        throw RuntimeError(kErrInvalidCall);
    return Value::lng(int32_t(r));
}

// Each row gives the name, the least and most argument counts that the compiler enforces, and the
// handler.
const Builtin kTimeBuiltins[] = {
    {"now", 0, 0, fnNow},
    {"date", 0, 0, fnDate},
    {"time", 0, 0, fnTime},
    {"timer", 0, 0, fnTimer},
    {"dateadd", 3, 3, fnDateAdd},
    {"datediff", 3, 5, fnDateDiff},
    {"dateserial", 3, 3, fnDateSerial},
    {"timeserial", 3, 3, fnTimeSerial},
    {"year", 1, 1, fnYear},
    {"month", 1, 1, fnMonth},
    {"day", 1, 1, fnDay},
    {"weekday", 1, 2, fnWeekday},
    {"hour", 1, 1, fnHour},
    {"minute", 1, 1, fnMinute},
    {"second", 1, 1, fnSecond},
};

}  // namespace

std::span<const Builtin> timeBuiltins() {
    return kTimeBuiltins;
}

}  // namespace Script
