/*
 * Tests the search-expression compiler: Compile() turns text into a postfix program of operations,
 * Evaluate() runs that program against a page's token list, and ExpressionMatchLevel() turns the
 * outcome into a page level. programOf() renders a program as a string, so each case compares
 * against one literal.
 */
#include "text/descendantparser.h"

#include <gtest/gtest.h>

namespace Text {
namespace {

// The program as "kind text" steps joined by "|", e.g. "4 A|4 B|7 AND".
std::string programOf(const TDescendantParser& parser) {
    // Each step is written as its numeric kind, a space and its text, with "|" between steps; an
    // empty program gives "".
    std::string out;
    for (const TOperation& op : parser.Program()) {
        if (!out.empty())
            out += '|';
        out += std::to_string(op.Kind) + ' ' + op.Text;
    }
    return out;
}

// Splits page text with the same delimiter set that expressions use, so terms and page words are
// cut alike.
TTokenList pageWords(std::string_view text) {
    TTokenList words;
    words.Tokenize(text, kExpressionDelimiters);
    return words;
}

// Adjacent terms get an implicit AND, and terms are upper-cased. All connectors share one
// precedence and apply left to right, so "a OR b AND c" means (a OR b) AND c. Blank input compiles
// to an empty program and still succeeds.
TEST(DescendantParserTest, CompilesLegalExpressionsToPostfix) {
    struct Case {
        const char* expression;
        const char* program;
    } cases[] = {
        {"shoes", "4 SHOES"},
        {"a b", "4 A|4 B|7 AND"},
        {"a and b", "4 A|4 B|7 AND"},
        {"a OR b NOT c", "4 A|4 B|8 OR|4 C|10 NOT"},
        {"a OR b AND c", "4 A|4 B|8 OR|4 C|7 AND"},  // one precedence, left to right
        {"a AND (b OR c)", "4 A|4 B|4 C|8 OR|7 AND"},
        {"shoes AND (leather OR suede) NOT cheap",
         "4 SHOES|4 LEATHER|4 SUEDE|8 OR|7 AND|4 CHEAP|10 NOT"},
        {"(a) b c", "4 A|4 B|7 AND|4 C|7 AND"},
        {"2000", "1 2000"},
        {"2000abc", "1 2000|4 ABC|7 AND"},
        {"  mail*   m?il  ", "4 MAIL*|4 M?IL|7 AND"},
        {"near LIKE", "4 NEAR|4 LIKE|7 AND"},
        {"caf\xC9", "4 CAF\xC9"},
        {"((a))", "4 A"},
        {"", ""},
        {"    ", ""},
    };
    for (const auto& c : cases) {
        TDescendantParser parser;
        EXPECT_TRUE(parser.Compile(c.expression)) << c.expression;
        EXPECT_EQ(programOf(parser), c.program) << c.expression;
    }
}

// Fails on a leading NOT, a dangling or doubled connector, unbalanced or empty parentheses, and a
// parenthesis right after a term. It also fails on marks such as hyphen, comma, quote, at sign,
// dot, colon, tab or carriage return inside the text, and on a wildcard at the start of a term.
TEST(DescendantParserTest, RejectsIllegalExpressions) {
    const char* cases[] = {
        "NOT a", "a AND",     "(a",
        "a)",    "a (b)",     "e-mail",
        "*mail", "a,b",       "\"leather shoes\"",
        "()",    "a OR OR b", "jo@example",
        "a.b",   "a\tb",      "a\rb",
        "AND",   "12:30",     "?x",
    };
    for (const char* expression : cases) {
        TDescendantParser parser;
        EXPECT_FALSE(parser.Compile(expression)) << expression;
    }
    TDescendantParser parser;
    EXPECT_FALSE(parser.Compile(std::string("a\0b", 3)));  // a zero byte does not end the text
}

// "leather OR (cheap" emits LEATHER and CHEAP before the missing ")" is found, so the OR is never
// emitted and evaluation returns the last value pushed, CHEAP. The old program is still replaced.
TEST(DescendantParserTest, IllegalExpressionKeepsWhatWasEmittedBeforeTheError) {
    TDescendantParser parser;
    ASSERT_TRUE(parser.Compile("old"));
    EXPECT_FALSE(parser.Compile("leather OR (cheap"));
    EXPECT_EQ(programOf(parser), "4 LEATHER|4 CHEAP");
    EXPECT_FALSE(parser.Evaluate(pageWords("leather")));  // the last value computed: CHEAP
    EXPECT_TRUE(parser.Evaluate(pageWords("cheap")));

    // The implicit AND is emitted before NOT finds that it has no right operand.
    EXPECT_FALSE(parser.Compile("a b NOT"));
    EXPECT_EQ(programOf(parser), "4 A|4 B|7 AND");
    EXPECT_TRUE(parser.Evaluate(pageWords("a b")));
}

// Matching ignores case. A term without wildcards must equal a whole word, so "shoe" misses
// "shoes". "cheap OR leather AND suede" is (false OR true) AND false, which is false.
TEST(DescendantParserTest, EvaluatesAgainstThePageWords) {
    const TTokenList page = pageWords("Leather shoes");
    struct Case {
        const char* expression;
        bool value;
    } cases[] = {
        {"shoe*", true},
        {"shoe", false},
        {"leather NOT cheap", true},
        {"cheap OR suede", false},
        {"leather shoes", true},
        {"shoes AND (leather OR suede) NOT cheap", true},
        {"cheap OR leather AND suede", false},
        {"suede OR (leather AND shoes)", true},
        {"l?ather", true},
        {"sh*s", true},
        {"", false},
    };
    for (const auto& c : cases) {
        TDescendantParser parser;
        ASSERT_TRUE(parser.Compile(c.expression)) << c.expression;
        EXPECT_EQ(parser.Evaluate(page), c.value) << c.expression;
    }
}

// All three forms of term (plain, "*" and "?") fail against an empty page.
TEST(DescendantParserTest, EmptyPageMakesEveryTermFalse) {
    TDescendantParser parser;
    ASSERT_TRUE(parser.Compile("a OR b* OR c?"));
    EXPECT_FALSE(parser.Evaluate(TTokenList()));
}

// UND and && take AND's place, ODER takes OR's and OHNE takes NOT's, and each step keeps the word
// as written, upper-cased. The default English words then compile as plain terms.
TEST(DescendantParserTest, OtherConnectorWords) {
    TDescendantParser parser({"und", "&&"}, {"oder"}, {"ohne"});
    ASSERT_TRUE(parser.Compile("a UND b ODER c OHNE d e"));
    EXPECT_EQ(programOf(parser), "4 A|4 B|7 UND|4 C|8 ODER|4 D|10 OHNE|4 E|7 UND");
    EXPECT_TRUE(parser.Compile("and or not"));  // plain terms for this parser
}

// 130 letters followed by "*" matches nothing, not even a word it would fit, while the same term
// without the wildcard still matches exactly.
TEST(DescendantParserTest, TooLongWildcardTermMatchesNothing) {
    const std::string term = std::string(130, 'a');
    TDescendantParser parser;
    ASSERT_TRUE(parser.Compile(term + "* OR " + term));
    EXPECT_FALSE(parser.Evaluate(pageWords(term + "b")));
    EXPECT_TRUE(parser.Evaluate(pageWords(term)));
}

// Exactly kMaxNesting levels compile, while 100000 levels return false.
TEST(DescendantParserTest, NestingIsBoundedInsteadOfExhaustingTheStack) {
    const int deep = TDescendantParser::kMaxNesting;
    TDescendantParser parser;
    EXPECT_TRUE(parser.Compile(std::string(deep, '(') + "a" + std::string(deep, ')')));
    EXPECT_FALSE(parser.Compile(std::string(100000, '(') + "a" + std::string(100000, ')')));
}

// An empty expression gives level 0 for any page, and a match gives 0. A miss gives entryLevel +
// 1, but never less than 1: entry 2 gives 3, and entry -4 gives 1. Page text has known entities
// decoded and is split at hyphens, so "e-mail" yields the word MAIL.
TEST(ExpressionMatchLevelTest, SetsTheMatchLevelOfAPage) {
    struct Case {
        const char* expression;
        const char* pageText;
        int entryLevel;
        int level;
    } cases[] = {
        {"", "anything", 3, 0},
        {"   ", "anything", 3, 0},
        {"shoes", "Red shoes", 2, 0},
        {"shoes", "Red boots", 0, 1},
        {"shoes", "Red boots", 2, 3},
        {"shoes", "Red boots", -4, 1},  // a failing page is never at level 0 or below
        {"caf\xE9", "Caf&eacute; au lait", 0, 0},
        {"amp", "AT&amp;T", 0, 0},  // unknown entities stay text: "AT", "AMP", "T"
        {"mail", "send e-mail", 0, 0},
        {"shoes", "", 0, 1},
    };
    for (const auto& c : cases) {
        TDescendantParser parser;
        parser.Compile(c.expression);
        EXPECT_EQ(ExpressionMatchLevel(parser, c.expression, c.pageText, c.entryLevel), c.level)
            << c.expression << " / " << c.pageText;
    }
}

}  // namespace
}  // namespace Text
