// TScriptEngine: compiling and running, its events, pause, the close query, the menu
// override and the seam for the automation object.

#include "scripthost/scriptengine.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <fstream>
#include <span>

#include "recordingconsole.h"
#include "script/errors.h"
#include "store/dbftestutil.h"
#include "support/testhttpserver.h"

namespace {

using ScriptHostTest::RecordingConsole;
using Scripting::TScriptEngine;

// Records the engine's signals in the order they arrive, so tests can compare sequences.
class ScriptEngineTest : public ::testing::Test {
protected:
    ScriptEngineTest() {
        TestSupport::qtApp();
        engine.setConsole(&console);
        QObject::connect(&engine, &TScriptEngine::begin, [this] { events.push_back("begin"); });
        QObject::connect(&engine, &TScriptEngine::macroBegin,
                         [this] { events.push_back("macroBegin"); });
        QObject::connect(&engine, &TScriptEngine::end, [this] { events.push_back("end"); });
        QObject::connect(&engine, &TScriptEngine::changed, [this] { events.push_back("change"); });
    }

    std::string writeScript(const std::string& name, const std::string& text) {
        const std::string file = std::string(dir.path()) + "/" + name;
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

    DbfTest::TempDir dir;
    RecordingConsole console;
    TScriptEngine engine;
    std::vector<std::string> events;
};

// Two errors are reported, each starting with the file and its line (2 and 4). The only event
// recorded is change, because a script that does not compile raises neither begin nor end.
TEST_F(ScriptEngineTest, CompileErrorsAreReportedAndNothingRuns) {
    const std::string file = writeScript("bad.SBS", "Sub Main\n  x = (1 +\nEnd Sub\nNext\n");
    engine.setFileName(file);
    EXPECT_FALSE(engine.setRun(true));
    EXPECT_FALSE(engine.Run());
    ASSERT_GE(console.errors.size(), 2u);
    // rfind with position 0 acts as a starts-with test.
    EXPECT_EQ(console.errors[0].rfind(file + "(2): ", 0), 0u) << console.errors[0];
    EXPECT_EQ(console.errors[1].rfind(file + "(4): ", 0), 0u) << console.errors[1];
    EXPECT_EQ(events, (std::vector<std::string>{"change"}));
}

// macroBegin arrives when Run() is already true. closeQuery answers -1 while a run is on and 0
// once it has ended, with the console allowing close.
TEST_F(ScriptEngineTest, RunRaisesBeginThenMacroBeginAndEndsOnRequest) {
    engine.setText("Sub OnEnd (byval Aborted as Boolean)\nEnd Sub\n");
    bool runningInMacroBegin = false;
    QObject::connect(&engine, &TScriptEngine::macroBegin,
                     [&] { runningInMacroBegin = engine.Run(); });
    ASSERT_TRUE(engine.setRun(true));
    EXPECT_TRUE(runningInMacroBegin);
    EXPECT_EQ(engine.closeQuery(), -1);
    engine.setRun(false);
    EXPECT_FALSE(engine.Run());
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "macroBegin", "end"}));
    EXPECT_EQ(engine.closeQuery(), 0);
}

TEST_F(ScriptEngineTest, MainPrintsAsksAndFailsWithItsLine) {
    engine.setFileName(
        writeScript("main.SBS",
                    "Sub Main\n"
                    "  Debug.Print \"n =\"; 1 + 2\n"
                    "  If MsgBox(\"go?\", vbYesNo) = vbYes Then Debug.Print \"yes\"\n"
                    "  Debug.Print 1 \\ 0\n"
                    "End Sub\n"));
    EXPECT_EQ(engine.runMain(), TScriptEngine::MainOutcome::Failed);
    EXPECT_EQ(console.printed, (std::vector<std::string>{"n = 3", "yes"}));
    EXPECT_EQ(console.messages, (std::vector<std::string>{"go?"}));
    ASSERT_EQ(console.errors.size(), 1u);
    EXPECT_EQ(console.errors[0], engine.FileName() + "(4): Division by zero");
    EXPECT_FALSE(engine.Run());
}

// Both failures are caught before compiling. A missing file gives CompileFailed and an error
// naming the file, and a file one byte over kMaxScriptBytes is refused with a size message.
TEST_F(ScriptEngineTest, UnreadableOrHugeFilesAreRefusedBeforeCompiling) {
    engine.setFileName(std::string(dir.path()) + "/missing.SBS");
    EXPECT_EQ(engine.runMain(), TScriptEngine::MainOutcome::CompileFailed);
    ASSERT_EQ(console.errors.size(), 1u);
    EXPECT_NE(console.errors[0].find("missing.SBS"), std::string::npos);

    // Each character starts a comment, so the text would compile if it were not too long.
    const std::string big =
        writeScript("big.SBS", std::string(Scripting::kMaxScriptBytes + 1, '\''));
    engine.setFileName(big);
    EXPECT_FALSE(engine.setRun(true));
    EXPECT_NE(console.errors.back().find("16 MiB"), std::string::npos);
}

// A script that compiles but has no Main counts as Failed, not CompileFailed.
TEST_F(ScriptEngineTest, MissingMainIsAFailureNamingIt) {
    engine.setText("Sub Other\nEnd Sub\n");
    EXPECT_EQ(engine.runMain(), TScriptEngine::MainOutcome::Failed);
    ASSERT_EQ(console.errors.size(), 1u);
    EXPECT_NE(console.errors[0].find("Sub Main not found"), std::string::npos) << console.errors[0];
}

TEST_F(ScriptEngineTest, StopPausesAtItsLineUntilResumed) {
    engine.setText("Sub Main\n  Debug.Print \"a\"\n  Stop\n  Debug.Print \"b\"\nEnd Sub\n");
    std::vector<int> lines;
    QObject::connect(&engine, &TScriptEngine::pausedAt, [&](int line) {
        lines.push_back(line);
        EXPECT_TRUE(engine.isPaused());
        // Resumed from the event loop the pause waits in, as the editor's Continue is.
        QTimer::singleShot(0, &engine, [&] { engine.resume(); });
    });
    bool resumed = false;
    QObject::connect(&engine, &TScriptEngine::resumed, [&] { resumed = true; });
    EXPECT_EQ(engine.runMain(), TScriptEngine::MainOutcome::Completed);
    EXPECT_EQ(lines, std::vector<int>{3});
    EXPECT_TRUE(resumed);
    EXPECT_EQ(console.printed, (std::vector<std::string>{"a", "b"}));
}

// Ending the run while paused gives Stopped, and the line after Stop never runs.
TEST_F(ScriptEngineTest, EndingARunWhilePausedStopsTheScript) {
    engine.setText("Sub Main\n  Stop\n  Debug.Print \"after\"\nEnd Sub\n");
    QObject::connect(&engine, &TScriptEngine::pausedAt,
                     [&](int) { QTimer::singleShot(0, &engine, [&] { engine.setRun(false); }); });
    EXPECT_EQ(engine.runMain(), TScriptEngine::MainOutcome::Stopped);
    EXPECT_TRUE(console.printed.empty());
    EXPECT_FALSE(engine.Run());
}

// The loop never ends on its own. A pause requested from eventsProcessed lands on one of the
// loop's lines (3 to 6), and the run is then ended from that pause.
TEST_F(ScriptEngineTest, PauseRequestedFromDoEventsStopsAtTheLoop) {
    engine.setText("Sub Main\n  Dim i\n  Do\n    i = i + 1\n    DoEvents\n  Loop\nEnd Sub\n");
    int pausedLine = 0;
    QObject::connect(&engine, &TScriptEngine::eventsProcessed, [&] {
        // This guard asks for a pause only until the first one has happened.
        if (pausedLine == 0)
            engine.pause();
    });
    QObject::connect(&engine, &TScriptEngine::pausedAt, [&](int line) {
        pausedLine = line;
        EXPECT_EQ(engine.currentLine(), line);
        QTimer::singleShot(0, &engine, [&] { engine.setRun(false); });
    });
    EXPECT_EQ(engine.runMain(), TScriptEngine::MainOutcome::Stopped);
    EXPECT_GE(pausedLine, 3);
    EXPECT_LE(pausedLine, 6);
}

// When idle, closeQuery asks the console: 0 when it may close and 1 when it may not.
TEST_F(ScriptEngineTest, CloseQueryAsksTheConsoleWhenIdle) {
    EXPECT_EQ(engine.closeQuery(), 0);
    console.mayClose = false;
    EXPECT_EQ(engine.closeQuery(), 1);
}

// The handler cancels Run and About, so command returns false and no run starts. NewText is not
// cancelled, so it clears the file name and the caption shows Unnamed. The handler records each of
// the three commands once, in order.
TEST_F(ScriptEngineTest, MenuCommandsCanBeCancelledByTheirHandler) {
    engine.setText("Sub Main\nEnd Sub\n");
    std::vector<int> seen;
    QObject::connect(&engine, &TScriptEngine::menuCommand, [&](int command, bool* cancel) {
        seen.push_back(command);
        *cancel = command == Scripting::kMenuRun || command == Scripting::kMenuAbout;
    });
    EXPECT_FALSE(engine.command(Scripting::kMenuRun));
    EXPECT_FALSE(engine.Run());
    EXPECT_FALSE(engine.command(Scripting::kMenuAbout));
    engine.setFileName(writeScript("x.SBS", "Sub Main\nEnd Sub\n"));
    EXPECT_TRUE(engine.command(Scripting::kMenuNewText));
    EXPECT_EQ(engine.FileName(), "");
    EXPECT_EQ(engine.caption(), "ZavrikScript - [Unnamed]");
    EXPECT_EQ(seen, (std::vector<int>{6, 21, 0}));
}

// An empty name and one starting with "?" both give Unnamed. A path shows only its last part.
TEST(EditorCaption, NamesTheFilePartOrUnnamed) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "ZavrikScript - [Unnamed]"},
        {"?untitled", "ZavrikScript - [Unnamed]"},
        {"/home/u/scripts/Stay.SBS", "ZavrikScript - [Stay.SBS]"},
        {"plain.SBS", "ZavrikScript - [plain.SBS]"},
    };
    for (const auto& [file, caption] : cases)
        EXPECT_EQ(Scripting::editorCaption(file), caption) << file;
}

// A stand-in for the automation object: one property, RootUrl.
class RootUrlObject final : public Script::ObjectBlock {
public:
    std::string typeName() const override { return "kernel"; }
    int memberId(std::string_view name) const override {
        // Any seven-character name starting with R or r maps to member 1, and every other name
        // gives -1.
        return name.size() == 7 && (name[0] == 'R' || name[0] == 'r') ? 1 : -1;
    }
    // The member id is ignored, so reading returns the stored URL and a Put first stores its last
    // argument.
    Script::Value invoke(int, Script::Access access, std::span<Script::Value> args) override {
        if (access == Script::Access::Put)
            rootUrl = args.back().asString();
        return Script::Value::str(rootUrl);
    }
    std::string rootUrl;  // what the script set
};

// The provider is refused for the name "kernel" and accepted for "-". The object's members then
// work as bare global names in the script. The holder keeps the object alive while the lambdas
// capture only the raw pointer.
TEST_F(ScriptEngineTest, TheAutomationObjectsMembersAreGlobalNames) {
    Script::Value holder = Script::Value::object(new RootUrlObject);
    auto* object = static_cast<RootUrlObject*>(holder.asObject());
    EXPECT_FALSE(engine.setObjectProvider("kernel", [object] { return object; }));
    ASSERT_TRUE(engine.setObjectProvider("-", [object] { return object; }));
    engine.setText("Sub Main\n  RootUrl = \"http://a.example/\"\n  Debug.Print RootUrl\nEnd Sub\n");
    EXPECT_EQ(engine.runMain(), TScriptEngine::MainOutcome::Completed) << console.errors.at(0);
    EXPECT_EQ(object->rootUrl, "http://a.example/");
    EXPECT_EQ(console.printed, std::vector<std::string>{"http://a.example/"});
}

}  // namespace
