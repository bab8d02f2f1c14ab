#pragma once
// Replacing a file safely: the new contents go to a temporary file beside the target,
// which is renamed over the target only once everything is written and synced. A save
// that fails (disk full, unwritable directory) leaves the previous file untouched.
//
// A symbolic link is written through: the file it leads to is replaced (or created,
// when the link dangles), the link stays. A target that exists and is not a regular
// file (a FIFO, /dev/null, /dev/stdout) cannot be renamed over and is written straight
// into instead.
//
// Errors throw std::runtime_error("Unable to save <target>: <reason>"). Destroying an
// AtomicFile that was not committed removes the temporary file.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Store {

class AtomicFile {
public:
    explicit AtomicFile(std::filesystem::path target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void write(const void* data, std::size_t size);
    void write(std::string_view text) { write(text.data(), text.size()); }
    // Flushes, syncs and renames over the target.
    void commit();

    const std::filesystem::path& target() const { return m_target; }

private:
    void flushBuffer();
    [[noreturn]] void fail(int error);

    void openTempBeside(const std::filesystem::path& file);
    void openDirect();

    std::filesystem::path m_target;  // the name the caller gave
    std::filesystem::path m_final;   // the file replaced: m_target with its links followed
    std::string m_tempPath;          // the file being written; empty when writing directly
    int m_fd = -1;                   // open descriptor being written, -1 when closed
    std::vector<char> m_buffer;      // bytes not yet handed to the kernel
    bool m_committed = false;        // renamed into place
};

}  // namespace Store
