/*
 * Wraps one POSIX descriptor for the table and memo files. open picks flags from the mode and may
 * take a non-blocking exclusive flock. readAt and writeAt loop until every byte has moved, and
 * each failure goes through fail, which builds a DbfError from the file name and errno. Moving
 * hands the descriptor over and leaves the source at -1, so only one object closes it.
 */
#include "store/dbffile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "store/dbferror.h"

namespace Store {

DbfFile::~DbfFile() {
    close();
}

DbfFile::DbfFile(DbfFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path)) {}

// Closes the descriptor this object holds before taking the other's, so reassignment does not leak
// it. Self-assignment is skipped, because close would shut the descriptor being kept.
DbfFile& DbfFile::operator=(DbfFile&& other) noexcept {
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
    }
    return *this;
}

// Reads errno at the moment of the throw, so a caller that changes errno first must restore it, as
// open does around close.
void DbfFile::fail(const char* what) const {
    throw DbfError(std::string(what) + " " + m_path + ": " + std::strerror(errno));
}

void DbfFile::open(const std::string& path, Mode mode, bool lock) {
    close();
    m_path = path;
    int flags = O_CLOEXEC;
    if (mode == Mode::ReadOnly)
        flags |= O_RDONLY;
    if (mode == Mode::ReadWrite)
        flags |= O_RDWR;
    if (mode == Mode::Create)
        flags |= O_RDWR | O_CREAT | O_TRUNC;
    m_fd = ::open(path.c_str(), flags, 0644);
    if (m_fd < 0)
        fail(mode == Mode::Create ? "Cannot create file" : "Cannot open file");
    if (lock && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        // errno is captured before close, which may overwrite it. The busy message uses the same
        // wording as DbfMessages::kInUse.
        const bool busy = errno == EWOULDBLOCK;
        const int saved = errno;
        close();
        errno = saved;
        if (busy)
            throw DbfError(path + " is in use by another program.");
        fail("Cannot lock file");
    }
}

void DbfFile::close() noexcept {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

uint64_t DbfFile::size() const {
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        fail("Cannot read file");
    return static_cast<uint64_t>(st.st_size);
}

int64_t DbfFile::modifiedNs() const {
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        fail("Cannot read file");
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

void DbfFile::readAt(uint64_t offset, void* buffer, size_t length) const {
    auto* out = static_cast<char*>(buffer);
    while (length > 0) {
        // pread may return fewer bytes than asked; the loop advances the offset and buffer by what
        // arrived, and a signal interruption is retried.
        const ssize_t n = ::pread(m_fd, out, length, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail("Cannot read file");
        if (n == 0) {
            errno = EIO;  // the file ended early: it changed under us
            fail("Cannot read file");
        }
        out += n;
        offset += static_cast<uint64_t>(n);
        length -= static_cast<size_t>(n);
    }
}

void DbfFile::writeAt(uint64_t offset, const void* buffer, size_t length) {
    const auto* in = static_cast<const char*>(buffer);
    while (length > 0) {
        const ssize_t n = ::pwrite(m_fd, in, length, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        // A zero-byte write makes no progress and sets no errno, so ENOSPC supplies a reason for
        // the message instead of the loop spinning.
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            fail("Cannot write file");
        }
        in += n;
        offset += static_cast<uint64_t>(n);
        length -= static_cast<size_t>(n);
    }
}

void DbfFile::truncate(uint64_t length) {
    if (::ftruncate(m_fd, static_cast<off_t>(length)) != 0)
        fail("Cannot write file");
}

void DbfFile::sync() {
    if (::fsync(m_fd) != 0)
        fail("Cannot write file");
}

// Any stat failure, not only a missing file, reads as false. stat follows symbolic links, so a
// dangling link also gives false.
bool DbfFile::exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string directoryOf(const std::string& path) {
    // Examples: "data/t.dbf" gives "data", "/t.dbf" gives "/", and "t.dbf" gives ".".
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void replaceFile(const std::string& from, const std::string& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0)
        throw DbfError("Cannot replace file " + to + ": " + std::strerror(errno));
    // Make the new directory entry durable; failing here loses nothing already written.
    const int dir = ::open(directoryOf(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

}  // namespace Store
