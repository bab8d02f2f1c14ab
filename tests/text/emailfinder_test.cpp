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

TEST(FindEmailsTest, CutsCandidatesAroundEachAt) {
    struct Case {
        const char* text;
        bool smartFixer;
        Found expected;
    } cases[] = {
        {"Mail John.Doe@Example.COM.", false, {"john.doe@example.com."}},
        {"john-doe@example.com", false, {"doe@example.com"}},
        {"john+tag@example.com", false, {"tag@example.com"}},
        {"a @ b", false, {"@"}},
        {"jos\xE9@example.com", true, {"jos\xE9@example.com"}},
        {"jos\xE9@example.com", false, {"@example.com"}},
        {"JOS\xC9@CAF\xC9.COM", true, {"jos\xE9@caf\xE9.com"}},  // accented capitals lowered too
        {"x\xF8y@a.b", true, {"y@a.b"}},                         // o with stroke is not repairable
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

TEST(FindEmailsTest, CutsLongCandidatesTo255Characters) {
    const std::string text = std::string(300, 'a') + "@example.com";
    const Found found = find(text);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], std::string(255, 'a'));
}

TEST(FindEmailsTest, ReportsEachCandidateToTheHook) {
    TSequencialStringList list;
    Found seen;
    FindEmails("a@b.com c@d.com", false, list, [&](const std::string& c) { seen.push_back(c); });
    EXPECT_EQ(seen, (Found{"a@b.com", "c@d.com"}));
}

}  // namespace
}  // namespace Text
