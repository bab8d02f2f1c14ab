// The automation members' own rules: form encoding, list adds, GetUrl's "|".

#include <gtest/gtest.h>

#include "automation/kernelrules.h"

namespace {

using Automation::addToPatternList;
using Automation::encodePostParameters;
using Automation::splitUrlAndFormData;

// Letters, digits, '=' and '&' pass unchanged and a space becomes '+'. Every other byte becomes
// '%' and two upper-case hex digits, one escape per byte: this covers "-_.~*", control bytes and
// bytes of 0x80 and above. For example, "caf\xE9" gives "caf%E9".
TEST(EncodePostParameters, EncodesEachCharacterByItsClass) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"", ""},
        {"abc", "abc"},
        {"two words", "two+words"},
        {"a/b", "a%2Fb"},
        {"q=1&r=Z9", "q=1&r=Z9"},
        {"-_.~*", "%2D%5F%2E%7E%2A"},
        {"+%", "%2B%25"},
        {"caf\xE9", "caf%E9"},               // Windows-1252 e acute, one byte
        {std::string("\0\n", 2), "%00%0A"},  // control bytes too
        {"\x80\xFF", "%80%FF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(encodePostParameters(c.in), c.out) << c.in;
}

// addToPatternList returns true only when it appends, and it stores the text lowercased. A later
// text equal to a stored entry apart from case is refused, and this includes the accented capitals
// of the single-byte code page.
TEST(PatternListAdd, KeepsOneLowerCaseEntryPerTextWithoutRegardToCase) {
    std::vector<std::string> list;
    EXPECT_TRUE(addToPatternList(list, "*@Example.COM"));
    EXPECT_FALSE(addToPatternList(list, "*@EXAMPLE.com"));
    EXPECT_FALSE(addToPatternList(list, "*@example.com"));
    EXPECT_TRUE(addToPatternList(list, "\xC9T\xC9@x"));  // accented capitals lower too
    EXPECT_FALSE(addToPatternList(list, "\xE9t\xE9@X"));
    EXPECT_EQ(list, (std::vector<std::string>{"*@example.com", "\xE9t\xE9@x"}));
}

// Only the first 255 characters count. The stored entry is the lowercased prefix, and any tail
// after it is ignored when texts are compared.
TEST(PatternListAdd, ComparesAndKeepsOnlyTheFirst255Characters) {
    std::vector<std::string> list;
    const std::string longText = std::string(255, 'A') + "tail";
    EXPECT_TRUE(addToPatternList(list, longText));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], std::string(255, 'a'));
    // Differs only after the 255th character: the same entry.
    EXPECT_FALSE(addToPatternList(list, std::string(255, 'a') + "other"));
    EXPECT_EQ(list.size(), 1u);
}

// Everything after the first '|' is form data, later bars included. With no bar the form part is
// empty, and a leading bar gives an empty URL.
TEST(GetUrlArgument, SplitsAtTheFirstBar) {
    const struct {
        std::string in;
        std::string url;
        std::string form;
    } cases[] = {
        {"http://h/p", "http://h/p", ""},
        {"http://h/p|a=1", "http://h/p", "a=1"},
        {"http://h/p|a=1|b=2", "http://h/p", "a=1|b=2"},
        {"|x", "", "x"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const auto parts = splitUrlAndFormData(c.in);
        EXPECT_EQ(parts.url, c.url) << c.in;
        EXPECT_EQ(parts.formData, c.form) << c.in;
    }
}

}  // namespace
