#include "exitcleanup.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Cli::ExitCleanup {
namespace {

enum Kind : int { kFree = 0, kDirectory = 1, kSiblings = 2 };

constexpr std::size_t kEntries = 8;      // a work directory, a job, a list, the autosave
constexpr std::size_t kSuffixChars = 6;  // mkstemp's "XXXXXX"

struct Entry {
    volatile std::sig_atomic_t kind = kFree;  // set last, after the texts are complete
    char dir[PATH_MAX] = {};                  // the directory to clear or to search
    char prefix[NAME_MAX + 1] = {};           // kSiblings: "<name>." of the target
};

Entry g_entries[kEntries];

// The record the getdents64 system call fills in.
struct LinuxDirent64 {
    std::uint64_t d_ino;
    std::int64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[1];
};

std::size_t length(const char* text) {
    std::size_t n = 0;
    while (text[n] != '\0')
        ++n;
    return n;
}

bool copyText(char* to, std::size_t capacity, const char* from) {
    const std::size_t n = length(from);
    if (n + 1 > capacity)
        return false;
    for (std::size_t i = 0; i <= n; ++i)
        to[i] = from[i];
    return true;
}

bool isDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

bool matchesSibling(const char* name, const char* prefix) {
    std::size_t i = 0;
    for (; prefix[i] != '\0'; ++i) {
        if (name[i] != prefix[i])
            return false;
    }
    return length(name + i) == kSuffixChars;
}

// Unlinks the directory's entries named `prefix` + six characters (null prefix: all of
// them); true when one was removed, as removing while reading may make the kernel skip
// entries and the caller reads again.
bool unlinkEntries(int dirFd, const char* prefix) {
    alignas(LinuxDirent64) static char buffer[4096];  // static: a handler's stack is small
    bool removed = false;
    for (;;) {
        const long n = syscall(SYS_getdents64, dirFd, buffer, sizeof buffer);
        if (n <= 0)
            return removed;
        for (long offset = 0; offset < n;) {
            const auto* entry = reinterpret_cast<const LinuxDirent64*>(buffer + offset);
            offset += entry->d_reclen;
            const char* name = entry->d_name;
            if (isDotOrDotDot(name) || (prefix && !matchesSibling(name, prefix)))
                continue;
            removed |= unlinkat(dirFd, name, 0) == 0;
        }
    }
}

void clear(const Entry& e, bool removeDir) {
    for (int pass = 0; pass < 4; ++pass) {
        const int fd = open(e.dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return;
        const bool removed = unlinkEntries(fd, removeDir ? nullptr : e.prefix);
        close(fd);
        if (!removed)
            break;
    }
    if (removeDir)
        rmdir(e.dir);
}

Handle add(Kind kind, const std::filesystem::path& dir, const std::string& prefix) {
    for (std::size_t i = 0; i < kEntries; ++i) {
        Entry& e = g_entries[i];
        if (e.kind != kFree)
            continue;
        if (!copyText(e.dir, sizeof e.dir, dir.c_str()) ||
            !copyText(e.prefix, sizeof e.prefix, prefix.c_str()))
            return -1;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        e.kind = kind;
        return static_cast<Handle>(i);
    }
    return -1;
}

}  // namespace

Handle addDirectory(const std::filesystem::path& dir) {
    if (dir.empty())
        return -1;
    return add(kDirectory, dir, "");
}

Handle addTempSiblings(const std::filesystem::path& target) {
    if (target.filename().empty())
        return -1;
    const std::filesystem::path parent =
        target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    return add(kSiblings, parent, target.filename().string() + ".");
}

void remove(Handle handle) {
    if (handle >= 0 && static_cast<std::size_t>(handle) < kEntries)
        g_entries[handle].kind = kFree;
}

void run() noexcept {
    for (const Entry& e : g_entries) {
        const std::sig_atomic_t kind = e.kind;
        if (kind != kFree)
            clear(e, kind == kDirectory);
    }
}

}  // namespace Cli::ExitCleanup
