// The automation object as scripts see it: its members are global names, reached by the
// interpreter through the dispatch table, in a script's own search and in Sub Main.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "automation/automationerror.h"
#include "automation/kerneldispatch.h"
#include "kernelfixture.h"
#include "scripthost/recordingconsole.h"
#include "scripthost/scriptedsearch.h"
#include "scripthost/scriptengine.h"
#include "scripthost/scripthookhost.h"

namespace {

using TestSupport::Reply;

class ScriptKernelTest : public AutomationTest::KernelFixture {
protected:
    // scriptObject wraps the fixture's kernel and is attached to the engine, which makes the
    // kernel's members global names in scripts. The console records the printed lines and the
    // errors.
    ScriptKernelTest() : hookHost(engine), scriptObject(kernel) {
        hooks = &hookHost;
        engine.setConsole(&console);
        scriptObject.attachTo(engine);
    }
    // The destructor body runs before the members are destroyed, so hooks is cleared while
    // hookHost still exists.
    ~ScriptKernelTest() override { hooks = nullptr; }

    void useScript(const std::string& text) {
        const std::string file = std::string(dataDir.path()) + "/kernel.SBS";
        // Binary mode keeps the script's "\n" line ends exactly as written.
        std::ofstream(file, std::ios::binary) << text;
        engine.setFileName(file);
    }
    // Runs the script's own search from `startUrl` as the editor starts it.
    bool runSearch(const std::string& startUrl) {
        // The search is built over the fixture's run, settings and lists. setRun(true) starts it
        // from startUrl and reports whether it started, and setRun(false) follows at once.
        search = std::make_unique<Scripting::ScriptedSearch>(Scripting::ScriptedSearchEnvironment{
            run(), engine, hookHost, owner, reg, lists, std::filesystem::path(dataDir.path())});
        run().setAddress(startUrl);
        const bool started = engine.setRun(true);
        engine.setRun(false);
        return started;
    }
    bool requested(const std::string& path) const {
        for (const QByteArray& r : siteA.requests()) {
            // A request matches only when its request line is "GET " followed by exactly this path
            // and a space, so "/a" does not match "/a2".
            if (r.startsWith(QByteArray::fromStdString("GET " + path + " ")))
                return true;
        }
        return false;
    }

    ScriptHostTest::RecordingConsole console;
    Scripting::TScriptEngine engine;
    Scripting::ScriptHookHost hookHost;
    Automation::ScriptKernelObject scriptObject;
    std::unique_ptr<Scripting::ScriptedSearch> search;
};

TEST_F(ScriptKernelTest, AScriptSetsOptionsSeedsTheSearchAndReadsItsCounters) {
    // The applied value 4 is what must be back after the script's OptionsMaxThreads = 2 has run.
    reg.riMaxThreads.setText("4");
    reg.apply();
    siteA.on("/", Reply::ok("<a href=\"/never1\">n</a> <a href=\"/a\">a</a>"));
    siteA.on("/a", Reply::ok("page@example.com"));
    siteA.on("/seed", Reply::ok("seed@example.com"));
    // OnStart changes an option, adds to the don't-visit list through the lower-case member name,
    // queues /seed and adds one address, then prints the counters. OnEnd prints them again once
    // the crawl is over.
    useScript(
        "Sub OnStart (byval Restart as Boolean, Abort as Boolean)\n"
        "  OptionsMaxThreads = 2\n"
        "  optionsdontvisitlistadd \"*/NEVER*\"\n"
        "  AddUrlToPending \"" +
        siteA.url("/seed") +
        "\", 0, 1, 0\n"
        "  AddEmail \"Given@Example.com\"\n"
        "  Debug.Print \"start \" & PendingUrlCount & \" \" & EmailCount & \" \" & "
        "OptionsMaxThreads\n"
        "End Sub\n"
        "Sub OnEnd (byval Aborted as Boolean)\n"
        "  Debug.Print \"end \" & VisitedCount & \" \" & EmailCount & \" \" & "
        "PendingUrlCount\n"
        "End Sub\n");
    ASSERT_TRUE(runSearch(siteA.url("/"))) << console.errors.at(0);
    EXPECT_TRUE(console.errors.empty()) << console.errors.at(0);
    // At the start there is one pending URL (the seed), one address (Given) and two threads. At
    // the end three pages have been visited (/, /a and /seed, with /never1 excluded by the
    // pattern), three addresses are held (Given, page and seed) and nothing is pending.
    EXPECT_EQ(console.printed, (std::vector<std::string>{"start 1 1 2", "end 3 3 0"}));
    EXPECT_TRUE(requested("/seed"));
    EXPECT_TRUE(requested("/a"));
    EXPECT_FALSE(requested("/never1"));
    // The script's option and list lasted only for its search.
    EXPECT_EQ(reg.riMaxThreads.asInteger(), 4);
    EXPECT_TRUE(lists.excUrl.empty());
}

TEST_F(ScriptKernelTest, AFailedMemberIsARuntimeErrorWithTheMembersMessage) {
    // Under On Error Resume Next, each failing member sets Err and the script carries on. After On
    // Error GoTo 0, the failing OptionsTimeOut put ends Sub Main.
    useScript(
        "Sub Main\n"
        "  On Error Resume Next\n"
        "  OptionsMaxThreads = 0\n"
        "  Debug.Print Err.Number & \": \" & Err.Description\n"
        "  Err.Clear\n"
        "  AddUrlToPending \"http://example.org/\", 0, 0, 0\n"
        "  Debug.Print Err.Description\n"
        "  Err.Clear\n"
        "  x = EmailCount\n"
        "  Debug.Print Err.Description\n"
        "  Err.Clear\n"
        "  EmailCount = 3\n"
        "  Debug.Print Err.Number\n"
        "  Err.Clear\n"
        "  AddEmail\n"
        "  Debug.Print Err.Number\n"
        "  On Error GoTo 0\n"
        "  OptionsTimeOut = -1\n"
        "End Sub\n");
    EXPECT_EQ(engine.runMain(), Scripting::TScriptEngine::MainOutcome::Failed);
    // The range error carries number 1000 and the member's own message, and both job members fail
    // with the search-engine message. Assigning EmailCount and calling AddEmail without its
    // argument each give 450, printed with a leading space.
    EXPECT_EQ(console.printed,
              (std::vector<std::string>{"1000: Parameter cannot be less than 1",
                                        Automation::kNoSearchEngine, Automation::kNoSearchEngine,
                                        " 450", " 450"}));
    ASSERT_EQ(console.errors.size(), 1u);
    // The uncaught error's text gives the position of the OptionsTimeOut statement together with
    // the kernel's negative-value message.
    EXPECT_NE(console.errors[0].find("(18): Parameter cannot be negative"), std::string::npos)
        << console.errors[0];
    // The refused put of 0 left the thread count unchanged at 16.
    EXPECT_EQ(reg.riMaxThreads.asInteger(), 16);
}

TEST_F(ScriptKernelTest, MethodsReturnTheirResultsAndTakeTheLanguagesConversions) {
    host.document = "<p>doc</p>";
    // These calls check that arguments and results cross the dispatch table with conversions.
    // "8080" given as text becomes an integer port, so adding 1 gives 8081. The value 1 becomes
    // True, and RootUrl sets the run's start address.
    useScript(
        "Sub Main\n"
        "  Debug.Print EncodePostParameters(\"a b/c\")\n"
        "  Debug.Print GetUrl(\"http://example.org/x|q=1\")\n"
        "  OptionsProxyPort = \"8080\"\n"
        "  OptionsUseProxy = 1\n"
        "  RootUrl = \"http://example.org/start\"\n"
        "  Debug.Print OptionsProxyPort + 1 & \" \" & OptionsUseProxy & \" \" & RootUrl\n"
        "  Show\n"
        "End Sub\n");
    EXPECT_EQ(engine.runMain(), Scripting::TScriptEngine::MainOutcome::Completed)
        << (console.errors.empty() ? "" : console.errors[0]);
    EXPECT_EQ(console.printed, (std::vector<std::string>{"a+b%2Fc", "<p>doc</p>",
                                                         "8081 True http://example.org/start"}));
    EXPECT_EQ(host.fetched, std::vector<std::string>{"http://example.org/x|q=1"});
    EXPECT_EQ(host.showCalls, 1);
    EXPECT_EQ(run().address(), "http://example.org/start");
}

}  // namespace
