/*
 * Bridges the script engine to the terminal: a console that converts Windows-1252 text to UTF-8
 * and answers every prompt with its default, a one-shot runner for a script file, and
 * ScriptDriver, which owns a console, an engine and its hook host for a scripted crawl. The driver
 * must be attached to a run before runSearch(); a failure to start or an error the search reports
 * becomes a CommandError after the engine is stopped.
 */
#include "cli/scriptcommand.h"

#include "cli/exitcodes.h"
#include "cli/stopsignals.h"
#include "engine/crawlrun.h"
#include "platform/windows1252.h"
#include "scripthost/scriptedsearch.h"
#include "scripthost/scriptengine.h"
#include "scripthost/scripthookhost.h"

namespace Cli {

namespace {

std::string utf8(const std::string& ansi) {
    return Platform::fromWindows1252(ansi).toStdString();
}

void writeLine(std::FILE* stream, const std::string& ansi) {
    const std::string line = utf8(ansi) + "\n";
    std::fwrite(line.data(), 1, line.size(), stream);
    // Flushed at once so messages interleave properly with the other stream.
    std::fflush(stream);
}

}  // namespace

TerminalConsole::TerminalConsole(std::function<void(const std::string&)> print)
    : m_print(std::move(print)) {}

void TerminalConsole::print(const std::string& line) {
    m_print(utf8(line));
}

int TerminalConsole::message(const std::string& prompt, int, const std::string& title,
                             int defaultAnswer) {
    // Nothing is asked on the terminal; the prompt is only shown and the caller's default answer
    // is taken.
    writeLine(stderr, title.empty() ? prompt : title + ": " + prompt);
    return defaultAnswer;
}

std::string TerminalConsole::input(const std::string& prompt, const std::string& title,
                                   const std::string& defaultText) {
    writeLine(stderr, (title.empty() ? prompt : title + ": " + prompt) + " " + defaultText);
    return defaultText;
}

void TerminalConsole::error(const std::string& text) {
    writeLine(stderr, text);
}

int runScriptCommand(const std::filesystem::path& file) {
    TerminalConsole console([](const std::string& line) {
        const std::string out = line + "\n";
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::fflush(stdout);
    });
    Scripting::TScriptEngine engine;
    engine.setConsole(&console);
    // Ctrl+C stops a script that loops; it is seen at the script's next do-events.
    const StopSignals stopper([&engine] { engine.setRun(false); });
    engine.setFileName(file.string());
    // Only a completed main counts as finished; a stop by Ctrl+C or a script error gives the error
    // status.
    return engine.runMain() == Scripting::TScriptEngine::MainOutcome::Completed ? kExitFinished
                                                                                : kExitError;
}

ScriptDriver::ScriptDriver(std::function<void(const std::string&)> note)
    : m_console(std::make_unique<TerminalConsole>(std::move(note))),
      m_engine(std::make_unique<Scripting::TScriptEngine>()),
      m_hooks(std::make_unique<Scripting::ScriptHookHost>(*m_engine)) {
    m_engine->setConsole(m_console.get());
}

ScriptDriver::~ScriptDriver() = default;

Engine::ScriptHooks* ScriptDriver::hooks() {
    return m_hooks.get();
}

void ScriptDriver::attach(Engine::CrawlRun& run, Engine::CrawlOwner& owner, Store::TReg& reg,
                          Store::PatternLists& lists, const std::filesystem::path& dataDir) {
    m_search = std::make_unique<Scripting::ScriptedSearch>(
        Scripting::ScriptedSearchEnvironment{run, *m_engine, *m_hooks, owner, reg, lists, dataDir});
    // Failures are not shown by the search; runSearch() reads lastError() and throws it instead.
    m_search->setShowFailures(false);
}

void ScriptDriver::runSearch(const std::filesystem::path& file) {
    m_engine->setFileName(file.string());
    // A false return means the script never started, so there is nothing to end.
    if (!m_engine->setRun(true))
        throw Engine::CommandError("the script did not start; nothing ran");
    // The engine is stopped before the error is checked, so it is not left running when this
    // throws.
    endRun();
    if (!m_search->lastError().empty())
        throw Engine::CommandError(m_search->lastError());
}

bool ScriptDriver::aborted() const {
    return m_search && m_search->aborted();
}

void ScriptDriver::endRun() {
    m_engine->setRun(false);
}

void ScriptDriver::stop() {
    // A stop is requested only while the interpreter is running; otherwise this does nothing.
    if (m_engine->interpreter().running())
        m_engine->interpreter().requestStop();
}

}  // namespace Cli
