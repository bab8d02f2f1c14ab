/*
 * Checks the single-byte text helpers: trimming, case folding over the full byte range versus
 * ASCII only, case-insensitive comparison, and a line list that is read in order.
 */
#include "text/ansi.h"

#include <gtest/gtest.h>

#include "text/sequencialstringlist.h"

namespace Text {
namespace {

TEST(AnsiTest, TrimRemovesControlCharactersAndSpacesAtBothEnds) {
    EXPECT_EQ(Trim(std::string("\t\r\n x y \x01\x1f")), "x y");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Trim("\xA0x\xA0"), "\xA0x\xA0");  // no-break space is not trimmed
}

TEST(AnsiTest, UpperCaseFoldsLatin1LettersButNotSigns) {
    // Full-range folding changes high-byte letters as well as ASCII and leaves some high bytes
    // alone; toUpperAscii changes only a to z.
    EXPECT_EQ(toUpperAnsi("abc\xE9\xFF\x9A\xF7\xDF"), "ABC\xC9\x9F\x8A\xF7\xDF");
    EXPECT_EQ(toLowerAnsi("ABC\xC9\x9F\x8A\xD7"), "abc\xE9\xFF\x9A\xD7");
    EXPECT_EQ(toUpperAscii("abc\xE9"), "ABC\xE9");
}

TEST(AnsiTest, CaseInsensitiveOrder) {
    EXPECT_EQ(compareTextAnsi("hello", "HELLO"), 0);
    EXPECT_LT(compareTextAnsi("abc", "ABD"), 0);
    EXPECT_LT(compareTextAnsi("ab", "abc"), 0);
    EXPECT_TRUE(sameTextAnsi("\xE9t\xE9", "\xC9T\xC9"));
}

// Add() drops empty strings but keeps an embedded carriage return; past the end, Next() returns an
// empty string and Eof() stays true.
TEST(SequencialStringListTest, IgnoresEmptyLinesAndReadsInOrder) {
    TSequencialStringList list;
    list.Add("one");
    list.Add("");
    list.Add("two\rthree");
    EXPECT_EQ(list.Text(), "one\ntwo\rthree\n");
    list.Reset();
    EXPECT_EQ(list.Next(), "one");
    EXPECT_FALSE(list.Eof());
    EXPECT_EQ(list.Next(), "two\rthree");
    EXPECT_TRUE(list.Eof());
    EXPECT_EQ(list.Next(), "");
}

}  // namespace
}  // namespace Text
