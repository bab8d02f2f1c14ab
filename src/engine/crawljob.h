#pragma once
// CrawlJob: one open job: its work directory, its tables (TdmDbf) and its information
// file ("data.ini"). Created empty for a new search or restored from a job file; the
// destructor closes the tables and deletes the work directory.
//
// Failures throw std::runtime_error (or Store::DbfError) with the text to show: a work
// directory that cannot be made, a job file that cannot be read or written,
// "Incompatible version".

#include <filesystem>
#include <memory>
#include <string>

#include "engine/dmdbf.h"
#include "store/archiveformat.h"
#include "store/jobfile.h"

namespace Engine {

class CrawlJob {
public:
    // A new job for `url` in a fresh work directory under `tempDir`; its tables are open.
    static std::unique_ptr<CrawlJob> create(const std::filesystem::path& tempDir,
                                            const std::string& url,
                                            const FrontierSettings& settings, ScriptHooks& hooks);
    // A job restored from `jobFile`, with the counters of its tables; tables closed.
    // `complete` tells whether the file was read to its end without damage.
    static std::unique_ptr<CrawlJob> load(const std::filesystem::path& tempDir,
                                          const std::filesystem::path& jobFile,
                                          const FrontierSettings& settings, ScriptHooks& hooks,
                                          const Store::ProgressCallback& progress, bool& complete);
    ~CrawlJob();
    CrawlJob(const CrawlJob&) = delete;
    CrawlJob& operator=(const CrawlJob&) = delete;

    // Writes the job file; closes the tables around the write when they are open.
    void save(const std::filesystem::path& jobFile, std::int64_t elapsedMs,
              const Store::ProgressCallback& progress);

    TdmDbf& tables() { return *m_tables; }
    Store::JobInformation& info() { return m_info; }
    const std::filesystem::path& workDir() const { return m_workDir; }
    // The stored elapsed search time in milliseconds.
    std::int64_t storedElapsedMs();

private:
    CrawlJob(std::filesystem::path workDir, const FrontierSettings& settings, ScriptHooks& hooks);
    void countRecords();

    std::filesystem::path m_workDir;   // the job's private directory
    std::unique_ptr<TdmDbf> m_tables;  // frontier, visited and e-mail tables
    Store::JobInformation m_info;      // "data.ini"
};

}  // namespace Engine
