/*
 * Tests the steps after finding. FixPageEmails() rewrites each candidate according to
 * TEmailFixOptions and a list of segment patterns. PageEmailToStore() trims, lower-cases and cuts
 * a candidate, optionally validates it, filters it through get and don't-get wildcard lists, and
 * asks a stored-address callback, returning the address to store or nothing.
 */
#include "text/emailpipeline.h"

#include <gtest/gtest.h>

#include <set>

#include "text/emailfinder.h"
#include "text/wildmatcher.h"

namespace Text {
namespace {

using Strings = std::vector<std::string>;

// Adds lines in order; Add() drops empty ones.
TSequencialStringList listOf(const Strings& lines) {
    TSequencialStringList list;
    for (const std::string& line : lines)
        list.Add(line);
    return list;
}

// With the first option on, high bytes are replaced, segments matching a pattern are removed with
// their dot, doubled dots collapse, and a candidate without "@" vanishes. With the second option
// on, the cases shown also keep the original after its fix, even when the two are identical; an
// empty fix is never kept.
TEST(FixPageEmailsTest, RepairsEveryCandidateInOrder) {
    struct Case {
        Strings candidates;
        TEmailFixOptions options;
        Strings segments;
        Strings expected;
    } cases[] = {
        {{"jos\xE9@example.com", "john.nospam@example.com", "nodomain", "a..b@x.com"},
         {true, false},
         {"nospam"},
         {"jose@example.com", "john@example.com", "a.b@x.com"}},
        {{"jos\xE9@example.com"}, {false, false}, {}, {"jos\xE9@example.com"}},
        {{"jo.nomail@example.com"},
         {true, true},
         {"no*"},
         {"jo@example.com", "jo.nomail@example.com"}},
        {{"jo@example.com"}, {false, true}, {}, {"jo@example.com", "jo@example.com"}},
        {{"nodomain"}, {false, true}, {}, {"nodomain"}},  // the original stays, the empty fix goes
        {{"."}, {true, true}, {}, {}},                    // SmartFix leaves nothing at all
        {{}, {true, true}, {"*"}, {}},
    };
    for (const auto& c : cases) {
        const TSequencialStringList emails = listOf(c.candidates);
        EXPECT_EQ(FixPageEmails(emails, c.options, c.segments), c.expected)
            << (c.candidates.empty() ? "" : c.candidates[0]);
    }
}

// The finder lower-cases and keeps the trailing dot, which the fix then removes, and the nospam
// segment is cut from the second address.
TEST(FixPageEmailsTest, FinderOutputFlowsThrough) {
    TSequencialStringList emails;
    FindEmails("Mail John.Doe@Example.COM. or jo.NOSPAM@x.org", true, emails);
    EXPECT_EQ(FixPageEmails(emails, {true, false}, {"nospam"}),
              (Strings{"john.doe@example.com", "jo@x.org"}));
}

// Blank candidates are dropped, while others are trimmed and lower-cased. With validation on, a
// bare "@" and doubled dots are rejected; with it off, even "jo@" is stored. A don't-get match
// beats a get match, get patterns are trimmed and lowered before comparing, and an address the
// callback reports is dropped.
TEST(PageEmailToStoreTest, DecidesWhatIsStored) {
    struct Case {
        const char* candidate;
        TEmailFilter filter;
        const char* stored;  // nullptr: dropped
    } cases[] = {
        {"", {}, nullptr},
        {"   ", {false, {}, {}}, nullptr},
        {"  JO@Example.COM ", {}, "jo@example.com"},
        {"@", {true, {}, {}}, nullptr},
        {"@", {false, {}, {}}, "@"},
        {"jo@", {false, {}, {}}, "jo@"},
        {"jo..x@example.com", {true, {}, {}}, nullptr},
        {"user@school.edu", {true, {}, {"*.edu"}}, nullptr},
        {"user@example.com", {true, {}, {"*.edu"}}, "user@example.com"},
        {"jo@example.org", {true, {"*.com"}, {}}, nullptr},
        {"jo@example.com", {true, {"*.com"}, {}}, "jo@example.com"},
        {"jo@example.com", {true, {"*.com"}, {"jo@*"}}, nullptr},  // don't-get wins
        {"jo@example.com", {true, {"*.org", " JO@EXAMPLE.COM "}, {}}, "jo@example.com"},
        {"known@example.com", {}, nullptr},
    };
    const StoredCheck stored = [](const std::string& a) { return a == "known@example.com"; };
    for (const auto& c : cases) {
        const auto result = PageEmailToStore(c.candidate, c.filter, stored);
        if (c.stored == nullptr) {
            EXPECT_FALSE(result.has_value()) << c.candidate << " -> " << result.value_or("");
        } else {
            EXPECT_EQ(result.value_or("<dropped>"), c.stored) << c.candidate;
        }
    }
}

// The callback is asked exactly once, with the trimmed, lowered form cut to 255 characters; a null
// callback counts as nothing stored.
TEST(PageEmailToStoreTest, LookupSeesTheFinalFormCutTo255) {
    const std::string candidate = " " + std::string(300, 'A') + "@x.com";
    std::set<std::string> asked;
    const StoredCheck stored = [&](const std::string& a) {
        asked.insert(a);
        return false;
    };
    const auto result = PageEmailToStore(candidate, {false, {}, {}}, stored);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, std::string(255, 'a'));
    EXPECT_EQ(asked, (std::set<std::string>{std::string(255, 'a')}));
    EXPECT_TRUE(PageEmailToStore("jo@example.com", {}, nullptr).has_value());
    // With validation on, an address is checked as it would be stored: cut, so invalid.
    EXPECT_FALSE(PageEmailToStore(candidate, {true, {}, {}}, nullptr).has_value());
}

// A 128-character pattern plus "*" makes the matcher throw EWildCard, which passes out of
// PageEmailToStore() instead of counting as a miss.
TEST(PageEmailToStoreTest, TooLongWildcardPatternRaisesTheMatcherError) {
    TEmailFilter filter{true, {}, {std::string(128, 'x') + "*"}};
    EXPECT_THROW(PageEmailToStore("jo@example.com", filter, nullptr), EWildCard);
}

}  // namespace
}  // namespace Text
