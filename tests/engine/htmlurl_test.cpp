// What a fetch slot makes of one page: the recorded status for each kind of answer,
// the time-out, posting, the expression filter and the script's answers.

#include "engine/htmlurl.h"
#include "crawlfixture.h"
#include "engine/clock.h"

namespace {

using CrawlTest::CrawlFixture;
using TestSupport::Reply;

// Status 1 is a fetched page, 2 a failed fetch and 3 a page that fails the expression.
class FetchSlotTest : public CrawlFixture {
protected:
    // Crawls a one-page site whose start page gets `reply`; the page's recorded status.
    int statusOf(const Reply& reply) {
        // The start page is also the only page of the crawl, so its visited record holds the
        // status.
        siteA.on("/p", reply);
        crawl(siteA.url("/p"));
        return visitedRecord(siteA.url("/p")).status;
    }

    // A time-out can expire only if the clock moves.
    Engine::ManualClock stillClock;  // a clock no test advances
};

TEST_F(FetchSlotTest, OutcomeOfEachKindOfAnswer) {
    struct Case {
        const char* name;
        Reply reply;
        int status;
    };
    const std::vector<Case> cases = {
        {"page", Reply::ok("hello"), 1},
        {"404 with a body", Reply::status(404, "Not Found", "<p>sorry jo@example.com</p>"), 2},
        {"400: the client reads no body", Reply::status(400, "Bad Request", "a page"), 2},
        {"0 bytes with 200", Reply::ok(""), 2},
        {"connection closed at once", Reply::raw(""), 2},
        {"redirect loop", Reply::redirect("/p"), 2},
        {"malformed HTML", Reply::ok("<<a href=\"<>\"><p <br <a href=<"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case calls `dropRun` before crawling. After the crawl, no slot may still be busy.
        dropRun();
        EXPECT_EQ(statusOf(c.reply), c.status);
        EXPECT_EQ(run().busySlots(), 0);
    }
}

TEST_F(FetchSlotTest, FailedPageStoresNoAddresses) {
    statusOf(Reply::status(404, "Not Found", "jo@example.com"));
    EXPECT_TRUE(storedEmails().empty());
}

TEST_F(FetchSlotTest, DocumentOverTheLimitFails) {
    // 256 KiB per chunk. 128 chunks reach the 32 MiB `kMaxDocument` limit, and the endless body
    // goes past it.
    const QByteArray chunk(256 * 1024, 'x');
    EXPECT_EQ(statusOf(Reply::endlessBody(chunk, 1)), 2);
    EXPECT_EQ(Engine::THTMLUrl::kMaxDocument, 32 * 1024 * 1024);
}

TEST_F(FetchSlotTest, SilentServerTimesOutOnTheInjectedClock) {
    CrawlTest::WatchedClock watched;
    clock = &watched;
    set(reg.riTimeOut, "10");
    // Nine minutes after the fetch started, and after the loop has read the clock many
    // times since (it checks the time-outs on every pass), the page must still be running;
    // two minutes later it has failed.
    int checkAt = -1;
    bool runningAtNine = false;
    owner.onRow = [&](const std::string&) {
        // When the row appears, the clock jumps nine minutes, still inside the ten-minute
        // time-out. The check is set for 200 reads later.
        watched.advance(9 * 60'000);
        checkAt = watched.reads + 200;
    };
    watched.onRead = [&] {
        if (checkAt < 0 || watched.reads < checkAt)
            return;
        checkAt = -1;
        // The check passes only if the fetch still occupies its slot and no outcome has been
        // reported.
        runningAtNine = run().busySlots() == 1 && owner.outcomes.empty();
        // This brings the clock to eleven minutes, past the time-out, so the next time-out check
        // fails the fetch.
        watched.advance(2 * 60'000);
    };
    EXPECT_EQ(statusOf(Reply::silence()), 2);
    EXPECT_TRUE(runningAtNine);
    EXPECT_TRUE(shown("Finished!"));
    ASSERT_EQ(owner.outcomes.size(), 1u);
    EXPECT_EQ(owner.outcomes[0].failure, "No answer within the time-out");
}

TEST_F(FetchSlotTest, TimeOutUnderAMinuteCountsAsOneMinute) {
    clock = &stillClock;  // never moves: only a time-out of zero could expire
    for (const char* value : {"0", "-3"}) {
        SCOPED_TRACE(value);
        dropRun();
        set(reg.riTimeOut, value);
        // A time-out of 0 or -3 is raised to one minute. With the clock standing still it cannot
        // expire, and the late page arrives as status 1. Taken literally, 0 would expire at once
        // and give status 2.
        EXPECT_EQ(statusOf(Reply::raw("HTTP/1.0 200 OK\r\n\r\n").then("late page", 50)), 1);
    }
}

TEST_F(FetchSlotTest, DataKeepsTheFetchAlive) {
    Engine::ManualClock manual;
    clock = &manual;
    set(reg.riTimeOut, "1");
    // 50 s pass after each piece: four minutes in all, never a whole minute of silence.
    Reply slow = Reply::raw("HTTP/1.0 200 OK\r\n\r\n").keepOpen();
    for (int i = 0; i < 4; ++i)
        slow.then("data ", 20);
    slow.close = true;
    // Each piece of data moves the clock 50 s. The four pieces add up to 200 s, but no gap between
    // data reaches 60 s, so the time-out restarts on each piece and the page ends as status 1.
    owner.onProgress = [&manual](std::int64_t) { manual.advance(50'000); };
    EXPECT_EQ(statusOf(slow), 1);
}

TEST_F(FetchSlotTest, PageFailingTheExpressionIsStatusThreeAndPassesNoLinks) {
    set(reg.riExpression, "needle");
    set(reg.riIgnoreEmailsWhenExpressionIsFalse, "false");
    siteA.on("/", Reply::ok("hay jo@example.com <a href=\"/next\">n</a>"));
    crawl(siteA.url("/"));
    const auto v = visited();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].status, 3);
    // Only the start page is recorded: the link to "/next" is not passed on. The failing page is
    // recorded with match level 1.
    EXPECT_EQ(v[0].matchLevel, 1);
    EXPECT_EQ(storedEmails(), std::vector<std::string>{"jo@example.com"});
}

TEST_F(FetchSlotTest, ExpressionChangedBetweenRunsApplies) {
    siteA.on("/", Reply::ok("hay"));
    set(reg.riExpression, "needle");
    crawl(siteA.url("/"));
    // After the first crawl, the page fails "needle" and is recorded with status 3.
    EXPECT_EQ(visited()[0].status, 3);
    set(reg.riExpression, "hay");
    crawl(siteA.url("/"));
    // The expression is read again for each run, so "hay" now matches and the page records status
    // 1.
    EXPECT_EQ(visited()[0].status, 1);
}

// A script that answers each hook as the test says.
class FakeScript : public Engine::ScriptHooks {
public:
    bool running() const override { return true; }
    void OnUrlDone(const std::string& url, const std::string& page, bool& addUrls,
                   bool& addEmails) override {
        doneUrls.push_back(url);
        pages.push_back(page);
        addUrls = keepUrls;
        addEmails = keepEmails;
    }
    void AddUrlQuery(std::string& url, int&, int&, int&, bool&) override {
        if (url.ends_with("/form"))
            url += "|a=1&b=2";
    }
    void OnDomain(const std::string& domain) override { domains.push_back(domain); }

    bool keepUrls = true;               // OnUrlDone's AddUrls answer
    bool keepEmails = true;             // OnUrlDone's AddEMails answer
    std::vector<std::string> doneUrls;  // OnUrlDone's Url arguments
    std::vector<std::string> pages;     // OnUrlDone's Page arguments
    std::vector<std::string> domains;   // OnDomain's arguments
};

TEST_F(FetchSlotTest, OnUrlDoneAnswersDropLinksOrAddresses) {
    struct Case {
        bool keepUrls;
        bool keepEmails;
        size_t visitedPages;
        size_t emails;
    };
    // When links are refused, only the start page is visited, and its address is kept. When
    // addresses are refused, "/next" is visited too, but nothing is stored.
    for (const Case& c : {Case{false, true, 1, 1}, Case{true, false, 2, 0}}) {
        SCOPED_TRACE(c.keepUrls);
        FakeScript script;
        script.keepUrls = c.keepUrls;
        script.keepEmails = c.keepEmails;
        hooks = &script;
        dropRun();
        siteA.on("/", Reply::ok("jo@example.com <a href=\"/next\">n</a>"));
        siteA.on("/next", Reply::ok("plain"));
        crawl(siteA.url("/"));
        EXPECT_EQ(visited().size(), c.visitedPages);
        EXPECT_EQ(storedEmails().size(), c.emails);
        EXPECT_EQ(script.doneUrls.front(), siteA.url("/"));
        // The script receives the page body unchanged.
        EXPECT_EQ(script.pages.front(), "jo@example.com <a href=\"/next\">n</a>");
        dropRun();
    }
    // `script` lived inside the loop, so the pointer is reset rather than left on a destroyed
    // object.
    hooks = nullptr;
}

TEST_F(FetchSlotTest, EntryWithDataIsPostedAndRecordedWhole) {
    FakeScript script;
    hooks = &script;
    siteA.on("/", Reply::ok("<a href=\"/form\">f</a>"));
    siteA.on("/form", Reply::ok("thanks"));
    crawl(siteA.url("/"));
    const std::string entry = siteA.url("/form") + "|a=1&b=2";
    // The visited record is keyed by the whole entry, data included.
    EXPECT_EQ(visitedRecord(entry).status, 1);
    ASSERT_EQ(siteA.requests().size(), 2u);
    const QByteArray post = siteA.requests()[1];
    EXPECT_TRUE(post.startsWith("POST /form HTTP/1.0")) << post.constData();
    EXPECT_TRUE(post.endsWith("a=1&b=2")) << post.constData();
    // `OnUrlDone` gets the URL without its "|" data part.
    EXPECT_EQ(script.doneUrls.back(), siteA.url("/form"));
    hooks = nullptr;
}

TEST_F(FetchSlotTest, OverlongPatternKeepsThePagesAndWarnsOncePerRun) {
    // A pattern of 131 characters. The link rules throw `EWildCard` for a pattern of this length.
    lists.exclude.push_back("*" + std::string(130, 'q'));
    siteA.on("/", Reply::ok("<a href=\"/a\">a</a> <a href=\"/b\">b</a>"));
    siteA.on("/a", Reply::ok("jo@example.com"));
    siteA.on("/b", Reply::ok("al@example.com"));
    crawl(siteA.url("/"));
    const auto v = visited();
    ASSERT_EQ(v.size(), 3u);
    for (const auto& record : v)
        EXPECT_EQ(record.status, 1) << record.url;
    // The pages are still fetched and recorded with status 1, but no address from "/a" or "/b" is
    // stored.
    EXPECT_TRUE(storedEmails().empty());
    // Three pages meet the pattern, yet only one warning is given, and it names the pattern.
    ASSERT_EQ(owner.warnings.size(), 1u);
    EXPECT_NE(owner.warnings[0].find(std::string(130, 'q')), std::string::npos);
    EXPECT_TRUE(shown("Finished!"));
}

}  // namespace
