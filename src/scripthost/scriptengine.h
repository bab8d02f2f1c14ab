#pragma once
// TScriptEngine: the scripting engine of the program. It holds one script (its file name
// and text), compiles and runs it with a Script::Interpreter whose host it is, and tells
// whoever listens what happens through its events. The editor window shows and hides
// itself on them, the script-driven search starts on macroBegin, the hook host asks it
// whether a script runs and calls the script's procedures through interpreter().
//
// Run: setRun(true) compiles the text (a script with a compile error never runs: its
// errors go to the console and Run stays false), raises begin, then macroBegin, whose
// handlers may run a whole search before it returns. The script counts as running until
// setRun(false), which stops a procedure still running and raises end. runMain() runs
// Sub Main (the headless runner's entry).
//
// Pause: pause() asks the interpreter to stop at the next loop turn or call; it then waits
// in a nested event loop (pausedAt, currentLine() says where) until resume() or
// setRun(false). Do-events: every few thousand statements, and in DoEvents and Wait, the
// engine lets Qt's event loop process what is pending, so the window stays live.
//
// Menu commands: command(n) raises menuCommand(n, &cancel) first; a handler that cancels
// keeps the engine from its own handling (0 new text, 6 run, 21 about: nothing of its own).
//
// The automation object: its members are the script's global names. The engine is given
// a provider under the name "-" (setObjectProvider); with none, scripts have no global
// object. The provider is asked at each load.
//
// Everything runs on the thread of Qt's event loop. No member throws.

#include <QObject>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "script/host.h"
#include "script/interpreter.h"

class QEventLoop;

namespace Scripting {

class ScriptConsole;

// Returns the automation object (one reference owned by the caller is not taken: the
// provider keeps the object alive while the engine may use it); null when there is none.
using ObjectProvider = std::function<Script::ObjectBlock*()>;

// Menu commands the engine's own menus raise.
enum MenuCommand : int {
    kMenuNewText = 0,  // File > New
    kMenuRun = 6,      // Macro > Run
    kMenuAbout = 21,   // Help > About
};

// The largest script text accepted (a bigger file is refused before it is compiled).
inline constexpr std::size_t kMaxScriptBytes = std::size_t(16) << 20;

class TScriptEngine : public QObject, private Script::ScriptHost {
    Q_OBJECT
public:
    explicit TScriptEngine(QObject* parent = nullptr);
    ~TScriptEngine() override;

    // The console of Debug.Print, MsgBox, InputBox and errors; not owned; null: silent.
    void setConsole(ScriptConsole* console);
    // The automation object's provider; only the name "-" (global names) is known.
    bool setObjectProvider(const std::string& name, ObjectProvider provider);

    // The current script file. Setting it reads the file into text() (a file that cannot
    // be read leaves the text empty and reports why through loadError()) and raises change.
    const std::string& FileName() const { return m_fileName; }
    void setFileName(const std::string& fileName);
    const std::string& loadError() const { return m_loadError; }
    // The script's text (Windows-1252); the editor sets what it holds before a run.
    const std::string& text() const { return m_text; }
    void setText(const std::string& text);

    // True while the script runs (its hooks are live).
    bool Run() const { return m_run; }
    // True: compiles and starts the script (false when it does not compile); false: ends it.
    bool setRun(bool run);
    // How a run of Sub Main ended.
    enum class MainOutcome {
        Completed,      // returned, or ran End
        CompileFailed,  // the text did not compile (or could not be read); nothing ran
        Failed,         // a run-time error no On Error handled
        Stopped,        // setRun(false) or the stop came while it ran
    };
    // Compiles the text and runs Sub Main to its end; the console has every error
    // message. The script is running (Run) meanwhile.
    MainOutcome runMain();

    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    int currentLine() const;

    // A menu command of the editor; false when a handler cancelled it.
    bool command(int menuCommand);
    // The editor's File > Exit.
    void exitFile();
    // May the text be closed? -1: not now (a script runs; ask again later), 1: no (the
    // user keeps it), 0: yes.
    int closeQuery();
    // The caption "ZavrikScript - [<file name part>]", "Unnamed" for no file.
    std::string caption() const;

    // The interpreter holding the compiled script; for the hook host.
    Script::Interpreter& interpreter() { return *m_interpreter; }

signals:
    void macroBegin();
    void begin();
    void end();
    void pausedAt(int line);
    void resumed();
    void fileExited();
    void changed();
    void eventsProcessed();
    void menuCommand(int command, bool* cancel);
    // A new script was compiled: procedures looked up before are gone.
    void scriptLoaded();

private:
    bool compile();
    void endRun();
    std::string diagnosticName() const;  // the file name errors carry
    void reportFailure(const Script::RunResult& result);

    // Script::ScriptHost.
    void debugPrint(const std::string& line) override;
    int msgBox(const std::string& prompt, int buttons, const std::string& title) override;
    std::string inputBox(const std::string& prompt, const std::string& title,
                         const std::string& defaultText) override;
    void doEvents() override;
    void paused(int line) override;
    Script::ObjectBlock* globalObject() override;

    std::unique_ptr<Script::Interpreter> m_interpreter;  // compiles and runs the text
    ScriptConsole* m_console = nullptr;                  // not owned; null: silent
    ObjectProvider m_objectProvider;                     // the automation object, "-"
    std::string m_fileName;                              // FileName
    std::string m_text;                                  // the script's source text
    std::string m_loadError;                             // why the file could not be read
    bool m_run = false;                                  // Run
    bool m_paused = false;                               // waiting in paused()
    bool m_resumeRequested = false;                      // resume() or the end came
    QEventLoop* m_pauseLoop = nullptr;                   // the loop a pause waits in
};

// The caption of the editor for a script file: "ZavrikScript - [<name>]", with "Unnamed"
// for an empty name or one that begins with "?".
std::string editorCaption(const std::string& fileName);

}  // namespace Scripting
