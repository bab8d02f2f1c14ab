/*
 * Takes an exclusive, non-blocking flock on a lock file inside the data directory and keeps its
 * descriptor open for the object's lifetime. The constructor creates the directory, opens the
 * file, locks it, probes that a new file can be created, and only then records the pid. On any
 * failure it closes the descriptor and throws DataDirLockError with Busy or NotWritable.
 * recordedHolder reads the pid back only to name the holder in the Busy message.
 */
#include "platform/datadirlock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace Platform {
namespace {

using Reason = DataDirLockError::Reason;

[[noreturn]] void notWritable(const std::filesystem::path& dir, int error) {
    throw DataDirLockError(Reason::NotWritable, "the data directory " + dir.string() +
                                                    " cannot be written: " + std::strerror(error));
}

// Creating and removing a file is what every save in the directory does (a temporary
// file renamed into place); the lock file alone may be writable in a read-only directory.
void probeWritable(const std::filesystem::path& dir) {
    // mkstemp rewrites the trailing six X's in place, so the name must be a writable buffer ending
    // in exactly that suffix.
    std::string probe = (dir / ".ornitrax-probe-XXXXXX").string();
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        notWritable(dir, errno);
    ::close(fd);
    ::unlink(probe.c_str());
}

void writePid(int fd) {
    const std::string text = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text.data(), text.size(), 0) < 0)
        return;  // the pid is a courtesy for the refusal message; the lock holds anyway
}

}  // namespace

DataDirLock::DataDirLock(const std::filesystem::path& dir) : m_dir(dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec)
        notWritable(dir, ec.value());
    const std::filesystem::path file = dir / kFileName;
    // O_NOFOLLOW makes the open fail when the lock name is a symbolic link. O_CLOEXEC closes the
    // descriptor in any program started with exec, so such a child cannot keep the lock alive.
    m_fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (m_fd < 0)
        notWritable(dir, errno);
    // errno is saved before close can overwrite it. EWOULDBLOCK means another open file holds the
    // lock; any other error is reported as NotWritable.
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(m_fd);
        m_fd = -1;
        if (error != EWOULDBLOCK)
            notWritable(dir, error);
        // This runs after our own descriptor is closed; the pid read may be absent or stale, which
        // only changes the message.
        const pid_t holder = recordedHolder(dir);
        throw DataDirLockError(
            Reason::Busy, "the data directory " + dir.string() + " is in use by another search" +
                              (holder > 0 ? " (process " + std::to_string(holder) + ")" : ""));
    }
    // A throwing constructor never runs the destructor, so the descriptor, and with it the lock,
    // must be released here before rethrowing.
    try {
        probeWritable(dir);
    } catch (...) {
        ::close(m_fd);
        m_fd = -1;
        throw;
    }
    // Truncating first matters because a longer pid left by an earlier holder would otherwise
    // leave trailing digits.
    writePid(m_fd);
}

DataDirLock::~DataDirLock() {
    if (m_fd >= 0)
        ::close(m_fd);
}

pid_t DataDirLock::recordedHolder(const std::filesystem::path& dir) {
    const int fd = ::open((dir / kFileName).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return 0;
    // The buffer is zeroed and at most 31 bytes are read, so the text always ends in a NUL for
    // strtol.
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    ::close(fd);
    if (n <= 0)
        return 0;
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    // This accepts "1234\n" or "1234" and rejects "12ab", "0", "-5" and an empty file.
    if (end == text || pid <= 0 || (*end != '\n' && *end != '\0'))
        return 0;
    return static_cast<pid_t>(pid);
}

}  // namespace Platform
