#include "store/jobfile.h"

#include <fstream>
#include <stdexcept>

#include "store/archivewriter.h"

namespace Store {

void NewJob(const std::filesystem::path& workDir, JobInformation& info, const std::string& url) {
    info.INIArquivo.setFileName(workDir / kJobInfoFileName);
    info.iURL.setText(url);
    info.iVersion.setText(kJobVersion);
}

void SaveJob(const std::filesystem::path& workDir, JobInformation& info,
             const std::filesystem::path& jobFile, double elapsedMs,
             const ProgressCallback& progress) {
    info.iElapsedTime.setAsFloat(elapsedMs);
    info.INIArquivo.flush();
    writeArchive(jobFile, workDir, progress);
}

RestoreStatus LoadJob(const std::filesystem::path& workDir, JobInformation& info,
                      const std::filesystem::path& jobFile, const ProgressCallback& progress) {
    // A missing or unreadable file is not a job of another version.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(jobFile, ec) || !std::ifstream(jobFile).good())
        throw std::runtime_error("Unable to open " + jobFile.string());
    info.INIArquivo.setFileName(workDir / kJobInfoFileName);
    const RestoreStatus status = restoreArchive(jobFile, workDir, progress);
    if (info.iVersion.Text() != kJobVersion)
        throw std::runtime_error("Incompatible version");
    return status;
}

}  // namespace Store
