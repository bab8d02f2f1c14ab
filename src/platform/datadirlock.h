#pragma once
// DataDirLock: one search at a time per data directory. A search (in the window or in
// ornitrax-cli) takes the lock before it starts and holds it until it ends: two searches
// on one directory would overwrite each other's "autosaved.swj" and lists.
//
// The lock is a kernel lock (flock) on the file "ornitrax.lock" in the directory, which
// holds the pid of the process that has it. The kernel drops the lock when the process
// ends in any way, a crash or kill -9 included, so a lock file left behind is harmless:
// the next search simply takes it. Taking the lock also proves the directory writable,
// so a search is refused at its start rather than failing at its first autosave.

#include <sys/types.h>
#include <filesystem>
#include <stdexcept>

namespace Platform {

class DataDirLockError : public std::runtime_error {
public:
    enum class Reason {
        Busy,         // another process holds the lock
        NotWritable,  // the directory cannot be created or written
    };
    DataDirLockError(Reason reason, const std::string& text)
        : std::runtime_error(text), m_reason(reason) {}
    Reason reason() const { return m_reason; }

private:
    Reason m_reason;  // why the lock was refused
};

class DataDirLock {
public:
    static constexpr char kFileName[] = "ornitrax.lock";

    // Creates the directory when missing and takes the lock without waiting. Throws
    // DataDirLockError, whose text names the directory (and, when busy, the holder's pid).
    explicit DataDirLock(const std::filesystem::path& dir);
    ~DataDirLock();  // releases the lock; the file stays
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    const std::filesystem::path& directory() const { return m_dir; }

    // The pid recorded in the directory's lock file; 0 when there is none or it is not a
    // number. Says nothing about whether that process still holds the lock.
    static pid_t recordedHolder(const std::filesystem::path& dir);

private:
    std::filesystem::path m_dir;  // the locked directory
    int m_fd = -1;                // the open lock file; closing it releases the lock
};

}  // namespace Platform
