// ornitrax-cli as a shell user meets it: addresses on standard output as they are found, a
// reader that leaves, searches that fetch nothing, refused start URLs, the settings table
// and version, the data-directory lock, what is left in the data directory, a second
// Ctrl+C, the list on standard output and a failed command that still saves the job.

#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <set>

#include "clirunner.h"
#include "store/jobfile.h"
#include "support/testhttpserver.h"

namespace {
namespace fs = std::filesystem;

using CliTest::CliResult;
using CliTest::Sandbox;
using TestSupport::Reply;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Lists only the direct entries ending in ".swj", by file name; the order of directory iteration
// is unspecified, which is harmless where the result is compared with a single name.
std::vector<std::string> swjFiles(const fs::path& dir) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".swj")
            found.push_back(entry.path().filename().string());
    return found;
}

// A site whose start page gives an address and links to a page that never answers, so a
// search of it runs until it is stopped.
class HangingSite {
public:
    // The start page holds one address and one link; /hang.html accepts and never answers, so the
    // search waits until a signal stops it.
    HangingSite() {
        EXPECT_TRUE(server.listen());
        server.on("/", Reply::ok("<p>first@shell.example <a href=\"/hang.html\">x</a></p>"));
        server.on("/hang.html", Reply::silence());
    }
    // True once any request for /hang.html has arrived, meaning the search is past the start page
    // and waiting.
    bool hangingRequested() const {
        for (const QByteArray& r : server.requests())
            if (r.startsWith("GET /hang.html"))
                return true;
        return false;
    }
    TestSupport::TestHttpServer server;
};

// Two pages and three addresses; finished in a moment.
class SmallSite {
public:
    // The start page links to /2.html, and the two pages hold three addresses between them, in the
    // order emails() returns.
    SmallSite() {
        EXPECT_TRUE(server.listen());
        server.on("/", Reply::ok("<p>one@small.example <a href=\"/2.html\">2</a></p>"));
        server.on("/2.html", Reply::ok("<p>two@small.example three@small.example</p>"));
    }
    static std::vector<std::string> emails() {
        return {"one@small.example", "two@small.example", "three@small.example"};
    }
    TestSupport::TestHttpServer server;
};

// Sends the signal to the child process; SIGINT by default, as Ctrl+C in a shell would.
void interrupt(QProcess& process, int sig = SIGINT) {
    ::kill(static_cast<pid_t>(process.processId()), sig);
}

TEST(CliShell, EachAddressIsOnStandardOutputWhileTheSearchStillRuns) {
    Sandbox box;
    HangingSite site;
    auto process = box.start({"crawl", site.server.url("/"), "--set", "Connections/Threads=1"});
    std::string out;
    // Standard output is read in pieces, so everything read is added to out; an address split
    // across two reads is still found.
    const bool seen = TestSupport::runUntil(
        [&] {
            out += process->readAllStandardOutput().toStdString();
            return contains(out, "first@shell.example\n");
        },
        30000);
    EXPECT_TRUE(seen) << "the address waited in a buffer";
    interrupt(*process);
    const CliResult r = Sandbox::wait(*process);
    EXPECT_EQ(r.exitCode, 3) << r.err;
}

// The reader "true" exits before reading anything; the search must end as it does on Ctrl+C, with
// exit code 3, with no "ornitrax-cli:" error and no "Finished!" line, and the job keeps the found
// address and /hang.html still queued.
TEST(CliShell, AReaderThatLeavesStopsTheSearchAsCtrlCDoesAndQuietly) {
    Sandbox box;
    HangingSite site;
    const auto job = box.file("piped.swj");
    auto process = box.startPipedInto(
        {"crawl", site.server.url("/"), "--set", "Connections/Threads=1", "--job", job.string()},
        "true");  // a reader that leaves before the first line
    const CliResult r = Sandbox::wait(*process);
    ASSERT_EQ(r.exitCode, 3) << r.err;
    EXPECT_FALSE(contains(r.err, "ornitrax-cli:")) << r.err;
    EXPECT_FALSE(contains(r.err, "Finished!")) << r.err;
    const CliTest::JobTables t = box.readJob(job);
    EXPECT_EQ(t.emails, std::vector<std::string>{"first@shell.example"});
    ASSERT_EQ(t.pending.size(), 1u);
    EXPECT_EQ(t.pending[0].url, site.server.url("/hang.html"));
}

// Both a 404 start page and a refused connection give exit code 4, name the URL with its reason
// and count one failed page; the 404 page's link and address are not used, so standard output
// stays empty.
TEST(CliShell, ASearchThatFetchedNothingSaysWhyAndExitsWithFour) {
    Sandbox box;
    TestSupport::TestHttpServer missing;
    ASSERT_TRUE(missing.listen());
    missing.on("/", Reply::status(404, "Not Found", "<a href=\"/x.html\">x</a> a@b.example"));
    // The case expects "Connection refused", so this URL must point to a port where nothing
    // accepts.
    const std::string refused =
        "http://127.0.0.1:" + std::to_string(TestSupport::closedPort()) + "/";
    const std::pair<std::string, std::string> cases[] = {
        {missing.url("/"), "404 Not Found"},
        {refused, "Connection refused"},
    };
    for (const auto& [url, reason] : cases) {
        SCOPED_TRACE(url);
        const CliResult r = box.run({"crawl", url});
        EXPECT_EQ(r.exitCode, 4) << r.err;
        EXPECT_TRUE(contains(r.err, "no page could be fetched; " + url + ": ")) << r.err;
        EXPECT_TRUE(contains(r.err, reason)) << r.err;
        EXPECT_TRUE(contains(r.err, "Failed pages: 1")) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST(CliShell, AddressesAndLinksTooLongToStoreAreLeftOutAndCounted) {
    Sandbox box;
    TestSupport::TestHttpServer site;
    ASSERT_TRUE(site.listen());
    const std::string longAddress = std::string(45, 'a') + "@long.example";  // 58 characters
    // 1 + 220 + 5 = 226 characters before the host is even added, over the 200 allowed, so no
    // request may contain a run of 'p'.
    const std::string longLink = "/" + std::string(220, 'p') + ".html";
    site.on("/", Reply::ok(QByteArray::fromStdString("<p>ok@short.example " + longAddress +
                                                     " <a href=\"" + longLink + "\">x</a></p>")));
    const CliResult r = box.run({"crawl", site.url("/")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "ok@short.example\n");
    EXPECT_TRUE(contains(r.err,
                         "Left out as too long to store whole: 1 address(es) over 50 "
                         "characters, 1 link(s) over 200 characters"))
        << r.err;
    for (const QByteArray& request : site.requests())
        EXPECT_FALSE(request.contains("ppppp")) << request.constData();
}

// An https URL is refused with exit code 1 and a reason; an empty start URL is refused with exit
// code 2.
TEST(CliShell, StartUrlsThatCannotBeCrawledSayWhy) {
    Sandbox box;
    const CliResult https = box.run({"crawl", "https://secure.example/"});
    EXPECT_EQ(https.exitCode, 1);
    EXPECT_TRUE(contains(https.err, "Illegal URL: Root url is invalid")) << https.err;
    EXPECT_TRUE(contains(https.err, "Only http:// addresses are crawled.")) << https.err;
    const CliResult empty = box.run({"crawl", ""});
    EXPECT_EQ(empty.exitCode, 2);
    EXPECT_TRUE(contains(empty.err, "the start URL is empty")) << empty.err;
}

TEST(CliShell, SettingsTableAndVersion) {
    Sandbox box;
    const CliResult r = box.run({"settings", "--set", "Robot/TimeToStop=5"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> lines = CliTest::lines(r.out);
    // Matches a line that starts with the key and a space, so one key that is a prefix of another
    // does not pick the wrong row; if the key is missing it returns an empty string, which then
    // fails the five-word check.
    auto row = [&lines](const std::string& key) {
        for (const std::string& line : lines)
            if (line.rfind(key + " ", 0) == 0)
                return line;
        return std::string();
    };
    struct Expected {
        const char* key;
        std::vector<const char*> words;  // type, unit, default, current
    };
    const Expected expected[] = {
        {"Robot/TimeToStop", {"number>=0", "minutes", "60", "5"}},
        {"Autosave/AutosaveInterval", {"number>=1", "minutes", "60", "60"}},
        {"Connections/TimeOut", {"number>=1", "minutes", "10", "10"}},
        {"Connections/ProxyPort", {"port", "-", "\"\"", "\"\""}},
        {"LastUsed/AddressListLength", {"number>=0", "entries", "30", "30"}},
        {"Auto/ShowGettingStartedDialog", {"boolean", "-", "true", "true"}},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.key);
        std::istringstream in(row(e.key));
        std::vector<std::string> words;
        for (std::string w; in >> w;)
            words.push_back(w);
        // Each row is the key followed by type, unit, default and current value; only
        // Robot/TimeToStop shows a current value (5) that differs from its default (60), because
        // of --set.
        ASSERT_EQ(words.size(), 5u) << row(e.key);
        for (std::size_t i = 0; i < e.words.size(); ++i)
            EXPECT_EQ(words[i + 1], e.words[i]);
    }
    // One heading line plus 35 keys gives 36 lines.
    EXPECT_EQ(lines.size(), 1u + 35u) << "a heading and every key";

    const CliResult v = box.run({"--version"});
    EXPECT_EQ(v.exitCode, 0);
    EXPECT_EQ(v.out, std::string("ornitrax-cli ") + ORNITRAX_VERSION + "\n");
}

// While the first search waits on /hang.html, a second one on the same data directory exits with
// 5, names the directory and the first process id, and sends no request; once the first ends, the
// directory is free again.
TEST(CliShell, OneSearchPerDataDirectory) {
    Sandbox box;
    HangingSite site;
    auto first = box.start({"crawl", site.server.url("/"), "--set", "Connections/Threads=1"});
    ASSERT_TRUE(TestSupport::runUntil([&] { return site.hangingRequested(); }, 30000));
    SmallSite other;
    const CliResult second = box.run({"crawl", other.server.url("/")});
    EXPECT_EQ(second.exitCode, 5);
    EXPECT_TRUE(contains(second.err, box.home().string())) << second.err;
    EXPECT_TRUE(contains(second.err, "process " + std::to_string(first->processId())))
        << second.err;
    EXPECT_TRUE(other.server.requests().empty());
    interrupt(*first);
    EXPECT_EQ(Sandbox::wait(*first).exitCode, 3);
    // Released at the end: the next search runs.
    EXPECT_EQ(box.run({"crawl", other.server.url("/"), "--quiet"}).exitCode, 0);
}

// The data directory is set below a regular file, so it cannot be created; the run exits with 5
// before any request.
TEST(CliShell, ADataDirectoryThatCannotBeWrittenIsRefusedBeforeAnyFetch) {
    Sandbox box;
    SmallSite site;
    std::ofstream(box.file("plain")) << "x";
    box.setHome(box.file("plain") / "home");
    const CliResult r = box.run({"crawl", site.server.url("/")});
    EXPECT_EQ(r.exitCode, 5);
    EXPECT_TRUE(contains(r.err, "cannot be written")) << r.err;
    EXPECT_TRUE(site.server.requests().empty());
}

// Three finished searches leave a single finished-search.swj, which is overwritten each time and
// holds the last search's three addresses.
TEST(CliShell, FinishedSearchesLeaveOneFileAndTheHistoryGrows) {
    Sandbox box;
    SmallSite site;
    CliResult last;
    for (const char* path : {"/", "/2.html", "/"}) {
        last = box.run({"crawl", site.server.url(path), "--quiet"});
        ASSERT_EQ(last.exitCode, 0) << last.err;
    }
    EXPECT_EQ(swjFiles(box.home()), std::vector<std::string>{"finished-search.swj"});
    const auto kept = box.home() / "finished-search.swj";
    EXPECT_TRUE(contains(last.err, "ornitrax-cli export " + kept.string())) << last.err;
    EXPECT_FALSE(contains(last.err, "earlier")) << last.err;
    // It holds the last search.
    EXPECT_EQ(box.readJob(kept).emails.size(), 3u);
    // The URL history puts the most recent URL first and lists each URL once: [/], then [/2.html,
    // /], then [/, /2.html] after the third run.
    EXPECT_EQ(CliTest::lines(CliTest::readFile(box.home() / "mruurl.dat")),
              (std::vector<std::string>{site.server.url("/"), site.server.url("/2.html")}));
}

// The work directory under tmp exists during the search; after SIGINT and then SIGTERM the process
// must exit before the wait times out, with tmp empty and no "twice.swj." file left next to the
// job.
TEST(CliShell, ASecondInterruptLeavesNoWorkDirectoryOrHalfWrittenFile) {
    Sandbox box;
    HangingSite site;
    const auto job = box.file("twice.swj");
    auto process = box.start(
        {"crawl", site.server.url("/"), "--set", "Connections/Threads=1", "--job", job.string()});
    ASSERT_TRUE(TestSupport::runUntil([&] { return site.hangingRequested(); }, 30000));
    ASSERT_FALSE(fs::is_empty(box.tmp())) << "the work directory exists while searching";
    interrupt(*process, SIGINT);
    interrupt(*process, SIGTERM);  // a different signal, so the kernel does not merge them
    const CliResult r = Sandbox::wait(*process);
    EXPECT_FALSE(r.timedOut);
    // The message is built only when the check fails, that is, when tmp still has an entry to
    // name.
    EXPECT_TRUE(fs::is_empty(box.tmp())) << fs::begin(fs::directory_iterator(box.tmp()))->path();
    for (const auto& entry : fs::directory_iterator(job.parent_path()))
        EXPECT_EQ(entry.path().filename().string().rfind("twice.swj.", 0), std::string::npos)
            << entry.path();
}

// With --save-list - the list with CRLF line endings is the whole of standard output, so the
// addresses are not also printed as they are found; the csv export adds an "Email" heading and
// quotes each address.
TEST(CliShell, TheListGoesToStandardOutputAndNothingElseDoes) {
    Sandbox box;
    SmallSite site;
    const CliResult text = box.run({"crawl", site.server.url("/"), "--save-list", "-"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(text.out, "one@small.example\r\ntwo@small.example\r\nthree@small.example\r\n");

    const auto job = box.file("small.swj");
    ASSERT_EQ(box.run({"crawl", site.server.url("/"), "--job", job.string(), "--quiet"}).exitCode,
              0);
    const CliResult csv = box.run({"export", job.string(), "--save-list", "-", "--format", "csv"});
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    EXPECT_EQ(csv.out,
              "Email\r\n\"one@small.example\"\r\n\"two@small.example\"\r\n"
              "\"three@small.example\"\r\n");
}

// A job saved by a finished search has its start URL cleared; resuming that copy fails with exit
// code 1, yet the --job file is still written with all three addresses, and the error shows how to
// resume it.
TEST(CliShell, AFailedCommandStillSavesTheJobAndSaysHowToResume) {
    Sandbox box;
    SmallSite site;
    const auto job = box.file("small.swj");
    ASSERT_EQ(box.run({"crawl", site.server.url("/"), "--job", job.string(), "--quiet"}).exitCode,
              0);
    // The same job without its start URL: resuming it is refused after it has been opened.
    const auto work = box.file("work");
    fs::create_directories(work);
    Store::JobInformation info;
    Store::LoadJob(work, info, job);
    info.iURL.setText("");
    const auto broken = box.file("no url.swj");
    Store::SaveJob(work, info, broken, 0);

    const auto saved = box.file("saved.swj");
    const CliResult r = box.run({"resume", broken.string(), "--job", saved.string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(contains(r.err, "ornitrax-cli: Illegal URL: Root url is invalid")) << r.err;
    EXPECT_TRUE(contains(r.err, "resume it with: ornitrax-cli resume " + saved.string())) << r.err;
    EXPECT_EQ(box.readJob(saved).emails, SmallSite::emails());
}

// With no --job, an interrupted search saves autosaved.swj in the data directory, and the resume
// note quotes that path for the shell.
TEST(CliShell, PathsInNotesAreQuotedForTheShell) {
    Sandbox box;
    box.setHome(box.file("my data's home"));
    HangingSite site;
    auto process = box.start({"crawl", site.server.url("/"), "--set", "Connections/Threads=1"});
    ASSERT_TRUE(TestSupport::runUntil([&] { return site.hangingRequested(); }, 30000));
    interrupt(*process);
    const CliResult r = Sandbox::wait(*process);
    ASSERT_EQ(r.exitCode, 3) << r.err;
    const std::string dir = box.home().string();
    // Each single quote becomes '\'' inside a single-quoted path: ".../my data's home" becomes
    // "'.../my data'\''s home/autosaved.swj'".
    const std::string quoted = "'" + dir.substr(0, dir.find('\'')) + "'\\''s home/autosaved.swj'";
    EXPECT_TRUE(contains(r.err, "resume it with: ornitrax-cli resume " + quoted)) << r.err;
}

}  // namespace
