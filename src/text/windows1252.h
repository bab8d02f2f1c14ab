#pragma once
// The Windows-1252 code page: the Unicode character of each byte. Engine text is
// Windows-1252; the record tables' OEM page and the Qt boundary both convert through this
// one table. Bytes 0x00-0x7F and 0xA0-0xFF are Latin-1; 0x80-0x9F hold the euro sign,
// curly quotes and their neighbours. The five codes the page leaves unassigned (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same value, so every byte survives
// a round trip.

#include <array>

namespace Text {

inline constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
};

constexpr char16_t unicodeOfWindows1252(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : char16_t{byte};
}

}  // namespace Text
