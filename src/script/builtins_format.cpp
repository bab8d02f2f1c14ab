// Format(value, format): the named formats, digit patterns ("0", "#", ".", ",", "%") and
// date patterns (yyyy yy mmmm mmm mm m dd d hh h nn n ss s AM/PM), always with "." as the
// decimal point and "," as the thousands separator.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

#include "script/convert.h"
#include "script/errors.h"

namespace Script {

namespace {

// Renders a Value through a format string for the Format built-in; formatValue is the only
// function used outside this file. A string that is not numeric is either date-formatted or
// returned as it is. Named formats map onto fixed digit or date patterns. Any other format goes to
// datePattern or numberPattern, as isDatePattern decides. numberPattern rounds with snprintf and
// then trims, pads and groups the digit strings, while datePattern walks the pattern in runs of
// equal letters and uses kMonths and kDays for the names.
const char* const kMonths[] = {"January",   "February", "March",    "April",
                               "May",       "June",     "July",     "August",
                               "September", "October",  "November", "December"};
const char* const kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                             "Thursday", "Friday", "Saturday"};

std::string lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The 400-byte buffer holds the widest %f output: up to 309 integer digits of a double, the point,
// and at most 30 decimals, the cap that numberPattern applies.
std::string fixed(double d, int decimals) {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, d);
    return buf;
}

// A comma goes after each digit whose distance from the end is a multiple of 3, except the last
// digit, so "1234567" becomes "1,234,567".
std::string groupThousands(const std::string& digits) {
    std::string out;
    int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        out += digits[i];
        if ((n - i - 1) % 3 == 0 && i != n - 1)
            out += ',';
    }
    return out;
}

// A digit pattern such as "#,##0.00" or "0.0%".
std::string numberPattern(double d, const std::string& pattern) {
    bool percent = pattern.find('%') != std::string::npos;
    if (percent)
        d *= 100;
    size_t point = pattern.find('.');
    std::string intPart = pattern.substr(0, point);
    std::string fracPart = point == std::string::npos ? "" : pattern.substr(point + 1);
    int minFrac = 0, maxFrac = 0;
    // Each 0 after the point is a decimal that is always shown, and each # is one shown only when
    // it is nonzero. For example, "0.0#" gives minFrac 1 and maxFrac 2.
    for (char c : fracPart) {
        if (c == '0')
            ++minFrac, ++maxFrac;
        else if (c == '#')
            ++maxFrac;
    }
    if (maxFrac > 30)
        maxFrac = 30;
    if (minFrac > maxFrac)
        minFrac = maxFrac;
    int minInt = 0;
    bool thousands = false;
    for (char c : intPart) {
        if (c == '0')
            ++minInt;
        if (c == ',')
            thousands = true;
    }
    bool negative = d < 0;
    // The magnitude is formatted and the sign is added at the end. Example: 1234.5 with "#,##0.00"
    // gives "1234.50", which splits into ip "1234", grouped to "1,234", and fp "50", for the
    // result "1,234.50".
    std::string num = fixed(std::fabs(d), maxFrac);
    size_t dot = num.find('.');
    std::string ip = num.substr(0, dot);
    std::string fp = dot == std::string::npos ? "" : num.substr(dot + 1);
    while (int(fp.size()) > minFrac && !fp.empty() && fp.back() == '0')
        fp.pop_back();
    // When no 0 comes before the point, a zero integer part disappears, so 0.5 with "#.##" gives
    // ".5".
    if (ip == "0" && minInt == 0)
        ip.clear();
    while (int(ip.size()) < minInt)
        ip.insert(ip.begin(), '0');
    if (thousands)
        ip = groupThousands(ip);
    // Literal text before and after the digits is kept.
    size_t firstDigit = pattern.find_first_of("0#");
    size_t lastDigit = pattern.find_last_of("0#");
    std::string prefix = firstDigit == std::string::npos ? "" : pattern.substr(0, firstDigit);
    std::string suffix = lastDigit == std::string::npos ? "" : pattern.substr(lastDigit + 1);
    auto strip = [](std::string s) {
        std::string out;
        for (char c : s) {
            if (c != ',' && c != '.')
                out += c;
        }
        return out;
    };
    // Commas and points in the literal text are dropped because they were already read as
    // separators. With "0.00%" the suffix is "%", so 0.256 gives "25.60%".
    std::string out = strip(prefix) + ip;
    if (!fp.empty() || (point != std::string::npos && minFrac > 0))
        out += "." + fp;
    out += strip(suffix);
    // A result made only of zeros loses its sign, so -0.001 with "0.00" gives "0.00".
    bool allZero = out.find_first_of("123456789") == std::string::npos;
    return (negative && !allZero ? "-" : "") + out;
}

std::string datePattern(double date, const std::string& pattern) {
    int y, mo, d, h, mi, s;
    partsOfDate(date, y, mo, d);
    partsOfTime(date, h, mi, s);
    // Day 0 gives (0 + 7 + 6) % 7 = 6, which is Saturday in kDays; day 1 gives 0, which is Sunday.
    int weekday = int(((int64_t(std::floor(date)) % 7) + 7 + 6) % 7);  // 1899-12-30 was a Saturday
    bool ampm = lower(pattern).find("am/pm") != std::string::npos;
    std::string out;
    char buf[16];
    size_t i = 0;
    bool lastWasHour = false;
    while (i < pattern.size()) {
        char c = char(std::tolower(static_cast<unsigned char>(pattern[i])));
        size_t run = 1;
        // Letters that are equal when case is ignored form one run, so "MMM" and "mmm" both print
        // a three-letter month name.
        while (i + run < pattern.size() &&
               std::tolower(static_cast<unsigned char>(pattern[i + run])) == c)
            ++run;
        if (c == 'y') {
            std::snprintf(buf, sizeof buf, run <= 2 ? "%02d" : "%04d", run <= 2 ? y % 100 : y);
            out += buf;
        } else if (c == 'm' && (lastWasHour || run > 4)) {
            std::snprintf(buf, sizeof buf, run >= 2 ? "%02d" : "%d", mi);
            out += buf;
        } else if (c == 'm') {
            if (run >= 4)
                out += kMonths[mo - 1];
            else if (run == 3)
                out += std::string(kMonths[mo - 1]).substr(0, 3);
            else {
                std::snprintf(buf, sizeof buf, run == 2 ? "%02d" : "%d", mo);
                out += buf;
            }
        } else if (c == 'd') {
            if (run >= 4)
                out += kDays[weekday];
            else if (run == 3)
                out += std::string(kDays[weekday]).substr(0, 3);
            else {
                std::snprintf(buf, sizeof buf, run == 2 ? "%02d" : "%d", d);
                out += buf;
            }
        } else if (c == 'h') {
            // When AM/PM appears anywhere in the pattern, hours run from 1 to 12: hour 0 prints 12
            // and hour 13 prints 1.
            int hh = ampm ? (h % 12 == 0 ? 12 : h % 12) : h;
            std::snprintf(buf, sizeof buf, run >= 2 ? "%02d" : "%d", hh);
            out += buf;
        } else if (c == 'n') {
            std::snprintf(buf, sizeof buf, run >= 2 ? "%02d" : "%d", mi);
            out += buf;
        } else if (c == 's') {
            std::snprintf(buf, sizeof buf, run >= 2 ? "%02d" : "%d", s);
            out += buf;
        } else if (c == 'a' && lower(pattern.substr(i, 5)) == "am/pm") {
            out += h < 12 ? "AM" : "PM";
            run = 5;
        } else {
            out.append(pattern, i, run);
        }
        if (c != ' ' && c != ':')
            lastWasHour = c == 'h';
        i += run;
    }
    return out;
}

// A pattern counts as a date pattern if it contains y, d, h, n or s, or if it contains an m with
// no 0 or # placeholder. So "mm/yy" is a date pattern and "#,##0 m" is not.
bool isDatePattern(const std::string& p) {
    std::string l = lower(p);
    return l.find_first_of("ydhns") != std::string::npos ||
           (l.find('m') != std::string::npos && l.find_first_of("0#") == std::string::npos);
}

}  // namespace

std::string formatValue(const Value& v, const std::string& format) {
    if (format.empty())
        return toStr(v);
    std::string name = lower(format);
    // A non-numeric string never goes through a number format. It is date-formatted only when the
    // format is a date pattern and the text parses as a date; otherwise it is returned unchanged.
    if (v.isString() && !isNumericValue(v)) {
        double d;
        if (isDatePattern(format) && parseDate(v.asString(), d))
            return datePattern(d, format);
        return v.asString();
    }
    if (name == "general number")
        return formatNumber(toDouble(v));
    if (name == "fixed")
        return numberPattern(toDouble(v), "0.00");
    if (name == "standard")
        return numberPattern(toDouble(v), "#,##0.00");
    if (name == "percent")
        return numberPattern(toDouble(v), "0.00%");
    if (name == "yes/no")
        return toDouble(v) != 0 ? "Yes" : "No";
    if (name == "true/false")
        return toDouble(v) != 0 ? "True" : "False";
    if (name == "on/off")
        return toDouble(v) != 0 ? "On" : "Off";
    double d = 0;
    // Named date formats fall back to day 0 when the value cannot be read as a date, whereas a
    // custom date pattern raises a type mismatch further down.
    if (name == "general date")
        return toDate(v, d) ? formatDate(d) : toStr(v);
    if (name == "short date")
        return datePattern(toDate(v, d) ? d : 0, "yyyy-mm-dd");
    if (name == "long date")
        return datePattern(toDate(v, d) ? d : 0, "dddd, mmmm d, yyyy");
    if (name == "short time")
        return datePattern(toDate(v, d) ? d : 0, "hh:nn");
    if (name == "long time")
        return datePattern(toDate(v, d) ? d : 0, "hh:nn:ss");
    if (isDatePattern(format)) {
        if (!toDate(v, d))
            throw RuntimeError(kErrTypeMismatch);
        return datePattern(d, format);
    }
    // "pos;neg" sections: the second is used (without a sign) for negative numbers.
    double x = toDouble(v);
    size_t semi = format.find(';');
    // Example: -5 with "0.00;(0.00)" formats 5 with "(0.00)" and gives "(5.00)".
    if (semi != std::string::npos) {
        if (x < 0)
            return numberPattern(-x, format.substr(semi + 1));
        return numberPattern(x, format.substr(0, semi));
    }
    return numberPattern(x, format);
}

}  // namespace Script
