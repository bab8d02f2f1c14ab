// The interpreter's contract with its host: hooks by declaration text with ByRef
// write-back, the automation object's members as global names, do-events, pause and stop,
// and the limits that keep a hostile script from hurting the program.

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "recordinghost.h"
#include "script/convert.h"
#include "script/errors.h"
#include "script/interpreter.h"
#include "script/lexer.h"
#include "script/procedureobject.h"

namespace {

using Script::Access;
using Script::Interpreter;
using Script::RunResult;
using Script::Value;
using ScriptTest::RecordingHost;

// A stand-in for the automation object: a few members with fixed DispIDs that record
// how they were reached.
class FakeKernel final : public Script::ObjectBlock {
public:
    // memberId hands out these ids and invoke switches on them. Any name not in the table gets -1.
    enum Id { kRootUrl = 7, kMaxLevel = 12, kAddUrlToPending = 47, kGetUrl = 48, kAddEmail = 3 };
    std::string rootUrl;
    int maxLevel = 5;
    std::vector<std::string> calls;
    // The hook receives the address by reference, so it can replace the address before "stored"
    // records it.
    std::function<void(std::string&)> onAddEmail;  // the script's hook, called back

    FakeKernel() { refs = 1000; }  // owned by the test, never freed through a Value
    std::string typeName() const override { return "kernel"; }
    // The name is lowercased before lookup, so "RootUrl" and "ROOTURL" reach the same member.
    int memberId(std::string_view name) const override {
        static const std::map<std::string, int> ids = {{"rooturl", kRootUrl},
                                                       {"optionsmaxlevel", kMaxLevel},
                                                       {"addurltopending", kAddUrlToPending},
                                                       {"geturl", kGetUrl},
                                                       {"addemail", kAddEmail}};
        std::string lower(name);
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        auto it = ids.find(lower);
        return it == ids.end() ? -1 : it->second;
    }
    // For properties, Access::Put marks an assignment and anything else a read. The methods ignore
    // access.
    Value invoke(int id, Access access, std::span<Value> args) override {
        switch (id) {
            case kRootUrl:
                if (access == Access::Put) {
                    rootUrl = Script::toStr(args[0]);
                    return Value();
                }
                return Value::str(rootUrl);
            case kMaxLevel:
                if (access == Access::Put) {
                    // A negative value raises error 1000 and leaves maxLevel unchanged. This lets
                    // a test check On Error handling of a host error.
                    int v = Script::toLong(args[0]);
                    if (v < 0)
                        throw Script::RuntimeError(1000, "Parameter cannot be negative");
                    maxLevel = v;
                    return Value();
                }
                return Value::lng(maxLevel);
            case kAddUrlToPending: {
                std::string line = "AddUrlToPending";
                for (const Value& a : args)
                    line += " " + Script::toStr(a);
                calls.push_back(line);
                return Value();
            }
            case kGetUrl:
                return Value::str("<html>" + Script::toStr(args[0]) + "</html>");
            case kAddEmail: {
                std::string mail = Script::toStr(args[0]);
                if (onAddEmail)
                    onAddEmail(mail);
                calls.push_back("stored " + mail);
                return Value();
            }
        }
        // Any id without a case here ends in kErrNoSuchMember.
        throw Script::RuntimeError(Script::kErrNoSuchMember);
    }
};

class InterpreterTest : public ::testing::Test {
protected:
    RecordingHost host;
    FakeKernel kernel;
    Script::VmLimits limits;
    std::unique_ptr<Interpreter> interp;

    // The kernel is installed as the host's global object before each test, so scripts see its
    // members as global names.
    void SetUp() override { host.global = &kernel; }

    // Each load builds a new Interpreter with the current limits, so repeated runMain calls in one
    // test start from clean state. A failing ASSERT here only leaves this helper, but it still
    // marks the test failed and shows the first compile error.
    void load(const std::string& source) {
        interp = std::make_unique<Interpreter>(host, limits);
        ASSERT_TRUE(interp->load(source, "test.SBS"))
            << (interp->errors().empty() ? "" : interp->errors()[0].full());
    }
    RunResult runMain(const std::string& source) {
        load(source);
        return interp->runMain();
    }
};

// AddUrlQuery drops URLs containing "ads.", switches http: to https: and raises Level by one.
// AddMailQuery lowercases the address and counts calls in the module variable seen. OnStart
// assigns to its ByVal parameter, which must not reach the caller.
const char* const kHooks = R"(
Dim seen
Sub AddUrlQuery(Url As String, ForeignLevel As Integer, Level As Integer, MatchLevel As Integer, AddUrl As Boolean)
    If InStr(Url, "ads.") > 0 Then AddUrl = False
    Url = Replace(Url, "http:", "https:")
    Level = Level + 1
End Sub
Sub AddMailQuery(Mail As String, AddMail As Boolean)
    Mail = LCase(Mail)
    seen = seen + 1
End Sub
Sub OnStart(ByVal Restart As Boolean, Abort As Boolean)
    Restart = True
    Abort = Not Restart
End Sub
)";

TEST_F(InterpreterTest, HooksAreFoundByDeclarationAndWriteBackByRefArguments) {
    load(kHooks);
    // This text differs from the source in letter case and in spaces around commas and
    // parentheses, yet it finds the procedure. The count of parameters still matters.
    auto addUrl = interp->procedure(
        "Sub AddUrlQuery (Url as String , ForeignLevel as Integer, Level as Integer, MatchLevel "
        "as Integer, AddUrl as Boolean)");
    ASSERT_TRUE(addUrl.Exists());
    EXPECT_FALSE(interp->procedure("Sub OnEnd (byval Aborted as Boolean)").Exists());
    EXPECT_FALSE(interp->procedure("Sub AddMailQuery (Mail as String)").Exists())
        << "a different parameter count is a different procedure";

    // Traced: the URL contains "ads.", so AddUrl becomes False. "http:" becomes "https:". Level
    // goes from 2 to 3. All three changes come back through args.
    std::vector<Value> args = {Value::str("http://ads.example.org/"), Value::lng(0), Value::lng(2),
                               Value::lng(0), Value::boolean(true)};
    RunResult r = addUrl.Call(args);
    ASSERT_TRUE(r.ok()) << r.error.full();
    EXPECT_EQ(args[0].asString(), "https://ads.example.org/");
    EXPECT_EQ(Script::toLong(args[2]), 3);
    EXPECT_FALSE(args[4].asBool());

    // ByVal parameters are not written back; ByRef ones are.
    auto onStart = interp->procedure("Sub OnStart (byval Restart as Boolean, Abort as Boolean)");
    // Inside OnStart, Restart becomes True and Abort = Not True = False. Only Abort is ByRef, so
    // start[0] stays false and start[1] changes from true to false.
    std::vector<Value> start = {Value::boolean(false), Value::boolean(true)};
    ASSERT_TRUE(onStart.Call(start).ok());
    EXPECT_FALSE(start[0].asBool());
    EXPECT_FALSE(start[1].asBool());
}

TEST_F(InterpreterTest, AutomationMembersAreGlobalNamesThatTheScriptCanShadow) {
    // Assigning RootUrl reaches the kernel's Put. The script's own GetUrl shadows the kernel
    // member, hence "mine x" rather than "<html>x</html>". Setting OptionsMaxLevel to -1 raises
    // error 1000, which On Error Resume Next absorbs, so the level stays 3. Numbers printed with
    // ';' carry a leading space, as the expected line shows.
    RunResult r = runMain(R"(
Sub Main()
    RootUrl = "http://example.org/"
    Debug.Print RootUrl; " "; GetUrl("x")
    AddUrlToPending "http://example.org/a", 0, 1, 0
    OptionsMaxLevel = 3
    On Error Resume Next
    OptionsMaxLevel = -1
    Debug.Print Err.Number; Err.Description; OptionsMaxLevel
End Sub
Function GetUrl(u)
    GetUrl = "mine " & u
End Function
)");
    ASSERT_TRUE(r.ok()) << r.error.full();
    EXPECT_EQ(kernel.rootUrl, "http://example.org/");
    EXPECT_EQ(kernel.calls, std::vector<std::string>{"AddUrlToPending http://example.org/a 0 1 0"});
    EXPECT_EQ(host.lines, (std::vector<std::string>{"http://example.org/ mine x",
                                                    " 1000 Parameter cannot be negative 3"}));
}

TEST_F(InterpreterTest, AHostMemberMayCallBackIntoTheRunningScript) {
    load(std::string(kHooks) + R"(
Sub Main()
    AddEmail "Someone@Example.ORG"
    Debug.Print seen
End Sub
)");
    // The kernel calls this hook while Main is still running, so the interpreter must accept a
    // nested Call inside runMain. The hook lowercases the address through args[0] and raises seen
    // to 1.
    auto hook = interp->procedure("Sub AddMailQuery (Mail as String , AddMail as Boolean)");
    kernel.onAddEmail = [&](std::string& mail) {
        std::vector<Value> args = {Value::str(mail), Value::boolean(true)};
        ASSERT_TRUE(hook.Call(args).ok());
        mail = args[0].asString();
    };
    RunResult r = interp->runMain();
    ASSERT_TRUE(r.ok()) << r.error.full();
    EXPECT_EQ(kernel.calls, std::vector<std::string>{"stored someone@example.org"});
    EXPECT_EQ(host.lines, std::vector<std::string>{" 1"});
}

TEST_F(InterpreterTest, AnEndlessLoopCallsDoEventsAndStopsWhenTheHostSaysSo) {
    // The host's doEvents runs at the interval set by doEventsEvery. Requesting a stop on the
    // third call must end the empty loop before a fourth call.
    limits.doEventsEvery = 1000;
    host.onDoEvents = [&] {
        if (host.doEventsCalls == 3)
            interp->requestStop();
    };
    RunResult r = runMain("Sub Main()\n    Do\n    Loop\nEnd Sub\n");
    EXPECT_EQ(r.status, RunResult::Status::Stopped);
    EXPECT_EQ(host.doEventsCalls, 3);
}

TEST_F(InterpreterTest, APauseReportsTheCurrentLineAndTheRunGoesOnAfterIt) {
    limits.doEventsEvery = 100;
    host.onDoEvents = [&] {
        if (host.doEventsCalls == 1)
            interp->requestPause();
    };
    RunResult r = runMain(R"(Sub Main()
    Dim i
    For i = 1 To 1000
        i = i + 0
    Next
    Stop
    Debug.Print i
End Sub
)");
    ASSERT_TRUE(r.ok()) << r.error.full();
    ASSERT_EQ(host.pausedLines.size(), 2u);
    EXPECT_EQ(host.pausedLines[0], 4);  // the loop body
    EXPECT_EQ(host.pausedLines[1], 6);  // Stop
    EXPECT_EQ(host.lines, std::vector<std::string>{" 1001"});
}

TEST_F(InterpreterTest, StopDuringPauseEndsTheRun) {
    // Asking to stop while paused ends the run at the Stop, so the Debug.Print after it never
    // runs.
    host.onPaused = [&](int) { interp->requestStop(); };
    RunResult r = runMain("Sub Main()\n    Stop\n    Debug.Print \"after\"\nEnd Sub\n");
    EXPECT_EQ(r.status, RunResult::Status::Stopped);
    EXPECT_TRUE(host.lines.empty());
}

TEST_F(InterpreterTest, HostileScriptsEndInRunTimeErrors) {
    struct Case {
        const char* body;
        const char* message;
    } cases[] = {
        {"Sub Main()\n    Main\nEnd Sub\n", "test.SBS(2): Out of stack space"},
        {"Sub Main()\n    Dim s\n    s = \"x\"\n    Do\n        s = s & s\n    Loop\nEnd Sub\n",
         "test.SBS(5): Out of memory"},
        {"Sub Main()\n    Dim a()\n    ReDim a(100000000)\nEnd Sub\n",
         "test.SBS(3): Out of memory"},
        {"Sub Main()\n    Dim a()\n    ReDim a(50000, 50000)\nEnd Sub\n",
         "test.SBS(3): Out of memory"},
        {"Sub Main()\n    Debug.Print String(2000000000, \"x\")\nEnd Sub\n",
         "test.SBS(2): Out of memory"},
    };
    // 64u << 20 is 67,108,864 bytes. Every case below has to reach this cap, or run out of stack,
    // and fail on the line that caused it.
    limits.memoryBytes = 64u << 20;
    for (const Case& c : cases) {
        // runMain reloads into a fresh interpreter, so each case runs alone under the same cap.
        RunResult r = runMain(c.body);
        EXPECT_EQ(r.status, RunResult::Status::Failed) << c.body;
        EXPECT_EQ(r.error.full(), c.message) << c.body;
    }
}

TEST_F(InterpreterTest, TheStepLimitStopsARunThatNeverYields) {
    // No host stops this run, so the step limit alone must end it, and the result is Stopped
    // rather than Failed.
    limits.stepLimit = 10000;
    RunResult r =
        runMain("Sub Main()\n    Dim i\n    Do While True\n        i = i + 1\n    Loop\nEnd Sub\n");
    EXPECT_EQ(r.status, RunResult::Status::Stopped);
}

TEST_F(InterpreterTest, CompileErrorsAreReportedForTheWholeFileAndNothingRuns) {
    interp = std::make_unique<Interpreter>(host, limits);
    EXPECT_FALSE(interp->load(R"(Option Explicit
Sub Main()
    Debug.Print "never"
    x = 1
    If True Then
End Sub
Sub Main()
End Sub
Sub Other()
    Next
End Sub
)",
                              "bad.SBS"));
    std::vector<std::string> got;
    for (const auto& d : interp->errors())
        got.push_back(d.full());
    EXPECT_EQ(got, (std::vector<std::string>{"bad.SBS(4): Variable not defined",
                                             "bad.SBS(6): Expected 'End If' but found 'End'",
                                             "bad.SBS(7): Duplicate definition of 'Main'",
                                             "bad.SBS(10): 'Next' without 'For'"}));
    // After a failed load, runMain fails without running anything, so "never" is not printed.
    EXPECT_EQ(interp->runMain().status, RunResult::Status::Failed);
    EXPECT_TRUE(host.lines.empty());
}

TEST_F(InterpreterTest, TextThatIsNotAScriptIsRefused) {
    interp = std::make_unique<Interpreter>(host, limits);
    std::string withNul("Sub Main()\n\0\nEnd Sub\n", 22);
    EXPECT_FALSE(interp->load(withNul, "nul.SBS"));
    ASSERT_FALSE(interp->errors().empty());
    EXPECT_EQ(interp->errors()[0].full(), "nul.SBS(2): Invalid character");
    // Even harmless text, here only spaces, is refused once it is one byte over kMaxSourceBytes.
    EXPECT_FALSE(interp->load(std::string(Script::kMaxSourceBytes + 1, ' '), "big.SBS"));
}

TEST_F(InterpreterTest, MsgBoxAndInputBoxGoToTheHost) {
    // vbYesNo + vbQuestion is 4 + 32 = 36, the number the host records. The first queued answer,
    // kMsgNo, makes the script print "no". Wait also calls doEvents, so together with the explicit
    // DoEvents the count is 2.
    host.msgBoxAnswers = {Script::kMsgNo};
    host.inputAnswers = {"typed"};
    RunResult r = runMain(R"(Sub Main()
    If MsgBox("Go on?", vbYesNo + vbQuestion, "Ask") = vbNo Then Debug.Print "no"
    Debug.Print InputBox("Name?", "Ask", "dflt")
    Wait 2
    DoEvents
End Sub
)");
    ASSERT_TRUE(r.ok()) << r.error.full();
    EXPECT_EQ(host.lines, (std::vector<std::string>{"[MsgBox 36 Ask] Go on?", "no",
                                                    "[InputBox] Name?", "typed", "[Wait 2]"}));
    EXPECT_EQ(host.doEventsCalls, 2);
}

TEST_F(InterpreterTest, ModuleVariablesLiveBetweenCallsAndEndEndsTheRun) {
    // The second call spells the name "count" and still finds Count. n keeps its value between
    // calls, so the second call sees n = 2 and reaches End before printing. That call still counts
    // as ok, with ended set.
    load("Dim n\nSub Count()\n    n = n + 1\n    If n = 2 Then End\n    Debug.Print n\nEnd Sub\n");
    std::vector<Value> none;
    EXPECT_TRUE(interp->call("Count", none).ok());
    RunResult second = interp->call("count", none);
    EXPECT_TRUE(second.ok());
    EXPECT_TRUE(second.ended);
    EXPECT_EQ(host.lines, std::vector<std::string>{" 1"});
}

}  // namespace

namespace {

TEST(InterpreterLimits, HugeExpressionsAreCompileErrorsNotStackOverflows) {
    RecordingHost host;
    Interpreter interp(host);
    // Each of the three lines is built to overflow a native stack if it were parsed by plain
    // recursion: 200000 chained additions, 200000 member accesses and 100000 unclosed parentheses.
    // Each must instead give its own compile error on its own line.
    std::string chain = "Sub Main()\n    x = 1";
    for (int i = 0; i < 200000; ++i)
        chain += " + 1";
    chain += "\n    y = a";
    for (int i = 0; i < 200000; ++i)
        chain += ".b";
    chain += "\n    z = ";
    for (int i = 0; i < 100000; ++i)
        chain += "(";
    chain += "\nEnd Sub\n";
    EXPECT_FALSE(interp.load(chain, "deep.SBS"));
    std::vector<std::string> got;
    for (const auto& d : interp.errors())
        got.push_back(d.full());
    EXPECT_EQ(got, (std::vector<std::string>{"deep.SBS(2): Expression too complex",
                                             "deep.SBS(3): Expression too complex",
                                             "deep.SBS(4): Nesting too deep"}));
}

}  // namespace

namespace {

TEST(InterpreterReload, AHookFoundBeforeALoadIsAbsentAfterIt) {
    RecordingHost host;
    Interpreter interp(host);
    ASSERT_TRUE(interp.load("Sub OnDomain(ByVal Domain As String)\nEnd Sub\n", "a.SBS"));
    // The handle is taken before the second load replaces the program. It must then report that
    // the procedure is absent and refuse to call anything.
    auto hook = interp.procedure("Sub OnDomain (byval Domain as String)");
    EXPECT_TRUE(hook.Exists());
    ASSERT_TRUE(interp.load("Sub Other(x)\nEnd Sub\n", "b.SBS"));
    EXPECT_FALSE(hook.Exists());
    std::vector<Value> args = {Value::str("example.org")};
    EXPECT_EQ(hook.Call(args).status, RunResult::Status::Failed);
}

TEST(InterpreterText, TextCompareFoldsWindows1252Letters) {
    RecordingHost host;
    Interpreter interp(host);
    ASSERT_TRUE(
        interp.load("Option Compare Text\nSub Main()\n    Debug.Print UCase(\"\xe9t\xe9\"); "
                    "\"\xc9\" = \"\xe9\"; LCase(\"\x8a\")\nEnd Sub\n",
                    "t.SBS"));
    ASSERT_TRUE(interp.runMain().ok());
    EXPECT_EQ(host.lines, std::vector<std::string>{"\xc9T\xc9True\x9a"});
}

}  // namespace

namespace {

TEST(ProcedureObjectTest, AnswersExistsAndCallByNameWithByRefResults) {
    RecordingHost host;
    Interpreter interp(host);
    ASSERT_TRUE(
        interp.load("Sub AddMailQuery(Mail As String, AddMail As Boolean)\n"
                    "    If Mail = \"bad\" Then Err.Raise 1001, , \"refused\"\n"
                    "    Mail = UCase(Mail): AddMail = False\nEnd Sub\n",
                    "hooks.SBS"));
    // The ProcedureObject is handed to a Value, and nothing in this test deletes it directly.
    // Member names are looked up regardless of case, as "CALL" and "Call" show.
    auto* proc = new Script::ProcedureObject(
        interp.procedure("Sub AddMailQuery (Mail as String , AddMail as Boolean)"));
    Value holder = Value::object(proc);
    std::vector<Value> none;
    EXPECT_TRUE(proc->invoke(proc->memberId("Exists"), Access::Get, none).asBool());

    std::vector<Value> args = {Value::str("a@b.c"), Value::boolean(true)};
    proc->invoke(proc->memberId("CALL"), Access::Call, args);
    EXPECT_EQ(args[0].asString(), "A@B.C");
    EXPECT_FALSE(args[1].asBool());

    std::vector<Value> bad = {Value::str("bad"), Value::boolean(true)};
    // An Err.Raise inside the hook comes out of invoke as a thrown RuntimeError. It keeps its
    // number, and its description is prefixed with the file and line.
    try {
        proc->invoke(proc->memberId("Call"), Access::Call, bad);
        FAIL() << "a raised error must reach the caller";
    } catch (const Script::RuntimeError& e) {
        EXPECT_EQ(e.number(), 1001);
        EXPECT_EQ(e.description(), "hooks.SBS(2): refused");
    }
}

}  // namespace
