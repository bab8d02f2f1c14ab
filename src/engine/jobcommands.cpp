// Opening and saving a job while no search runs.

#include <system_error>

#include "engine/crawlstate.h"
#include "store/treg.h"

namespace Engine {

// A job that cannot be restored whole is dropped whole: the window must not show the
// address or the rows of a job it does not hold.
void CrawlRun::State::OpenJob(const std::filesystem::path& jobFile) {
    requireIdle("Opening a job");
    if (!ResetJob(true))
        return;
    bool complete = true;
    try {
        auto progress = [this](int percent) { env.owner.showProgress("Loading...", percent); };
        job = CrawlJob::load(env.tempDir, jobFile, frontierSettings, hooks(), progress, complete);
        env.owner.showProgress("Loading...", 100);
        refillRows();
    } catch (...) {
        env.owner.showProgress("Loading...", 100);
        job.reset();
        env.owner.clearRows();
        ShowUrlCounts();
        ShowEmailCounts();
        throw;
    }
    status.restoreClock(job->storedElapsedMs());
    Address = job->info().iURL.Text();
    recovered = jobFile == autosaveFile();
    JobFileName = recovered ? job->info().iFilename.Text() : jobFile.string();
    status.interrupt();
    status.jobSaved();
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
        job->save(jobFile, status.elapsedMs(), progress);
        env.owner.showProgress("Saving...", 100);
    } catch (...) {
        env.owner.showProgress("Saving...", 100);
        throw;
    }
    status.jobSaved();
    JobFileName = jobFile.string();
    recovered = false;
}

// The list of visited pages of an opened job, from its visited table.
void CrawlRun::State::refillRows() {
    env.owner.clearRows();
    job->tables().forEachVisited([this](const VisitedRecord& v) {
        const int row = env.owner.addRow(v.url, v.level, v.matchLevel);
        env.owner.completeRow(row, RowOutcome{v.status, v.tempo, v.qte, v.size, {}});
    });
}

}  // namespace Engine
