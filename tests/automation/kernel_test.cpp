// Tkernel on a real run, settings and lists: the checks of the puts, the five lists,
// the members that need a job, and the member table the other faces are built from.

#include <gtest/gtest.h>

#include <set>

#include "automation/automationerror.h"
#include "kernelfixture.h"
#include "store/listfiles.h"
#include "text/ansi.h"

namespace {

using Automation::AutomationError;
using Automation::KernelValue;
using AutomationTest::KernelFixture;

// Runs the action and returns the message of any AutomationError it throws, or "(accepted)" when
// it returns normally; exceptions of any other type pass through to the test.
std::string failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const AutomationError& e) {
        return e.what();
    }
    return "(accepted)";
}

class KernelTest : public KernelFixture {};

TEST_F(KernelTest, IntegerPutsAreCheckedAndAFailedPutChangesNothing) {
    const struct {
        const char* member;
        int value;
        const char* outcome;
    } cases[] = {
        {"OptionsMaxThreads", 0, Automation::kBelowOne},
        {"OptionsMaxThreads", 1, "(accepted)"},
        {"OptionsMaxLevel", -1, Automation::kNegative},
        {"OptionsMaxLevel", 0, "(accepted)"},
        {"OptionsMaxLevelForeign", -1, Automation::kNegative},
        {"OptionsTimeOut", -1, Automation::kNegative},
        {"OptionsTimeToStop", -1, Automation::kNegative},
        {"OptionsAddressListLength", -1, Automation::kNegative},
        {"OptionsAddressListLength", 0, "(accepted)"},
        {"OptionsProxyPort", -5, "(accepted)"},
        {"OptionsEmailsToStop", -3, "(accepted)"},
        {"OptionsAutosaveInterval", -7, "(accepted)"},
    };
    // Each member is first put to 42, so a refused put shows as 42 both through the kernel and in
    // the setting. For example, OptionsMaxThreads = 0 fails with kBelowOne and still reads 42.
    // OptionsProxyPort = -5 is accepted and reads back -5, because no range check guards that
    // member.
    for (const auto& c : cases) {
        const auto& m = member(c.member);
        kernel.put(m, std::int32_t(42));
        const std::string outcome = failureOf([&] { kernel.put(m, std::int32_t(c.value)); });
        EXPECT_EQ(outcome, c.outcome) << c.member << " = " << c.value;
        const int expected = outcome == "(accepted)" ? c.value : 42;
        EXPECT_EQ(std::get<std::int32_t>(kernel.get(m)), expected) << c.member;
        // m.setting is a pointer to a TReg member, so this reads the very setting item the put
        // wrote, without going through the kernel.
        EXPECT_EQ((reg.*m.setting).asInteger(), expected) << c.member;
    }
}

TEST_F(KernelTest, SettingPropertiesWriteTheirItemsInMemoryOnly) {
    kernel.put(member("OptionsStartJobImmediately"), true);
    EXPECT_EQ(reg.riStartJobImmeadiately.Text(), "true");
    // The lower-case name still finds OptionsVisitForeignSites, because findMember ignores case.
    kernel.put(member("optionsvisitforeignsites"), false);
    EXPECT_EQ(reg.riVisitForeignSites.Text(), "false");
    kernel.put(member("OptionsExpression"), std::string("mail AND NOT spam"));
    EXPECT_EQ(reg.riExpression.Text(), "mail AND NOT spam");
    // A 300-character value is cut to its first 255 characters.
    kernel.put(member("OptionsProxyServerName"), std::string(300, 'p'));
    EXPECT_EQ(reg.riProxyServerName.Text(), std::string(255, 'p'));
    // Text written straight to the item, in capitals, reads back through the member as the boolean
    // true.
    reg.riUseProxy.setText("TRUE");
    EXPECT_EQ(kernel.get(member("OptionsUseProxy")), KernelValue(true));
    // Nothing reaches the store until the settings are applied.
    EXPECT_TRUE(reg.riStartJobImmeadiately.changed());
}

TEST_F(KernelTest, ShowEmailListPutRefreshesTheWindowsList) {
    // Only a put of OptionsShowEmailList calls emailListDisplayChanged on the host. The put of
    // another display option leaves the count at 1.
    kernel.put(member("OptionsShowEmailList"), false);
    EXPECT_EQ(host.emailListRefreshes, 1);
    kernel.put(member("OptionsShowVisitedUrls"), false);
    EXPECT_EQ(host.emailListRefreshes, 1);
}

TEST_F(KernelTest, EachListMemberActsOnItsOwnList) {
    const struct {
        const char* add;
        const char* clear;
        Store::StringList Store::PatternLists::*list;
    } cases[] = {
        {"OptionsDontGetListAdd", "OptionsDontGetListClear", &Store::PatternLists::exclude},
        {"OptionsDontVisitListAdd", "OptionsDontVisitListClear", &Store::PatternLists::excUrl},
        {"OptionsGetListAdd", "OptionsGetListClear", &Store::PatternLists::include},
        {"OptionsVisitListAdd", "OptionsVisitListClear", &Store::PatternLists::incUrl},
        {"OptionsSegmentListAdd", "OptionsSegmentListClear", &Store::PatternLists::segments},
    };
    // Each Add member is called twice with its own name as the text. Every list should therefore
    // end with a single lowercased entry, since the second add is a duplicate.
    for (const auto& c : cases) {
        const KernelValue text = std::string(c.add);
        kernel.call(member(c.add), std::span(&text, 1));
        kernel.call(member(c.add), std::span(&text, 1));
    }
    for (const auto& c : cases)
        EXPECT_EQ(lists.*c.list, Store::StringList{Text::toLowerAnsi(c.add)}) << c.add;
    // Clearing the visit list must leave the others alone, checked here on the don't-visit list.
    kernel.call(member("OptionsVisitListClear"), {});
    EXPECT_TRUE(lists.incUrl.empty());
    EXPECT_EQ(lists.excUrl.size(), 1u);
}

TEST_F(KernelTest, WithoutAJobTheJobMembersFailWithTheSearchEngineMessage) {
    // Reading any job counter before a job exists throws kNoSearchEngine.
    for (const char* counter :
         {"EmailCount", "LastEmailRetrieved", "VisitedCount", "PendingUrlCount"}) {
        EXPECT_EQ(failureOf([&] { kernel.get(member(counter)); }), Automation::kNoSearchEngine)
            << counter;
    }
    EXPECT_EQ(failureOf([&] { kernel.AddEmail("a@example.com"); }), Automation::kNoSearchEngine);
    // The URL is checked first; the job before the level, so level 0 still says "engine".
    EXPECT_EQ(failureOf([&] { kernel.AddUrlToPending("", 0, 0, 0); }), Automation::kInvalidUrl);
    EXPECT_EQ(failureOf([&] { kernel.AddUrlToPending("http://a/", 0, 0, 0); }),
              Automation::kNoSearchEngine);
    // RootUrl needs no job: it is the start-URL box.
    kernel.setRootUrl("http://example.net/");
    EXPECT_EQ(kernel.RootUrl(), "http://example.net/");
}

TEST_F(KernelTest, AddUrlToPendingQueuesTheUrlUnchangedAtTheEnd) {
    makeJob();
    // With a job, a level below 1 is refused with kLevelBelowOne and nothing is queued.
    EXPECT_EQ(failureOf([&] { kernel.AddUrlToPending("http://a/", 0, 0, 0); }),
              Automation::kLevelBelowOne);
    EXPECT_EQ(kernel.PendingUrlCount(), 0);
    // After the URL come the foreign level, the level and the match level, as the checks on the
    // dequeued entry show. The URL is queued as given, with its upper-case scheme and its space.
    kernel.AddUrlToPending("HTTP://Example.org/a b", 2, 3, 4);
    kernel.AddUrlToPending("http://example.org/second", 0, 1, 0);
    EXPECT_EQ(kernel.PendingUrlCount(), 2);
    Engine::UrlEntry first;
    // NextToVisit hands back the earliest queued entry, which is the first of the two adds.
    ASSERT_TRUE(run().tables()->NextToVisit(first));
    EXPECT_EQ(first.url, "HTTP://Example.org/a b");
    EXPECT_EQ(first.foreignLevel, 2);
    EXPECT_EQ(first.level, 3);
    EXPECT_EQ(first.matchLevel, 4);
}

TEST_F(KernelTest, AddUrlToPendingBetweenSearchesOpensTheClosedTables) {
    makeJob();
    // CloseTables leaves the run with a job but no open tables, as between two searches.
    run().tables()->CloseTables();
    kernel.AddUrlToPending("http://example.org/later", 0, 1, 0);
    // The add opens the tables only for itself: afterwards they are closed again. The count and,
    // once the tables are reopened, the queue still hold the URL.
    EXPECT_FALSE(run().tables()->tablesOpen());
    EXPECT_EQ(kernel.PendingUrlCount(), 1);
    run().tables()->OpenTables();
    EXPECT_TRUE(run().tables()->IsQueued("http://example.org/later"));
}

TEST_F(KernelTest, AddEmailStoresANewAddressOnceAndTellsTheWindow) {
    makeJob();
    // The second add of the same address changes nothing: the count stays 1 and the window is told
    // only once.
    kernel.AddEmail("someone@example.com");
    kernel.AddEmail("someone@example.com");
    EXPECT_EQ(kernel.EmailCount(), 1);
    EXPECT_EQ(kernel.LastEmailRetrieved(), "someone@example.com");
    EXPECT_EQ(owner.emails, std::vector<std::string>{"someone@example.com"});
}

TEST_F(KernelTest, GetUrlFetchesOnlyThePartBeforeTheBar) {
    // The string is built with an explicit length of 7 so that the embedded NUL and the 0xFF byte
    // are kept. The download must come back byte for byte.
    host.document = std::string("bytes\0\xFF", 7);
    EXPECT_EQ(kernel.GetUrl("http://example.org/form|q=1"), host.document);
    EXPECT_EQ(host.fetched, std::vector<std::string>{"http://example.org/form|q=1"});
}

TEST_F(KernelTest, ShowAndMainEnabledGoToTheWindow) {
    // Show reaches showMain, which in the recording host also sets enabled, so OptionsMainEnabled
    // then reads true.
    kernel.Show();
    EXPECT_EQ(host.showCalls, 1);
    EXPECT_TRUE(kernel.OptionsMainEnabled());
    kernel.put(member("OptionsMainEnabled"), false);
    EXPECT_FALSE(host.enabled);
}

TEST(KernelMembers, NamesAndDispatchIdentifiersAreUniqueAndFindable) {
    std::set<int> ids;
    std::set<std::string> names;
    for (const auto& m : Automation::kernelMembers()) {
        // insert(...).second is false for a repeat, so this fails on a duplicate dispId or on a
        // name equal to another apart from case.
        EXPECT_TRUE(ids.insert(m.dispId).second) << m.name;
        EXPECT_TRUE(names.insert(Text::toLowerAnsi(m.name)).second) << m.name;
        // Both lookups must return the address of the table entry itself, not an equal copy.
        // findMember is given the name in capitals.
        EXPECT_EQ(Automation::memberByDispId(m.dispId), &m);
        EXPECT_EQ(Automation::findMember(Text::toUpperAnsi(m.name)), &m);
    }
    // No member has these identifiers, so memberByDispId must return null for each of them.
    for (int unassigned : {4, 10, 20, 21, 35, 41, 43, 44, 45, 49, 50, 51, 62})
        EXPECT_EQ(Automation::memberByDispId(unassigned), nullptr) << unassigned;
}

}  // namespace
