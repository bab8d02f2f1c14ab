/*
 * Implements TScriptEngine: it reads a script file into its text, compiles that text through the
 * owned interpreter, and keeps the run flag that begin, macroBegin and end announce. The
 * interpreter calls back through the private ScriptHost overrides, which forward to the optional
 * console or, for a pause, wait in a nested Qt event loop. setRun(true) and runMain() both compile
 * first. endRun() is the one path that clears the flag, stops a running procedure and lets go of a
 * waiting pause. paused() shares m_pauseLoop and m_resumeRequested with resume(), endRun() and the
 * destructor, which use them to end a pause.
 */
#include "scripthost/scriptengine.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "scripthost/scriptconsole.h"

namespace Scripting {

namespace {

constexpr char kUnnamed[] = "Unnamed";
constexpr char kDefaultMacroName[] = "script";

// The file's bytes, or false with `error` saying why.
bool readScriptFile(const std::string& fileName, std::string& text, std::string& error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(fileName, ec);
    if (ec) {
        error = fileName + ": " + ec.message();
        return false;
    }
    // The size is checked before any byte is read, so an oversized file is never loaded; compile()
    // checks kMaxScriptBytes again for text given through setText.
    if (size > kMaxScriptBytes) {
        error = fileName + ": the file is larger than 16 MiB and is not a script";
        return false;
    }
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        error = fileName + ": cannot be opened";
        return false;
    }
    // Reads the whole stream byte for byte; only bad() counts as failure, because reaching the end
    // sets eofbit, which is expected here.
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = fileName + ": cannot be read";
        text.clear();
        return false;
    }
    return true;
}

}  // namespace

std::string editorCaption(const std::string& fileName) {
    std::string name = kUnnamed;
    // A name beginning with '?' counts as no file, as in setFileName. A path whose last part is
    // empty, such as one ending in a separator, keeps the whole name. For example, "scripts/a.bas"
    // gives "[a.bas]".
    if (!fileName.empty() && fileName[0] != '?') {
        const std::string part = std::filesystem::path(fileName).filename().string();
        name = part.empty() ? fileName : part;
    }
    return "ZavrikScript - [" + name + "]";
}

TScriptEngine::TScriptEngine(QObject* parent) : QObject(parent) {
    // Binding through a local reference reaches the private ScriptHost base from inside the class,
    // and the interpreter keeps that reference.
    Script::ScriptHost& host = *this;  // a private base: only we hand it out
    m_interpreter = std::make_unique<Script::Interpreter>(host);
}

TScriptEngine::~TScriptEngine() {
    // A run still on the stack (the window closes inside a hook) must not wait for us.
    m_resumeRequested = true;
    if (m_pauseLoop)
        m_pauseLoop->quit();
}

void TScriptEngine::setConsole(ScriptConsole* console) {
    m_console = console;
}

bool TScriptEngine::setObjectProvider(const std::string& name, ObjectProvider provider) {
    // Any other name is refused and leaves the current provider in place.
    if (name != "-")
        return false;
    m_objectProvider = std::move(provider);
    return true;
}

void TScriptEngine::setFileName(const std::string& fileName) {
    m_fileName = fileName;
    // Text and error are cleared first. So an empty name, or one beginning with '?', leaves an
    // empty script, and a failed read leaves an empty text with the reason in m_loadError; changed
    // is raised in every case.
    m_loadError.clear();
    m_text.clear();
    if (!fileName.empty() && fileName[0] != '?')
        readScriptFile(fileName, m_text, m_loadError);
    emit changed();
}

void TScriptEngine::setText(const std::string& text) {
    m_text = text;
}

std::string TScriptEngine::caption() const {
    return editorCaption(m_fileName);
}

// Every error of the file goes to the console, in line order; nothing runs.
bool TScriptEngine::compile() {
    // A load error stays until the next setFileName, so text given through setText does not
    // compile while that error is set.
    if (!m_loadError.empty()) {
        if (m_console)
            m_console->error(m_loadError);
        return false;
    }
    if (m_text.size() > kMaxScriptBytes) {
        if (m_console)
            m_console->error(diagnosticName() + ": the text is larger than 16 MiB");
        return false;
    }
    if (!m_interpreter->load(m_text, diagnosticName())) {
        if (m_console) {
            for (const Script::Diagnostic& d : m_interpreter->errors())
                m_console->error(d.full());
        }
        return false;
    }
    // ScriptHookHost looks its hooks up again on this signal, because references taken before this
    // load no longer apply.
    emit scriptLoaded();
    return true;
}

std::string TScriptEngine::diagnosticName() const {
    return m_fileName.empty() ? std::string(kDefaultMacroName) : m_fileName;
}

bool TScriptEngine::setRun(bool run) {
    // Asking for the current state again changes nothing and reports success.
    if (run == m_run)
        return true;
    if (!run) {
        endRun();
        return true;
    }
    if (!compile())
        return false;
    m_run = true;
    emit begin();
    // A begin handler may already have ended the run; then macroBegin, and with it the scripted
    // search, is skipped, yet the call still returns true.
    if (m_run)
        emit macroBegin();
    return true;
}

void TScriptEngine::endRun() {
    m_run = false;
    // The stop request comes first, then any paused wait is released, so a run waiting in paused()
    // is let go instead of being left waiting.
    if (m_interpreter->running())
        m_interpreter->requestStop();
    m_resumeRequested = true;
    if (m_pauseLoop)
        m_pauseLoop->quit();
    emit end();
}

TScriptEngine::MainOutcome TScriptEngine::runMain() {
    // A second entry while a script or a procedure runs is refused as Stopped, and nothing is
    // compiled.
    if (m_run || m_interpreter->running())
        return MainOutcome::Stopped;
    if (!compile())
        return MainOutcome::CompileFailed;
    if (!m_interpreter->procedure("Sub Main ()").Exists()) {
        if (m_console)
            m_console->error(diagnosticName() + ": Sub Main not found");
        return MainOutcome::Failed;
    }
    m_run = true;
    emit begin();
    const Script::RunResult result = m_interpreter->runMain();
    // End or a handler may already have cleared the run; endRun is called only when it has not, so
    // end is raised once.
    if (m_run)
        endRun();
    if (result.status == Script::RunResult::Status::Failed) {
        reportFailure(result);
        return MainOutcome::Failed;
    }
    // A result that neither failed nor is ok, such as one stopped by the host, is reported as
    // Stopped.
    return result.ok() ? MainOutcome::Completed : MainOutcome::Stopped;
}

void TScriptEngine::reportFailure(const Script::RunResult& result) {
    if (m_console)
        m_console->error(result.error.full());
}

void TScriptEngine::pause() {
    if (m_interpreter->running())
        m_interpreter->requestPause();
}

void TScriptEngine::resume() {
    m_resumeRequested = true;
    if (m_pauseLoop)
        m_pauseLoop->quit();
}

int TScriptEngine::currentLine() const {
    return m_interpreter->currentLine();
}

bool TScriptEngine::command(int menuCommand) {
    bool cancel = false;
    // this-> is needed because the parameter of the same name hides the signal; a handler cancels
    // by writing through the pointer.
    emit this->menuCommand(menuCommand, &cancel);
    if (cancel)
        return false;
    switch (menuCommand) {
        case kMenuNewText:
            setFileName(std::string());
            break;
        case kMenuRun:
            setRun(true);
            break;
        default:
            break;  // the about box is the program's, not the engine's
    }
    return true;
}

void TScriptEngine::exitFile() {
    emit fileExited();
}

int TScriptEngine::closeQuery() {
    // This is checked before the console is asked, so the user is not asked about closing while a
    // script runs.
    if (m_run || m_interpreter->running())
        return -1;
    if (m_console && !m_console->mayCloseText())
        return 1;
    return 0;
}

// ---- Script::ScriptHost

void TScriptEngine::debugPrint(const std::string& line) {
    if (m_console)
        m_console->print(line);
}

int TScriptEngine::msgBox(const std::string& prompt, int buttons, const std::string& title) {
    // The base implementation supplies the default answer; the console receives it, and without a
    // console it is returned as is.
    const int answer = Script::ScriptHost::msgBox(prompt, buttons, title);
    return m_console ? m_console->message(prompt, buttons, title, answer) : answer;
}

std::string TScriptEngine::inputBox(const std::string& prompt, const std::string& title,
                                    const std::string& defaultText) {
    return m_console ? m_console->input(prompt, title, defaultText) : defaultText;
}

void TScriptEngine::doEvents() {
    QCoreApplication::processEvents();
    emit eventsProcessed();
}

// Waits in a nested event loop so the window (and its Continue and End) stays live.
void TScriptEngine::paused(int line) {
    if (!m_run)
        return;
    m_paused = true;
    // The flag is reset before pausedAt, so a handler that calls resume() at once is seen and the
    // nested loop is skipped.
    m_resumeRequested = false;
    emit pausedAt(line);
    if (!m_resumeRequested) {
        QEventLoop loop;
        // m_pauseLoop points to this stack loop only while it runs, so resume(), endRun() and the
        // destructor can quit it.
        m_pauseLoop = &loop;
        loop.exec();
        m_pauseLoop = nullptr;
    }
    m_paused = false;
    // resumed is raised only when the pause ended through resume(); after endRun() the run flag is
    // already false.
    if (m_run)
        emit resumed();
}

Script::ObjectBlock* TScriptEngine::globalObject() {
    // The provider keeps ownership of the object it returns.
    return m_objectProvider ? m_objectProvider() : nullptr;
}

}  // namespace Scripting
