/*
 * Tests TTokenList. It splits text at a delimiter set into upper-cased words, keeps them sorted
 * and free of duplicates, and answers exact and wildcard lookups that ignore case. The helper
 * tokenize runs one Tokenize call on a fresh list and reads back Words.
 */
#include "text/tokenlist.h"

#include <gtest/gtest.h>

#include "text/wildmatcher.h"

namespace Text {
namespace {

using Words = std::vector<std::string>;

Words tokenize(std::string_view text, std::string_view delimiters = kExpressionDelimiters) {
    TTokenList list;
    list.Tokenize(text, delimiters);
    return list.Words();
}

// The default set holds 32 distinct characters. Comma, colon, bar, backquote, digits, letters and
// high bytes are not among them, which is why "END," and "12:30" stay whole.
TEST(TokenListTest, ExpressionDelimiterSetHasThirtyTwoDistinctCharacters) {
    std::string sorted(kExpressionDelimiters);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
    EXPECT_EQ(kExpressionDelimiters.size(), 32u);
    for (char c : std::string_view(",:|`09aZ\x80\xFF")) {
        EXPECT_EQ(kExpressionDelimiters.find(c), std::string_view::npos) << int(c);
    }
}

// The hyphen is a delimiter, so "e-mail" gives "E" and "MAIL". "HELLO," and "HELLO" are two
// separate words because the comma stays inside the word.
TEST(TokenListTest, SplitsIntoSortedDistinctUpperCaseWords) {
    struct Case {
        const char* text;
        Words expected;
    } cases[] = {
        {"Hello, hello HELLO e-mail", {"E", "HELLO", "HELLO,", "MAIL"}},
        {"at 12:30 end,", {"12:30", "AT", "END,"}},
        {"caf\xE9 CAF\xC9", {"CAF\xC9"}},  // accented letters fold too
        {"", {}},
        {" \t\r\n!?*", {}},
        {"a|b`c", {"A|B`C"}},
        {"zeta alpha Mid", {"ALPHA", "MID", "ZETA"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tokenize(c.text), c.expected) << c.text;
}

// Words longer than 255 characters are cut. The 300-letter and 256-letter runs both become the
// same 255-letter word, which is then stored once.
TEST(TokenListTest, CutsLongWordsTo255Characters) {
    const Words words = tokenize(std::string(300, 'a') + " " + std::string(256, 'a'));
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0], std::string(255, 'A'));
}

// A second Tokenize adds to the words already held instead of replacing them. The case-folded
// "APPLE" is not added twice.
TEST(TokenListTest, LaterTokenizeMergesIntoTheSameSortedList) {
    TTokenList list;
    list.Tokenize("pear apple", " ");
    list.Tokenize("banana APPLE zucchini", " ");
    EXPECT_EQ(list.Words(), (Words{"APPLE", "BANANA", "PEAR", "ZUCCHINI"}));
}

// With "-" as the only delimiter, the space stays inside the word "B C".
TEST(TokenListTest, UsesTheGivenDelimiters) {
    EXPECT_EQ(tokenize("a-b c", "-"), (Words{"A", "B C"}));
}

// Contains needs a whole word, so "shoes" misses "SHOES,". ContainsMatch succeeds when any word
// matches the pattern. "?" fails because no word has one letter.
TEST(TokenListTest, LooksUpWordsAndPatternsIgnoringCase) {
    TTokenList list;
    list.Tokenize("Leather shoes, caf\xE9", kExpressionDelimiters);
    struct Case {
        const char* query;
        bool found;
    } words[] = {{"leather", true},
                 {"SHOES,", true},
                 {"shoes", false},
                 {"CAF\xC9", true},
                 {"", false}},
      patterns[] = {{"shoe*", true}, {"*,", true},    {"l?ather", true}, {"*", true},
                    {"caf?", true},  {"shoe", false}, {"x*", false},     {"leather?", false},
                    {"?", false},    {"*r", true},    {"LEA*HER", true}};
    for (const auto& c : words)
        EXPECT_EQ(list.Contains(c.query), c.found) << c.query;
    for (const auto& c : patterns)
        EXPECT_EQ(list.ContainsMatch(c.query), c.found) << c.query;
}

// The matcher's length limit reaches the caller of ContainsMatch as EWildCard.
TEST(TokenListTest, TooLongPatternRaisesTheMatcherError) {
    TTokenList list;
    list.Tokenize("word", " ");
    EXPECT_THROW(list.ContainsMatch(std::string(128, 'w') + "*"), EWildCard);
}

}  // namespace
}  // namespace Text
