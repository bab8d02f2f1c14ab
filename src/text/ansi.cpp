/*
 * Builds two 256-entry case tables once, on first use, and maps bytes through them for the
 * Windows-1252 case functions, while the ASCII functions use plain range arithmetic.
 * compareTextAnsi raises both sides through the same upper table byte by byte, so its order agrees
 * with toUpperAnsi.
 */
#include "text/ansi.h"

#include <array>

namespace Text {
namespace {

struct CaseTables {
    std::array<unsigned char, 256> upper{};
    std::array<unsigned char, 256> lower{};

    // Every entry starts as its own byte, so any byte without a pair maps to itself; pair then
    // overwrites only the two entries of each letter pair.
    CaseTables() {
        for (int c = 0; c < 256; ++c) {
            upper[c] = lower[c] = static_cast<unsigned char>(c);
        }
        // Each pair sets one entry in each table, e.g. pair('A', 'a') makes upper['a'] = 'A' and
        // lower['A'] = 'a', leaving upper['A'] and lower['a'] as identity.
        auto pair = [this](int big, int small) {
            upper[small] = static_cast<unsigned char>(big);
            lower[big] = static_cast<unsigned char>(small);
        };
        for (int c = 'A'; c <= 'Z'; ++c)
            pair(c, c + 32);
        for (int c = 0xC0; c <= 0xDE; ++c) {
            if (c != 0xD7)
                pair(c, c + 32);  // 0xD7 x and 0xF7 / are signs, not letters
        }
        pair(0x8A, 0x9A);  // S caron
        pair(0x8C, 0x9C);  // OE
        pair(0x8E, 0x9E);  // Z caron
        pair(0x9F, 0xFF);  // Y diaeresis
    }
};

// A function-local static is built on the first call only, and C++ makes that initialization
// thread-safe, so concurrent first callers all see complete tables.
const CaseTables& tables() {
    static const CaseTables t;
    return t;
}

template <typename F>
std::string mapBytes(std::string_view s, F f) {
    std::string out(s);
    for (char& c : out)
        c = f(c);
    return out;
}

}  // namespace

std::string Trim(std::string_view s) {
    size_t b = 0;
    size_t e = s.size();
    // Bytes are compared unsigned, so every code up to 32 (controls and space) is trimmed but high
    // bytes never are.
    while (b < e && static_cast<unsigned char>(s[b]) <= 32)
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32)
        --e;
    return std::string(s.substr(b, e - b));
}

char upperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
std::string toUpperAscii(std::string_view s) {
    return mapBytes(s, upperAscii);
}
std::string toLowerAscii(std::string_view s) {
    return mapBytes(s, lowerAscii);
}

char upperAnsi(char c) {
    return static_cast<char>(tables().upper[static_cast<unsigned char>(c)]);
}
char lowerAnsi(char c) {
    return static_cast<char>(tables().lower[static_cast<unsigned char>(c)]);
}
std::string toUpperAnsi(std::string_view s) {
    return mapBytes(s, upperAnsi);
}
std::string toLowerAnsi(std::string_view s) {
    return mapBytes(s, lowerAnsi);
}

int compareTextAnsi(std::string_view a, std::string_view b) {
    const auto& up = tables().upper;
    // Only the common length is compared; if those bytes agree the shorter string is less, e.g.
    // "ab" against "ABC" gives -1.
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const int x = up[static_cast<unsigned char>(a[i])];
        const int y = up[static_cast<unsigned char>(b[i])];
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool sameTextAnsi(std::string_view a, std::string_view b) {
    // The length test comes first so strings of different length never reach the byte loop.
    return a.size() == b.size() && compareTextAnsi(a, b) == 0;
}

}  // namespace Text
