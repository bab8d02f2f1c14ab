#pragma once
// Fixture of the hook and sample tests: the crawl fixture's run over loopback sites, with
// a TScriptEngine, its hook host, the script-driven search and a stand-in automation
// object. runScript() starts the engine's run as the editor does and returns when the
// search it drove has ended.

#include <fstream>
#include <memory>
#include <string>

#include "engine/crawlfixture.h"
#include "fakekernel.h"
#include "recordingconsole.h"
#include "scripthost/scriptedsearch.h"
#include "scripthost/scriptengine.h"
#include "scripthost/scripthookhost.h"

namespace ScriptHostTest {

class HookSearchFixture : public CrawlTest::CrawlFixture {
protected:
    HookSearchFixture() : hookHost(engine) {
        hooks = &hookHost;
        engine.setConsole(&console);
        engine.setObjectProvider("-", [this] { return kernel(); });
    }
    ~HookSearchFixture() override { hooks = nullptr; }

    // Writes the script to a file in the data directory and makes it the engine's.
    std::string useScript(const std::string& text, const std::string& name = "test.SBS") {
        const std::string file = std::string(dataDir.path()) + "/" + name;
        std::ofstream(file, std::ios::binary) << text;
        engine.setFileName(file);
        return file;
    }
    // Runs the engine's script from `startUrl`; false when it did not compile.
    bool runScript(const std::string& startUrl) {
        search();
        run().setAddress(startUrl);
        const bool started = engine.setRun(true);
        engine.setRun(false);
        return started;
    }
    Scripting::ScriptedSearch& search() {
        if (!m_search)
            m_search = std::make_unique<Scripting::ScriptedSearch>(
                Scripting::ScriptedSearchEnvironment{run(), engine, hookHost, owner, reg, lists,
                                                     std::filesystem::path(dataDir.path())});
        return *m_search;
    }
    bool requested(const TestSupport::TestHttpServer& site, const std::string& path) const {
        for (const QByteArray& r : site.requests()) {
            if (r.startsWith(QByteArray::fromStdString("GET " + path + " ")))
                return true;
        }
        return false;
    }

    RecordingConsole console;
    Scripting::TScriptEngine engine;
    Scripting::ScriptHookHost hookHost;

private:
    Script::ObjectBlock* kernel() {
        if (!m_kernel.isObject())
            m_kernel = Script::Value::object(new FakeKernel(run(), reg, lists));
        return m_kernel.asObject();
    }

    Script::Value m_kernel;  // the stand-in automation object, made on first use
    std::unique_ptr<Scripting::ScriptedSearch> m_search;
};

}  // namespace ScriptHostTest
