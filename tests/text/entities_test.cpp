/*
 * Checks DecodeEntities against fixed inputs and expected outputs. Only a fixed set of named
 * entities turns into single bytes. Unknown names, numeric references, a name in the wrong letter
 * case and an "&" with no later ";" all pass through unchanged.
 */
#include "text/entities.h"

#include <gtest/gtest.h>

namespace Text {
namespace {

// In "&eacute;;" only the first ";" ends the name, so the second one is kept. In "x&eacutee;y" the
// name "eacutee" is unknown, so the whole text comes back as it was.
TEST(DecodeEntitiesTest, ReplacesOnlyTheKnownNames) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"AT&amp;T &eacute;t&eacute; end", "AT&amp;T \xE9t\xE9 end"},
        {"a & b", "a & b"},
        {"&NBSP;", "&NBSP;"},  // letter case is significant
        {"a&nbsp;b&Nbsp;c", "a b c"},
        {"&#64; &lt;", "&#64; &lt;"},
        {"&AElig;&aelig;&Oslash;&oslash;&Uuml;", "\xC6\xE6\xD8\xF8\xDC"},
        {"&Ntilde;&ntilde;&Ccedil;&ccedil;&Aring;", "\xD1\xF1\xC7\xE7\xC5"},
        {"", ""},
        {"no ampersand", "no ampersand"},
        {"tail &eacute", "tail &eacute"},  // no ";" after the "&"
        {"&&eacute;", "&\xE9"},            // the scan restarts after a lone "&"
        {"&x &eacute;", "&x \xE9"},        // the first ";" decides what E is
        {"&eacute;;", "\xE9;"},
        {"x&eacutee;y", "x&eacutee;y"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeEntities(c.text), c.expected) << c.text;
}

// The names are listed in the same order as the byte values in codes, so the n-th entity must
// decode to the n-th byte. Both spellings of nbsp give the same byte.
TEST(DecodeEntitiesTest, DecodesAllFortySixNames) {
    const std::string names =
        "&nbsp;&Nbsp;&aacute;&Aacute;&agrave;&Agrave;&acirc;&Acirc;&atilde;&Atilde;&auml;&Auml;"
        "&aring;&Aring;&aelig;&AElig;&ccedil;&Ccedil;&eacute;&Eacute;&egrave;&Egrave;&ecirc;"
        "&Ecirc;&euml;&Euml;&iacute;&Iacute;&icirc;&Icirc;&iuml;&Iuml;&ntilde;&Ntilde;&oacute;"
        "&Oacute;&ocirc;&Ocirc;&otilde;&Otilde;&oslash;&Oslash;&uacute;&Uacute;&uuml;&Uuml;";
    const unsigned char codes[] = {32,  32,  225, 193, 224, 192, 226, 194, 227, 195, 228, 196,
                                   229, 197, 230, 198, 231, 199, 233, 201, 232, 200, 234, 202,
                                   235, 203, 237, 205, 238, 206, 239, 207, 241, 209, 243, 211,
                                   244, 212, 245, 213, 248, 216, 250, 218, 252, 220};
    EXPECT_EQ(DecodeEntities(names), std::string(std::begin(codes), std::end(codes)));
}

// With 100000 ampersands and no ";" anywhere, every name search fails, so the output must equal
// the input byte for byte.
TEST(DecodeEntitiesTest, LongTextWithManyAmpersandsAndNoSemicolonStaysIntact) {
    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += "&a";
    EXPECT_EQ(DecodeEntities(text), text);
}

}  // namespace
}  // namespace Text
