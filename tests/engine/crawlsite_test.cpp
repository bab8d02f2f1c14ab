// Whole searches over a small two-host site: what is visited in which order with which
// levels and outcome, what is stored, and how the run ends.
#include <QTimer>
#include <algorithm>
#include <map>

#include "crawlfixture.h"
#include "engine/clock.h"

namespace {

using CrawlTest::CrawlFixture;
using TestSupport::Reply;

// Fixture serving two fake hosts, where A links across to B and B links back.
class CrawlSiteTest : public CrawlFixture {
protected:
    // Site A: "/" links to a, b (404 with a body), a foreign page on B and an address;
    // a links to c (empty page); B's x links back to A and on to B's y.
    void serveTwoHostSite() {
        // B's absolute URL makes the link on A cross to another host.
        const std::string b = siteB.url("/x.html");
        siteA.on("/", Reply::ok(QByteArray("<a href=\"/a.html\">a</a> <a href=\"/b.html\">b</a> "
                                           "<a href=\"") +
                                b.c_str() +
                                "\">x</a> <a href=\"mailto:One@Example.com?subject=hi\">m</a> "
                                "write to two@example.org"));
        siteA.on("/a.html", Reply::ok("three@example.net <a href=\"/\">home</a> "
                                      "<a href=\"/c.html\">c</a>"));
        // The 404 page's body holds an address, but the expected list below leaves it out, so
        // failed pages are not mined.
        siteA.on("/b.html", Reply::status(404, "Not Found", "four@example.com"));
        // The expected record below gives this empty page status 2, the same as the 404.
        siteA.on("/c.html", Reply::ok(""));
        siteB.on("/x.html",
                 Reply::ok(QByteArray("five@example.com <a href=\"") +
                           siteA.url("/a.html").c_str() + "\">back</a> <a href=\"/y.html\">y</a>"));
        siteB.on("/y.html", Reply::ok("the end"));
    }
};

TEST_F(CrawlSiteTest, OneThreadVisitsInFrontierOrderWithLevelsAndOutcomes) {
    serveTwoHostSite();
    set(reg.riMaxThreads, "1");
    crawl(siteA.url("/"));

    // Fields are url, status, foreignLevel, level and matchLevel. The order is breadth-first: "/",
    // then its links a, b and x, then c from a and y from x; a's link home is not revisited. x is
    // foreign level 1 at level 2, and y, one more hop on B, is foreign level 2 at level 3.
    const std::vector<CrawlTest::Visited> expected = {
        {siteA.url("/"), 1, 0, 1, 0},       {siteA.url("/a.html"), 1, 0, 2, 0},
        {siteA.url("/b.html"), 2, 0, 2, 0}, {siteB.url("/x.html"), 1, 1, 2, 0},
        {siteA.url("/c.html"), 2, 0, 3, 0}, {siteB.url("/y.html"), 1, 2, 3, 0},
    };
    const auto got = visited();
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].url, expected[i].url);
        EXPECT_EQ(got[i].status, expected[i].status);
        EXPECT_EQ(got[i].foreignLevel, expected[i].foreignLevel);
        EXPECT_EQ(got[i].level, expected[i].level);
        EXPECT_EQ(got[i].matchLevel, expected[i].matchLevel);
    }
    // The addresses are stored in visiting order and in page order within each page.
    EXPECT_EQ(storedEmails(), (std::vector<std::string>{"one@example.com", "two@example.org",
                                                        "three@example.net", "five@example.com"}));
    EXPECT_EQ(owner.emails.size(), 4u);
}

// With 16 threads the visiting order is not fixed, so statuses are compared by URL and the
// addresses are compared after sorting.
TEST_F(CrawlSiteTest, SixteenThreadsReachTheSameRecordsAndAddresses) {
    serveTwoHostSite();
    set(reg.riMaxThreads, "16");
    crawl(siteA.url("/"));
    auto got = visited();
    std::map<std::string, int> status;
    for (const auto& v : got)
        status[v.url] = v.status;
    EXPECT_EQ(status, (std::map<std::string, int>{{siteA.url("/"), 1},
                                                  {siteA.url("/a.html"), 1},
                                                  {siteA.url("/b.html"), 2},
                                                  {siteA.url("/c.html"), 2},
                                                  {siteB.url("/x.html"), 1},
                                                  {siteB.url("/y.html"), 1}}));
    auto emails = storedEmails();
    std::sort(emails.begin(), emails.end());
    EXPECT_EQ(emails, (std::vector<std::string>{"five@example.com", "one@example.com",
                                                "three@example.net", "two@example.org"}));
}

TEST_F(CrawlSiteTest, FinishedSearchSaysSoAndOffersTheList) {
    siteA.on("/", Reply::ok("no links here"));
    crawl(siteA.url("/"));
    EXPECT_FALSE(run().running());
    EXPECT_FALSE(run().Unfinished());
    EXPECT_EQ(owner.messages, std::vector<std::string>{"Finished!"});
    // A normal finish offers to save the list exactly once.
    EXPECT_EQ(owner.saveListCalls, 1);
    EXPECT_EQ(visited().size(), 1u);
}

// 2147483647 is INT_MAX, and a search with that thread setting still finishes its single page.
TEST_F(CrawlSiteTest, HugeThreadsSettingStillRuns) {
    set(reg.riMaxThreads, "2147483647");
    siteA.on("/", Reply::ok("no links here"));
    crawl(siteA.url("/"));
    EXPECT_EQ(owner.messages, std::vector<std::string>{"Finished!"});
    EXPECT_EQ(visited().size(), 1u);
}

TEST_F(CrawlSiteTest, StopRequeuesTheFetchInFlightAndShowsNothing) {
    siteA.on("/", Reply::ok("<a href=\"/slow\">s</a>"));
    siteA.on("/slow", Reply::silence());
    // The stop is posted from the row callback, so it arrives while "/slow" is still downloading.
    owner.onRow = [this](const std::string& entry) {
        if (entry == siteA.url("/slow"))
            QTimer::singleShot(0, [this] { run().StopSearch(); });
    };
    crawl(siteA.url("/"));
    EXPECT_TRUE(run().Unfinished());
    EXPECT_TRUE(run().JobUnsaved());
    // A manual stop shows no message and makes no offer to save the list.
    EXPECT_TRUE(owner.messages.empty());
    EXPECT_EQ(owner.saveListCalls, 0);
    EXPECT_EQ(owner.unfinishedRows, 1);
    // The controls were disabled when the search started and re-enabled when it stopped.
    EXPECT_EQ(owner.enabledCalls, (std::vector<bool>{false, true}));
    EXPECT_EQ(run().tables()->pendingCount(), 1);
    EXPECT_EQ(visited().size(), 1u);  // "/" only; "/slow" is back in the frontier
}

TEST_F(CrawlSiteTest, TimerStopEndsUnfinished) {
    Engine::ManualClock manual;
    clock = &manual;
    set(reg.riStopByTimer, "true");
    set(reg.riTimeToStop, "1");
    siteA.on("/", Reply::ok("<a href=\"/slow\">s</a>"));
    siteA.on("/slow", Reply::silence());
    // Sixty-one seconds moves past the one-unit limit while "/slow" is in flight.
    owner.onRow = [&](const std::string& entry) {
        if (entry == siteA.url("/slow"))
            QTimer::singleShot(0, [&manual] { manual.advance(61'000); });
    };
    crawl(siteA.url("/"));
    owner.onRow = nullptr;
    EXPECT_TRUE(run().StoppedByTimer());
    EXPECT_TRUE(run().Unfinished());
    EXPECT_EQ(owner.messages, std::vector<std::string>{"Finished by timer!"});
    EXPECT_EQ(run().tables()->pendingCount(), 1);

    // Start now offers to resume.
    owner.messages.clear();
    // The resume question is answered no, and Start has still asked it first.
    owner.confirmAnswer = false;
    siteA.on("/", Reply::ok("done"));
    set(reg.riStopByTimer, "false");
    run().Start();
    EXPECT_EQ(owner.messages.front(), "?Would you like to resume the unfinished search?");
}

TEST_F(CrawlSiteTest, EmailCounterEndsAsFinishedAndKeepsWorkInFlight) {
    set(reg.riStopByEmails, "true");
    set(reg.riEmailsToStop, "2");
    set(reg.riMaxThreads, "2");
    // With two threads "/slow" and "/mail" run together; "/mail" brings three addresses against a
    // limit of 2, and all three are kept.
    siteA.on("/", Reply::ok("<a href=\"/slow\">s</a> <a href=\"/mail\">m</a> "
                            "<a href=\"/later\">l</a>"));
    siteA.on("/slow", Reply::silence());
    siteA.on("/mail", Reply::ok("a@example.com b@example.com c@example.com"));
    crawl(siteA.url("/"));
    EXPECT_TRUE(run().StoppedByEmails());
    EXPECT_FALSE(run().Unfinished());
    EXPECT_EQ(owner.messages,
              (std::vector<std::string>{"Finished by e-mail counter!", "Finished!"}));
    EXPECT_EQ(owner.saveListCalls, 1);
    // The page's own addresses are all stored; the fetch the limit cut off is not
    // recorded as failed but goes back to the frontier with the URL never dispatched.
    EXPECT_EQ(storedEmails().size(), 3u);
    EXPECT_EQ(visitedRecord(siteA.url("/mail")).status, 1);
    EXPECT_EQ(visitedRecord(siteA.url("/slow")).status, -1);
    // The two pending URLs are "/slow", put back, and "/later", never dispatched.
    EXPECT_EQ(run().tables()->pendingCount(), 2);
}

TEST_F(CrawlSiteTest, LostLocalAddressEndsUnfinishedWithItsMessage) {
    siteA.on("/", Reply::ok("<a href=\"/a\">a</a>"));
    siteA.on("/a", Reply::ok("x"));
    addresses.loseAfter = 2;  // Start's lookup and the first dispatch see the address
    crawl(siteA.url("/"));
    EXPECT_TRUE(run().Unfinished());
    // The lost address ends the search with its own message and without "Finished!", leaving the
    // unfetched link pending.
    EXPECT_TRUE(shown("Ornitrax is unable to locate the server."));
    EXPECT_FALSE(shown("Finished!"));
    EXPECT_EQ(run().tables()->pendingCount(), 1);
}

TEST_F(CrawlSiteTest, CommandErrorsBeforeAnythingStarts) {
    try {
        run().ResumeSearch();  // nothing in the address box, no job yet
        FAIL() << "no error";
    } catch (const Engine::CommandError& e) {
        EXPECT_STREQ(e.what(), "Illegal URL: Root url is invalid");
    }

    // With no lookup able to see an address, Start refuses before any job tables are made.
    addresses.loseAfter = 0;
    run().setAddress(siteA.url("/"));
    try {
        run().Start();
        FAIL() << "no error";
    } catch (const Engine::CommandError& e) {
        EXPECT_STREQ(e.what(), "You must be connected.");
    }
    EXPECT_EQ(run().tables(), nullptr);

    // A large value lets every later lookup succeed.
    addresses.loseAfter = 1 << 30;
    // Through crawl the refusal arrives as a message to the owner, and no connection is made.
    crawl("ftp://example.com/");
    EXPECT_EQ(owner.messages, std::vector<std::string>{"Illegal URL: Root url is invalid"});
    EXPECT_FALSE(run().running());
    EXPECT_EQ(siteA.connectionCount(), 0);
}

}  // namespace
