#pragma once
// Conversion between Windows-1252 ("ANSI") and code page 850 ("OEM"), the code page of the
// record tables. The upper 128 codes of the two pages are a permutation of each other:
// every character that both pages have keeps its meaning, and the codes that only one page
// has are paired in order, so every byte survives a round trip. Codes below 128 are the
// same in both.

#include <string>
#include <string_view>

namespace Store {

char ansiToOem(char c);
char oemToAnsi(char c);
std::string ansiToOem(std::string_view s);
std::string oemToAnsi(std::string_view s);

}  // namespace Store
