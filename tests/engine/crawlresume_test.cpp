// Interrupted searches: the periodic autosave, stop and resume in a new run object (as
// a new process would), and the elapsed-time clock across them.
#include <QTimer>

#include "crawlfixture.h"
#include "engine/clock.h"

namespace {

using CrawlTest::CrawlFixture;
using TestSupport::Reply;

class CrawlResumeTest : public CrawlFixture {
protected:
    CrawlResumeTest() { clock = &manual; }
    std::filesystem::path file(const char* name) const {
        return std::filesystem::path(dataDir.path()) / name;
    }
    Engine::ManualClock manual;
};

TEST_F(CrawlResumeTest, AutosaveDuringARunWritesAResumableSnapshot) {
    set(reg.riEnableAutosave, "true");
    set(reg.riAutosaveInterval, "1");
    siteA.on("/", Reply::ok("jo@example.com <a href=\"/slow\">s</a>"));
    siteA.on("/slow", Reply::silence());
    bool savedDuringRun = false;
    int slowStarts = 0;
    // "/slow" starting moves the clock past the interval; the autosave aborts it and,
    // as the search goes on, it starts again: then the snapshot is there.
    owner.onRow = [&](const std::string& entry) {
        if (entry != siteA.url("/slow"))
            return;
        if (++slowStarts == 1) {
            QTimer::singleShot(0, [this] { manual.advance(61'000); });
            return;
        }
        QTimer::singleShot(0, [&] {
            savedDuringRun = std::filesystem::exists(run().autosaveFile());
            if (savedDuringRun)
                std::filesystem::copy_file(run().autosaveFile(), file("snapshot.swj"));
            EXPECT_TRUE(run().running());
            EXPECT_EQ(run().busySlots(), 1);  // the search went on after the autosave
            run().StopSearch();
        });
    };
    crawl(siteA.url("/"));
    ASSERT_TRUE(savedDuringRun);

    dropRun();
    run().OpenJob(file("snapshot.swj"));
    EXPECT_EQ(run().tables()->visitedCount(), 1);  // "/" done; "/slow" requeued
    EXPECT_EQ(run().tables()->pendingCount(), 1);
    EXPECT_EQ(run().tables()->emailCount(), 1);
    EXPECT_TRUE(run().Unfinished());
}

TEST_F(CrawlResumeTest, StopThenResumeInANewRunKeepsLevelsHostAndClock) {
    // "/" leads to B's x (foreign level 1, level 2), which stalls until the stop.
    siteA.on("/", Reply::ok(QByteArray("<a href=\"") + siteB.url("/x").c_str() + "\">x</a>"));
    siteB.on("/x", Reply::silence());
    owner.onRow = [this](const std::string& entry) {
        if (entry == siteB.url("/x"))
            QTimer::singleShot(0, [this] {
                manual.advance(5'000);
                run().StopSearch();
            });
    };
    crawl(siteA.url("/"));
    owner.onRow = nullptr;
    ASSERT_TRUE(run().Unfinished());
    const std::int64_t elapsedAtStop = run().elapsedMs();
    EXPECT_GE(elapsedAtStop, 5'000);
    run().SaveJob(file("job.swj"));
    EXPECT_FALSE(run().JobUnsaved());

    manual.advance(100'000);  // idle time does not count
    dropRun();
    run().OpenJob(file("job.swj"));
    EXPECT_EQ(run().elapsedMs(), elapsedAtStop);
    EXPECT_EQ(run().address(), siteA.url("/"));

    // Now x answers, linking back to the start host and on to another B page.
    siteB.on("/x", Reply::ok(QByteArray("<a href=\"") + siteA.url("/a").c_str() +
                             "\">a</a> <a href=\"/y\">y</a>"));
    siteA.on("/a", Reply::ok("a"));
    siteB.on("/y", Reply::ok("y"));
    run().Start();  // confirms resuming
    ASSERT_FALSE(owner.messages.empty());
    EXPECT_EQ(owner.messages.front(), "?Would you like to resume the unfinished search?");
    EXPECT_EQ(run().StartHost(), siteA.url(""));
    EXPECT_FALSE(run().Unfinished());

    const auto x = visitedRecord(siteB.url("/x"));
    EXPECT_EQ(x.status, 1);
    EXPECT_EQ(x.foreignLevel, 1);
    EXPECT_EQ(x.level, 2);
    // Back on the start host the foreign level stays; further on B it grows.
    EXPECT_EQ(visitedRecord(siteA.url("/a")).foreignLevel, 1);
    EXPECT_EQ(visitedRecord(siteB.url("/y")).foreignLevel, 2);
    EXPECT_GE(run().elapsedMs(), elapsedAtStop);
    EXPECT_LT(run().elapsedMs(), elapsedAtStop + 100'000);
}

TEST_F(CrawlResumeTest, InFlightUrlKeepsItsLevelsThroughTheStop) {
    set(reg.riRestrictToLevels, "true");
    set(reg.riMaxLevel, "2");
    siteA.on("/", Reply::ok("<a href=\"/deep\">d</a>"));
    siteA.on("/deep", Reply::silence());
    owner.onRow = [this](const std::string& entry) {
        if (entry == siteA.url("/deep"))
            QTimer::singleShot(0, [this] { run().StopSearch(); });
    };
    crawl(siteA.url("/"));
    owner.onRow = nullptr;
    ASSERT_EQ(run().tables()->pendingCount(), 1);

    // On resume "/deep" is a level-2 page again: its start-host links are cut.
    siteA.on("/deep", Reply::ok("<a href=\"/deeper\">d</a>"));
    siteA.on("/deeper", Reply::ok("too deep"));
    run().ResumeSearch();
    EXPECT_EQ(visitedRecord(siteA.url("/deep")).level, 2);
    EXPECT_EQ(visitedRecord(siteA.url("/deeper")).status, -1);
}

// An interval the options would never offer must not abort every fetch as it starts:
// the pages still arrive and the search finishes.
TEST_F(CrawlResumeTest, AutosaveIntervalBelowAMinuteLetsPagesFinish) {
    set(reg.riEnableAutosave, "true");
    for (const char* interval : {"0", "-1"}) {
        SCOPED_TRACE(interval);
        dropRun();
        owner.messages.clear();
        set(reg.riAutosaveInterval, interval);
        siteA.on("/", Reply::raw("HTTP/1.0 200 OK\r\n\r\n").then("<a href=\"/a\">a</a>", 60));
        siteA.on("/a", Reply::raw("HTTP/1.0 200 OK\r\n\r\n").then("jo@example.com", 60));
        QTimer ticker;  // time moves on a little while the pages trickle in
        QObject::connect(&ticker, &QTimer::timeout, [this] { manual.advance(1); });
        ticker.start(5);
        QTimer stopper;  // only bounds a search that stalls; a working one ends long before
        stopper.setSingleShot(true);
        QObject::connect(&stopper, &QTimer::timeout, [this] { run().StopSearch(); });
        stopper.start(60'000);
        crawl(siteA.url("/"));
        EXPECT_FALSE(run().Unfinished());
        EXPECT_TRUE(shown("Finished!"));
        EXPECT_EQ(visitedRecord(siteA.url("/a")).status, 1);
    }
}

TEST_F(CrawlResumeTest, AutosaveFileGoesWithANewSearch) {
    set(reg.riEnableAutosave, "true");
    siteA.on("/", Reply::ok("x"));
    crawl(siteA.url("/"));
    EXPECT_TRUE(std::filesystem::exists(run().autosaveFile()));  // written at the end
    set(reg.riEnableAutosave, "false");
    crawl(siteA.url("/"));
    EXPECT_FALSE(std::filesystem::exists(run().autosaveFile()));
}

}  // namespace
