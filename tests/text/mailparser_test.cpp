#include "text/mailparser.h"

#include <gtest/gtest.h>

#include <memory>

namespace Text {
namespace {

TEST(MailParserTest, AcceptsAddressesOfTheGrammar) {
    const char* cases[] = {
        "jo@example.com",
        "user@mail.example.org",
        "jo@[10.0.0.1]",
        "jo@[1.22.333.999]",  // no range check in a literal
        "jo@#123",
        "jo@localhost",
        "\"jo\"@example.com",
        "a.b.c@x-y.example.com",
        "{|}~^_`=?@xx",
        "j\\Ao@example.com",  // backslash escapes a character from "0" up
        "\"j\\Ao\"@example.com",
        "ab.\"cd\"@example.com",  // quoted part read from where the dotted one stopped
        "jo@a1.b2",
        "john-doe@example.com",
        "no-reply+tag@example.com",
        "-+@xx",
        "JO@EXAMPLE.COM",
        "jo@example.com.#1.[1.2.3.4]",
    };
    TMailParser parser;
    for (const char* address : cases) {
        EXPECT_TRUE(parser.isValid(address)) << address;
        EXPECT_NO_THROW(parser.Validate(address)) << address;
    }
}

TEST(MailParserTest, RejectsEverythingElse) {
    const char* cases[] = {
        "",
        "@",
        "jo",
        "jo@",
        "@example.com",
        "jo@e.com",  // one-letter name
        "jo@example.c",
        "jo@1example.com",  // a name begins with a letter
        "jo@ex-.com",       // and does not end with a hyphen
        "jo@example.com.",
        "jo..x@example.com",
        ".jo@example.com",
        "jo.@example.com",
        "jo@example..com",
        "jo@@example.com",
        "jo doe@example.com",
        "\"jo doe\"@example.com",  // no space inside quotes
        "\"\"@example.com",
        "\"jo@example.com",
        "\"jo\"x@example.com",
        "jo@[10.0.0]",
        "jo@[10.0.0.1",
        "jo@[1000.0.0.1]",
        "jo@[1..0.0.1]",
        "jo@#",
        "jo@#12a",
        "jo\\",               // an escape at the very end
        "jo\\ @example.com",  // escapes start at "0"
        "jo\\\x80@example.com",
        "j\xF6@example.com",
        "jo@ex\xE4mple.com",
        "jo@example.com x",
    };
    TMailParser parser;
    for (const char* address : cases)
        EXPECT_FALSE(parser.isValid(address)) << address;
}

TEST(MailParserTest, ValidateCarriesTheMessage) {
    try {
        TMailParser().Validate("jo@");
        FAIL() << "accepted";
    } catch (const EInvalidEmail& e) {
        EXPECT_STREQ(e.what(), "Invalid email");
    }
}

TEST(MailParserTest, TextEndingInsideATokenIsAFailureNotAnOverread) {
    // Each prefix of a valid address ends in the middle of some rule.
    const std::string full = "a.\"b\\c\"@[1.2.3.4]";
    TMailParser parser;
    ASSERT_TRUE(parser.isValid(full));
    for (size_t n = 0; n < full.size(); ++n) {
        const std::string prefix = full.substr(0, n);
        // A copy of exactly n bytes, so a sanitizer sees any read past its end.
        std::unique_ptr<char[]> exact(new char[n ? n : 1]);
        std::copy(prefix.begin(), prefix.end(), exact.get());
        EXPECT_FALSE(parser.isValid(std::string_view(exact.get(), n))) << prefix;
    }
}

}  // namespace
}  // namespace Text
