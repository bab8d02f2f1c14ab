/*
 * Checks that a text made only of characters a shell takes literally is left bare, and that
 * anything else is wrapped in single quotes, with an embedded quote written as '\'' and the empty
 * string as ''.
 */
#include "cli/shellquote.h"

#include <gtest/gtest.h>

namespace {

TEST(ShellQuote, QuotesOnlyWhatAShellWouldSplitOrExpand) {
    const std::pair<const char*, const char*> cases[] = {
        {"/home/ann/.local/share/Zavrik/Ornitrax/autosaved.swj",
         "/home/ann/.local/share/Zavrik/Ornitrax/autosaved.swj"},
        {"jobs/a-b_c+d@e%f=g:h,i.swj", "jobs/a-b_c+d@e%f=g:h,i.swj"},
        {"/tmp/my jobs/x.swj", "'/tmp/my jobs/x.swj'"},
        {"/tmp/ann's/x.swj", "'/tmp/ann'\\''s/x.swj'"},
        {"$HOME/x", "'$HOME/x'"},
        {"a;rm -rf b", "'a;rm -rf b'"},
        {"*.swj", "'*.swj'"},
        {"~/x", "'~/x'"},
        {"", "''"},
        {"tab\there", "'tab\there'"},
        {"caf\xc3\xa9", "'caf\xc3\xa9'"},
    };
    for (const auto& [text, quoted] : cases)
        EXPECT_EQ(Cli::shellQuoted(text), quoted) << text;
}

}  // namespace
