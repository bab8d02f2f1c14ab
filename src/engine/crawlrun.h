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
// Failures: every public command throws only CommandError, carrying the text to show
// ("You must be connected.", "Illegal URL: Root url is invalid", table and file errors,
// translated once at this boundary); a command the user cancelled (the question to
// save the old job) returns quietly. A failed
// command leaves a consistent state: idle, and for a failed open no job at all. Network
// and page failures never throw: they appear as fetch status 2.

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
    // A search from the address box; newJob makes a new job first (asking to save the
    // old one when askSave), otherwise the job PrepareNewSearch made is used.
    void StartSearch(bool askSave, bool newJob);
    // Continues the current job's interrupted search. A job whose search a script drove
    // (its Script item) is restarted through ScriptHooks::RestartScript when a script
    // host takes it.
    void ResumeSearch();
    // The Stop command: disables the owner, marks the run unfinished, aborts the fetches.
    // The loop leaves at its next pass; safe to call from any event handler.
    void StopSearch();

    // The script-driven search, in the script host's order: PrepareNewSearch makes the
    // new job for the address box without running it (false: the user kept the old job),
    // so that OnStart can seed it; RecordStartAddress takes the machine's address as the
    // search's start address; StartSearch(false, false) then runs the search on that
    // job. ContinueSearch runs the main loop on the existing job (a script's restart),
    // inside ResumeSearch or on its own.
    bool PrepareNewSearch(bool askSave);
    void RecordStartAddress();
    void ContinueSearch();

    // Jobs. ResetJob discards the current job (asking to save it first when askSave and
    // it holds an unsaved interrupted search; false when the user cancelled). OpenJob
    // restores a job file (the job becomes unfinished: Start resumes it); SaveJob writes
    // the current job to a file; all only while idle.
    bool ResetJob(bool askSave);
    void OpenJob(const std::filesystem::path& jobFile);
    void SaveJob(const std::filesystem::path& jobFile);
    // Saves the current job's e-mail list; refused while a search runs.
    void ExportList(const std::filesystem::path& target, Store::ExportFormat format);
    // The autosave file in the data directory; a run writes it when it ends and at each
    // autosave interval. removeAutosave deletes it (a normal program end does so).
    std::filesystem::path autosaveFile() const;
    void removeAutosave();
    // The job's file; empty for an unnamed job. A recovered autosave keeps the name of
    // the job it was saved from, and recovered() is true until it is saved again.
    const std::string& JobFileName() const;
    bool recovered() const;

    // The automation object. AddEmail stores an address in the current job as a page
    // would (AddMailQuery, duplicates, the 50-character field); during a search it counts
    // toward the e-mail limit; the owner is told. False when it was not stored. Needs a
    // job. setJobUrl sets the job's start URL item (RootUrl).
    bool AddEmail(const std::string& address);
    void setJobUrl(const std::string& url);

    // Run state.
    bool running() const;          // RunState = 0
    bool Unfinished() const;       // the search can be resumed
    bool StoppedByEmails() const;  // the last run reached the e-mail limit
    bool StoppedByTimer() const;   // the last run reached the time limit
    bool JobUnsaved() const;       // an interrupted search not saved since
    // The window is closing and stops a running script (the script host reads it).
    bool ClosingScript() const;
    void setClosingScript(bool closing);
    const std::string& StartHost() const;
    std::int64_t elapsedMs() const;  // the job's search time so far
    int busySlots() const;           // fetches in progress
    TdmDbf* tables();                // the job's tables; null when there is no job
    // What the current job left out rather than store it cut: addresses longer than the
    // e-mail field, links longer than a frontier entry. Counted since the job was made
    // or opened in this process.
    int skippedEmails() const;
    int skippedLinks() const;

private:
    struct State;
    std::unique_ptr<State> m_state;  // run state, job, slot pool (crawlrun.cpp)
};

}  // namespace Engine
