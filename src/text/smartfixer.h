#pragma once
// Repairs of e-mail candidates: the SmartFixer (accented letters and misplaced dots) and
// the segment fixer (bogus name segments such as "nospam" that people put into their
// addresses). Both are pure functions over one candidate.

#include <string>
#include <string_view>
#include <vector>

namespace Text {

// Maps accented letters to plain ones (the accent table below), collapses runs of dots,
// drops a leading and a trailing dot, and the dot of the first ".@" and of the first "@.".
std::string SmartFix(std::string_view candidate);

// The plain letter for an accented one; every other byte maps to itself.
char plainLetter(char c);

// Collapses runs of dots, then drops a leading and a trailing dot, the dot of the first
// ".@" and the dot after the "@" of the first "@.".
std::string tidyDots(std::string_view s);

// Removes every segment (text before a "." or "@") that matches one of
// `segmentPatterns` (MatchesMask, letter case ignored) from the trimmed, lower-case
// candidate, then tidies the dots. The last segment is never tested. Returns "" when
// no "@" is left. Throws EWildCard for a wildcard pattern over 127 characters.
std::string FixSegments(std::string_view candidate,
                        const std::vector<std::string>& segmentPatterns);

}  // namespace Text
