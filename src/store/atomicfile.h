#pragma once
// Replacing a file safely: the new contents go to a temporary file beside the target,
// which is renamed over the target only once everything is written and synced. A save
// that fails (disk full, unwritable directory) leaves the previous file untouched.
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

    std::filesystem::path m_target;  // the file being replaced
    std::string m_tempPath;          // the file being written
    int m_fd = -1;                   // open descriptor of m_tempPath, -1 when closed
    std::vector<char> m_buffer;      // bytes not yet handed to the kernel
    bool m_committed = false;        // renamed into place
};

}  // namespace Store
