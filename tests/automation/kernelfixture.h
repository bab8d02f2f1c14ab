#pragma once
// Fixture of the automation tests: the crawl fixture's run, settings and lists behind a
// KernelHost that records what the object asked of the window, and the Tkernel on it.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "automation/kernel.h"
#include "automation/kernelhost.h"
#include "automation/kernelmembers.h"
#include "engine/crawlfixture.h"

namespace AutomationTest {

class RecordingHost : public Automation::KernelHost {
public:
    // The run is asked for at each use, so a fixture may make it after the host.
    RecordingHost(Store::TReg& reg, Store::PatternLists& lists,
                  std::function<Engine::CrawlRun&()> run)
        : m_reg(reg), m_lists(lists), m_run(std::move(run)) {}

    Store::TReg& reg() override { return m_reg; }
    Store::PatternLists& lists() override { return m_lists; }
    Engine::CrawlRun& run() override { return m_run(); }
    void showMain() override {
        ++showCalls;
        enabled = true;
    }
    bool mainEnabled() override { return enabled; }
    void setMainEnabled(bool on) override { enabled = on; }
    void emailListDisplayChanged() override { ++emailListRefreshes; }
    std::string retrieveDocument(const std::string& url, const std::string& formData) override {
        fetched.push_back(url + "|" + formData);
        return document;
    }

    int showCalls = 0;                 // Show
    bool enabled = false;              // OptionsMainEnabled
    int emailListRefreshes = 0;        // OptionsShowEmailList puts
    std::vector<std::string> fetched;  // "url|formData" per GetUrl
    std::string document = "<html>";   // what GetUrl's download returns

private:
    Store::TReg& m_reg;
    Store::PatternLists& m_lists;
    std::function<Engine::CrawlRun&()> m_run;
};

class KernelFixture : public CrawlTest::CrawlFixture {
protected:
    KernelFixture()
        : host(reg, lists, [this]() -> Engine::CrawlRun& { return run(); }), kernel(host) {}

    static const Automation::KernelMember& member(std::string_view name) {
        const Automation::KernelMember* m = Automation::findMember(name);
        EXPECT_NE(m, nullptr) << name;
        return *m;
    }
    // A new job for `url`, as a script's search has while OnStart runs.
    void makeJob(const std::string& url = "http://example.org/") {
        run().setAddress(url);
        ASSERT_TRUE(run().PrepareNewSearch(false));
    }

    RecordingHost host;
    Automation::Tkernel kernel;
};

}  // namespace AutomationTest
