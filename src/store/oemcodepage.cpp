#include "store/oemcodepage.h"

#include <array>
#include <cstdint>

#include "text/windows1252.h"

namespace Store {
namespace {

using UpperHalf = std::array<uint16_t, 128>;  // Unicode of the codes 0x80..0xFF

// Windows-1252's upper half. The unassigned codes come out as C1 controls, which code
// page 850 does not have, so they are paired with its leftovers like any other.
constexpr UpperHalf windows1252UpperHalf() {
    UpperHalf half{};
    for (int i = 0; i < 128; ++i)
        half[i] = Text::unicodeOfWindows1252(static_cast<unsigned char>(0x80 + i));
    return half;
}
constexpr UpperHalf kWindows1252 = windows1252UpperHalf();

// Code page 850 (DOS Latin-1).
constexpr UpperHalf kCp850 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // F8
};

struct Tables {
    std::array<unsigned char, 256> toOem{};   // indexed by the ANSI byte
    std::array<unsigned char, 256> toAnsi{};  // indexed by the OEM byte
};

constexpr int findIn(const UpperHalf& page, uint16_t unicode) {
    for (int i = 0; i < 128; ++i)
        if (page[i] == unicode)
            return i;
    return -1;
}

// Shared characters map to each other; the leftovers of both pages, in code order, are
// paired so that the mapping stays a bijection.
constexpr Tables buildTables() {
    Tables t;
    for (int i = 0; i < 128; ++i)
        t.toOem[i] = t.toAnsi[i] = static_cast<unsigned char>(i);
    std::array<bool, 128> oemUsed{};
    std::array<bool, 128> ansiUsed{};
    for (int a = 0; a < 128; ++a) {
        const int o = findIn(kCp850, kWindows1252[a]);
        if (o < 0)
            continue;
        t.toOem[0x80 + a] = static_cast<unsigned char>(0x80 + o);
        t.toAnsi[0x80 + o] = static_cast<unsigned char>(0x80 + a);
        ansiUsed[a] = oemUsed[o] = true;
    }
    int o = 0;
    for (int a = 0; a < 128; ++a) {
        if (ansiUsed[a])
            continue;
        while (oemUsed[o])
            ++o;
        t.toOem[0x80 + a] = static_cast<unsigned char>(0x80 + o);
        t.toAnsi[0x80 + o] = static_cast<unsigned char>(0x80 + a);
        oemUsed[o] = true;
    }
    return t;
}

constexpr Tables kTables = buildTables();

std::string mapAll(std::string_view s, const std::array<unsigned char, 256>& table) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(table[static_cast<unsigned char>(c)]);
    return out;
}

}  // namespace

char ansiToOem(char c) {
    return static_cast<char>(kTables.toOem[static_cast<unsigned char>(c)]);
}
char oemToAnsi(char c) {
    return static_cast<char>(kTables.toAnsi[static_cast<unsigned char>(c)]);
}
std::string ansiToOem(std::string_view s) {
    return mapAll(s, kTables.toOem);
}
std::string oemToAnsi(std::string_view s) {
    return mapAll(s, kTables.toAnsi);
}

}  // namespace Store
