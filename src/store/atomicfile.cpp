#include "store/atomicfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace Store {
namespace {

constexpr std::size_t kBufferSize = 1 << 16;  // bytes gathered before each write call

// The mode a newly created file would get: 0666 minus the umask, or the mode of the
// file being replaced, so a replacement keeps the permissions the user gave it.
mode_t targetMode(const std::filesystem::path& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0)
        return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

constexpr int kMaxLinkHops = 40;  // as the kernel allows before ELOOP

// Follows symbolic links by their text, so that a dangling link leads to the file it
// names. Returns 0 or the error that stops the walk.
int followLinks(std::filesystem::path& file) {
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(file.c_str(), &st) != 0)
            return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(st.st_mode))
            return 0;
        std::error_code ec;
        const std::filesystem::path next = std::filesystem::read_symlink(file, ec);
        if (ec)
            return ec.value();
        file = next.is_absolute() ? next : file.parent_path() / next;
    }
    return ELOOP;
}

}  // namespace

AtomicFile::AtomicFile(std::filesystem::path target)
    : m_target(std::move(target)), m_final(m_target) {
    struct stat st {};
    if (::stat(m_target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        openDirect();
    } else {
        if (const int error = followLinks(m_final))
            fail(error);
        openTempBeside(m_final);
    }
    m_buffer.reserve(kBufferSize);
}

void AtomicFile::openTempBeside(const std::filesystem::path& file) {
    m_tempPath = file.string() + ".XXXXXX";
    m_fd = ::mkstemp(m_tempPath.data());
    if (m_fd < 0) {
        const int error = errno;
        m_tempPath.clear();
        fail(error);
    }
    ::fchmod(m_fd, targetMode(file));
}

// The kernel opens through any links itself, including those of /proc/self/fd.
void AtomicFile::openDirect() {
    do {
        m_fd = ::open(m_target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0)
        fail(errno);
}

AtomicFile::~AtomicFile() {
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_committed && !m_tempPath.empty())
        ::unlink(m_tempPath.c_str());
}

void AtomicFile::write(const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    if (m_buffer.size() + size > kBufferSize)
        flushBuffer();
    if (size >= kBufferSize) {
        m_buffer.assign(p, p + size);
        flushBuffer();
        return;
    }
    m_buffer.insert(m_buffer.end(), p, p + size);
}

void AtomicFile::flushBuffer() {
    std::size_t done = 0;
    while (done < m_buffer.size()) {
        const ssize_t n = ::write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail(n < 0 ? errno : ENOSPC);
        done += static_cast<std::size_t>(n);
    }
    m_buffer.clear();
}

void AtomicFile::commit() {
    flushBuffer();
    const bool direct = m_tempPath.empty();
    // Pipes and devices cannot be synced, and there is nothing to rename.
    if (!direct && ::fsync(m_fd) != 0)
        fail(errno);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        fail(errno);
    if (!direct && ::rename(m_tempPath.c_str(), m_final.c_str()) != 0)
        fail(errno);
    m_committed = true;
}

void AtomicFile::fail(int error) {
    throw std::runtime_error("Unable to save " + m_target.string() + ": " + std::strerror(error));
}

}  // namespace Store
