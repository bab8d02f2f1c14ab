#include "store/jobfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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

namespace {

// 0 when `file` can be opened for reading as a file, else the system's reason.
int openError(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat st {};
    const int error = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    ::close(fd);
    return error;
}

}  // namespace

RestoreStatus LoadJob(const std::filesystem::path& workDir, JobInformation& info,
                      const std::filesystem::path& jobFile, const ProgressCallback& progress) {
    // A missing or unreadable file is not a job of another version.
    if (const int error = openError(jobFile))
        throw std::runtime_error("Unable to open " + jobFile.string() + ": " +
                                 std::strerror(error));
    info.INIArquivo.setFileName(workDir / kJobInfoFileName);
    const RestoreStatus status = restoreArchive(jobFile, workDir, progress);
    const std::string version = info.iVersion.Text();
    if (version != kJobVersion) {
        // Without any version the file was never a job file, or its information was lost.
        if (version.empty() || !status.ok())
            throw std::runtime_error(std::string(kIncompatibleVersion) + "\n" + jobFile.string() +
                                     kNotAJobFile);
        throw std::runtime_error(kIncompatibleVersion);
    }
    return status;
}

}  // namespace Store
