// ornitrax-cli against a hostile site: a page that never ends, a server that accepts and
// says nothing, a redirect loop, malformed HTML and 10,000 links on one page. The run must
// end (the silent server is left to the Stop command, sent once every leaf was requested:
// its time-out is a whole minute at least) with every URL either recorded with its outcome
// or back in the queue.

#include <gtest/gtest.h>
#include <signal.h>

#include <map>

#include "clirunner.h"
#include "support/testhttpserver.h"

namespace {

using CliTest::JobTables;
using CliTest::Sandbox;
using TestSupport::Reply;

constexpr int kManyLinks = 10000;

QByteArray manyLinks() {
    QByteArray page = "<html><body>";
    for (int i = 0; i < kManyLinks; ++i)
        page +=
            "<a href=\"/l/" + QByteArray::number(i) + ".html\">" + QByteArray::number(i) + "</a>\n";
    return page + "</body></html>";
}

TEST(CliHostile, EveryUrlEndsRecordedOrQueuedAndNothingIsLost) {
    Sandbox box;
    TestSupport::TestHttpServer site, mute;
    ASSERT_TRUE(site.listen());
    ASSERT_TRUE(mute.listen());
    mute.setFallback(Reply::silence());
    const QByteArray muteUrl = QByteArray::fromStdString(mute.url("/quiet.html"));
    site.on("/", Reply::ok("<a href=\"/endless.html\">1</a> <a href=\"/loop1.html\">2</a> "
                           "<a href=\"/bad.html\">3</a> <a href=\"/many.html\">4</a> "
                           "<a href=\"" +
                           muteUrl + "\">5</a>"));
    site.on("/endless.html", Reply::endlessBody(QByteArray(64 * 1024, 'x'), 1));
    site.on("/loop1.html", Reply::redirect("/loop2.html"));
    site.on("/loop2.html", Reply::redirect("/loop1.html"));
    // The address stands in text before the damage; the rest is tags that never close.
    site.on("/bad.html", Reply::ok("<p>bad@hostile.example</p><a href=\"/ok.html\"<<a <<<>> "
                                   "href='/q.html <!-- <b <a href=\"/ok.html\">x</a> <script "
                                   "<a\x01\xff href=/z.html>"));
    site.on("/many.html", Reply::ok(manyLinks()));
    site.setFallback(Reply::ok("<p>leaf</p>"));
    site.setRecording(true);

    const auto job = box.file("hostile.swj");
    auto process = box.start({"crawl", site.url("/"), "--set", "Connections/Threads=16", "--job",
                              job.string(), "--quiet"});
    // Everything but the silent server answers in seconds; then stop the search.
    const bool manyDone = TestSupport::runUntil(
        [&] {
            int leaves = 0;
            for (const QByteArray& r : site.requests())
                leaves += r.startsWith("GET /l/");
            return leaves >= kManyLinks && mute.connectionCount() >= 1;
        },
        120000);
    ASSERT_TRUE(manyDone) << site.requests().size() << " requests";
    ::kill(static_cast<pid_t>(process->processId()), SIGINT);
    const CliTest::CliResult r = Sandbox::wait(*process, 60000);
    ASSERT_EQ(r.exitCode, 3) << r.err;

    const JobTables t = box.readJob(job);
    std::map<std::string, int> status;
    for (const CliTest::VisitedRow& row : t.visited)
        EXPECT_TRUE(status.emplace(row.url, row.status).second) << row.url << " twice";
    EXPECT_EQ(status[site.url("/")], 1);
    EXPECT_EQ(status[site.url("/endless.html")], 2);  // cut off, not fetched forever
    EXPECT_EQ(status[site.url("/loop1.html")], 2);
    EXPECT_EQ(status[site.url("/bad.html")], 1);
    EXPECT_EQ(status[site.url("/many.html")], 1);
    // A leaf whose page was still being stored when the stop came went back to the queue:
    // each one is either done or pending, once.
    std::map<std::string, const Engine::UrlEntry*> pending;
    for (const Engine::UrlEntry& e : t.pending)
        EXPECT_TRUE(pending.emplace(e.url, &e).second) << e.url << " queued twice";
    for (int i = 0; i < kManyLinks; ++i) {
        const std::string leaf = site.url("/l/" + std::to_string(i) + ".html");
        const bool done = status.count(leaf) == 1 && status[leaf] == 1;
        const bool queued = pending.count(leaf) == 1 && status.count(leaf) == 0;
        ASSERT_TRUE(done != queued) << leaf;
    }
    // The silent page went back to the queue, as it was.
    ASSERT_EQ(pending.count(mute.url("/quiet.html")), 1u);
    const Engine::UrlEntry& quiet = *pending[mute.url("/quiet.html")];
    EXPECT_EQ(quiet.level, 2);
    EXPECT_EQ(quiet.foreignLevel, 1);
    EXPECT_EQ(status.count(mute.url("/quiet.html")), 0u);
    for (const auto& [url, s] : status)
        EXPECT_NE(s, 0) << url << " left as started";
    EXPECT_EQ(std::count(t.emails.begin(), t.emails.end(), "bad@hostile.example"), 1);
}

}  // namespace
