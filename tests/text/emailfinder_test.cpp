/*
 * Tests FindEmails(), which cuts a candidate around each "@" in a text, lower-cases it and adds it
 * to a TSequencialStringList, reporting each candidate to an optional hook. find() drains the list
 * into a vector so results compare in order. Cases cover where candidates start and end, the
 * SmartFixer flag's effect on high bytes, dropping candidates that run on to the left, and the
 * 255-character cut.
 */
#include "text/emailfinder.h"

#include <gtest/gtest.h>

#include <vector>

namespace Text {
namespace {

std::vector<std::string> find(std::string_view text, bool smartFixer = false) {
    TSequencialStringList list;
    FindEmails(text, smartFixer, list);
    std::vector<std::string> out;
    list.Reset();
    while (!list.Eof())
        out.push_back(list.Next());
    return out;
}

using Found = std::vector<std::string>;

// Spaces, commas and semicolons end a candidate, but a trailing dot stays. A lone "@" is still a
// candidate, and in "a@b@c" the second "@" starts a new one.
TEST(FindEmailsTest, CutsCandidatesAroundEachAt) {
    struct Case {
        const char* text;
        bool smartFixer;
        Found expected;
    } cases[] = {
        {"Mail John.Doe@Example.COM.", false, {"john.doe@example.com."}},
        {"john-doe@example.com", false, {"john-doe@example.com"}},
        {"no-reply@example.com", true, {"no-reply@example.com"}},
        {"john+tag@example.com", false, {"john+tag@example.com"}},
        {"a @ b", false, {"@"}},
        {"jos\xE9@example.com", true, {"jos\xE9@example.com"}},
        {"JOS\xC9@CAF\xC9.COM", true, {"jos\xE9@caf\xE9.com"}},  // accented capitals lowered too
        {"\xFF@\xFF", true, {"\xFF@\xFF"}},
        {"x@a.com, y@b.org;z@c", false, {"x@a.com", "y@b.org", "z@c"}},
        {"a@b@c", false, {"a@b", "@c"}},
        {"no address here", false, {}},
        {"@", false, {"@"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(find(c.text, c.smartFixer), c.expected) << c.text;
    }
}

// A walk back that stops inside a word would store only the tail of an address.
TEST(FindEmailsTest, SkipsCandidatesWhoseLocalPartGoesOnToTheLeft) {
    // A walk back that stops at a mark or a high byte directly after a letter drops the candidate.
    // A stop after a non-letter, or at the start of the text, keeps the candidate from the mark
    // onward.
    struct Case {
        const char* text;
        bool smartFixer;
        Found expected;
    } cases[] = {
        {"o'brien@x.com", false, {}},
        {"o'brien@x.com", true, {}},
        {"ren\xC3\xA9"
         "e@x.com",
         false,
         {}},  // UTF-8
        {"ren\xC3\xA9"
         "e@x.com",
         true,
         {}},
        {"jos\xE9@example.com", false, {}},  // Windows-1252, SmartFixer off
        {"x\xF8y@a.b", true, {}},            // o with stroke is not repairable
        {"a!b@x.com a#b@x.com a$b@x.com a%b@x.com", false, {}},
        {"a&b@x.com a*b@x.com a/b@x.com 9'b@x.com", false, {}},
        {"\x80'b@x.com", false, {}},
        // A stop at a mark that does not follow a word keeps the candidate.
        {"mail:john@x.com", false, {"john@x.com"}},
        {"(john@x.com)", false, {"john@x.com"}},
        {"'john@x.com'", false, {"john@x.com"}},
        {"see /john@x.com", false, {"john@x.com"}},
        {"\xE9@x.com", false, {"@x.com"}},  // a high byte at the very start
        {"<a@b.com>", false, {"a@b.com"}},
        // A mark right after the previous candidate follows its last letter.
        {"a@b.com'c@d.com", false, {"a@b.com"}},
        {"a@b.com c'd@e.com f@g.com", false, {"a@b.com", "f@g.com"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(find(c.text, c.smartFixer), c.expected) << c.text;
    }
}

TEST(FindEmailsTest, SkippedCandidatesDoNotReachTheHook) {
    TSequencialStringList list;
    Found seen;
    FindEmails("o'brien@x.com jo@y.com", false, list,
               [&](const std::string& c) { seen.push_back(c); });
    EXPECT_EQ(seen, (Found{"jo@y.com"}));
}

// All 255 kept characters come from the 300 letters before "@", so the domain is lost entirely.
TEST(FindEmailsTest, CutsLongCandidatesTo255Characters) {
    const std::string text = std::string(300, 'a') + "@example.com";
    const Found found = find(text);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], std::string(255, 'a'));
}

// The hook receives candidates in text order, once each.
TEST(FindEmailsTest, ReportsEachCandidateToTheHook) {
    TSequencialStringList list;
    Found seen;
    FindEmails("a@b.com c@d.com", false, list, [&](const std::string& c) { seen.push_back(c); });
    EXPECT_EQ(seen, (Found{"a@b.com", "c@d.com"}));
}

}  // namespace
}  // namespace Text
