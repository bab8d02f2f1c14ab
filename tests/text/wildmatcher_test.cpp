/*
 * Tests wildcard matching. MatchesMask compares a pattern with a text, ignoring case and
 * surrounding blanks. TWildMatcher keeps a mask, two wildcard characters and a case flag between
 * calls. AcceptUrl applies visit and don't-visit pattern lists to a URL.
 */
#include "text/wildmatcher.h"

#include <gtest/gtest.h>

namespace Text {
namespace {

using Patterns = std::vector<std::string>;

// "*" matches any run of characters, including none, and "?" matches exactly one. The match is
// anchored at both ends, so "*a" rejects "ab". Stars next to each other act as one.
TEST(MatchesMaskTest, WildcardMeaning) {
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
    } cases[] = {
        {"*.EDU", " user@school.edu ", true},
        {"*.edu", "user@example.com", false},
        {"example", "EXAMPLE", true},
        {"ex?mple", "exmple", false},
        {"ex?mple", "example", true},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZcd", false},
        {"*", "", true},
        {"**x", "abx", true},
        {"**x", "abxy", false},
        {"?", "", false},
        {"?*", "a", true},
        {"*?", "", false},
        {"a*", "a", true},
        {"*a", "ba", true},
        {"*a", "ab", false},
        {"no*", "nospam", true},
        {"no*", "ono", false},
        {"*spam*", "nospamever", true},
        {"  *.com  ", "\tjo@a.com\r\n", true},  // surrounding blanks are ignored
        {"caf\xE9*", "CAF\xC9S", true},         // accented letters fold as well
        {"", "", true},
        {"", "a", false},
        {"*mississippi*", "xmississimississippiy", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MatchesMask(c.pattern, c.text), c.matches) << c.pattern << " / " << c.text;
    }
}

// Only a pattern with a wildcard is limited, and its length is counted after the blanks are
// trimmed. 126 letters plus "*" is the longest accepted, while a plain 200-letter pattern still
// matches.
TEST(MatchesMaskTest, LongPatternFailsOnlyWhenItHasAWildcard) {
    const std::string plain(200, 'a');
    EXPECT_TRUE(MatchesMask(plain, plain));
    EXPECT_TRUE(MatchesMask(std::string(126, 'a') + "*", "aaa" + plain));
    EXPECT_THROW(MatchesMask(std::string(127, 'a') + "*", plain), EWildCard);
    EXPECT_NO_THROW(MatchesMask("  " + std::string(126, 'a') + "*  ", plain));
}

// Eleven stars over 5000 letters: the test needs a definite answer both when the final "b" never
// appears and when a star ends the pattern.
TEST(MatchesMaskTest, ManyStarsOverLongTextStayCheap) {
    // Exponential backtracking would never finish this.
    const std::string text(5000, 'a');
    EXPECT_FALSE(MatchesMask("*a*a*a*a*a*a*a*a*a*a*a*b", text));
    EXPECT_TRUE(MatchesMask("*a*a*a*a*a*a*a*a*a*a*a*", text));
}

// A setter that throws leaves the matcher as it was. The wildcards stay "*" and "?", and a
// rejected mask keeps the previous one. 127 characters is the longest mask accepted.
TEST(WildMatcherTest, ReportsItsErrorsWithTheirMessages) {
    TWildMatcher m;
    try {
        m.SetAnyChar('?');
        FAIL() << "equal wildcards accepted";
    } catch (const EWildCard& e) {
        EXPECT_STREQ(e.what(), "AnyChar = OneChar");
    }
    EXPECT_THROW(m.SetOneChar('*'), EWildCard);
    EXPECT_EQ(m.AnyChar(), '*');
    EXPECT_EQ(m.OneChar(), '?');

    m.SetMask("a*");
    try {
        m.SetMask(std::string(128, 'x'));
        FAIL() << "long mask accepted";
    } catch (const EWildCard& e) {
        EXPECT_STREQ(e.what(), "Mask length too long");
    }
    EXPECT_EQ(m.Mask(), "a*");  // the previous mask stays
    EXPECT_NO_THROW(m.SetMask(std::string(127, 'x')));
}

// With case sensitivity on, byte 255 behaves like any other character. It ends neither the text
// nor the mask, it matches "?", and "*" can absorb it.
TEST(WildMatcherTest, ByteTwoFiftyFiveIsAnOrdinaryCharacter) {
    struct Case {
        const char* mask;
        const char* text;
        bool matches;
    } cases[] = {
        {"a",
         "a\xFF"
         "b",
         false},                // must not read as the end of the text
        {"a\xFF", "a", false},  // nor as the end of the mask
        {"a*\xFF", "ab\xFF", true},
        {"a?", "a\xFF", true},
        {"*\xFF", "\xFF\xFF", true},
        {"\xFF*", "x", false},
    };
    for (const auto& c : cases) {
        TWildMatcher m;
        m.SetCaseSensitive(true);
        m.SetMask(c.mask);
        EXPECT_EQ(m.Matches(c.text), c.matches) << c.mask << " / " << c.text;
    }
}

// The case flag changes later Matches calls without touching the mask. Once the wildcards are "%"
// and "_", a "*" in the mask is an ordinary character.
TEST(WildMatcherTest, CaseFlagAndOtherWildcardCharacters) {
    TWildMatcher m;
    m.SetMask("ab*");
    EXPECT_TRUE(m.Matches("ABC"));
    m.SetCaseSensitive(true);
    EXPECT_FALSE(m.Matches("ABC"));
    EXPECT_TRUE(m.Matches("abC"));

    TWildMatcher percent;
    percent.SetAnyChar('%');
    percent.SetOneChar('_');
    percent.SetMask("a%%_");
    EXPECT_TRUE(percent.Matches("AXYZ"));
    EXPECT_FALSE(percent.Matches("a"));
    percent.SetMask("x*y");  // "*" is an ordinary character now
    EXPECT_TRUE(percent.Matches("X*Y"));
    EXPECT_FALSE(percent.Matches("xabcy"));
}

// An empty visit list lets the URL through. Otherwise one visit pattern must match, and any
// don't-visit match then rejects the URL. Matching ignores case, as "f.ZIP" shows.
TEST(AcceptUrlTest, VisitAndDontVisitLists) {
    struct Case {
        Patterns visit;
        Patterns dontVisit;
        const char* url;
        bool accepted;
    } cases[] = {
        {{}, {}, "http://a.com/", true},
        {{"http://a.com/*"}, {}, "http://a.com/x", true},
        {{"http://a.com/*"}, {}, "http://b.com/x", false},
        {{"*b.com*", "*a.com*"}, {}, "http://a.com/x", true},
        {{}, {"*.zip"}, "http://a.com/f.ZIP", false},
        {{"http://a.com/*"}, {"*/private/*"}, "http://a.com/private/x", false},
        {{"http://a.com/*"}, {"*/private/*"}, "http://a.com/public/x", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AcceptUrl(c.url, c.visit, c.dontVisit), c.accepted) << c.url;
}

}  // namespace
}  // namespace Text
