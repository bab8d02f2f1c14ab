#pragma once
// The script side of ornitrax-cli. `script FILE.SBS` runs the script's Sub Main with a
// terminal console: Debug.Print lines to standard output, MsgBox and InputBox prompts to
// standard error answered with their defaults, errors as "<file>(<line>): <text>".
// `run FILE.SBS [URL]` (and `resume` of a job whose search a script drove) give the crawl
// a ScriptDriver: the engine, its hooks and the script-driven search, with Debug.Print on
// standard error, where it cannot mix with the addresses.
//
// Text crosses to the terminal as UTF-8. Everything runs on the Qt event loop's thread.

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "scripthost/scriptconsole.h"

namespace Engine {
class CrawlRun;
class CrawlOwner;
class ScriptHooks;
}  // namespace Engine
namespace Store {
class TReg;
struct PatternLists;
}  // namespace Store
namespace Scripting {
class TScriptEngine;
class ScriptHookHost;
class ScriptedSearch;
}  // namespace Scripting

namespace Cli {

// A console on the terminal: printed lines go to `print` (a stream or a note), the rest
// to standard error.
class TerminalConsole : public Scripting::ScriptConsole {
public:
    explicit TerminalConsole(std::function<void(const std::string&)> print);
    void print(const std::string& line) override;
    int message(const std::string& prompt, int buttons, const std::string& title,
                int defaultAnswer) override;
    std::string input(const std::string& prompt, const std::string& title,
                      const std::string& defaultText) override;
    void error(const std::string& text) override;

private:
    std::function<void(const std::string&)> m_print;  // where Debug.Print goes (UTF-8)
};

// `script FILE.SBS`: the exit status (0 ran to its end, 1 failed or did not compile).
int runScriptCommand(const std::filesystem::path& file);

// The script engine and its hooks for a crawl; attach() once the run exists.
class ScriptDriver {
public:
    // `note` prints a line of the program's own on standard error (the owner's note).
    explicit ScriptDriver(std::function<void(const std::string&)> note);
    ~ScriptDriver();
    ScriptDriver(const ScriptDriver&) = delete;
    ScriptDriver& operator=(const ScriptDriver&) = delete;

    Engine::ScriptHooks* hooks();
    void attach(Engine::CrawlRun& run, Engine::CrawlOwner& owner, Store::TReg& reg,
                Store::PatternLists& lists, const std::filesystem::path& dataDir);

    // Runs the script's search; returns when it has ended and the script's run is over.
    // Throws Engine::CommandError when the script does not compile (its errors are
    // printed) or a command of the search failed.
    void runSearch(const std::filesystem::path& file);
    // OnStart answered Abort in the last search.
    bool aborted() const;
    // Ends a script still running (a resumed job's restarted script).
    void endRun();
    // Stops a script that loops inside a hook (Ctrl+C).
    void stop();

private:
    std::unique_ptr<TerminalConsole> m_console;           // Debug.Print to the notes
    std::unique_ptr<Scripting::TScriptEngine> m_engine;   // the script
    std::unique_ptr<Scripting::ScriptHookHost> m_hooks;   // the crawl's hooks
    std::unique_ptr<Scripting::ScriptedSearch> m_search;  // made by attach()
};

}  // namespace Cli
