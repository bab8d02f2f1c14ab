/*
 * Converts single field values to and from the fixed-width bytes of a record. Text is copied
 * left-aligned and blank-filled, with an optional OEM conversion. Numbers go through parseInteger
 * on the way in, and through clampToWidth and formatNumber on the way out before being
 * right-aligned. encodeNumericText joins the two directions: parseInteger returns 0 for anything
 * invalid, so a character check tells a real zero from bad text.
 */
#include "store/dbffieldcodec.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "store/dbferror.h"
#include "store/oemcodepage.h"
#include "text/ansi.h"

namespace Store {

std::string_view rawKey(const uint8_t* record, const DbfField& field) {
    std::string_view v(reinterpret_cast<const char*>(record + field.offset),
                       static_cast<size_t>(field.length));
    while (!v.empty() && v.back() == ' ')
        v.remove_suffix(1);
    return v;
}

std::string decodeText(const uint8_t* record, const DbfField& field, bool oem) {
    std::string_view v = rawKey(record, field);
    // Only type 'C' keeps its leading blanks; every other type, numeric and memo included, is
    // trimmed on both sides.
    if (field.type != 'C')
        while (!v.empty() && v.front() == ' ')
            v.remove_prefix(1);
    return oem ? oemToAnsi(v) : std::string(v);
}

void encodeText(uint8_t* record, const DbfField& field, std::string_view value, bool oem) {
    const size_t length = static_cast<size_t>(field.length);
    // On the OEM path the value is cut to the field length before conversion; on either path
    // memcpy copies at most length bytes over the blank fill.
    const std::string stored = oem ? ansiToOem(value.substr(0, length)) : std::string(value);
    uint8_t* at = record + field.offset;
    std::memset(at, ' ', length);
    std::memcpy(at, stored.data(), std::min(stored.size(), length));
}

long long parseInteger(std::string_view text) {
    const std::string t = Text::Trim(text);
    size_t i = 0;
    const bool negative = i < t.size() && t[i] == '-';
    if (i < t.size() && (t[i] == '-' || t[i] == '+'))
        ++i;
    const size_t firstDigit = i;
    unsigned long long value = 0;
    bool overflow = false;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
        const auto digit = static_cast<unsigned>(t[i] - '0');
        if (value > (std::numeric_limits<unsigned long long>::max() - digit) / 10)
            overflow = true;
        else
            value = value * 10 + digit;
    }
    // No digits and no '.' reads as 0, so "", "-" and "abc" all give 0, while ".5" goes on to the
    // fraction and also ends as 0.
    if (i == firstDigit && !(i < t.size() && t[i] == '.'))
        return 0;
    if (i < t.size() && t[i] == '.') {  // a fraction: digits only, dropped
        for (++i; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
        }
    }
    if (i != t.size())
        return 0;
    const auto limit = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
    if (overflow || value > limit)
        return negative ? std::numeric_limits<long long>::min()
                        : std::numeric_limits<long long>::max();
    return negative ? -static_cast<long long>(value) : static_cast<long long>(value);
}

namespace {

std::string formatNumber(long long value, int decimals) {
    std::string s = std::to_string(value);
    if (decimals > 0)
        s += "." + std::string(static_cast<size_t>(decimals), '0');
    return s;
}

// The widest value of the field's sign: 9..9 (with decimals), or -9..9.
long long clampToWidth(long long value, const DbfField& field) {
    // Digits left for the integer part. Example: length 5 with decimals 2 leaves 5 - 3 = 2, so top
    // is 99 and bottom is -9, since the sign takes a digit. Both stop at 18 digits so they fit a
    // long long.
    const int room = field.length - (field.decimals > 0 ? field.decimals + 1 : 0);
    long long top = 0;
    for (int i = 0; i < room && i < 18; ++i)
        top = top * 10 + 9;
    long long bottom = 0;
    for (int i = 0; i + 1 < room && i < 18; ++i)
        bottom = bottom * 10 - 9;
    return std::clamp(value, bottom, top);
}

}  // namespace

void encodeInteger(uint8_t* record, const DbfField& field, long long value) {
    const std::string s = formatNumber(clampToWidth(value, field), field.decimals);
    const size_t length = static_cast<size_t>(field.length);
    uint8_t* at = record + field.offset;
    std::memset(at, ' ', length);
    const size_t n = std::min(s.size(), length);
    // Copies the rightmost n characters so the number ends at the field's last byte; e.g. 7 in a
    // length-5 field with no decimals becomes "    7".
    std::memcpy(at + length - n, s.data() + s.size() - n, n);
}

void encodeNumericText(uint8_t* record, const DbfField& field, std::string_view value) {
    const std::string t = Text::Trim(value);
    if (t.empty()) {
        std::memset(record + field.offset, ' ', static_cast<size_t>(field.length));
        return;
    }
    const long long n = parseInteger(t);
    // A 0 is accepted only when the text holds nothing but signs, zeros and dots: "0.00" is stored
    // as 0, while "abc" throws.
    if (n == 0 && t.find_first_not_of("+-0.") != std::string::npos)
        throw DbfError("'" + t + "' is not a valid number for field " + field.name);
    encodeInteger(record, field, n);
}

}  // namespace Store
