// ornitrax-cli end to end: a small site on two loopback hosts, crawled by the built
// program; the job's tables, the printed addresses and the three list formats are what the
// crawl rules give.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "clirunner.h"
#include "store/listfiles.h"
#include "support/testhttpserver.h"

namespace {

using CliTest::CliResult;
using CliTest::JobTables;
using CliTest::Sandbox;
using CliTest::VisitedRow;
using TestSupport::Reply;

// Two hosts on two ports. Host A is the start host. Every page links on so that the
// depth and foreign-level rules show: A/ -> A/p1, A/p2, B/; A/p1 -> A/p2 (queued already),
// A/missing (404 with a body), A/empty (0 bytes); A/p2 -> B/b1; B/ -> B/b2 (foreign 2),
// A/p1 (visited); B/b1 -> A/deep (back on the start host: keeps foreign level 1).
class TwoHostSite {
public:
    // Both servers must be listening before the pages are built, because the cross-host links
    // embed each other's base URL.
    TwoHostSite() {
        EXPECT_TRUE(a.listen());
        EXPECT_TRUE(b.listen());
        const QByteArray hostB = QByteArray::fromStdString(b.url(""));
        const QByteArray hostA = QByteArray::fromStdString(a.url(""));
        a.on("/", Reply::ok("<html><body>Write to root@site-a.example<br>"
                            "<a href=\"p1.html\">one</a> <a href=\"/p2.html\">two</a> "
                            "<a href=\"" +
                            hostB + "/\">partner</a></body></html>"));
        a.on("/p1.html", Reply::ok("<p><a href=\"mailto:one@site-a.example\">mail</a>"
                                   "<a href=\"/p2.html\">two</a> <a href=\"missing.html\">x</a>"
                                   " <a href=\"empty.html\">e</a></p>"));
        a.on("/p2.html",
             Reply::ok("<p>two@site-a.example <a href=\"" + hostB + "/b1.html\">b1</a></p>"));
        // The 404 page has a body with a link and an address. Neither reaches the results, as the
        // expected tables and the request count show.
        a.on("/missing.html",
             Reply::status(404, "Not Found", "<a href=\"/never.html\">n</a> lost@site-a.example"));
        a.on("/empty.html", Reply::ok(""));
        a.on("/deep.html", Reply::ok("<p>deep@site-a.example</p>"));
        b.on("/", Reply::ok("<p>b@site-b.example <a href=\"b2.html\">b2</a> <a href=\"" + hostA +
                            "/p1.html\">back</a></p>"));
        b.on("/b1.html", Reply::ok("<a href=\"mailto:b1@site-b.example\">b1</a> <a href=\"" +
                                   hostA + "/deep.html\">deep</a>"));
        b.on("/b2.html", Reply::ok("<p>b2@site-b.example</p>"));
    }
    std::string A(const std::string& path) const { return a.url(path); }
    std::string B(const std::string& path) const { return b.url(path); }

    // The visited table the rules give, in fetch order with one slot.
    std::vector<VisitedRow> expectedVisited() const {
        // Each row is one fetched page, in fetch order. The columns are the URL, a value that is 2
        // for the 404 and empty pages and 1 for all others, the foreign level, the depth from the
        // start page, and 0. For example, A/deep is at depth 4 (A/ → A/p2 → B/b1 → A/deep) with
        // foreign level 1.
        return {
            {A("/"), 1, 0, 1, 0},
            {A("/p1.html"), 1, 0, 2, 0},
            {A("/p2.html"), 1, 0, 2, 0},
            {B("/"), 1, 1, 2, 0},
            {A("/missing.html"), 2, 0, 3, 0},
            {A("/empty.html"), 2, 0, 3, 0},
            {B("/b1.html"), 1, 1, 3, 0},
            {B("/b2.html"), 1, 2, 3, 0},
            {A("/deep.html"), 1, 1, 4, 0},
        };
    }
    // The addresses in the order one slot finds them. lost@site-a.example, from the 404 body, is
    // absent.
    static std::vector<std::string> expectedEmails() {
        return {"root@site-a.example", "one@site-a.example", "two@site-a.example",
                "b@site-b.example",    "b1@site-b.example",  "b2@site-b.example",
                "deep@site-a.example"};
    }

    TestSupport::TestHttpServer a;  // the start host
    TestSupport::TestHttpServer b;  // the other host
};

// Takes its argument by value and returns it sorted, leaving the caller's vector as it was.
std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// Rows are ordered by URL alone. The URLs are distinct, so this gives a single order to compare.
std::vector<VisitedRow> sortedRows(std::vector<VisitedRow> v) {
    std::sort(v.begin(), v.end(),
              [](const VisitedRow& x, const VisitedRow& y) { return x.url < y.url; });
    return v;
}

TEST(CliCrawl, OneSlotFetchesInFrontierOrderAndStoresWhatTheRulesGive) {
    Sandbox box;
    TwoHostSite site;
    const auto job = box.file("site.swj");
    const auto txt = box.file("emails.txt");
    // With one slot the fetch order is fixed. First come A/'s links, then p1's new ones (p2 is
    // already queued), then the new links from p2, B/ and b1.
    const CliResult r = box.run({"crawl", site.A("/"), "--set", "Connections/Threads=1", "--job",
                                 job.string(), "--save-list", txt.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("Finished!"), std::string::npos) << r.err;

    const JobTables t = box.readJob(job);
    EXPECT_EQ(t.visited, site.expectedVisited());
    EXPECT_TRUE(t.pending.empty());
    EXPECT_EQ(t.emails, TwoHostSite::expectedEmails());
    // Addresses are printed to stdout one per line as they are found, in the same order as the
    // saved list and the job's table.
    EXPECT_EQ(CliTest::lines(r.out), TwoHostSite::expectedEmails());  // printed as found
    EXPECT_EQ(CliTest::lines(CliTest::readFile(txt)), TwoHostSite::expectedEmails());
    // There are nine requests in all, one per visited row. /never.html, linked only from the 404
    // page, is never fetched.
    EXPECT_EQ(site.a.requests().size() + site.b.requests().size(), 9u);
}

TEST(CliCrawl, SixteenSlotsReachTheSameTablesInAnyOrder) {
    Sandbox box;
    TwoHostSite site;
    const auto job = box.file("site.swj");
    const CliResult r =
        box.run({"crawl", site.A("/"), "--set", "Connections/Threads=16", "--job", job.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const JobTables t = box.readJob(job);
    // With sixteen slots the order varies, so rows and addresses are compared after sorting. Each
    // row's levels must still match, which shows they do not depend on which fetch finished first.
    EXPECT_EQ(sortedRows(t.visited), sortedRows(site.expectedVisited()));
    EXPECT_EQ(sorted(t.emails), sorted(TwoHostSite::expectedEmails()));
}

TEST(CliCrawl, ExportsOfASavedJobInTheThreeFormats) {
    Sandbox box;
    TwoHostSite site;
    const auto job = box.file("site.swj");
    ASSERT_EQ(box.run({"crawl", site.A("/"), "--set", "Connections/Threads=1", "--job",
                       job.string(), "--quiet"})
                  .exitCode,
              0);
    const auto csv = box.file("list.csv"), txt = box.file("list.txt"), dbf = box.file("list.dbf");
    // Each export reads the saved job, and the target's file extension picks the format.
    for (const auto& target : {csv, txt, dbf})
        ASSERT_EQ(box.run({"export", job.string(), "--save-list", target.string()}).exitCode, 0);

    // The text list has one address per line. The CSV has an "Email" header and each address
    // quoted. Both use CRLF line ends.
    std::string expectedText, expectedCsv = "Email\r\n";
    for (const std::string& e : TwoHostSite::expectedEmails()) {
        expectedText += e + "\r\n";
        expectedCsv += "\"" + e + "\"\r\n";
    }
    EXPECT_EQ(CliTest::readFile(txt), expectedText);
    EXPECT_EQ(CliTest::readFile(csv), expectedCsv);
    // The DBF list is the job's own e-mail table, byte for byte.
    const std::string table = CliTest::readFile(dbf);
    // The DBF file is checked only for a length beyond 32 bytes, its first byte, and each address
    // appearing somewhere inside it.
    ASSERT_GT(table.size(), 32u);
    EXPECT_EQ(table[0], '\x03');
    for (const std::string& e : TwoHostSite::expectedEmails())
        EXPECT_NE(table.find(e), std::string::npos) << e;
}

TEST(CliCrawl, DepthLimitsFromTheCommandLine) {
    // MaxLevel 1 with the foreign limit 1: the start page passes on only its link to the
    // other host; B/ may not go further afield (B/b2), but its link home keeps foreign
    // level 1, so it and everything below it escape MaxLevel; A/p2's link to B/b1 is a
    // second step abroad and is not admitted.
    Sandbox box;
    TwoHostSite site;
    const auto job = box.file("site.swj");
    const CliResult r =
        box.run({"crawl", site.A("/"), "--set", "Connections/Threads=1", "--set",
                 "Depth/RestrictToLevels=true", "--set", "Depth/MaxLevel=1", "--set",
                 "Depth/RestrictToLevelsForeign=true", "--job", job.string(), "--quiet"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Traced: B/ is at depth 2 with foreign level 1. A/p1 is reached through B/'s link home at
    // depth 3, and p1's links at depth 4, all keeping foreign level 1. B/b1 and A/deep never
    // appear.
    const std::vector<VisitedRow> expected = {
        {site.A("/"), 1, 0, 1, 0},
        {site.B("/"), 1, 1, 2, 0},
        {site.A("/p1.html"), 1, 1, 3, 0},
        {site.A("/p2.html"), 1, 1, 4, 0},
        {site.A("/missing.html"), 2, 1, 4, 0},
        {site.A("/empty.html"), 2, 1, 4, 0},
    };
    EXPECT_EQ(box.readJob(job).visited, expected);
}

TEST(CliCrawl, RefusedStartUrlIsAnErrorAndSavesNothing) {
    Sandbox box;
    const auto job = box.file("never.swj");
    // The ftp start URL is refused before anything is written: the exit code is 1, the message
    // goes to stderr, and no job file is created.
    const CliResult r = box.run({"crawl", "ftp://nowhere", "--job", job.string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Illegal URL: Root url is invalid"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(job));
}

TEST(CliCrawl, UsageErrorsExitWithTwoAndNameTheCulprit) {
    Sandbox box;
    // A bad --set is a usage error: it exits with 2 and names the key. Resuming a job that does
    // not exist exits with 1 instead.
    const CliResult r = box.run({"crawl", "http://127.0.0.1:9/", "--set", "Robot/Speed=9"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("Robot/Speed"), std::string::npos) << r.err;
    EXPECT_EQ(box.run({"resume", box.file("absent.swj").string()}).exitCode, 1);
}

TEST(CliCrawl, SetValuesLastForTheRunOnly) {
    Sandbox box;
    TwoHostSite site;
    ASSERT_EQ(box.run({"crawl", site.A("/"), "--set", "Robot/StopByEmails=true", "--set",
                       "Robot/EmailsToStop=2", "--set", "Connections/Threads=1", "--quiet"})
                  .exitCode,
              0);
    // Nothing of the run reached the settings file.
    const std::string conf =
        CliTest::readFile(box.home().parent_path() / "config" / "Zavrik" / "Ornitrax.conf");
    EXPECT_EQ(conf.find("StopByEmails"), std::string::npos) << conf;
}

TEST(CliCrawl, EmailCounterStopCountsAsFinished) {
    Sandbox box;
    TwoHostSite site;
    const auto job = box.file("site.swj");
    // Stopping at three addresses still counts as finished. The run exits with 0, both messages
    // appear on stderr, the job holds three addresses, and the unvisited URLs stay pending.
    const CliResult r = box.run({"crawl", site.A("/"), "--set", "Connections/Threads=1", "--set",
                                 "Robot/StopByEmails=true", "--set", "Robot/EmailsToStop=3",
                                 "--job", job.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("Finished by e-mail counter!"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Finished!"), std::string::npos);
    const JobTables t = box.readJob(job);
    EXPECT_EQ(t.emails.size(), 3u);
    EXPECT_FALSE(t.pending.empty());  // the rest stays in the job
}

// A slow site: a chain of pages, each answered after a short delay, each with an address.
class SlowChain {
public:
    // Page i is served at "/" for i = 0 and at /c<i>.html otherwise. It holds m<i>@chain.example,
    // a link to the next page and a link to /x<i>.html. Its body is sent as a second piece with 40
    // as its delay. The x pages, and the page after the last one, get the fallback leaf.
    explicit SlowChain(int pages) : m_pages(pages) {
        EXPECT_TRUE(server.listen());
        for (int i = 0; i < pages; ++i) {
            const QByteArray next = "/c" + QByteArray::number(i + 1) + ".html";
            const QByteArray extra = "/x" + QByteArray::number(i) + ".html";
            const QByteArray body = "<p>m" + QByteArray::number(i) + "@chain.example <a href=\"" +
                                    next + "\">next</a> <a href=\"" + extra + "\">x</a></p>";
            Reply reply;
            reply.pieces = {{"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n", 0}, {body, 40}};
            server.on(i == 0 ? QByteArray("/") : "/c" + QByteArray::number(i) + ".html", reply);
        }
        server.setFallback(Reply::ok("<p>leaf</p>"));
    }
    // The addresses of every page in the chain, m0 to m<pages-1>.
    std::set<std::string> allEmails() const {
        std::set<std::string> all;
        for (int i = 0; i < m_pages; ++i)
            all.insert("m" + std::to_string(i) + "@chain.example");
        return all;
    }

    TestSupport::TestHttpServer server;

private:
    int m_pages;
};

TEST(CliStop, InterruptThenResumeGivesTheSameAddressesAsOneRun) {
    Sandbox box;
    SlowChain site(30);
    const auto job = box.file("chain.swj");
    auto process = box.start(
        {"crawl", site.server.url("/"), "--set", "Connections/Threads=2", "--job", job.string()});
    // SIGINT is sent only after at least twelve requests have been served, so the job is left
    // partway done.
    ASSERT_TRUE(TestSupport::runUntil([&] { return site.server.requests().size() >= 12; }, 30000));
    ::kill(static_cast<pid_t>(process->processId()), SIGINT);
    const CliResult stopped = Sandbox::wait(*process);
    // An interrupted crawl exits with 3 and never reports Finished!.
    ASSERT_EQ(stopped.exitCode, 3) << stopped.err;
    EXPECT_EQ(stopped.err.find("Finished!"), std::string::npos) << stopped.err;
    const JobTables half = box.readJob(job);
    EXPECT_FALSE(half.pending.empty());
    // No visited row may keep status 0: pages in flight at the interrupt must be put back in the
    // queue, not saved as started.
    for (const VisitedRow& row : half.visited)
        EXPECT_NE(row.status, 0) << row.url << " was left started, not requeued";
    EXPECT_LT(half.emails.size(), 30u);

    // The resume reads the half-done job and saves back to the same file.
    const CliResult resumed = box.run({"resume", job.string(), "--job", job.string()});
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
    const JobTables whole = box.readJob(job);
    EXPECT_EQ(std::set<std::string>(whole.emails.begin(), whole.emails.end()), site.allEmails());
    // There are thirty addresses, equal as a set to the chain's, so none is lost or found twice
    // across the two runs.
    EXPECT_EQ(whole.emails.size(), 30u);
    EXPECT_GE(whole.elapsedMs, half.elapsedMs);  // the clock went on, not from zero
    EXPECT_TRUE(whole.pending.empty());
}

TEST(CliStop, UnfinishedRunWithoutJobKeepsTheAutosaveAndSaysHowToResume) {
    Sandbox box;
    SlowChain site(30);
    auto process = box.start({"crawl", site.server.url("/"), "--set", "Connections/Threads=1"});
    // SIGTERM is sent after four requests. Without --job, the unfinished run is kept as
    // autosaved.swj in the sandbox home, and stderr gives the resume command for it.
    ASSERT_TRUE(TestSupport::runUntil([&] { return site.server.requests().size() >= 4; }, 30000));
    ::kill(static_cast<pid_t>(process->processId()), SIGTERM);
    const CliResult stopped = Sandbox::wait(*process);
    ASSERT_EQ(stopped.exitCode, 3) << stopped.err;
    const auto autosave = box.home() / "autosaved.swj";
    ASSERT_TRUE(std::filesystem::exists(autosave)) << stopped.err;
    EXPECT_NE(stopped.err.find("ornitrax-cli resume " + autosave.string()), std::string::npos)
        << stopped.err;

    // A new crawl must not throw that search away: it is moved aside and named.
    TwoHostSite other;
    const CliResult next =
        box.run({"crawl", other.A("/"), "--quiet", "--save-list", box.file("o.txt").string()});
    ASSERT_EQ(next.exitCode, 0) << next.err;
    EXPECT_NE(next.err.find("an earlier unfinished search was kept as"), std::string::npos)
        << next.err;
    int kept = 0;
    // rfind(prefix, 0) == 0 tests for a name that starts with "autosaved-". Exactly one such file
    // must exist.
    for (const auto& entry : std::filesystem::directory_iterator(box.home()))
        kept += entry.path().filename().string().rfind("autosaved-", 0) == 0;
    EXPECT_EQ(kept, 1);
    // Finished and the list saved: the run's own autosave is gone.
    EXPECT_FALSE(std::filesystem::exists(autosave));
    // And the kept one resumes like any job.
    std::string keptFile;
    for (const auto& entry : std::filesystem::directory_iterator(box.home()))
        if (entry.path().filename().string().rfind("autosaved-", 0) == 0)
            keptFile = entry.path().string();
    // The kept file resumes like any job and yields all thirty chain addresses.
    const CliResult resumed =
        box.run({"resume", keptFile, "--quiet", "--save-list", box.file("c.txt").string()});
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
    const auto got = CliTest::lines(CliTest::readFile(box.file("c.txt")));
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), site.allEmails());
}

TEST(CliDemo, CrawlsTheSampleSiteOnLoopbackWithRepairedAddresses) {
    Sandbox box;
    const auto list = box.file("demo.txt");
    // The user's lists and settings would spoil the demo: it must use neither.
    Store::saveListFile(box.home() / "exclude.dat", {"*"});
    Store::saveListFile(box.home() / "segments.dat", {});
    const auto config = box.home().parent_path() / "config" / "Zavrik";
    std::filesystem::create_directories(config);
    std::ofstream(config / "Ornitrax.conf") << "[General]\nOnlyPreceededByMailto=true\n";
    // A "*" exclude list, an empty segment list and OnlyPreceededByMailto=true would all change a
    // crawl that used them. The demo must still find all seven addresses.
    const CliResult r = box.run({"demo", "--save-list", list.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto got = CliTest::lines(CliTest::readFile(list));
    const std::set<std::string> emails(got.begin(), got.end());
    for (const char* e :
         {"hello@skylark-tours.example", "john@skylark-tours.example", "jose@skylark-tours.example",
          "lena.mark@skylark-tours.example", "tom@heron-guides.example",
          "marsh@heron-guides.example", "counts@skylark-tours.example"})
        EXPECT_EQ(emails.count(e), 1u) << e << "\n" << r.err;
    EXPECT_NE(r.err.find("E-mail list saved to " + list.string()), std::string::npos);
    // Nothing of the demo landed in the user's data directory.
    for (const auto& entry : std::filesystem::directory_iterator(box.home())) {
        // Afterwards the data folder must hold only the two files planted before the run.
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "exclude.dat" || name == "segments.dat") << name;
    }
}

}  // namespace
