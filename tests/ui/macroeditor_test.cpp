// The script editor window driven through its operations on the offscreen platform, with
// a real script engine and prompts answered by the test.

#include "ui/macroeditor.h"

#include <gtest/gtest.h>

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <deque>
#include <vector>

#include "fakeprompter.h"
#include "script/value.h"
#include "scripthost/scriptengine.h"
#include "ui/macroeditorowner.h"
#include "ui/macroeditorprompts.h"

namespace {

using MacroEditing::SaveAnswer;
using MacroEditing::TFrmMacroEditor;
using Scripting::TScriptEngine;

// Each override returns the field a test sets, or counts its calls, so tests can steer the editor
// and check how often it showed the main window or the About box.
class FakeOwner : public MacroEditing::MacroEditorOwner {
public:
    void showMainWindow() override { ++mainWindowShown; }
    QRect mainWindowGeometry() const override { return geometry; }
    bool mainWindowClosing() const override { return closing; }
    // A test sets this to true to make the editor refuse a run.
    bool unfinishedSearch() const override { return unfinished; }
    QString scriptsDirectory() const override { return scriptsDir; }
    void showAbout() override { ++aboutShown; }

    int mainWindowShown = 0;
    int aboutShown = 0;
    QRect geometry;
    bool closing = false;
    bool unfinished = false;
    QString scriptsDir;
};

// Answers come from fields the test fills. scriptMessage records the prompt and returns 1, and
// scriptInput returns the default text.
class FakePrompts : public MacroEditing::MacroEditorPrompts {
public:
    QString openScriptName(QWidget*, const QString&) override { return openAnswer; }
    QString saveScriptName(QWidget*, const QString& suggestion) override {
        lastSuggestion = suggestion;
        return saveAnswer;
    }
    // Records each name asked about. The default answer, Cancel, stops the command.
    SaveAnswer askSaveChanges(QWidget*, const QString& name) override {
        saveQuestions.push_back(name);
        return saveChangesAnswer;
    }
    int scriptMessage(QWidget*, const QString& prompt, int, const QString&) override {
        messages.push_back(prompt);
        return 1;
    }
    std::optional<QString> scriptInput(QWidget*, const QString&, const QString&,
                                       const QString& defaultText) override {
        return defaultText;
    }

    QString openAnswer;
    QString saveAnswer;
    QString lastSuggestion;
    SaveAnswer saveChangesAnswer = SaveAnswer::Cancel;
    std::vector<QString> saveQuestions;  // the script names asked about, in order
    std::vector<QString> messages;       // MsgBox prompts
};

// Passed to interpreter().procedure() when the script begins. The test scripts declare OnStart
// with this same line.
constexpr char kOnStart[] = "Sub OnStart (byval Restart as Boolean, Abort as Boolean)";

// An unreadable file yields "<missing>", so a comparison fails visibly instead of matching empty
// content.
QByteArray fileBytes(const QString& file) {
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
}

class MacroEditorTest : public ::testing::Test {
protected:
    // owner, engine, prompter and prompts are declared before editor, so they exist when the
    // context is built from them.
    MacroEditorTest() {
        owner.scriptsDir = dir.path();
        editor = std::make_unique<TFrmMacroEditor>(
            MacroEditing::MacroEditorContext{engine, owner, prompter, prompts});
    }
    // A run left going by a test is stopped before the editor is destroyed.
    ~MacroEditorTest() override {
        if (engine.Run())
            engine.setRun(false);
        editor.reset();
    }

    // Writes the bytes unchanged and returns the full path. A failed open is a non-fatal failure,
    // and the path is still returned.
    QString writeScript(const QString& name, const QByteArray& bytes) {
        const QString file = dir.filePath(name);
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        return file;
    }
    // Loads a script as the main window's Script > Open does.
    void openScript(const QString& name, const QByteArray& bytes) {
        // encodeName gives the path in the local 8-bit encoding that the engine's std::string file
        // name expects.
        engine.setFileName(QFile::encodeName(writeScript(name, bytes)).toStdString());
    }
    // The script-driven search stands in as a call of OnStart when the script begins.
    void callOnStartWhenTheScriptBegins() {
        // The two arguments are Restart and Abort, both false, matching kOnStart.
        QObject::connect(&engine, &TScriptEngine::macroBegin, [this] {
            std::vector<Script::Value> args{Script::Value::boolean(false),
                                            Script::Value::boolean(false)};
            engine.interpreter().procedure(kOnStart).Call(args);
        });
    }
    // Appending at the end of the text marks the editor as modified.
    void typeAtEnd(const char* utf8) { editor->textEditor()->append(QString::fromUtf8(utf8)); }

    QTemporaryDir dir;
    TScriptEngine engine;
    FakeOwner owner;
    Dialogs::Testing::FakePrompter prompter;
    FakePrompts prompts;
    std::unique_ptr<TFrmMacroEditor> editor;
};

// Open decodes the bytes so the characters show as text, Save As writes them back byte for byte,
// and an added character becomes a single byte. No prompter box may appear along the way.
TEST_F(MacroEditorTest, OpenAndSaveKeepWindows1252Bytes) {
    // é, the euro sign, a curly quote and an unassigned code: each must come back as is.
    const QByteArray original = "' Caf\xe9 \x80 \x93\x81\r\nSub Main\r\nEnd Sub\r\n";
    // The UTF-8 file name has to appear unchanged in the window title.
    prompts.openAnswer = writeScript("caf\xc3\xa9.SBS", original);
    ASSERT_TRUE(editor->fileOpen());
    EXPECT_EQ(editor->windowTitle(), QString::fromUtf8("ZavrikScript - [caf\xc3\xa9.SBS]"));
    EXPECT_TRUE(editor->textEditor()->text().startsWith(
        QString::fromUtf8("' Caf\xc3\xa9 \xe2\x82\xac \xe2\x80\x9c")));

    // A name without an extension is saved with ".SBS" appended, as copy.SBS.
    prompts.saveAnswer = dir.filePath("copy");
    ASSERT_TRUE(editor->fileSaveAs());
    EXPECT_EQ(fileBytes(dir.filePath("copy.SBS")), original);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("ZavrikScript - [copy.SBS]"));

    typeAtEnd("' \xc3\xbc\r\n");
    ASSERT_TRUE(editor->fileSave());
    EXPECT_EQ(fileBytes(dir.filePath("copy.SBS")), original + "' \xfc\r\n");
    EXPECT_FALSE(editor->textEditor()->isModified());
    EXPECT_TRUE(prompter.calls.empty());
}

TEST_F(MacroEditorTest, AFileThatIsNoTextIsNotKeptForSaving) {
    // The length is given explicitly because the literal holds a zero byte, which would otherwise
    // end it early.
    const QByteArray binary("Sub Main\0\x01\x02", 11);
    prompts.openAnswer = writeScript("binary.SBS", binary);
    // Opening fails with one error box, and the editor falls back to an unnamed script, so Save
    // asks for a name. An empty name saves nothing, leaving the binary file as it was.
    EXPECT_FALSE(editor->fileOpen());
    ASSERT_EQ(prompter.texts("error").size(), 1u);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("ZavrikScript - [Unnamed]"));
    typeAtEnd("x = 1\r\n");
    prompts.saveAnswer.clear();  // Save asks for a name: the binary file is not touched
    EXPECT_FALSE(editor->fileSave());
    EXPECT_EQ(fileBytes(prompts.openAnswer), binary);
}

// A command, the answer to the save question, and the expected outcome.
struct SaveQuestionCase {
    const char* command;  // "new" or "exit"
    SaveAnswer answer;
    bool goesOn;     // the command went ahead
    bool fileSaved;  // the changed text was written
};

TEST_F(MacroEditorTest, UnsavedChangesAreAskedAboutOnNewAndExit) {
    const SaveQuestionCase cases[] = {
        {"new", SaveAnswer::Cancel, false, false},  {"new", SaveAnswer::Discard, true, false},
        {"new", SaveAnswer::Save, true, true},      {"exit", SaveAnswer::Cancel, false, false},
        {"exit", SaveAnswer::Discard, true, false}, {"exit", SaveAnswer::Save, true, true},
    };
    const QByteArray original = "Sub Main\r\nEnd Sub\r\n";
    // For each command and answer, Cancel stops the command. Discard goes on without writing, and
    // Save writes the changed text first. Each case asks exactly once, about "edited.SBS".
    for (const SaveQuestionCase& c : cases) {
        // Labels any failure with the command and the answer's number.
        SCOPED_TRACE(std::string(c.command) + " answer " + std::to_string(int(c.answer)));
        // Rewriting the file each round undoes the change saved by an earlier Save case.
        openScript("edited.SBS", original);
        editor->show();
        typeAtEnd("' changed\r\n");
        prompts.saveQuestions.clear();
        prompts.saveChangesAnswer = c.answer;
        int exits = 0;
        // The lambda holds this round's local `exits` by reference, so it is disconnected at the
        // end of the round, before that variable goes away.
        const auto exited = QObject::connect(&engine, &TScriptEngine::fileExited, [&] { ++exits; });

        if (std::string(c.command) == "new") {
            editor->fileNew();
            EXPECT_EQ(editor->windowTitle() == QStringLiteral("ZavrikScript - [Unnamed]"),
                      c.goesOn);
            EXPECT_EQ(editor->textEditor()->text().isEmpty(), c.goesOn);
        } else {
            editor->fileExit();
            EXPECT_EQ(exits, c.goesOn ? 1 : 0);
            EXPECT_EQ(editor->isVisible(), !c.goesOn);
        }
        QObject::disconnect(exited);
        EXPECT_EQ(prompts.saveQuestions, std::vector<QString>{QStringLiteral("edited.SBS")});
        EXPECT_EQ(fileBytes(dir.filePath("edited.SBS")),
                  c.fileSaved ? original + "' changed\r\n" : original);
    }

    // Nothing changed: nothing to ask.
    openScript("edited.SBS", original);
    // The file was reopened unchanged, so New goes ahead without asking.
    prompts.saveQuestions.clear();
    editor->fileNew();
    EXPECT_TRUE(prompts.saveQuestions.empty());
}

// Running hides the editor and shows the main window once. Each Debug.Print becomes a line of the
// pane: 6 * 7 prints as 42, and the stored byte comes back as the decoded character. The editor
// shows again when the run ends.
TEST_F(MacroEditorTest, RunPrintsDebugOutputIntoThePane) {
    openScript("print.SBS",
               "Sub OnStart (byval Restart as Boolean, Abort as Boolean)\r\n"
               "  Debug.Print \"seen \" & 6 * 7\r\n"
               "  Debug.Print \"caf\xe9\"\r\n"
               "End Sub\r\n");
    editor->show();
    bool hiddenWhileRunning = false;
    callOnStartWhenTheScriptBegins();
    // Slots run in the order they were connected, so OnStart prints before this handler ends the
    // run.
    QObject::connect(&engine, &TScriptEngine::macroBegin, [&] {
        hiddenWhileRunning = !editor->isVisible();
        engine.setRun(false);  // the search is over
    });
    editor->runScript();
    EXPECT_TRUE(hiddenWhileRunning);
    EXPECT_EQ(owner.mainWindowShown, 1);
    EXPECT_EQ(editor->outputText(), QString::fromUtf8("seen 42\ncaf\xc3\xa9"));
    EXPECT_FALSE(engine.Run());
    EXPECT_TRUE(editor->isVisible());  // the end shows the editor again
}

// The unclosed bracket on the third line stops the compile, so begin is never emitted. The error
// line is marked and named in the output as "broken.SBS(3): ".
TEST_F(MacroEditorTest, ACompileErrorMarksItsLineAndNothingRuns) {
    openScript("broken.SBS",
               "Sub OnStart (byval Restart as Boolean, Abort as Boolean)\r\n"
               "  x = 1\r\n"
               "  y = (2 +\r\n"
               "End Sub\r\n");
    editor->show();
    int begins = 0;
    QObject::connect(&engine, &TScriptEngine::begin, [&] { ++begins; });
    editor->runScript();
    EXPECT_EQ(begins, 0);
    EXPECT_FALSE(engine.Run());
    EXPECT_EQ(editor->errorLineMarked(), 3);
    EXPECT_EQ(editor->textEditor()->markersAtLine(1), 0u);
    EXPECT_TRUE(editor->outputText().contains(QStringLiteral("broken.SBS(3): ")))
        << editor->outputText().toStdString();
    EXPECT_TRUE(editor->isVisible());

    // Fixed and run again: the marker goes.
    editor->textEditor()->setSelection(2, 0, 2, 10);
    // The selection covers the ten characters of the third line, "  y = (2 +", and the replacement
    // makes the script compile.
    editor->textEditor()->replaceSelectedText(QStringLiteral("  y = 2"));
    // Any later begin of the script ends the run at once.
    QObject::connect(&engine, &TScriptEngine::macroBegin, [&] { engine.setRun(false); });
    editor->runScript();
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(editor->errorLineMarked(), 0);
}

// Pause while the script loops, look at the marker, continue, then end the run.
TEST_F(MacroEditorTest, APausedScriptShowsItsLineUntilItGoesOn) {
    openScript("loop.SBS",
               "Sub OnStart (byval Restart as Boolean, Abort as Boolean)\r\n"
               "  Debug.Print \"looping\"\r\n"
               "  Do While n < 100000: n = n + 1: DoEvents: Loop\r\n"
               "  Debug.Print \"left the loop\"\r\n"
               "End Sub\r\n");
    editor->show();
    callOnStartWhenTheScriptBegins();

    // The starting values differ from the expected ones, so a handler that never runs shows up as
    // a failure.
    int pausedLine = 0, markedAtPause = 0, markedAfterResume = -1, markedAfterEnd = -1;
    bool visibleAtPause = false, visibleAfterResume = true, resumed = false, endAsked = false;
    bool continueOffered = false;
    int ticks = 0;
    QObject::connect(&engine, &TScriptEngine::eventsProcessed, [&] {
        // Only the first tick pauses. The loop keeps ticking after the resume.
        if (++ticks == 1) {
            editor->pauseScript();
        } else if (resumed && !endAsked) {
            endAsked = true;
            editor->endScript();
        }
    });
    QObject::connect(&engine, &TScriptEngine::pausedAt, [&](int line) {
        pausedLine = line;
        markedAtPause = editor->currentLineMarked();
        visibleAtPause = editor->isVisible();
        // Continue from inside the pause, as the user's click would come.
        QMetaObject::invokeMethod(
            editor.get(),
            [&] {
                // During a pause the run action reads "&Continue" and stays enabled.
                auto* run = editor->findChild<QAction*>(QStringLiteral("MacroRun"));
                continueOffered =
                    run && run->isEnabled() && run->text() == QStringLiteral("&Continue");
                // An ASSERT here returns from the lambda only.
                ASSERT_TRUE(QDir().mkpath(ORNITRAX_SCREENSHOT_DIR));
                EXPECT_TRUE(
                    editor->grab().save(ORNITRAX_SCREENSHOT_DIR "/script-editor-paused.png"));
                // Running while paused continues the script.
                editor->runScript();
            },
            Qt::QueuedConnection);
    });
    QObject::connect(&engine, &TScriptEngine::resumed, [&] {
        resumed = true;
        markedAfterResume = editor->currentLineMarked();
        visibleAfterResume = editor->isVisible();
    });
    QObject::connect(&engine, &TScriptEngine::end,
                     [&] { markedAfterEnd = editor->currentLineMarked(); });

    // Returns once the run is over, after the pause, the continue and the end.
    editor->runScript();

    EXPECT_EQ(pausedLine, 3);
    EXPECT_EQ(markedAtPause, 3);
    EXPECT_TRUE(visibleAtPause);
    EXPECT_TRUE(continueOffered);
    EXPECT_EQ(markedAfterResume, 0);
    EXPECT_FALSE(visibleAfterResume);
    EXPECT_TRUE(endAsked);
    EXPECT_EQ(markedAfterEnd, 0);
    EXPECT_FALSE(engine.Run());
    EXPECT_TRUE(editor->isVisible());
    // The end came inside the loop, so the second Debug.Print never ran.
    EXPECT_EQ(editor->outputText(), QStringLiteral("looping"));  // ended inside the loop
}

// With an unfinished search in the main window, the run is refused with this exact information
// text.
TEST_F(MacroEditorTest, RunIsRefusedWhileTheMainWindowHasAnUnfinishedSearch) {
    openScript("any.SBS",
               "Sub OnStart (byval Restart as Boolean, Abort as Boolean)\r\nEnd Sub\r\n");
    owner.unfinished = true;
    editor->runScript();
    EXPECT_FALSE(engine.Run());
    EXPECT_EQ(prompter.texts("information"),
              std::vector<QString>{
                  QStringLiteral("You should restart the script from the main screen.")});
}

// Showing the editor makes the scripts directory current, compared in canonical form. Hiding it
// restores the previous directory. From the second showing on, the editor takes the owner's
// geometry exactly.
TEST_F(MacroEditorTest, ShowingSwitchesToTheScriptsDirectoryAndHidingSwitchesBack) {
    const QString before = QDir::currentPath();
    owner.geometry = QRect(40, 50, 700, 500);
    editor->show();  // the first showing keeps the editor's own size
    EXPECT_EQ(QDir::currentPath(), QDir(dir.path()).canonicalPath());
    EXPECT_NE(editor->size(), owner.geometry.size());
    editor->hide();
    EXPECT_EQ(QDir::currentPath(), before);
    editor->show();  // later ones take the main window's place
    EXPECT_EQ(editor->geometry(), owner.geometry);
    editor->hide();
    EXPECT_EQ(QDir::currentPath(), before);
}

// A close by hand is refused: close() returns false, the editor hides and the main window is
// shown. After markClosing() the close goes through.
TEST_F(MacroEditorTest, ClosingByHandOnlyHidesTheEditor) {
    editor->show();
    EXPECT_FALSE(editor->close());
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(owner.mainWindowShown, 1);

    editor->show();
    editor->markClosing();
    EXPECT_TRUE(editor->close());
}

}  // namespace
