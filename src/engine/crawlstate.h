#pragma once
// The inside of CrawlRun: the run state, the open job, the slot pool and the operations
// of a search. Private to the engine: crawlrun.cpp holds the commands, mainloop.cpp the
// loop, autosave.cpp the autosave. It is the SlotHost of its fetch slots.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/crawljob.h"
#include "engine/crawlrun.h"
#include "engine/htmlurl.h"
#include "engine/regsettings.h"
#include "engine/runstatus.h"
#include "engine/slothost.h"
#include "text/descendantparser.h"

namespace Engine {

struct CrawlRun::State final : SlotHost {
    explicit State(CrawlEnvironment environment);
    ~State() override;

    // SlotHost.
    Store::TReg& reg() override { return env.reg; }
    const Store::PatternLists& patternLists() override { return env.lists; }
    TdmDbf& jobTables() override { return job->tables(); }
    CrawlOwner& owner() override { return env.owner; }
    ScriptHooks& hooks() override { return env.hooks ? *env.hooks : noScript(); }
    const Clock& clock() override { return *m_clock; }
    const std::string& startHost() override { return StartHost; }
    bool unfinished() override { return status.unfinished(); }
    bool autosaving() override { return status.autosaving(); }
    const Text::TDescendantParser& expressionParser() override;
    void slotStarted() override { ++BusySlots; }
    void slotReleased() override { --BusySlots; }
    void emailFound(const std::string& address) override { EmailFound(address); }
    void dataArrived() override { ShowElapsed(); }
    void patternFailed(const std::string& reason) override;
    void scriptFailed(const std::string& message) override;
    void domainHookFailed(const std::string& message) override;
    void tableFailed(const std::string& message) override;

    // Commands (crawlrun.cpp).
    void Start();
    void StartSearch(bool askSave, bool newJob);
    bool PrepareNewSearch(bool askSave);
    void RecordStartAddress();
    void BeginCrawl();
    void ResumeSearch();
    void ContinueSearch();
    void openTablesForRun();
    void finishRestart();
    void StopSearch();
    bool ResetJob(bool askSave);
    void EmailFound(const std::string& address);
    bool AddEmail(const std::string& address);
    void EndRun();
    std::int64_t now() const { return m_clock->now(); }
    void ShowElapsed() { env.owner.showElapsed(status.elapsedMs()); }
    void ShowUrlCounts();
    void ShowEmailCounts();
    void requireIdle(const char* what) const;
    void requireJob() const;
    void callScriptHook(const std::function<void()>& hook);

    // Jobs (jobcommands.cpp).
    void OpenJob(const std::filesystem::path& jobFile);
    void SaveJob(const std::filesystem::path& jobFile);
    void refillRows();

    // The main loop (mainloop.cpp).
    void RunCrawl();
    void loop();
    bool dispatchNext();
    void waitForEvents();
    std::int64_t nextDueMoment();
    void AbortFetches();
    void PollSlots();
    THTMLUrl* FindIdleSlot();
    void waitUntilIdle();
    void finishRun();
    void requeueAfterRun();
    void announceEnd();

    // Autosave (autosave.cpp).
    void AutosaveNow();
    void WriteAutosave();
    void removeAutosave();
    std::filesystem::path autosaveFile() const;

    CrawlEnvironment env;                  // settings, lists, owner, address source, dirs
    Clock* m_clock;                        // env.clock or the real clock
    RunStatus status;                      // RunState, Unfinished, ..., the ticks
    RegFrontierSettings frontierSettings;  // ReloadFailedURLs for the tables
    std::string Address;                   // the address box
    std::unique_ptr<CrawlJob> job;         // the current job, null when none

    std::vector<std::unique_ptr<THTMLUrl>> SlotPool;  // the fetch slots of the run
    std::string StartAddress;                         // local address when the search started
    std::string StartHost;                            // "http://" + host of the start URL
    std::string JobFileName;                          // the job's file, empty for an unnamed job
    bool recovered = false;  // the job came from the autosave file and is not saved since
    int BusySlots = 0;       // the busy-slot count

    Text::TDescendantParser parser;  // the compiled expression filter
    std::string compiledExpression;  // the Expression text parser holds
    bool patternWarned = false;      // the unusable-pattern warning was shown this run
    bool scriptWarned = false;       // a slot's script error was shown this run
    std::string runError;            // a table error that ends the run
};

}  // namespace Engine
