// Opening and saving a job while no search runs.

#include <system_error>

#include "engine/crawlstate.h"
#include "store/treg.h"

namespace Engine {

void CrawlRun::State::OpenJob(const std::filesystem::path& jobFile) {
    requireIdle("Opening a job");
    if (JobUnsaved && !env.owner.querySaveJob())
        return;
    job.reset();
    bool complete = true;
    try {
        auto progress = [this](int percent) { env.owner.showProgress("Loading...", percent); };
        job = CrawlJob::load(env.tempDir, jobFile, frontierSettings, hooks(), progress, complete);
        env.owner.showProgress("Loading...", 100);
    } catch (const std::exception& e) {
        env.owner.showProgress("Loading...", 100);
        throw CommandError(e.what());
    }
    StopTick = now();
    StartTick = StopTick - job->storedElapsedMs();
    Address = job->info().iURL.Text();
    const bool recovered = jobFile == autosaveFile();
    JobFileName = recovered ? job->info().iFilename.Text() : jobFile.string();
    Unfinished = true;
    JobUnsaved = false;
    refillRows();
    ShowUrlCounts();
    ShowEmailCounts();
    ShowElapsed();
    if (!complete)
        env.owner.showMessage(MessageKind::Warning,
                              "The job file is damaged; only the part before the damage was "
                              "restored.");
}

void CrawlRun::State::SaveJob(const std::filesystem::path& jobFile) {
    requireIdle("Saving a job");
    if (!job)
        throw CommandError("There is no job to save.");
    removeAutosave();
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(jobFile, ec);
    try {
        job->info().iFilename.setText(ec ? jobFile.string() : full.string());
        auto progress = [this](int percent) { env.owner.showProgress("Saving...", percent); };
        job->save(jobFile, elapsedMs(), progress);
        env.owner.showProgress("Saving...", 100);
    } catch (const std::exception& e) {
        env.owner.showProgress("Saving...", 100);
        throw CommandError(e.what());
    }
    JobUnsaved = false;
    JobFileName = jobFile.string();
}

// The list of visited pages of an opened job, from its visited table.
void CrawlRun::State::refillRows() {
    env.owner.clearRows();
    if (!env.reg.riShowVisitedUrls.asBoolean())
        return;
    TdmDbf& t = job->tables();
    Store::TTzDbf& v = t.tbVisitadas();
    t.OpenTables();
    try {
        v.SetOrderTo(0);
        for (v.first(); !v.eof(); v.next()) {
            const std::string url = v.fieldAsString("url") + v.fieldAsString("url2");
            const int row = env.owner.addRow(url, static_cast<int>(v.fieldAsInteger("level")),
                                             static_cast<int>(v.fieldAsInteger("matchlevel")));
            RowOutcome outcome;
            outcome.status = static_cast<int>(v.fieldAsInteger("status"));
            outcome.seconds = static_cast<int>(v.fieldAsInteger("tempo"));
            outcome.emails = static_cast<int>(v.fieldAsInteger("qte"));
            outcome.bytes = v.fieldAsInteger("size");
            env.owner.completeRow(row, outcome);
        }
    } catch (...) {
        t.CloseTables();
        throw;
    }
    t.CloseTables();
}

}  // namespace Engine
