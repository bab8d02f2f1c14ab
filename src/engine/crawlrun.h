#pragma once
// CrawlRun: one search at a time and the job it belongs to. It holds the run state that
// the main window kept (RunState, Unfinished, StartHost, the elapsed-time clock, ...),
// the job's tables and files, the pool of fetch slots and the main loop. The main window
// and ornitrax-cli each own one and drive it with the commands below; it reports back
// only through CrawlOwner and asks scripts only through ScriptHooks.
//
// Threading: everything runs on the thread of Qt's event loop. Start, StartSearch and
// ResumeSearch return only when the run has ended: the main loop pumps the event loop
// itself, so sockets, timers, StopSearch (from a signal or a click) and the owner's own
// events are all handled re-entrantly inside it.
//
// Failures of a command throw CommandError carrying the text to show ("You must be
// connected.", "Illegal URL: Root url is invalid", table and file errors); network and
// page failures never do: they appear as fetch status 2.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/clock.h"
#include "engine/crawlowner.h"
#include "engine/scripthooks.h"

namespace Store {
class TReg;
struct PatternLists;
enum class ExportFormat;
}  // namespace Store
namespace Platform {
class AddressSource;
}
namespace Text {
class TDescendantParser;
}

namespace Engine {

class TdmDbf;

// A failed command; what() is the message to show.
class CommandError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a search needs from the program around it. Everything referred to must outlive
// the CrawlRun.
struct CrawlEnvironment {
    Store::TReg& reg;                    // settings, read at each use
    const Store::PatternLists& lists;    // visit / don't-visit, get / don't-get, segments
    CrawlOwner& owner;                   // the window or the command line
    Platform::AddressSource& addresses;  // the local address check
    std::filesystem::path dataDir;       // where "autosaved.swj" is written
    std::filesystem::path tempDir;       // where job work directories are created
    ScriptHooks* hooks = nullptr;        // null: no script running
    Clock* clock = nullptr;              // null: the real steady clock
};

class CrawlRun {
public:
    explicit CrawlRun(CrawlEnvironment env);
    ~CrawlRun();  // removes the job's work directory
    CrawlRun(const CrawlRun&) = delete;
    CrawlRun& operator=(const CrawlRun&) = delete;

    // The address box: the start URL as typed. Editing it clears the unfinished state.
    void setAddress(const std::string& text);
    const std::string& address() const;

    // The Start command: checks the local address, then resumes (after the owner
    // confirms "Would you like to resume the unfinished search?") or starts anew.
    void Start();
    void StartSearch(bool askSave, bool newJob);
    void ResumeSearch();
    // The Stop command: disables the owner, marks the run unfinished, aborts the fetches.
    // The loop leaves at its next pass; safe to call from any event handler.
    void StopSearch();

    // Jobs. OpenJob restores a job file (the job becomes unfinished: Start resumes it);
    // SaveJob writes the current job to a file; both only while idle.
    void OpenJob(const std::filesystem::path& jobFile);
    void SaveJob(const std::filesystem::path& jobFile);
    // Saves the current job's e-mail list; refused while a search runs.
    void ExportList(const std::filesystem::path& target, Store::ExportFormat format);
    // The autosave file in the data directory; a run writes it when it ends and at each
    // autosave interval. removeAutosave deletes it (a normal program end does so).
    std::filesystem::path autosaveFile() const;
    void removeAutosave();

    // Run state.
    bool running() const;          // RunState = 0
    bool Unfinished() const;       // the search can be resumed
    bool StoppedByEmails() const;  // the last run reached the e-mail limit
    bool StoppedByTimer() const;   // the last run reached the time limit
    bool JobUnsaved() const;       // an interrupted search not saved since
    const std::string& StartHost() const;
    std::int64_t elapsedMs() const;  // the job's search time so far
    int busySlots() const;           // fetches in progress
    TdmDbf* tables();                // the job's tables; null when there is no job

    // The expression filter, compiled from the Expression setting; recompile after
    // changing that setting during a run.
    Text::TDescendantParser& parser();
    void recompileExpression();

private:
    struct State;
    std::unique_ptr<State> m_state;  // run state, job, slot pool (crawlrun.cpp)
};

}  // namespace Engine
