/*
 * Manages a job's lifetime. The constructor makes the tables and points them at the work
 * directory; create() opens the tables, resets their counters and writes the new job's
 * information, while load() unpacks a job file into the directory and restores the counters,
 * leaving the tables closed. save() closes open tables around the write so their files are whole
 * on disk, and reopens them even when the write throws. The destructor releases the tables before
 * deleting the directory.
 */
#include "engine/crawljob.h"

#include <algorithm>
#include <cmath>

#include "store/workdir.h"

namespace Engine {

CrawlJob::CrawlJob(std::filesystem::path workDir, const FrontierSettings& settings,
                   ScriptHooks& hooks)
    : m_workDir(std::move(workDir)), m_tables(std::make_unique<TdmDbf>(settings, hooks)) {
    m_tables->setWorkDir(m_workDir.string());
}

CrawlJob::~CrawlJob() {
    m_tables.reset();  // closes the tables before their files go
    Store::RemoveWorkDir(m_workDir);
}

std::unique_ptr<CrawlJob> CrawlJob::create(const std::filesystem::path& tempDir,
                                           const std::string& url, const FrontierSettings& settings,
                                           ScriptHooks& hooks) {
    std::unique_ptr<CrawlJob> job(new CrawlJob(Store::CreateWorkDir(tempDir), settings, hooks));
    job->m_tables->OpenTables();
    job->m_tables->resetCounters();
    Store::NewJob(job->m_workDir, job->m_info, url);
    return job;
}

std::unique_ptr<CrawlJob> CrawlJob::load(const std::filesystem::path& tempDir,
                                         const std::filesystem::path& jobFile,
                                         const FrontierSettings& settings, ScriptHooks& hooks,
                                         const Store::ProgressCallback& progress, bool& complete) {
    std::unique_ptr<CrawlJob> job(new CrawlJob(Store::CreateWorkDir(tempDir), settings, hooks));
    // A read that stopped short still returns the job; only `complete` tells the caller.
    complete = Store::LoadJob(job->m_workDir, job->m_info, jobFile, progress).ok();
    job->countRecords();
    return job;
}

void CrawlJob::countRecords() {
    m_tables->restoreCounters();
}

void CrawlJob::save(const std::filesystem::path& jobFile, std::int64_t elapsedMs,
                    const Store::ProgressCallback& progress) {
    const bool wasOpen = m_tables->tablesOpen();
    if (wasOpen)
        m_tables->CloseTables();
    try {
        Store::SaveJob(m_workDir, m_info, jobFile, static_cast<double>(elapsedMs), progress);
    } catch (...) {
        if (wasOpen)
            m_tables->OpenTables();
        throw;
    }
    if (wasOpen)
        m_tables->OpenTables();
}

std::int64_t CrawlJob::storedElapsedMs() {
    const double ms = m_info.iElapsedTime.asFloat();
    // NaN, infinite or negative stored times read as 0, and larger values are capped at 1e15 ms so
    // the cast cannot overflow: 1e20 becomes 1e15.
    if (!std::isfinite(ms) || ms < 0)
        return 0;
    return static_cast<std::int64_t>(std::min(ms, 1e15));
}

}  // namespace Engine
