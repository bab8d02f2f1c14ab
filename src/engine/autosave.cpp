// The periodic autosave and the autosave file.

#include <system_error>

#include "engine/crawlstate.h"
#include "store/jobfile.h"
#include "store/treg.h"

namespace Engine {

std::filesystem::path CrawlRun::State::autosaveFile() const {
    return env.dataDir / Store::kAutosaveFileName;
}

void CrawlRun::State::removeAutosave() {
    std::error_code ignored;  // a file that is not there is what we want
    std::filesystem::remove(autosaveFile(), ignored);
}

// The running fetches are wound down before the snapshot, while Autosaving is set: they
// are neither recorded nor kept, so every one of them is requeued with its own levels and
// the job file holds no half-recorded page.
void CrawlRun::State::AutosaveNow() {
    status.setAutosaving(true);
    std::string error;
    try {
        AbortFetches();
        waitUntilIdle();
        job->tables().RequeueUnfinished();
        job->tables().CloseTables();
        WriteAutosave();
    } catch (const std::exception& e) {
        error = e.what();
    }
    status.setAutosaving(false);
    status.autosaved();
    if (!job->tables().tablesOpen())
        job->tables().OpenTables();
    if (!error.empty())
        throw std::runtime_error(error);
}

void CrawlRun::State::WriteAutosave() {
    if (!job || !env.reg.riEnableAutosave.asBoolean())
        return;
    std::error_code ignored;  // a missing directory shows up as the save's own error
    std::filesystem::create_directories(env.dataDir, ignored);
    auto progress = [this](int percent) { env.owner.showProgress("Autosaving...", percent); };
    job->save(autosaveFile(), status.elapsedMs(), progress);
    env.owner.showProgress("Autosaving...", 100);
}

}  // namespace Engine
