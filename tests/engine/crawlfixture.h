#pragma once
// Shared fixture of the crawl tests: a CrawlRun over in-memory settings, a recording
// owner, a fake local address, scratch directories and loopback sites served by
// TestHttpServer on the same event loop the run pumps.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/crawlowner.h"
#include "engine/crawlrun.h"
#include "engine/dmdbf.h"
#include "platform/localaddress.h"
#include "store/dbftestutil.h"
#include "store/listfiles.h"
#include "store/treg.h"
#include "support/testhttpserver.h"

namespace CrawlTest {

// Remembers what the engine showed.
class RecordingOwner : public Engine::CrawlOwner {
public:
    void showMessage(Engine::MessageKind kind, const std::string& text) override {
        messages.push_back(text);
        if (kind == Engine::MessageKind::Warning)
            warnings.push_back(text);
    }
    bool confirm(const std::string& text) override {
        messages.push_back("?" + text);
        return confirmAnswer;
    }
    int addRow(const std::string& entry, int, int) override {
        if (onRow)
            onRow(entry);
        return ++rows;
    }
    void completeRow(int, const Engine::RowOutcome& outcome) override {
        outcomes.push_back(outcome);
    }
    void updateControls(bool running) override { controls.push_back(running); }
    void showRowProgress(int, std::int64_t bytes, int) override {
        if (onProgress)
            onProgress(bytes);
    }
    void markRowUnfinished(int) override { ++unfinishedRows; }
    void deleteRow(int) override { ++deletedRows; }
    void emailFound(const std::string& address) override { emails.push_back(address); }
    void setEnabled(bool enabled) override { enabledCalls.push_back(enabled); }
    void saveList() override { ++saveListCalls; }

    std::vector<std::string> messages;         // message box texts, "?" before a question
    std::vector<std::string> warnings;         // warning texts
    std::vector<Engine::RowOutcome> outcomes;  // completed rows
    std::vector<std::string> emails;           // addresses reported found
    std::vector<bool> enabledCalls;            // setEnabled arguments
    int rows = 0;                              // rows added
    int unfinishedRows = 0;                    // rows marked unfinished
    int deletedRows = 0;                       // rows deleted
    int saveListCalls = 0;                     // save-list offers
    bool confirmAnswer = true;                 // answer to confirm()
    std::vector<bool> controls;                // updateControls arguments
    // Called as a fetch adds its row, with the entry; tests react to a page starting.
    std::function<void(const std::string&)> onRow;
    // Called as data of a page arrives, with the bytes so far.
    std::function<void(std::int64_t)> onProgress;
};

// A clock that moves only when told to and calls the test at every reading, so a test
// can act once the loop has looked at the time a number of times since some event.
class WatchedClock : public Engine::Clock {
public:
    std::int64_t now() const override {
        ++reads;
        if (onRead)
            onRead();
        return m_now;
    }
    void advance(std::int64_t ms) { m_now += ms; }

    mutable int reads = 0;         // readings so far
    std::function<void()> onRead;  // called at each reading, before it answers

private:
    std::int64_t m_now = 1'000'000;  // milliseconds
};

class FakeAddress : public Platform::AddressSource {
public:
    std::string LocalAddress() override {
        ++calls;
        return calls > loseAfter ? std::string() : address;
    }
    std::string address = "192.0.2.7";  // what the machine has
    int loseAfter = 1 << 30;            // calls after which the address is gone
    int calls = 0;                      // lookups so far
};

// One record of the visited table.
struct Visited {
    std::string url;
    int status;
    int foreignLevel;
    int level;
    int matchLevel;
};

class CrawlFixture : public ::testing::Test {
protected:
    CrawlFixture()
        : settings(std::make_shared<Store::MemorySettings>()),
          reg(Store::memorySettingsFactory(settings)) {
        TestSupport::qtApp();
        EXPECT_TRUE(siteA.listen());
        EXPECT_TRUE(siteB.listen());
        set(reg.riEnableAutosave, "false");
    }

    static void set(Store::TINILinha& item, const std::string& value) { item.setText(value); }

    Engine::CrawlRun& run() {
        if (!m_run) {
            Engine::CrawlEnvironment env{reg,
                                         lists,
                                         owner,
                                         addresses,
                                         std::filesystem::path(dataDir.path()),
                                         std::filesystem::path(tempDir.path())};
            env.hooks = hooks;
            env.clock = clock;
            m_run = std::make_unique<Engine::CrawlRun>(env);
        }
        return *m_run;
    }
    void dropRun() { m_run.reset(); }

    // A new search from `url`, returning when it has ended.
    void crawl(const std::string& url) {
        run().setAddress(url);
        run().Start();
    }

    // The visited table in physical order.
    std::vector<Visited> visited() {
        Engine::TdmDbf& t = *run().tables();
        std::vector<Visited> out;
        t.forEachVisited([&out](const Engine::VisitedRecord& v) {
            out.push_back(
                {v.url, static_cast<int>(v.status), v.foreignLevel, v.level, v.matchLevel});
        });
        return out;
    }
    Visited visitedRecord(const std::string& url) {
        for (const Visited& v : visited()) {
            if (v.url == url)
                return v;
        }
        return {"(not visited) " + url, -1, -1, -1, -1};
    }
    // The e-mail table in physical order.
    std::vector<std::string> storedEmails() {
        std::vector<std::string> out;
        run().tables()->FillEmailList(out);
        return out;
    }
    bool shown(const std::string& text) const {
        for (const std::string& m : owner.messages) {
            if (m == text)
                return true;
        }
        return false;
    }

    DbfTest::TempDir dataDir;
    DbfTest::TempDir tempDir;
    std::shared_ptr<Store::MemorySettings> settings;
    Store::TReg reg;
    Store::PatternLists lists;
    RecordingOwner owner;
    FakeAddress addresses;
    Engine::ScriptHooks* hooks = nullptr;
    Engine::Clock* clock = nullptr;
    TestSupport::TestHttpServer siteA;
    TestSupport::TestHttpServer siteB;

private:
    std::unique_ptr<Engine::CrawlRun> m_run;
};

}  // namespace CrawlTest
