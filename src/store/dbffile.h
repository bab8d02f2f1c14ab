#pragma once
// DbfFile: a POSIX file descriptor with the few operations the table files need. Every
// failure throws DbfError with the file name and the system's reason; short reads are
// failures too, so a caller never works on bytes that were not there. The descriptor is
// closed by the destructor.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Store {

class DbfFile {
public:
    enum class Mode {
        ReadOnly,
        ReadWrite,
        Create,  // read-write; created empty, replacing any file of that name
    };

    DbfFile() = default;
    ~DbfFile();
    DbfFile(DbfFile&& other) noexcept;
    DbfFile& operator=(DbfFile&& other) noexcept;

    // Opens `path`; with `lock`, takes an exclusive lock or throws "<path> is in use...".
    void open(const std::string& path, Mode mode, bool lock);
    void close() noexcept;
    bool isOpen() const { return m_fd >= 0; }
    const std::string& path() const { return m_path; }

    uint64_t size() const;
    // Modification time in nanoseconds, for telling whether the file changed.
    int64_t modifiedNs() const;
    void readAt(uint64_t offset, void* buffer, size_t length) const;
    void writeAt(uint64_t offset, const void* buffer, size_t length);
    void truncate(uint64_t length);
    void sync();

    static bool exists(const std::string& path);

private:
    [[noreturn]] void fail(const char* what) const;

    int m_fd = -1;       // -1 when closed
    std::string m_path;  // for messages
};

// Renames `from` over `to` and makes the rename durable; throws DbfError on failure.
void replaceFile(const std::string& from, const std::string& to);

// The directory part of a path ("." when there is none).
std::string directoryOf(const std::string& path);

}  // namespace Store
