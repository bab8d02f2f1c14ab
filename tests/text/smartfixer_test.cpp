/*
 * Tests three repairs of address candidates. plainLetter maps single bytes from a fixed table to
 * unaccented letters. SmartFix replaces accented letters and tidies stray dots around the address.
 * FixSegments drops dot-separated parts that match wildcard patterns, then lower-cases and trims
 * the result.
 */
#include "text/smartfixer.h"

#include <gtest/gtest.h>

#include "text/wildmatcher.h"

namespace Text {
namespace {

using Patterns = std::vector<std::string>;

// The expected table starts as identity, and each listed range is then overwritten with its plain
// letter. Every byte value outside the ranges must map to itself.
TEST(SmartFixTest, MapsEveryAccentedLetterOfTheTable) {
    struct Range {
        int from, to;
        char plain;
    } table[] = {
        {192, 198, 'A'}, {199, 199, 'C'}, {200, 203, 'E'}, {204, 207, 'I'}, {208, 208, 'D'},
        {209, 209, 'N'}, {210, 214, 'O'}, {216, 216, 'O'}, {217, 220, 'U'}, {221, 221, 'Y'},
        {224, 230, 'a'}, {231, 231, 'c'}, {232, 235, 'e'}, {236, 239, 'i'}, {240, 240, 'o'},
        {241, 241, 'n'}, {242, 246, 'o'}, {249, 252, 'u'}, {253, 253, 'y'}, {255, 255, 'y'},
        {138, 138, 'S'}, {154, 154, 's'}, {159, 159, 'Y'},
    };
    std::string expected(256, '\0');
    for (int c = 0; c < 256; ++c)
        expected[c] = static_cast<char>(c);
    for (const Range& r : table) {
        for (int c = r.from; c <= r.to; ++c)
            expected[c] = r.plain;
    }
    for (int c = 0; c < 256; ++c) {
        EXPECT_EQ(plainLetter(static_cast<char>(c)), expected[c]) << "code " << c;
    }
    EXPECT_EQ(plainLetter('\xF8'), '\xF8');  // o with stroke is not in the table
}

TEST(SmartFixTest, RepairsAccentsAndDots) {
    struct Case {
        const char* candidate;
        const char* fixed;
    } cases[] = {
        {"jos\xE9@example.com", "jose@example.com"},
        {"\xC9LISE@CAF\xC9.FR", "ELISE@CAFE.FR"},
        {"..jo...doe..@.example.com.", "jo.doe@example.com"},
        {"jo.@example.com", "jo@example.com"},
        {"jo@.example.com", "jo@example.com"},
        {"a.@b.@c", "a@b.@c"},  // only the first ".@"
        {"a@.b@.c", "a@b@.c"},  // only the first "@."
        {".", ""},
        {"...", ""},
        {"", ""},
        {"@", "@"},
        {"jo@example.com", "jo@example.com"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SmartFix(c.candidate), c.fixed) << c.candidate;
}

TEST(FixSegmentsTest, RemovesMatchingSegmentsAndTidies) {
    struct Case {
        const char* candidate;
        Patterns patterns;
        const char* fixed;
    } cases[] = {
        {"john.nospam@example.com", {"nospam"}, "john@example.com"},
        {"john@nospam.example.com", {"nospam"}, "john@example.com"},
        {"john.doe@example.com.", {}, "john.doe@example.com"},
        {"jo.nomail@example.com", {"no*"}, "jo@example.com"},
        {"jo@example.nospam", {"nospam"}, "jo@example.nospam"},  // the last segment stays
        {"  JOHN.NoSpam@X.com ", {"NOSPAM"}, "john@x.com"},
        {"nospam.jo@x.com", {"x", "nospam"}, "jo@com"},
        {"a.b@c.d", {"*"}, "@d"},
        {"john.doe", {}, ""},  // no "@": nothing to keep
        {".", {}, ""},
        {"", {"*"}, ""},
        {"jo@example.com", {" nospam ", "r?mo*"}, "jo@example.com"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FixSegments(c.candidate, c.patterns), c.fixed) << c.candidate;
    }
}

// FixSegments lets the matcher's error through: a wildcard pattern of 129 characters raises
// EWildCard.
TEST(FixSegmentsTest, TooLongWildcardPatternRaisesTheMatcherError) {
    EXPECT_THROW(FixSegments("jo.x@a.com", {std::string(128, 'n') + "*"}), EWildCard);
}

}  // namespace
}  // namespace Text
