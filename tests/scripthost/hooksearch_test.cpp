// The six hooks in real searches of loopback sites, driven as the editor and the command
// line drive them: the engine's run begins, the script-driven search runs, the run ends.

#include <gtest/gtest.h>

#include <QTimer>

#include "hooksearch.h"

namespace {

using ScriptHostTest::HookSearchFixture;
using TestSupport::Reply;

class HookSearchTest : public HookSearchFixture {};

// AddUrlQuery answers False for every link, so the links of both pages (/a, /b and /c) are dropped
// and only the start URL and the URL seeded in OnStart are visited. The address on /seed is still
// stored, because vetoing links does not affect mail.
TEST_F(HookSearchTest, VetoingEveryLinkLeavesOnlyTheUrlsTheScriptSeeds) {
    siteA.on("/", Reply::ok("<a href=\"/a\">a</a> <a href=\"/b\">b</a>"));
    siteA.on("/seed", Reply::ok("<a href=\"/c\">c</a> seed@example.com"));
    // AddUrlToPending reaches FakeKernel, which passes its four arguments to the run's tables and
    // raises "no job" when the run has none.
    useScript(
        "Sub OnStart (byval Restart as Boolean, Abort as Boolean)\n"
        "  AddUrlToPending \"" +
        siteA.url("/seed") +
        "\", 0, 1, 0\n"
        "End Sub\n"
        "Sub AddUrlQuery (Url as String , ForeignLevel as Integer, Level as Integer, "
        "MatchLevel as Integer, AddUrl as Boolean)\n"
        "  AddUrl = False\n"
        "End Sub\n");
    // gtest streams the message only when the assertion fails, so at(0) then shows the first
    // compile error. If the console holds no error, at(0) throws std::out_of_range instead.
    ASSERT_TRUE(runScript(siteA.url("/"))) << console.errors.at(0);
    EXPECT_EQ(visited().size(), 2u);
    EXPECT_EQ(visitedRecord(siteA.url("/seed")).status, 1);
    EXPECT_EQ(visitedRecord(siteA.url("/")).status, 1);
    EXPECT_FALSE(requested(siteA, "/a") || requested(siteA, "/b") || requested(siteA, "/c"));
    EXPECT_EQ(storedEmails(), std::vector<std::string>{"seed@example.com"});
    EXPECT_TRUE(shown("Finished!"));
}

TEST_F(HookSearchTest, ByReferenceAnswersRewriteAddressesAndLinks) {
    siteA.on("/", Reply::ok("Jo@Old.Example.com drop@example.com <a href=\"/a\">a</a>"));
    siteA.on("/b", Reply::ok("b"));
    useScript(
        "Sub AddMailQuery (Mail as String , AddMail as Boolean)\n"
        "  If Left(Mail, 5) = \"drop@\" Then AddMail = False\n"
        "  Mail = Replace(LCase(Mail), \"old.\", \"\")\n"
        "End Sub\n"
        "Sub AddUrlQuery (Url as String , ForeignLevel as Integer, Level as Integer, "
        "MatchLevel as Integer, AddUrl as Boolean)\n"
        "  Url = Replace(Url, \"/a\", \"/b\")\n"
        "  Level = Level + 5\n"
        "End Sub\n");
    ASSERT_TRUE(runScript(siteA.url("/")));
    EXPECT_EQ(storedEmails(), std::vector<std::string>{"jo@example.com"});
    // The owner sees the rewritten address too, not only the store.
    EXPECT_EQ(owner.emails, std::vector<std::string>{"jo@example.com"});
    const CrawlTest::Visited b = visitedRecord(siteA.url("/b"));
    EXPECT_EQ(b.status, 1);
    EXPECT_EQ(b.level, 7);
    EXPECT_FALSE(requested(siteA, "/a"));
}

// OnStart lowers the thread count from 4 to 1 and adds one pattern to the don't-visit list. Both
// rows of the search (/ and /a) must see these changes, and the setting and the list must be back
// to their earlier state afterwards.
TEST_F(HookSearchTest, AnOptionAndAListSetInOnStartLastOnlyForTheSearch) {
    reg.riMaxThreads.setText("4");
    // This makes 4 the value in force before the run, which is also the value expected back once
    // the search is over.
    reg.apply();
    siteA.on("/", Reply::ok("<a href=\"/a\">a</a>"));
    siteA.on("/a", Reply::ok("a"));
    std::vector<int> threadsDuring;
    std::vector<std::size_t> excludedDuring;
    // Each row the owner receives samples the option and the list as they stand at that moment.
    owner.onRow = [&](const std::string&) {
        threadsDuring.push_back(reg.riMaxThreads.asInteger());
        excludedDuring.push_back(lists.excUrl.size());
    };
    useScript(
        "Sub OnStart (byval Restart as Boolean, Abort as Boolean)\n"
        "  OptionsMaxThreads = 1\n"
        "  OptionsDontVisitListAdd \"*/never*\"\n"
        "End Sub\n");
    ASSERT_TRUE(runScript(siteA.url("/")));
    EXPECT_EQ(threadsDuring, (std::vector<int>{1, 1}));
    EXPECT_EQ(excludedDuring, (std::vector<std::size_t>{1, 1}));
    EXPECT_EQ(reg.riMaxThreads.asInteger(), 4);
    EXPECT_TRUE(lists.excUrl.empty());
}

// Setting Abort in OnStart sends no request and skips OnEnd, so nothing is printed. The owner also
// gets no "Finished!" message, and the run is no longer running.
TEST_F(HookSearchTest, AbortInOnStartStartsNothingAndSkipsOnEnd) {
    siteA.on("/", Reply::ok("x@example.com"));
    useScript(
        "Sub OnStart (byval Restart as Boolean, Abort as Boolean)\n"
        "  Abort = True\n"
        "End Sub\n"
        "Sub OnEnd (byval Aborted as Boolean)\n"
        "  Debug.Print \"OnEnd\"\n"
        "End Sub\n");
    ASSERT_TRUE(runScript(siteA.url("/")));
    EXPECT_TRUE(search().aborted());
    EXPECT_TRUE(siteA.requests().empty());
    EXPECT_TRUE(console.printed.empty());
    EXPECT_TRUE(owner.messages.empty());
    EXPECT_FALSE(run().running());
}

// The user ends the script while OnStart waits on a message box: nothing is searched.
TEST_F(HookSearchTest, AScriptEndedDuringOnStartStartsNoSearch) {
    siteA.on("/", Reply::ok("x@example.com"));
    useScript(
        "Sub OnStart (byval Restart as Boolean, Abort as Boolean)\n"
        "  MsgBox \"waiting\"\n"
        "End Sub\n");
    // The run is ended from inside the console's message call, while OnStart is still blocked in
    // MsgBox.
    console.onMessage = [this] { engine.setRun(false); };
    // The result is not checked, since the run was ended from within it.
    runScript(siteA.url("/"));
    EXPECT_EQ(console.messages, std::vector<std::string>{"waiting"});
    EXPECT_TRUE(siteA.requests().empty());
    EXPECT_FALSE(run().running());
}

TEST_F(HookSearchTest, AnErrorInOnEndShowsOnlyItsFirstLine) {
    siteA.on("/", Reply::ok("x"));
    const std::string file = useScript(
        "Sub OnEnd (byval Aborted as Boolean)\n"
        "  Err.Raise 1001, , \"first line\" & vbCr & \"second\"\n"
        "End Sub\n");
    ASSERT_TRUE(runScript(siteA.url("/")));
    EXPECT_EQ(owner.messages, (std::vector<std::string>{file + "(2): first line", "Finished!"}));
    EXPECT_TRUE(run().Unfinished());
}

TEST_F(HookSearchTest, AnErrorInOnStartIsShownAndTheSearchStillRuns) {
    siteA.on("/", Reply::ok("x@example.com"));
    const std::string file = useScript(
        "Sub OnStart (byval Restart as Boolean, Abort as Boolean)\n"
        "  Abort = 1 / 0\n"
        "End Sub\n");
    ASSERT_TRUE(runScript(siteA.url("/")));
    ASSERT_FALSE(owner.messages.empty());
    EXPECT_EQ(owner.messages[0], file + "(2): Division by zero");
    EXPECT_EQ(storedEmails(), std::vector<std::string>{"x@example.com"});
}

// OnDomain is called for the domains of both addresses and of the foreign link. OnUrlDone then
// refuses both the addresses and the links, so nothing is stored and only the start page is
// visited.
TEST_F(HookSearchTest, AddEmailsFalseDiscardsAddressesOnDomainHasAlreadySeen) {
    siteA.on(
        "/",
        Reply::ok("ann@one.example bob@two.example <a href=\"http://www.three.example/x\">x</a>"));
    useScript(
        "Dim seen\n"
        "Sub OnDomain (byval Domain as String)\n"
        "  seen = seen & Domain & \" \"\n"
        "End Sub\n"
        "Sub OnUrlDone (byval Url as String ,byval Page As String, AddUrls as Boolean , "
        "AddEMails as Boolean)\n"
        "  AddEMails = False\n"
        "  AddUrls = False\n"
        "End Sub\n"
        "Sub OnEnd (byval Aborted as Boolean)\n"
        "  Debug.Print seen\n"
        "End Sub\n");
    ASSERT_TRUE(runScript(siteA.url("/")));
    EXPECT_TRUE(storedEmails().empty());
    EXPECT_EQ(visited().size(), 1u);
    ASSERT_EQ(console.printed.size(), 1u);
    const std::string& seen = console.printed[0];
    EXPECT_NE(seen.find("one.example "), std::string::npos) << seen;
    EXPECT_NE(seen.find("two.example "), std::string::npos) << seen;
    EXPECT_NE(seen.find("three.example "), std::string::npos) << seen;
    EXPECT_EQ(seen.find("www."), std::string::npos) << seen;
}

TEST_F(HookSearchTest, AScriptWithoutHooksSearchesAsWithoutAScript) {
    siteA.on("/", Reply::ok("a@example.com <a href=\"/a\">a</a>"));
    siteA.on("/a", Reply::ok("b@example.com"));
    useScript("Sub Helper ()\nEnd Sub\n");
    ASSERT_TRUE(runScript(siteA.url("/")));
    EXPECT_EQ(storedEmails(), (std::vector<std::string>{"a@example.com", "b@example.com"}));
    EXPECT_EQ(visited().size(), 2u);
}

// A compile error stops everything before the job is made: runScript reports false, no request is
// sent and the run has no tables.
TEST_F(HookSearchTest, AScriptThatDoesNotCompileStartsNoSearch) {
    siteA.on("/", Reply::ok("a@example.com"));
    useScript("Sub OnStart (byval Restart as Boolean, Abort as Boolean)\n  If\nEnd Sub\n");
    EXPECT_FALSE(runScript(siteA.url("/")));
    EXPECT_FALSE(console.errors.empty());
    EXPECT_TRUE(siteA.requests().empty());
    EXPECT_EQ(run().tables(), nullptr);
}

// The first run stalls on /slow, which never answers, and is stopped, which leaves the job
// unfinished. Resuming the job with Start restarts the script with Restart True and finishes
// /slow. The printed lines show both OnStart/OnEnd pairs.
TEST_F(HookSearchTest, AResumedJobRestartsItsScriptWithRestartTrue) {
    siteA.on("/", Reply::ok("<a href=\"/slow\">s</a>"));
    siteA.on("/slow", Reply::silence());
    const std::string file = useScript(
        "Sub OnStart (byval Restart as Boolean, Abort as Boolean)\n"
        "  Debug.Print \"start \"; Restart\n"
        "End Sub\n"
        "Sub OnEnd (byval Aborted as Boolean)\n"
        "  Debug.Print \"end \"; Aborted\n"
        "End Sub\n");
    // The stop is queued to the event loop, so it takes effect only after the row callback has
    // returned.
    owner.onRow = [this](const std::string& entry) {
        if (entry == siteA.url("/slow"))
            QTimer::singleShot(0, [this] { run().StopSearch(); });
    };
    ASSERT_TRUE(runScript(siteA.url("/")));
    ASSERT_TRUE(run().Unfinished());
    owner.onRow = nullptr;
    siteA.on("/slow", Reply::ok("found@example.com"));
    // The file name is cleared so that the check on the next lines shows Start restoring the job's
    // own script.
    engine.setFileName(std::string());
    run().Start();  // the owner confirms resuming
    // This ends the engine's run, as runScript does after setRun(true).
    engine.setRun(false);
    EXPECT_EQ(engine.FileName(), file);
    EXPECT_EQ(console.printed,
              (std::vector<std::string>{"start False", "end True", "start True", "end False"}));
    EXPECT_EQ(storedEmails(), std::vector<std::string>{"found@example.com"});
}

// The first address makes AddMailQuery fail. The error is shown once rather than once per address,
// the search ends with "Finished!", and neither address is stored.
TEST_F(HookSearchTest, AHookThatFailsInAPageIsShownOnceAndTheSearchEnds) {
    siteA.on("/", Reply::ok("a@example.com b@example.com"));
    const std::string file = useScript(
        "Sub AddMailQuery (Mail as String , AddMail as Boolean)\n"
        "  AddMail = \"not a boolean\"\n"
        "End Sub\n");
    ASSERT_TRUE(runScript(siteA.url("/")));
    EXPECT_EQ(owner.messages, (std::vector<std::string>{file + "(2): Type mismatch", "Finished!"}));
    EXPECT_TRUE(storedEmails().empty());
}

}  // namespace

namespace {

using ScriptHostTest::HookSearchFixture;
using TestSupport::Reply;

class ScriptedSearchEndTest : public HookSearchFixture {};

// With setEndRunAfterSearch(true), the engine is still running when searchEnded fires. The run
// ends only later, from the event loop, and scriptEnded marks that point. runUntil spins the loop
// until then, and OnEnd prints exactly once.
TEST_F(ScriptedSearchEndTest, TheWindowsWayEndsTheRunAfterTheSearchHasReturned) {
    siteA.on("/", Reply::ok("x@example.com"));
    useScript("Sub OnEnd (byval Aborted as Boolean)\n  Debug.Print \"end\"\nEnd Sub\n");
    search().setEndRunAfterSearch(true);
    bool ended = false;
    bool runningWhenSearchEnded = false;
    QObject::connect(&search(), &Scripting::ScriptedSearch::searchEnded,
                     [&] { runningWhenSearchEnded = engine.Run(); });
    QObject::connect(&search(), &Scripting::ScriptedSearch::scriptEnded, [&] { ended = true; });
    run().setAddress(siteA.url("/"));
    // setRun is called directly rather than through runScript, because runScript would end the run
    // itself and hide the deferred end.
    ASSERT_TRUE(engine.setRun(true));
    EXPECT_TRUE(runningWhenSearchEnded);
    EXPECT_TRUE(TestSupport::runUntil([&] { return ended; }));
    EXPECT_FALSE(engine.Run());
    EXPECT_FALSE(search().starting());
    EXPECT_EQ(console.printed, std::vector<std::string>{"end"});
}

}  // namespace
