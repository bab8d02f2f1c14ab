#include "platform/datadirlock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

namespace Platform {
namespace {
namespace fs = std::filesystem;

class ScratchDir {
public:
    ScratchDir() {
        std::string tmpl = (fs::temp_directory_path() / "ornitrax-lock-XXXXXX").string();
        m_path = ::mkdtemp(tmpl.data());
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_path, ec);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;  // removed with everything in it
};

// The refusal a second lock on `dir` gets; nullopt when it was granted.
std::optional<DataDirLockError> refusal(const fs::path& dir) {
    try {
        DataDirLock lock(dir);
        return std::nullopt;
    } catch (const DataDirLockError& e) {
        return e;
    }
}

TEST(DataDirLockTest, SecondLockIsRefusedNamingTheDirectoryAndTheHolder) {
    ScratchDir dir;
    const fs::path data = dir.path() / "data";  // created by the lock
    {
        DataDirLock first(data);
        EXPECT_EQ(DataDirLock::recordedHolder(data), ::getpid());
        const auto refused = refusal(data);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->reason(), DataDirLockError::Reason::Busy);
        const std::string text = refused->what();
        EXPECT_NE(text.find(data.string()), std::string::npos) << text;
        EXPECT_NE(text.find("process " + std::to_string(::getpid())), std::string::npos) << text;
    }
    EXPECT_FALSE(refusal(data)) << "released when the holder ends";
}

TEST(DataDirLockTest, ALockFileLeftBehindDoesNotBlock) {
    ScratchDir dir;
    std::ofstream(dir.path() / DataDirLock::kFileName) << "999999\n";
    DataDirLock lock(dir.path());
    EXPECT_EQ(DataDirLock::recordedHolder(dir.path()), ::getpid());
}

TEST(DataDirLockTest, TheKernelReleasesTheLockOfAKilledProcess) {
    ScratchDir dir;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        DataDirLock lock(dir.path());
        const char byte = 1;
        [[maybe_unused]] ssize_t n = ::write(ready[1], &byte, 1);
        for (;;)
            ::pause();  // holds the lock until killed
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);  // the child holds the lock now
    ::close(ready[0]);
    const auto refused = refusal(dir.path());
    ASSERT_TRUE(refused);
    EXPECT_NE(std::string(refused->what()).find("process " + std::to_string(child)),
              std::string::npos)
        << refused->what();
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_FALSE(refusal(dir.path()));
}

TEST(DataDirLockTest, ADirectoryThatCannotBeWrittenIsRefusedAtOnce) {
    ScratchDir dir;
    std::ofstream(dir.path() / "plain-file") << "x";
    const auto underFile = refusal(dir.path() / "plain-file" / "data");
    ASSERT_TRUE(underFile);
    EXPECT_EQ(underFile->reason(), DataDirLockError::Reason::NotWritable);
    EXPECT_NE(std::string(underFile->what()).find("plain-file"), std::string::npos);

    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only directories";
    const fs::path readOnly = dir.path() / "ro";
    fs::create_directory(readOnly);
    std::ofstream(readOnly / DataDirLock::kFileName) << "";  // even with a writable lock file
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    const auto refused = refusal(readOnly);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->reason(), DataDirLockError::Reason::NotWritable);
}

}  // namespace
}  // namespace Platform
