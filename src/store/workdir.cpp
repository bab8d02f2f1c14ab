#include "store/workdir.h"

#include <sys/stat.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <system_error>

namespace Store {
namespace fs = std::filesystem;

namespace {

constexpr int kMaxWorkDirs = 10000;  // smp1 .. smp10000

[[noreturn]] void failToCreate(const fs::path& dir, const std::error_code& reason) {
    throw std::runtime_error("Unable to create " + dir.string() + ": " + reason.message());
}

}  // namespace

fs::path CreateWorkDir(const fs::path& tempPath) {
    if (tempPath.empty())
        failToCreate(tempPath, std::make_error_code(std::errc::no_such_file_or_directory));
    std::error_code ec;
    fs::create_directories(tempPath, ec);
    if (!ec && !fs::is_directory(tempPath, ec) && !ec)
        ec = std::make_error_code(std::errc::not_a_directory);
    if (ec)
        failToCreate(tempPath, ec);
    for (int n = 1; n <= kMaxWorkDirs; ++n) {
        const fs::path dir = tempPath / ("smp" + std::to_string(n));
        // mkdir fails when anything of that name exists, which also makes the choice
        // safe against another copy of the program picking the same number.
        if (::mkdir(dir.c_str(), 0700) == 0)
            return dir;
        if (errno != EEXIST)
            failToCreate(dir, std::error_code(errno, std::generic_category()));
    }
    throw std::runtime_error("Unable to create temporay directory");
}

void RemoveWorkDir(const fs::path& workDir) noexcept {
    if (workDir.empty())
        return;
    std::error_code ec;
    fs::remove_all(workDir, ec);
}

}  // namespace Store
