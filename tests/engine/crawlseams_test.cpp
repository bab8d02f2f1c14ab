// The run's state on every way out, the commands' failures, script errors, and the entry
// points the script host and the automation object use.
#include <QTimer>

#include <sys/resource.h>
#include <csignal>

#include "crawlfixture.h"
#include "engine/clock.h"
#include "text/ansi.h"

namespace {

using CrawlTest::CrawlFixture;
using TestSupport::Reply;

// Fixture whose run reads elapsed time from a manual clock, so time moves only when a test
// advances it; the helpers below build a search stopped mid-fetch, install stop hooks and check
// that the run ended idle.
class CrawlSeamsTest : public CrawlFixture {
protected:
    CrawlSeamsTest() { clock = &manual; }

    // Job files named here sit in the data directory, apart from the open job's table directory
    // that workFile resolves.
    std::filesystem::path file(const char* name) const {
        return std::filesystem::path(dataDir.path()) / name;
    }
    // Needs run().tables() to be non-null, so it is only usable after a search or OpenJob has
    // created the job's tables.
    std::filesystem::path workFile(const char* name) {
        return std::filesystem::path(run().tables()->workDir()) / name;
    }
    // A search of "/" that is stopped while "/slow" downloads.
    void crawlAndStop() {
        // "/" gives one address and one link; "/slow" never answers, so its fetch is still in
        // flight when the stop arrives.
        siteA.on("/", Reply::ok("jo@example.com <a href=\"/slow\">s</a>"));
        siteA.on("/slow", Reply::silence());
        stopWhenStarted(siteA.url("/slow"));
        crawl(siteA.url("/"));
        // Clears the hook so that a later search in the same test is not stopped again when
        // "/slow" starts.
        owner.onRow = nullptr;
        // An assertion failure inside this void helper returns only from the helper, and the
        // calling test goes on afterwards.
        ASSERT_TRUE(run().Unfinished());
    }
    // Reacts only when the given entry starts. The stop is posted with a zero-delay timer, so it
    // runs from the event loop after the row callback has returned rather than inside it, and
    // beforeStop runs just ahead of the stop.
    void stopWhenStarted(const std::string& entry, std::function<void()> beforeStop = {}) {
        // The entry and the callback are captured by value because the hook outlives this call and
        // the entry is often a temporary such as siteA.url(...).
        owner.onRow = [this, entry, beforeStop](const std::string& started) {
            if (started != entry)
                return;
            QTimer::singleShot(0, [this, beforeStop] {
                if (beforeStop)
                    beforeStop();
                run().StopSearch();
            });
        };
    }
    // The run is idle and its owner was told so last.
    void expectIdle() {
        EXPECT_FALSE(run().running());
        // An empty list means the owner was never told anything, and the check stops there;
        // otherwise the last value reported must be false.
        ASSERT_FALSE(owner.controls.empty());
        EXPECT_FALSE(owner.controls.back());
    }

    Engine::ManualClock manual;
};

// ---- every way out of a run leaves it idle, with its clock stopped

TEST_F(CrawlSeamsTest, ResumeWhoseTablesCannotOpenLeavesTheJobIdleAndResumable) {
    crawlAndStop();
    manual.advance(100'000);  // idle time does not count
    const std::int64_t elapsed = run().elapsedMs();
    // A directory where a table should be: the open fails.
    std::filesystem::rename(workFile("visitar.dbf"), workFile("visitar.saved"));
    std::filesystem::create_directory(workFile("visitar.dbf"));
    // The failed table open surfaces as a CommandError from ResumeSearch, and the checks below
    // show that the run was not left half started.
    EXPECT_THROW(run().ResumeSearch(), Engine::CommandError);
    expectIdle();
    EXPECT_TRUE(run().Unfinished());
    EXPECT_EQ(run().elapsedMs(), elapsed);
    manual.advance(5'000);
    EXPECT_EQ(run().elapsedMs(), elapsed);  // the clock is not running

    // With the real table put back, the same stopped job resumes and finishes, so the failed
    // attempt changed nothing that the job keeps.
    std::filesystem::remove(workFile("visitar.dbf"));
    std::filesystem::rename(workFile("visitar.saved"), workFile("visitar.dbf"));
    siteA.on("/slow", Reply::ok("done"));
    run().ResumeSearch();
    expectIdle();
    EXPECT_TRUE(shown("Finished!"));
    EXPECT_EQ(visitedRecord(siteA.url("/slow")).status, 1);
}

// The file-size limit makes every write past the tables' present ends fail, as a full
// disk would, just as the stopped run starts to requeue.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored so that a write past the limit fails with an error instead of killing the
    // test process. Only the soft limit is lowered, and the previous limits are kept so that the
    // destructor can restore them.
    void apply(std::uintmax_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limit = m_saved;
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        setrlimit(RLIMIT_FSIZE, &limit);
        m_applied = true;
    }
    // The limit is restored only if apply ran, while the signal is always set back to its default
    // action.
    ~FileSizeLimit() {
        if (m_applied)
            setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, SIG_DFL);
    }

private:
    rlimit m_saved{};        // the limit before
    bool m_applied = false;  // apply() ran
};

// The limit is applied at the moment the stop begins, so the requeue's writes fail. Start reports
// this as CommandError, yet the controls are disabled and then re-enabled, the run is idle and the
// job is unfinished and unsaved.
TEST_F(CrawlSeamsTest, RequeueThatFailsStillEndsTheRunIdleAndUnsaved) {
    siteA.on("/", Reply::ok("jo@example.com <a href=\"/slow\">s</a>"));
    siteA.on("/slow", Reply::silence());
    FileSizeLimit limit;
    stopWhenStarted(siteA.url("/slow"),
                    [&] { limit.apply(std::filesystem::file_size(workFile("visitar.dbf"))); });
    run().setAddress(siteA.url("/"));
    EXPECT_THROW(run().Start(), Engine::CommandError);
    expectIdle();
    EXPECT_TRUE(run().Unfinished());
    EXPECT_TRUE(run().JobUnsaved());
    EXPECT_EQ(owner.enabledCalls, (std::vector<bool>{false, true}));
    // Five seconds advanced after the failure leave elapsedMs unchanged, so the failed requeue
    // stopped the clock.
    const std::int64_t elapsed = run().elapsedMs();
    manual.advance(5'000);
    EXPECT_EQ(run().elapsedMs(), elapsed);
}

TEST_F(CrawlSeamsTest, JobThatCannotBeOpenedLeavesNoJobAndNothingToResume) {
    crawlAndStop();
    run().SaveJob(file("good.swj"));
    {
        // These bytes are not in job format, so OpenJob must reject the file.
        std::ofstream bad(file("bad.swj"), std::ios::binary);
        bad << "not a job at all";
    }
    EXPECT_THROW(run().OpenJob(file("bad.swj")), Engine::CommandError);
    // A failed open leaves no tables, no job file name and nothing to resume, rather than a partly
    // loaded job.
    EXPECT_EQ(run().tables(), nullptr);
    EXPECT_FALSE(run().Unfinished());
    EXPECT_FALSE(run().running());
    EXPECT_EQ(run().JobFileName(), "");

    // A good job still opens after the failed one, so the failure left no state behind.
    run().OpenJob(file("good.swj"));
    EXPECT_TRUE(run().Unfinished());
    EXPECT_EQ(run().JobFileName(), file("good.swj").string());
    // A job opened from a saved file is not marked recovered, unlike one opened from the autosave
    // file.
    EXPECT_FALSE(run().recovered());
}

// ---- script errors

// Answers each hook as the test says; throws where told to.
class ThrowingScript : public Engine::ScriptHooks {
public:
    // Reporting itself as always running makes the engine treat the script as active, and
    // FileName's fixed name is what RestartScript later receives.
    bool running() const override { return true; }
    std::string FileName() const override { return "steer.SBS"; }
    // Records the name it was given, lets the restart callback play the restarted script's part,
    // and always reports success.
    bool RestartScript(const std::string& fileName) override {
        restartedWith = fileName;
        if (restart)
            restart();
        return true;
    }
    // Ignores its arguments. The thrown message is two lines joined by "\r\n", and the test below
    // expects it shown whole.
    void AddUrlQuery(std::string&, int&, int&, int&, bool&) override {
        if (failAddUrl)
            throw Engine::ScriptError("AddUrlQuery failed\r\nat line 3");
    }
    // The argument is recorded before any throw, so a test sees the call even when the hook fails.
    void OnEnd(bool aborted) override {
        ends.push_back(aborted);
        if (failOnEnd)
            throw Engine::ScriptError("OnEnd failed\r\nat line 9");
    }
    // Its message uses a bare "\n", and only the first line, "OnDomain failed", is expected to be
    // shown.
    void OnDomain(const std::string&) override {
        if (failOnDomain)
            throw Engine::ScriptError("OnDomain failed\nat line 2");
    }

    bool failAddUrl = false;        // AddUrlQuery throws
    bool failOnEnd = false;         // OnEnd throws
    bool failOnDomain = false;      // OnDomain throws
    std::vector<bool> ends;         // OnEnd's arguments
    std::string restartedWith;      // RestartScript's argument
    std::function<void()> restart;  // what the restarted script does
};

TEST_F(CrawlSeamsTest, OnEndErrorShowsItsFirstLineAndLeavesTheSearchUnfinished) {
    ThrowingScript script;
    script.failOnEnd = true;
    // The hook object lives on this test's stack, so the pointer is cleared at the end of the
    // test.
    hooks = &script;
    siteA.on("/", Reply::ok("x"));
    crawl(siteA.url("/"));
    // OnEnd ran exactly once, with aborted false, because the search itself had ended normally
    // before the hook failed.
    EXPECT_EQ(script.ends, std::vector<bool>{false});
    EXPECT_TRUE(shown("OnEnd failed"));
    EXPECT_TRUE(run().Unfinished());
    hooks = nullptr;
}

TEST_F(CrawlSeamsTest, OnDomainErrorShowsItsFirstLineOnceAndEndsUnfinished) {
    ThrowingScript script;
    script.failOnDomain = true;
    hooks = &script;
    // "/" carries two addresses, and both are stored although the hook fails; the message appears
    // only once.
    siteA.on("/", Reply::ok("jo@example.com ann@example.com <a href=\"/a\">a</a>"));
    siteA.on("/a", Reply::ok("a"));
    crawl(siteA.url("/"));
    EXPECT_EQ(owner.messages, std::vector<std::string>{"OnDomain failed"});
    EXPECT_EQ(storedEmails(), (std::vector<std::string>{"jo@example.com", "ann@example.com"}));
    // The search is unfinished from then on, so the page in flight goes back to the
    // frontier as at a stop.
    EXPECT_TRUE(run().Unfinished());
    EXPECT_EQ(visitedRecord(siteA.url("/")).status, -1);
    EXPECT_EQ(run().tables()->pendingCount(), 2);  // "/" and its link "/a"
    // Unlike the OnEnd case, OnEnd receives true here because the failure made the search
    // unfinished.
    EXPECT_EQ(script.ends, std::vector<bool>{true});
    hooks = nullptr;
}

TEST_F(CrawlSeamsTest, AddUrlQueryErrorIsShownOnceAndTheSearchGoesOn) {
    ThrowingScript script;
    script.failAddUrl = true;
    hooks = &script;
    siteA.on("/", Reply::ok("jo@example.com <a href=\"/a\">a</a> <a href=\"/b\">b</a>"));
    crawl(siteA.url("/"));
    // The message is shown in full, "\r\n" included, exactly once, and the search then ends with
    // "Finished!".
    EXPECT_EQ(owner.messages,
              (std::vector<std::string>{"AddUrlQuery failed\r\nat line 3", "Finished!"}));
    EXPECT_EQ(visitedRecord(siteA.url("/")).status, 1);
    EXPECT_EQ(storedEmails(), std::vector<std::string>{"jo@example.com"});
    EXPECT_FALSE(run().Unfinished());
    hooks = nullptr;
}

// ---- the script host's and the automation object's entry points

TEST_F(CrawlSeamsTest, ScriptDrivenSearchRunsOnTheJobItPrepared) {
    siteA.on("/", Reply::ok("a@example.com"));
    siteB.on("/seed", Reply::ok("b@example.com"));
    run().setAddress(siteA.url("/"));
    // Creates the job's tables without starting the search, which leaves room for the seeding step
    // below.
    ASSERT_TRUE(run().PrepareNewSearch(false));
    EXPECT_FALSE(run().running());
    ASSERT_NE(run().tables(), nullptr);
    run().tables()->AddToVisit(siteB.url("/seed"), 0, 1, 0, true);  // what OnStart seeds
    run().StartSearch(false, false);  // no Start command: no start address taken before
    expectIdle();
    EXPECT_TRUE(shown("Finished!"));
    // B's address comes first, so the seed queued before StartSearch was visited ahead of the
    // start page.
    EXPECT_EQ(storedEmails(), (std::vector<std::string>{"b@example.com", "a@example.com"}));
}

TEST_F(CrawlSeamsTest, ResumedScriptJobRestartsItsScriptWhichContinuesTheSearch) {
    ThrowingScript script;
    hooks = &script;
    crawlAndStop();
    run().SaveJob(file("job.swj"));
    // A new run object opens the saved job, as a new process would.
    dropRun();
    run().OpenJob(file("job.swj"));
    siteA.on("/slow", Reply::ok("done"));
    // The restarted script carries the search on itself, as a real script would when it starts.
    script.restart = [this] { run().ContinueSearch(); };
    run().ResumeSearch();
    EXPECT_EQ(script.restartedWith, "steer.SBS");
    expectIdle();
    EXPECT_EQ(visitedRecord(siteA.url("/slow")).status, 1);
    // The first OnEnd, with true, comes from the stop; the second, with false, comes from the
    // resumed search finishing.
    EXPECT_EQ(script.ends, (std::vector<bool>{true, false}));
    hooks = nullptr;
}

TEST_F(CrawlSeamsTest, ScriptRestartThatAbortsLeavesTheJobIdleWithTablesClosed) {
    ThrowingScript script;
    hooks = &script;
    crawlAndStop();
    // Because the restart does nothing, ResumeSearch returns without running the loop, and "/slow"
    // stays pending.
    script.restart = [] {};  // OnStart aborted: the loop never runs
    run().ResumeSearch();
    expectIdle();
    EXPECT_EQ(run().tables()->pendingCount(), 1);
    EXPECT_NO_THROW(run().SaveJob(file("job.swj")));  // tables closed and consistent
    hooks = nullptr;
}

TEST_F(CrawlSeamsTest, AddEmailStoresCountsAndTellsTheOwner) {
    // Before any job exists there are no tables to store into, so the call is refused with a
    // CommandError.
    EXPECT_THROW(run().AddEmail("x@example.com"), Engine::CommandError);  // no job yet
    siteA.on("/", Reply::ok("jo@example.com"));
    crawl(siteA.url("/"));
    EXPECT_TRUE(run().AddEmail("new@example.com"));
    EXPECT_FALSE(run().AddEmail("new@example.com"));
    // The repeat and the over-long address are both refused, and together they leave skippedEmails
    // at 1.
    EXPECT_FALSE(run().AddEmail(std::string(45, 'n') + "@example.com"));
    EXPECT_EQ(run().skippedEmails(), 1);
    // The owner is told only of accepted addresses, in the order they were added.
    EXPECT_EQ(owner.emails, (std::vector<std::string>{"jo@example.com", "new@example.com"}));
    EXPECT_EQ(storedEmails(), (std::vector<std::string>{"jo@example.com", "new@example.com"}));
}

TEST_F(CrawlSeamsTest, AddEmailDuringASearchCountsTowardTheLimit) {
    set(reg.riStopByEmails, "true");
    set(reg.riEmailsToStop, "2");
    siteA.on("/", Reply::ok("jo@example.com <a href=\"/slow\">s</a>"));
    siteA.on("/slow", Reply::silence());
    owner.onRow = [this](const std::string& entry) {
        if (entry == siteA.url("/slow"))
            QTimer::singleShot(0, [this] { run().AddEmail("auto@example.com"); });
    };
    crawl(siteA.url("/"));
    EXPECT_TRUE(run().StoppedByEmails());
    EXPECT_TRUE(shown("Finished by e-mail counter!"));
}

// ---- what the job keeps

TEST_F(CrawlSeamsTest, JobKeepsTheAddressAsTypedAndQueuesItNormalised) {
    set(reg.riEnableAutosave, "true");
    siteA.on("/", Reply::ok("x"));
    const std::string typed = siteA.url("/").substr(7) + "#top";  // no scheme, a fragment
    crawl(typed);
    // After the search, address() gives the normalised form, while the reopened job below gives
    // back the typed text, so the job stores the address as typed.
    EXPECT_EQ(run().address(), siteA.url("/"));
    EXPECT_EQ(visited().front().url, siteA.url("/"));
    dropRun();
    run().OpenJob(run().autosaveFile());
    EXPECT_EQ(run().address(), typed);
    EXPECT_TRUE(run().recovered());
}

TEST_F(CrawlSeamsTest, StartUrlsThatCannotBeCrawledAreRefusedWithTheirReason) {
    struct Case {
        std::string url;
        std::string message;
    };
    // The start URL plus 201 characters is always longer than 200.
    const std::string longUrl = siteA.url("/") + std::string(201, 'p');
    const Case cases[] = {
        {"https://example.org/",
         "Illegal URL: Root url is invalid\nOnly http:// addresses are crawled."},
        {longUrl, "The start URL is longer than 200 characters; Ornitrax cannot crawl it."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        owner.messages.clear();
        crawl(c.url);
        EXPECT_EQ(owner.messages, std::vector<std::string>{c.message});
        expectIdle();
        // Each refusal happens before any request reaches the site.
        EXPECT_EQ(siteA.requests().size(), 0u);
    }
}

TEST_F(CrawlSeamsTest, EmailCounterStopLeavesFailedPagesFailed) {
    set(reg.riMaxThreads, "1");
    set(reg.riReloadFailedURLs, "true");
    set(reg.riStopByEmails, "true");
    set(reg.riEmailsToStop, "2");
    siteA.on("/", Reply::ok("one@example.com <a href=\"/bad\">b</a> <a href=\"/mail\">m</a> "
                            "<a href=\"/later\">l</a>"));
    // With one thread the pages go "/", "/bad", "/mail", so outcome [1] below is the 404 with its
    // code and reason.
    siteA.on("/bad", Reply::status(404, "Not Found", "gone"));
    siteA.on("/mail", Reply::ok("two@example.com"));
    crawl(siteA.url("/"));
    EXPECT_TRUE(run().StoppedByEmails());
    // Although failed URLs are to be reloaded, the counter stop leaves "/bad" failed with status 2
    // rather than requeueing it.
    EXPECT_FALSE(run().Unfinished());
    EXPECT_EQ(visitedRecord(siteA.url("/bad")).status, 2);
    EXPECT_EQ(run().tables()->pendingCount(), 1);  // only "/later", never fetched
    ASSERT_EQ(owner.outcomes.size(), 3u);
    EXPECT_EQ(owner.outcomes[1].failure, "404 Not Found");
}

// The client's 404 for a connection that never happened is its stand-in, not an answer.
TEST_F(CrawlSeamsTest, AFailureWithoutAnAnswerGivesOnlyItsReason) {
    // Nothing listens on the closed port, so the connection is refused and no HTTP answer exists.
    const std::string refused =
        "http://127.0.0.1:" + std::to_string(TestSupport::closedPort()) + "/";
    crawl(refused);
    ASSERT_EQ(owner.outcomes.size(), 1u);
    EXPECT_EQ(owner.outcomes[0].status, Engine::FetchStatus::Failed);
    EXPECT_NE(owner.outcomes[0].failure.find("Connection refused"), std::string::npos)
        << owner.outcomes[0].failure;
    // rfind with position 0 looks only at the start, so this checks that the text does not begin
    // with "404".
    EXPECT_NE(owner.outcomes[0].failure.rfind("404", 0), 0u) << owner.outcomes[0].failure;
}

// The literal rule would stop at once: the deadline of a timer never armed is 0.
TEST_F(CrawlSeamsTest, TimerSwitchedOnDuringARunCountsFromThatMoment) {
    // WatchedClock counts its reads and calls onRead on each one, so the test acts after a number
    // of loop passes rather than after wall time.
    CrawlTest::WatchedClock watched;
    clock = &watched;
    siteA.on("/", Reply::ok("<a href=\"/slow\">s</a>"));
    siteA.on("/slow", Reply::silence());
    // Switched on as "/slow" starts; 50 s later, and many passes of the loop after that,
    // the search still runs; 20 s more and the timer has stopped it.
    int advanceAt = -1;
    // A value of -1 means the phase is disarmed; each phase fires once, 200 reads after it was
    // armed.
    int checkAt = -1;
    bool runningBeforeTheLimit = false;
    owner.onRow = [&](const std::string& entry) {
        if (entry != siteA.url("/slow"))
            return;
        set(reg.riStopByTimer, "true");
        set(reg.riTimeToStop, "1");
        // The first phase is armed 200 clock reads after the timer is switched on mid-run.
        advanceAt = watched.reads + 200;
    };
    watched.onRead = [&] {
        if (advanceAt >= 0 && watched.reads >= advanceAt) {
            advanceAt = -1;
            watched.advance(50'000);
            checkAt = watched.reads + 200;
        } else if (checkAt >= 0 && watched.reads >= checkAt) {
            checkAt = -1;
            // Sampled just before the jump that crosses the limit: 50 seconds in, the search must
            // still be running and not stopped by the timer.
            runningBeforeTheLimit = run().running() && !run().StoppedByTimer();
            watched.advance(20'000);
        }
    };
    crawl(siteA.url("/"));
    EXPECT_TRUE(runningBeforeTheLimit);
    EXPECT_TRUE(run().StoppedByTimer());
    // A timer stop shows only its own message, with no "Finished!".
    EXPECT_EQ(owner.messages, std::vector<std::string>{"Finished by timer!"});
}

// A stop during the autosave: the page in flight is unfinished ("0"), not deleted.
TEST_F(CrawlSeamsTest, StopDuringAnAutosaveMarksTheRowUnfinished) {
    set(reg.riEnableAutosave, "true");
    set(reg.riAutosaveInterval, "1");
    siteA.on("/", Reply::ok("<a href=\"/slow\">s</a>"));
    siteA.on("/slow", Reply::silence());
    owner.onRow = [this](const std::string& entry) {
        if (entry != siteA.url("/slow"))
            return;
        // The advance past the autosave interval runs in one event and the stop is posted to a
        // later one, so the stop lands while the autosave it set off is under way.
        QTimer::singleShot(0, [this] {
            manual.advance(61'000);
            QTimer::singleShot(0, [this] { run().StopSearch(); });
        });
    };
    crawl(siteA.url("/"));
    EXPECT_TRUE(run().Unfinished());
    // The in-flight row is reported unfinished once and never deleted, and its URL stays pending.
    EXPECT_EQ(owner.unfinishedRows, 1);
    EXPECT_EQ(owner.deletedRows, 0);
    EXPECT_EQ(run().tables()->pendingCount(), 1);
}

}  // namespace
