#pragma once
// ExitCleanup: what must not outlive a process that is killed by a second Ctrl+C: the
// job's work directory and the half-written temporary file beside a job or list being
// saved ("<target>.XXXXXX", see Store::AtomicFile). Paths are registered ahead of time
// from normal code; run() removes them using only system calls that are safe inside a
// signal handler (open, getdents64, unlinkat, rmdir, close), so the handler of the second
// signal can call it right before the process dies.
//
// One process-wide list of a few entries. A registration that finds no free entry is
// dropped (the files then stay, as without the list).

#include <filesystem>

namespace Cli::ExitCleanup {

using Handle = int;  // -1: not registered

// A flat directory: its files and then the directory itself.
Handle addDirectory(const std::filesystem::path& dir);
// The temporary siblings of a file being replaced: "<name>.XXXXXX" beside it.
Handle addTempSiblings(const std::filesystem::path& target);
// Forgets an entry; -1 is ignored.
void remove(Handle handle);
// Removes what the entries name. Async-signal-safe.
void run() noexcept;

// Registers on construction, forgets on destruction.
class Scope {
public:
    explicit Scope(Handle handle) : m_handle(handle) {}
    ~Scope() { remove(m_handle); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    Handle m_handle;  // the registered entry
};

}  // namespace Cli::ExitCleanup
