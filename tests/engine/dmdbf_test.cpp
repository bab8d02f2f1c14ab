// The job tables: frontier order, duplicate lookups, visited records, requeueing and the
// e-mail table, on real table files in a scratch directory.
#include "engine/dmdbf.h"
#include "tdmdbfinspector.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "store/dbftestutil.h"

namespace {

using Engine::TdmDbf;
using Engine::UrlEntry;

// Each test gets a fresh scratch directory and a job whose tables are already open there. The
// members are built in declaration order, so `dir`, `settings` and `hooks` all exist before `job`
// is constructed from the last two.
class JobTablesTest : public ::testing::Test {
protected:
    JobTablesTest() : job(settings, hooks) {
        // The work directory must be set before `OpenTables`, so that the tables are created
        // inside the scratch directory.
        job.setWorkDir(dir.path());
        job.OpenTables();
    }
    // The entries handed out until the frontier is empty.
    std::vector<UrlEntry> drain() {
        std::vector<UrlEntry> out;
        UrlEntry e;
        // Both checks end the loop. A zero counter stops it, and so does a `NextToVisit` that
        // finds no live record while the counter still says otherwise, as in
        // EmptyFrontierHandsOutNothing.
        while (job.pendingCount() > 0 && job.NextToVisit(e))
            out.push_back(e);
        return out;
    }
    std::string drainedUrls() {
        // Each URL is followed by ";", so an empty frontier gives "" and three entries give
        // "u1;u2;u3;".
        std::string s;
        for (const UrlEntry& e : drain())
            s += e.url + ";";
        return s;
    }
    // Queues with foreign level 0, level 1 and match level 0. FrontierIsFirstInFirstOut shows
    // `NextToVisit` handing these three values back unchanged.
    void queue(const std::string& url) { job.AddToVisit(url, 0, 1, 0, true); }

    DbfTest::TempDir dir;
    Engine::FixedFrontierSettings settings;
    Engine::ScriptHooks hooks;  // no script running
    TdmDbf job;
};

// Nineteen characters. `urlOf` subtracts this length when padding.
const std::string kSite = "http://example.com/";

// A URL of exactly `length` characters ending in `tail`.
std::string urlOf(size_t length, const std::string& tail = "") {
    // The padding is `length - 19 - tail.size()` copies of 'a'. For example, urlOf(100, "/z") is
    // kSite, then 79 'a', then "/z". `length` must be at least 19 plus the tail's length.
    return kSite + std::string(length - kSite.size() - tail.size(), 'a') + tail;
}

TEST_F(JobTablesTest, OpeningCreatesTheTablesAndTheirFiles) {
    // Opening creates three tables with their index files: nine files in all.
    for (const char* name :
         {"emails.dbf", "emails.ntx", "visitar.dbf", "visitar.ndx", "visitar2.ndx", "visitadas.dbf",
          "visitadas.dbt", "visitadas.ntx", "visitadas2.ntx"})
        EXPECT_TRUE(std::filesystem::exists(dir.file(name))) << name;
    EXPECT_EQ(Engine::TdmDbfInspector(job).emails().order(), 1);
    // The frontier is left in order 0, while the e-mail and visited tables stand in order 1.
    EXPECT_EQ(Engine::TdmDbfInspector(job).visitar().order(), 0);
    EXPECT_EQ(Engine::TdmDbfInspector(job).visitadas().order(), 1);
}

TEST_F(JobTablesTest, FrontierIsFirstInFirstOut) {
    queue("http://start/");
    UrlEntry start;
    ASSERT_TRUE(job.NextToVisit(start));
    EXPECT_EQ(start.url, "http://start/");
    EXPECT_EQ(start.foreignLevel, 0);
    EXPECT_EQ(start.level, 1);
    EXPECT_EQ(start.matchLevel, 0);
    Text::TSequencialStringList links;
    // A link line is the URL, a carriage return, then the foreign level. The "1" here comes back
    // as `foreignLevel` 1, while the level comes from the `AddLinks` argument (start.level + 1 =
    // 2).
    links.Add("http://start/b\r0");
    links.Add("http://other/a\r1");
    job.AddLinks(links, start.level + 1, 0);
    // This direct `AddToVisit` comes after the two links, so it is handed out last. The frontier
    // keeps insertion order.
    job.AddToVisit("http://start/c", 0, 2, 0, false);
    const std::vector<UrlEntry> got = drain();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].url, "http://start/b");
    EXPECT_EQ(got[1].url, "http://other/a");
    EXPECT_EQ(got[1].foreignLevel, 1);
    EXPECT_EQ(got[1].level, 2);
    EXPECT_EQ(got[2].url, "http://start/c");
}

// Handing out marks a frontier record deleted but leaves it in the table. Only closing and
// reopening removes such records.
TEST_F(JobTablesTest, HandedOutRecordsStayUntilThePack) {
    for (const char* u : {"http://a/", "http://b/", "http://c/"})
        queue(u);
    EXPECT_EQ(job.pendingCount(), 3);
    drain();
    EXPECT_EQ(job.pendingCount(), 0);
    EXPECT_EQ(job.takenCount(), 3);
    EXPECT_EQ(Engine::TdmDbfInspector(job).visitar().recordCount(), 3u);
    Engine::TdmDbfInspector(job).visitar().setRecNo(2);
    EXPECT_TRUE(Engine::TdmDbfInspector(job).visitar().Deleted());
    // A short URL is still found while its handed-out record remains in the table.
    EXPECT_TRUE(job.IsQueued("http://b/"));
    job.CloseTables();
    job.OpenTables();
    // After the reopen the three taken records are gone, so `recordCount` is 0.
    EXPECT_EQ(Engine::TdmDbfInspector(job).visitar().recordCount(), 0u);
    EXPECT_FALSE(job.IsQueued("http://b/"));
}

TEST_F(JobTablesTest, ReopenedFrontierContinuesAtItsFront) {
    for (const char* u : {"http://a/", "http://b/", "http://c/"})
        queue(u);
    UrlEntry e;
    job.NextToVisit(e);
    job.CloseTables();
    job.OpenTables();
    EXPECT_EQ(job.takenCount(), 0);
    EXPECT_EQ(drainedUrls(), "http://b/;http://c/;");
}

TEST_F(JobTablesTest, EmptyFrontierHandsOutNothing) {
    // A counter that disagrees with the table: its one record was taken behind its back.
    queue("http://a/");
    // Deleting the only record directly leaves `pendingCount` at 1 while no live record remains.
    Engine::TdmDbfInspector(job).visitar().setRecNo(1);
    Engine::TdmDbfInspector(job).visitar().DeleteRec();
    UrlEntry e;
    // `NextToVisit` fails and sets the counter back to 0.
    EXPECT_FALSE(job.NextToVisit(e));
    EXPECT_EQ(job.pendingCount(), 0);
}

TEST_F(JobTablesTest, UrlsAreSplitIntoTwoHalves) {
    struct Case {
        size_t length;
        size_t url2Length;  // characters in the second field
        size_t handedOut;   // characters NextToVisit gives back
    };
    // The "url" field holds the first 100 characters and "url2" the rest. A 101-character URL
    // leaves 1 character in "url2"; a 200-character one fills both fields.
    const Case cases[] = {{100, 0, 100}, {101, 1, 101}, {200, 100, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string url = urlOf(c.length, "/z");
        // Each case queues one URL and takes it again, so the frontier holds no live record at the
        // start of the next case.
        queue(url);
        EXPECT_TRUE(job.IsQueued(url));
        Store::TTzDbf& frontier = Engine::TdmDbfInspector(job).visitar();
        // The newest record is the one just queued.
        frontier.last();
        EXPECT_EQ(frontier.fieldAsString("url").size(), 100u);
        EXPECT_EQ(frontier.fieldAsString("url2").size(), c.url2Length);
        UrlEntry e;
        ASSERT_TRUE(job.NextToVisit(e));
        EXPECT_EQ(e.url, url.substr(0, c.handedOut));
    }
}

// Stored cut, it would be requested as a URL that no page names.
TEST_F(JobTablesTest, UrlLongerThanTwoHalvesIsLeftOutAndCounted) {
    // At 201 characters the URL does not fit in the two fields, so `AddToVisit` refuses it and
    // returns false.
    EXPECT_FALSE(job.AddToVisit(urlOf(201, "/z"), 0, 1, 0, true));
    Text::TSequencialStringList links;
    links.Add(urlOf(250, "/y") + "\r0");
    links.Add(urlOf(200, "/x") + "\r0");
    job.AddLinks(links, 2, 0);
    // `skippedLinks` counts the refusal from `AddToVisit` and the 250-character link from
    // `AddLinks`. The 200-character link fits exactly and is queued.
    EXPECT_EQ(job.skippedLinks(), 2);
    EXPECT_EQ(job.pendingCount(), 1);
    EXPECT_EQ(drainedUrls(), urlOf(200, "/x") + ";");
}

// A URL of at most 100 characters is found when a stored first half begins with it. That is why
// kSite alone and kSite + "x" both match the stored kSite + "xy".
TEST_F(JobTablesTest, ShortUrlsMatchStoredPrefixes) {
    queue(kSite + "xy");
    queue(urlOf(100, "/abc"));
    struct Case {
        std::string url;
        bool queued;
    };
    const Case cases[] = {
        {kSite + "xy", true},
        {kSite + "x", true},  // a stored URL begins with it
        {kSite + "xyz", false},
        {kSite, true},
        {urlOf(100, "/abc"), true},
        {urlOf(100, "/abd"), false},
        {urlOf(100, "/abc") + "d", false},  // 101 characters: looked up by its second half
    };
    for (const Case& c : cases)
        EXPECT_EQ(job.IsQueued(c.url), c.queued) << c.url;
    // Lookups leave the frontier in order 0, where it was before them.
    EXPECT_EQ(Engine::TdmDbfInspector(job).visitar().order(), 0);
}

// Past 100 characters the second half must equal the stored "url2" exactly, not merely begin it.
// `head + "abc"` therefore misses the stored `head + "abcd"`.
TEST_F(JobTablesTest, LongUrlsCompareWholeHalves) {
    const std::string head = urlOf(100);
    queue(head + "abcd");
    queue(urlOf(100, "/other") + "abc");
    // A stored URL of exactly 200 characters. The lookup of 205 characters further down matches
    // it, because characters past the 200th are not compared.
    queue(head + std::string(100, 'b'));
    struct Case {
        std::string url;
        bool queued;
    };
    const Case cases[] = {
        {head + "abcd", true},
        {head + "abc", false},  // second half differs from the stored "abcd"
        {head + "abcde", false},
        {urlOf(100, "/other") + "abc", true},
        {urlOf(100, "/other") + "abcd", false},          // first half differs
        {head + std::string(100, 'b') + "tail2", true},  // beyond 200 nothing counts
    };
    for (const Case& c : cases)
        EXPECT_EQ(job.IsQueued(c.url), c.queued) << c.url;
}

TEST_F(JobTablesTest, ManyUrlsSharingTheSecondHalf) {
    // Typical of long URLs: the part after character 100 is a short common ending.
    auto longUrl = [](int i) { return urlOf(100, "/" + std::to_string(i)) + "html"; };
    for (int i = 0; i < 50; ++i)
        queue(longUrl(i));
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(job.IsQueued(longUrl(i))) << i;
    EXPECT_FALSE(job.IsQueued(longUrl(50)));
    // The second half "htm" differs from the stored "html", even though the first half urlOf(100,
    // "/7") is queued.
    EXPECT_FALSE(job.IsQueued(urlOf(100, "/7") + "htm"));
    UrlEntry e;
    ASSERT_TRUE(job.NextToVisit(e));
    // `longUrl(0)` was just handed out, and second-half lookups skip handed-out records.
    EXPECT_FALSE(job.IsQueued(longUrl(0)));
    EXPECT_TRUE(job.IsQueued(longUrl(1)));
    job.AddVisited(longUrl(0), Engine::FetchStatus::Started, 0, 0);
    job.AddVisited(longUrl(1), Engine::FetchStatus::Started, 0, 0);
    // Only `longUrl(1)` is updated, and only to `Failed`. The next lookup must find its record and
    // not the one for `longUrl(0)`, which shares the same second half.
    job.UpdateVisited(longUrl(1), Engine::FetchStatus::Failed, 0, 0, 0, 0, 1, 0);
    ASSERT_TRUE(job.IsVisited(longUrl(1)));
    // A successful `IsVisited` leaves the visited table on the found record. Its "status" field
    // holds `Failed` as "2", and its "url" field holds only the first 100 characters.
    EXPECT_EQ(Engine::TdmDbfInspector(job).visitadas().fieldAsString("status"), "2");
    EXPECT_EQ(Engine::TdmDbfInspector(job).visitadas().fieldAsString("url"), urlOf(100, "/1"));
}

TEST_F(JobTablesTest, HandedOutLongUrlIsNoLongerQueued) {
    // The second-half walk skips handed-out records; the visited table knows them.
    const std::string longUrl = urlOf(150);
    queue("http://short/");
    queue(longUrl);
    // Both entries are handed out. The short one is still found by its first half, while the
    // 150-character one is looked up through its second half.
    drain();
    EXPECT_TRUE(job.IsQueued("http://short/"));
    EXPECT_FALSE(job.IsQueued(longUrl));
}

TEST_F(JobTablesTest, VisitedRecordsAreFoundAndUpdated) {
    const std::string longUrl = urlOf(180);
    for (const std::string& u : {std::string("http://a/"), longUrl})
        job.AddVisited(u, Engine::FetchStatus::Started, 0, 0);
    EXPECT_EQ(job.visitedCount(), 2);
    // The last six arguments land in "qte", "size", "tempo", "foreignlvl", "level" and
    // "matchlevel", in that order. `Unmatched` is stored as status "3".
    job.UpdateVisited(longUrl, Engine::FetchStatus::Unmatched, 7, 4096, 12, 1, 4, 2);
    // An update for a URL that was never recorded adds nothing; the table still holds 2 records.
    job.UpdateVisited("http://unknown/", Engine::FetchStatus::Done, 1, 1, 1, 1, 1, 1);  // ignored
    ASSERT_TRUE(job.IsVisited(longUrl));
    Store::TTzDbf& visited = Engine::TdmDbfInspector(job).visitadas();
    EXPECT_EQ(visited.order(), 1);
    EXPECT_EQ(visited.fieldAsString("status"), "3");
    const std::pair<const char*, int> expected[] = {{"qte", 7},    {"size", 4096},
                                                    {"tempo", 12}, {"foreignlvl", 1},
                                                    {"level", 4},  {"matchlevel", 2}};
    for (const auto& [field, value] : expected)
        EXPECT_EQ(visited.fieldAsInteger(field), value) << field;
    EXPECT_TRUE(job.IsVisited("http://a/"));
    EXPECT_EQ(visited.fieldAsString("status"), "0");
    EXPECT_FALSE(job.IsVisited("http://unknown/"));
    EXPECT_EQ(visited.recordCount(), 2u);
}

TEST_F(JobTablesTest, RequeueMovesUnfinishedWorkBehindThePending) {
    struct Case {
        bool reloadFailed;
        const char* frontier;  // URLs in the order they are handed out afterwards
        int visitedLeft;
    };
    const Case cases[] = {
        {false, "http://pending/;http://c0/;http://d0/;", 3},
        {true, "http://pending/;http://a2/;http://c0/;http://d0/;", 2},
    };
    // The fixture's tables are closed before their directory is removed for each case.
    job.CloseTables();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reloadFailed);
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directory(dir.path());
        Engine::FixedFrontierSettings requeueSettings(c.reloadFailed);
        // `run` is built from `requeueSettings` alone, so the flag set for this case governs
        // `RequeueUnfinished`.
        TdmDbf run(requeueSettings);
        run.setWorkDir(dir.path());
        run.OpenTables();
        run.AddToVisit("http://pending/", 0, 1, 0, true);
        // Inserted out of URL order: requeueing walks by URL.
        const std::pair<const char*, int> visits[] = {{"http://d0/", 0},
                                                      {"http://b1/", 1},
                                                      {"http://a2/", 2},
                                                      {"http://e3/", 3},
                                                      {"http://c0/", 0}};
        for (const auto& [url, status] : visits) {
            run.AddVisited(url, Engine::FetchStatus::Started, 0, 0);
            // The integers 0 to 3 are cast to `FetchStatus`. The level argument 3 is what each
            // requeued entry is handed out with.
            run.UpdateVisited(url, static_cast<Engine::FetchStatus>(status), 0, 0, 0, 1, 3, 0);
        }
        run.RequeueUnfinished();
        EXPECT_EQ(run.visitedCount(), c.visitedLeft);
        EXPECT_FALSE(run.IsVisited("http://c0/"));
        EXPECT_TRUE(run.IsVisited("http://b1/"));
        EXPECT_TRUE(run.IsVisited("http://e3/"));
        std::string order;
        UrlEntry e;
        while (run.pendingCount() > 0 && run.NextToVisit(e)) {
            order += e.url + ";";
            if (e.url != "http://pending/") {
                EXPECT_EQ(e.level, 3);
            }
        }
        EXPECT_EQ(order, c.frontier);
        run.CloseTables();
        run.OpenTables();
        // The removals survive closing and reopening.
        EXPECT_EQ(static_cast<int>(Engine::TdmDbfInspector(run).visitadas().recordCount()),
                  c.visitedLeft);
    }
}

TEST_F(JobTablesTest, RequeuedUnfinishedFetchKeepsItsLevels) {
    // A fetch that never ended has only what AddVisited recorded when it started.
    job.AddVisited("http://unfinished/", Engine::FetchStatus::Started, 0, 0, 2, 4, 1);
    job.RequeueUnfinished();
    UrlEntry e;
    ASSERT_TRUE(job.NextToVisit(e));
    EXPECT_EQ(e.url, "http://unfinished/");
    EXPECT_EQ(e.foreignLevel, 2);
    EXPECT_EQ(e.level, 4);
    EXPECT_EQ(e.matchLevel, 1);
}

TEST_F(JobTablesTest, AddressThatBeginsAStoredOneIsNotStored) {
    struct Case {
        const char* address;
        bool stored;
    };
    const Case cases[] = {
        {"ann@example.com", true}, {"ann@example.c", false},  {"ann@example.com", false},
        {"bob@example.c", true},   {"bob@example.com", true},
    };
    int count = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(job.AddEmail(c.address), c.stored) << c.address;
        count += c.stored ? 1 : 0;
        // `emailCount` rises only when `AddEmail` returns true.
        EXPECT_EQ(job.emailCount(), count) << c.address;
    }
    EXPECT_EQ(job.lastEmail(), "bob@example.com");
}

// Stored cut, it would be someone else's address, or nobody's.
TEST_F(JobTablesTest, AddressLongerThanItsFieldIsLeftOutAndCounted) {
    // 38 letters plus the 12 characters of "@example.com" fill the 50-character field exactly.
    const std::string fits = std::string(38, 'a') + "@example.com";  // 50 characters
    EXPECT_TRUE(job.AddEmail(fits));
    // At 62 characters the address is refused and counted in `skippedEmails`. The last stored
    // address stays `fits`.
    EXPECT_FALSE(job.AddEmail(std::string(50, 'a') + "@example.com"));
    EXPECT_EQ(job.skippedEmails(), 1);
    EXPECT_EQ(job.emailCount(), 1);
    EXPECT_EQ(job.lastEmail(), fits);
    EXPECT_TRUE(job.HasEmail(fits + ".uk"));  // lookups still compare the first 50 characters
}

// A script that renames, re-levels or refuses what is offered to it.
class RecordingHooks : public Engine::ScriptHooks {
public:
    // Returning true makes the job consult the two query hooks below.
    bool running() const override { return true; }
    void AddUrlQuery(std::string& url, int& foreignLevel, int& level, int& matchLevel,
                     bool& addUrl) override {
        // Every URL the script is offered is appended here, so a test can check which links
        // reached it.
        offered += url + ";";
        if (url.ends_with("/veto"))
            addUrl = false;
        if (url.ends_with("/move"))
            url += "d";
        if (url.ends_with("/deep"))
            level = 9, foreignLevel = 5, matchLevel = 1;
    }
    void AddMailQuery(std::string& mail, bool& addMail) override {
        if (mail.starts_with("spam"))
            addMail = false;
        if (mail.starts_with("old"))
            mail = "new" + mail.substr(3);
    }
    std::string offered;
};

TEST_F(JobTablesTest, AddLinksSkipsDuplicatesAndAsksTheScript) {
    RecordingHooks script;
    // A second job on the same directory, this one with the recording script.
    TdmDbf run(settings, script);
    run.setWorkDir(dir.path());
    // The fixture's job closes its tables before `run` opens the same files.
    job.CloseTables();
    run.OpenTables();
    run.AddToVisit("http://known/", 0, 1, 0, true);
    Text::TSequencialStringList links;
    for (const char* line : {"http://a/\r0", "http://known/\r0", "http://a/\r0", "no-cr-line",
                             "http://x/veto\r0", "http://x/move\r1", "http://x/deep\r2"})
        links.Add(line);
    run.AddLinks(links, 2, 0);
    EXPECT_EQ(script.offered, "http://a/;http://x/veto;http://x/move;http://x/deep;");
    std::vector<UrlEntry> got;
    UrlEntry e;
    while (run.pendingCount() > 0 && run.NextToVisit(e))
        got.push_back(e);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[1].url, "http://a/");
    EXPECT_EQ(got[2].url, "http://x/moved");
    // The renamed link keeps the foreign level 1 from its line.
    EXPECT_EQ(got[2].foreignLevel, 1);
    // The script's values 9, 5 and 1 replace the line's foreign level 2.
    EXPECT_EQ(got[3].level, 9);
    EXPECT_EQ(got[3].foreignLevel, 5);
    EXPECT_EQ(got[3].matchLevel, 1);
    EXPECT_TRUE(run.AddEmail("old@x.org"));
    EXPECT_EQ(run.lastEmail(), "new@x.org");
    EXPECT_FALSE(run.AddEmail("spam@x.org"));
    EXPECT_EQ(run.emailCount(), 1);
}

TEST_F(JobTablesTest, FillEmailListShowsTheLast100) {
    std::vector<std::string> list = {"stale"};
    // The list is cleared before filling, so an empty table leaves it empty.
    job.FillEmailList(list);
    EXPECT_TRUE(list.empty());
    for (int i = 0; i < 150; ++i) {
        // Stored out of alphabetical order so that the two orders differ.
        char name[32];
        // Because 7 and 150 share no factor, i * 7 % 150 takes every value from 0 to 149 once: 150
        // distinct addresses.
        std::snprintf(name, sizeof name, "u%03d@example.com", (i * 7) % 150);
        job.AddEmail(name);
    }
    job.FillEmailList(list);  // open: e-mail order
    ASSERT_EQ(list.size(), 100u);
    // With the table open the list follows address order. The last 100 of u000 to u149 run from
    // u050 to u149.
    EXPECT_EQ(list.front(), "u050@example.com");
    EXPECT_EQ(list.back(), "u149@example.com");
    job.CloseTables();
    job.FillEmailList(list);  // closed: opened for the call, insertion order
    ASSERT_EQ(list.size(), 100u);
    EXPECT_EQ(list.front(), "u050@example.com");  // the 51st stored: 50 * 7 % 150 = 50
    // The 52nd stored address: 51 * 7 % 150 = 357 - 300 = 57.
    EXPECT_EQ(list[1], "u057@example.com");
    EXPECT_EQ(list.back(), "u143@example.com");  // 149 * 7 % 150
    // The table that `FillEmailList` opened for the call is closed again afterwards.
    EXPECT_FALSE(Engine::TdmDbfInspector(job).emails().active());
}

TEST_F(JobTablesTest, CloseTablesKeepsLiveRecords) {
    queue("http://a/");
    queue("http://b/");
    job.AddVisited("http://v/", Engine::FetchStatus::Done, 0, 0);
    job.AddEmail("m@example.com");
    job.CloseTables();
    // `tablesOpen` reports false once the tables are closed.
    EXPECT_FALSE(job.tablesOpen());
    job.OpenTables();
    // Nothing was handed out, so neither queued record is lost on the close and reopen.
    EXPECT_EQ(Engine::TdmDbfInspector(job).visitar().recordCount(), 2u);
    EXPECT_TRUE(job.IsVisited("http://v/"));
    EXPECT_TRUE(job.HasEmail("m@example.com"));
}

}  // namespace
