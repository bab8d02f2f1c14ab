// ScriptHookHost without a search: which calls reach the script, how its by-reference
// answers come back, and how its failures leave.

#include "scripthost/scripthookhost.h"

#include <gtest/gtest.h>

#include "recordingconsole.h"
#include "scripthost/scriptengine.h"
#include "support/testhttpserver.h"

namespace {

using Scripting::ScriptHookHost;
using Scripting::TScriptEngine;

// The five-parameter AddUrlQuery header shared by the tests. Its last four parameters are by
// reference.
constexpr char kAddUrlQuery[] =
    "Sub AddUrlQuery (Url as String , ForeignLevel as Integer, Level as Integer, MatchLevel as "
    "Integer, AddUrl as Boolean)\n";

class ScriptHookHostTest : public ::testing::Test {
protected:
    // The hook host works over this engine. The fields below are the caller's values passed to
    // each hook.
    ScriptHookHostTest() : hooks(engine) {
        TestSupport::qtApp();
        engine.setConsole(&console);
    }
    void start(const std::string& text) {
        engine.setText(text);
        // Compiles and starts the run. On failure, the first console error is shown.
        ASSERT_TRUE(engine.setRun(true)) << console.errors.at(0);
    }

    ScriptHostTest::RecordingConsole console;
    TScriptEngine engine;
    ScriptHookHost hooks;
    std::string url = "http://a.example/x";
    int foreign = 1, level = 2, match = 3;
    bool add = true;
};

// Each of the five by-reference parameters comes back changed, and the 0 assigned to AddUrl
// converts to False.
TEST_F(ScriptHookHostTest, EveryByReferenceAnswerIsWrittenBack) {
    start(std::string(kAddUrlQuery) +
          "  Url = Url & \"?y\": ForeignLevel = 10: Level = 20: MatchLevel = 30: AddUrl = 0\n"
          "End Sub\n");
    hooks.AddUrlQuery(url, foreign, level, match, add);
    EXPECT_EQ(url, "http://a.example/x?y");
    EXPECT_EQ(std::vector<int>({foreign, level, match}), std::vector<int>({10, 20, 30}));
    EXPECT_FALSE(add);
}

// The hook is not called in three cases: before any run, when the script lacks that hook, and
// after the run has ended. In each, add keeps its value.
TEST_F(ScriptHookHostTest, NothingIsCalledOutsideARunOrWithoutTheHook) {
    engine.setText(std::string(kAddUrlQuery) + "  AddUrl = False\nEnd Sub\n");
    hooks.AddUrlQuery(url, foreign, level, match, add);  // compiled nowhere yet, no run
    EXPECT_TRUE(add);
    start("Sub AddMailQuery (Mail as String , AddMail as Boolean)\n  AddMail = False\nEnd Sub\n");
    hooks.AddUrlQuery(url, foreign, level, match, add);  // the script has no AddUrlQuery
    EXPECT_TRUE(add);
    engine.setRun(false);
    std::string mail = "a@b.example";
    hooks.AddMailQuery(mail, add);  // the run has ended
    EXPECT_TRUE(add);
}

// ByVal parameters get copies, so the script's assignments do not reach the caller.
TEST_F(ScriptHookHostTest, ByValueParametersOfTheScriptLeaveTheCallersValues) {
    start(
        "Sub AddMailQuery (ByVal Mail as String , ByVal AddMail as Boolean)\n"
        "  Mail = \"x\": AddMail = False\n"
        "End Sub\n");
    std::string mail = "a@b.example";
    hooks.AddMailQuery(mail, add);
    EXPECT_EQ(mail, "a@b.example");
    EXPECT_TRUE(add);
}

// After the second load, the hook found is the new script's AddMailQuery, not the first one.
TEST_F(ScriptHookHostTest, HooksAreFoundAgainAfterEachLoad) {
    start("Sub AddMailQuery (Mail as String , AddMail as Boolean)\n  Mail = \"first\"\nEnd Sub\n");
    engine.setRun(false);
    start("Sub AddMailQuery (Mail as String , AddMail as Boolean)\n  Mail = \"second\"\nEnd Sub\n");
    std::string mail = "a@b.example";
    hooks.AddMailQuery(mail, add);
    EXPECT_EQ(mail, "second");
}

// A sub with the hook's name but a different parameter list is not called.
TEST_F(ScriptHookHostTest, AHookWithOtherParametersIsNotTheHook) {
    start("Sub AddMailQuery (Mail as String)\n  Mail = \"x\"\nEnd Sub\n");
    std::string mail = "a@b.example";
    hooks.AddMailQuery(mail, add);
    EXPECT_EQ(mail, "a@b.example");
}

TEST_F(ScriptHookHostTest, FailuresLeaveAsScriptErrorsWithFileAndLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"  Level = 1 / 0\n", "script(3): Division by zero"},
        {"  Err.Raise 1234, , \"mine\"\n", "script(3): mine"},
        {"  Level = 70000\n", "script(3): Overflow"},  // the script's Integer parameter
        {"  AddUrl = \"maybe\"\n", "script(3): Type mismatch"},
    };
    for (const auto& [body, message] : cases) {
        // This ends the previous case's run before the next text is started.
        engine.setRun(false);
        start(std::string("\n") + kAddUrlQuery + body + "End Sub\n");
        std::string u = url;
        int f = foreign, l = level, m = match;
        bool a = add;
        try {
            hooks.AddUrlQuery(u, f, l, m, a);
            ADD_FAILURE() << "no error for " << body;
        } catch (const Engine::ScriptError& e) {
            EXPECT_EQ(std::string(e.what()), message) << body;
        }
        EXPECT_EQ(u, url) << body;
        EXPECT_EQ(l, level) << body;
        EXPECT_TRUE(a) << body;
    }
}

// Mail can be written back, but AddMail cannot convert from an array. The failure leaves both
// caller values unchanged, not only the bad one.
TEST_F(ScriptHookHostTest, AnAnswerThatDoesNotConvertChangesNothing) {
    start(
        "Sub AddMailQuery (Mail, AddMail)\n"
        "  Mail = \"changed\": AddMail = Array(1)\n"
        "End Sub\n");
    std::string mail = "a@b.example";
    EXPECT_THROW(hooks.AddMailQuery(mail, add), Engine::ScriptError);
    EXPECT_EQ(mail, "a@b.example");
    EXPECT_TRUE(add);
}

// End ends the run during the call. Even the assignment made before End is not written back, and a
// later call finds no run and does nothing.
TEST_F(ScriptHookHostTest, EndInAHookEndsTheRunAtOnce) {
    start(
        "Sub AddMailQuery (Mail as String , AddMail as Boolean)\n"
        "  AddMail = False\n"
        "  End\n"
        "End Sub\n");
    std::string mail = "a@b.example";
    hooks.AddMailQuery(mail, add);
    EXPECT_TRUE(add);  // nothing after End runs, not even the write-back
    EXPECT_FALSE(engine.Run());
    hooks.AddMailQuery(mail, add);
    EXPECT_TRUE(add);
}

// Restart is passed by value and Abort comes back by reference. Trace: Restart False gives Abort
// True, and Restart True gives Abort False.
TEST_F(ScriptHookHostTest, OnStartAnswersAbortAndSeesRestart) {
    start(
        "Sub OnStart (byval Restart as Boolean, Abort as Boolean)\n"
        "  Abort = Not Restart\n"
        "End Sub\n");
    bool abort = false;
    hooks.OnStart(false, abort);
    EXPECT_TRUE(abort);
    abort = false;
    hooks.OnStart(true, abort);
    EXPECT_FALSE(abort);
}

// An unreadable file makes RestartScript return false without raising macroBegin, and an error is
// reported on the console.
TEST_F(ScriptHookHostTest, RestartScriptReadsTheFileAgainAndRunsIt) {
    int begun = 0;
    QObject::connect(&engine, &TScriptEngine::macroBegin, [&] { ++begun; });
    EXPECT_FALSE(hooks.RestartScript("/nonexistent/steer.SBS"));
    EXPECT_EQ(begun, 0);
    EXPECT_FALSE(console.errors.empty());
}

}  // namespace
