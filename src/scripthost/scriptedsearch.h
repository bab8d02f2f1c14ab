#pragma once
// ScriptedSearch: the search a script drives, as the editor window and `ornitrax-cli run`
// start it when the engine's script begins (its macroBegin event):
//   1. with Restart false, a new job for the address box is made without asking to save
//      the old one, so that OnStart can seed it and set its start URL;
//   2. OnStart(Restart, Abort);
//   3. the machine's address is recorded as the search's start address;
//   4. Abort: nothing more; Restart: the main loop runs on the existing job; otherwise
//      the search starts on the job of step 1;
//   5. whatever happened: the settings are read again from the store and the five
//      pattern lists from their files, so what the script changed lasts only for the
//      search it drove.
// Restart is the crawl run's unfinished flag when the script begins (a resumed job whose
// search a script drove).
//
// It listens to the engine's macroBegin itself. Failures never leave it: an error of
// OnStart is shown (its first line) through the owner and the search goes on; a failed
// command (no network address, no job) is shown through the owner and kept in
// lastError(). endRunLater() ends the script's run a moment after its search returned
// (the window's way; the command line ends it at once).
//
// Everything referred to must outlive it. Everything runs on the thread of Qt's event loop.

#include <QObject>
#include <filesystem>
#include <functional>
#include <string>

namespace Engine {
class CrawlRun;
class CrawlOwner;
}  // namespace Engine
namespace Store {
class TReg;
struct PatternLists;
}  // namespace Store

namespace Scripting {

class TScriptEngine;
class ScriptHookHost;

struct ScriptedSearchEnvironment {
    Engine::CrawlRun& run;          // the job and its search
    TScriptEngine& engine;          // the running script
    ScriptHookHost& hooks;          // OnStart
    Engine::CrawlOwner& owner;      // messages
    Store::TReg& reg;               // read again after the search
    Store::PatternLists& lists;     // reloaded after the search
    std::filesystem::path dataDir;  // where the pattern files are
};

class ScriptedSearch : public QObject {
    Q_OBJECT
public:
    explicit ScriptedSearch(ScriptedSearchEnvironment env, QObject* parent = nullptr);
    ~ScriptedSearch() override;

    // The search for a script that has just begun; returns when the search has ended.
    void start(bool restart);

    // True while a script-driven search is being started and run.
    bool starting() const { return m_starting; }
    // OnStart answered Abort = true in the last search.
    bool aborted() const { return m_aborted; }
    // The message of the command that failed in the last search; empty when none did.
    const std::string& lastError() const { return m_lastError; }

    // After `delayMs`, once no search is being started, ends the script's run and raises
    // scriptEnded (the editor hides itself on it).
    void endRunLater(int delayMs = 100);
    // Whether a search's end schedules endRunLater by itself (the window: yes).
    void setEndRunAfterSearch(bool end) { m_endRunAfterSearch = end; }
    // Whether a failed command is shown through the owner (the window: yes; the command
    // line prints lastError() itself).
    void setShowFailures(bool show) { m_showFailures = show; }

signals:
    void searchEnded();
    void scriptEnded();

private:
    void runSteps(bool restart);
    void readSettingsBack();

    ScriptedSearchEnvironment m_env;   // what the search works with
    bool m_starting = false;           // a search is being started and run
    bool m_aborted = false;            // OnStart said Abort
    bool m_endRunAfterSearch = false;  // schedule the end of the run after each search
    bool m_showFailures = true;        // show a failed command's message
    std::string m_lastError;           // the last failed command's message
};

}  // namespace Scripting
