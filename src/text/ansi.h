#pragma once
// Single-byte Windows-1252 text helpers shared by the whole text library.
// Every function here is locale-independent: the same bytes give the same result on
// every machine, which the stored tables and the expression filter rely on.

#include <string>
#include <string_view>

namespace Text {

// Removes every character with a code of 32 or less from both ends.
std::string Trim(std::string_view s);

// Upper/lower case of the letters "a" to "z" only; every other byte is kept.
char upperAscii(char c);
char lowerAscii(char c);
std::string toUpperAscii(std::string_view s);
std::string toLowerAscii(std::string_view s);

// Windows-1252 case conversion: ASCII letters, the Latin-1 letters 0xC0..0xDE /
// 0xE0..0xFE (except the multiplication and division signs), and the pairs
// S/s caron, OE/oe, Z/z caron, Y diaeresis (0x9F/0xFF). Sharp s (0xDF) and
// micro (0xB5) have no single-byte counterpart and stay.
char upperAnsi(char c);
char lowerAnsi(char c);
std::string toUpperAnsi(std::string_view s);
std::string toLowerAnsi(std::string_view s);

// Case-insensitive three-way comparison under upperAnsi: <0, 0 or >0.
int compareTextAnsi(std::string_view a, std::string_view b);
bool sameTextAnsi(std::string_view a, std::string_view b);

inline bool contains(std::string_view s, std::string_view part) {
    return s.find(part) != std::string_view::npos;
}

}  // namespace Text
