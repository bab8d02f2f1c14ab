/*
 * Tests TSimpleHTMLParser as a pull tokenizer. Constructing it already reads the first token, Kind
 * and Text describe the current token, and Next moves on until kEnd. The helper tokens flattens a
 * page into strings so each case can compare the whole token sequence at once.
 */
#include "text/simplehtmlparser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Text {
namespace {

// Every token of `html` as "T:text", "B" (line break) or "<" followed by the tag text.
std::vector<std::string> tokens(std::string_view html) {
    std::vector<std::string> out;
    // Kind is read before the first Next because the constructor has already read a token.
    for (TSimpleHTMLParser p(html); p.Kind() != TSimpleHTMLParser::kEnd; p.Next()) {
        switch (p.Kind()) {
            case TSimpleHTMLParser::kText:
                out.push_back("T:" + p.Text());
                break;
            // A line-break token carries no text, and the helper checks this on every break.
            case TSimpleHTMLParser::kLineBreak:
                EXPECT_EQ(p.Text(), "");
                out.push_back("B");
                break;
            default:
                out.push_back("<" + p.Text());
        }
    }
    return out;
}

using Tokens = std::vector<std::string>;

// A tag runs from "<" to the first ">", whatever quotes or comment markers come between. Its text
// keeps the "<" and drops the ">", so "<a title='x>y'>" splits after "x". A "\r" at the start of a
// token becomes a break on its own. The "\n" after it stays in the next text token, and a "\r\n"
// inside text does not split it.
TEST(SimpleHTMLParserTest, SplitsTextLineBreaksAndTags) {
    struct Case {
        std::string html;
        Tokens expected;
    } cases[] = {
        {"", {}},
        {"<b>a&eacute;b</b>", {"<b", "T:a&eacute;b", "</b"}},
        {"x<br>y", {"T:x", "<br", "T:y"}},
        {"\r\nline one\r\nline two<p>", {"B", "T:\nline one\r\nline two", "<p"}},
        {"<p>\r\r<p>", {"<p", "B", "B", "<p"}},
        {"a < b > c", {"T:a ", "< b ", "T: c"}},
        {"<!-- <a href=x> -->tail", {"<!-- <a href=x", "T: -->tail"}},
        {"<a href=x", {"<a href=x"}},
        {"<", {"<"}},
        {"<>", {"<"}},
        {"<<<>>", {"<<<", "T:>"}},
        {">>", {"T:>>"}},
        {"<a title='x>y'>", {"<a title='x", "T:y'>"}},
        {"\xE9t\xE9<\xC0>", {"T:\xE9t\xE9", "<\xC0"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tokens(c.html), c.expected) << c.html;
}

// A zero byte ends the page wherever it falls: inside text, inside an unclosed tag, or right after
// a break. "\0x" gives no tokens at all.
TEST(SimpleHTMLParserTest, AZeroByteEndsTheText) {
    const Tokens expected{"T:before", "<b"};
    EXPECT_EQ(tokens(std::string("before<b>\0after<i>", 18)), expected);
    EXPECT_EQ(tokens(std::string("before<b\0>after", 16)), (Tokens{"T:before", "<b"}));
    EXPECT_EQ(tokens(std::string("<b>\r\0\r", 6)), (Tokens{"<b", "B"}));
    EXPECT_EQ(tokens(std::string("\0x", 2)), Tokens{});
}

// Once at kEnd, further calls to Next change nothing, and the parser keeps reporting kEnd with
// empty text.
TEST(SimpleHTMLParserTest, StaysAtTheEndOnceReached) {
    TSimpleHTMLParser p("x");
    p.Next();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p.Kind(), TSimpleHTMLParser::kEnd);
        EXPECT_EQ(p.Text(), "");
        p.Next();
    }
}

// The source string is overwritten before Next reads the second token, so the parser must hold its
// own copy.
TEST(SimpleHTMLParserTest, KeepsItsOwnCopyOfThePage) {
    std::string html = "<br>text";
    TSimpleHTMLParser p(html);
    html.assign(html.size(), 'z');
    p.Next();
    EXPECT_EQ(p.Text(), "text");
}

// The expected values fit one rule. A tag matches when its text as written starts with the name,
// or when the whole tag text upper-cased equals the name. So "<Br>" matches BR, "<br clear=all>"
// does not, and "<PRE>" counts as P. Text and break tokens never match.
TEST(SimpleHTMLParserTest, IsTagMatchesCaseOnlyForTheWholeText) {
    struct Case {
        const char* html;
        const char* name;
        bool expected;
    } cases[] = {
        {"<br>", "BR", true},
        {"<BR>", "BR", true},
        {"<Br>", "BR", true},
        {"<BR CLEAR=ALL>", "BR", true},
        {"<br clear=all>", "BR", false},
        {"<br/>", "BR", false},
        {"<P ALIGN=LEFT>", "P", true},
        {"<p align=left>", "P", false},
        {"<PRE>", "P", true},
        {"<p>", "P", true},
        {"<>", "P", false},
        {"br", "BR", false},  // text, not a tag
        {"\r", "BR", false},
    };
    for (const auto& c : cases) {
        const TSimpleHTMLParser p(c.html);
        EXPECT_EQ(p.IsTag(c.name), c.expected) << c.html << " / " << c.name;
    }
}

}  // namespace
}  // namespace Text
