#pragma once
// UrlHistory: the start addresses searched, most recent first, kept in "mruurl.dat" in
// the data directory (Windows-1252 text, one per line). The address box shows it.
// load() at start-up, touch() when a search starts, save() when the window goes.
//
// Loading an unreadable file leaves the history empty and remembers not to save over
// it. save() throws std::runtime_error when the file cannot be written.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace App {

class UrlHistory {
public:
    explicit UrlHistory(std::filesystem::path file) : m_file(std::move(file)) {}

    void load();
    void save() const;
    // Puts a start address on top (trimmed; an entry equal without regard to case moves
    // up and keeps its spelling), dropping the last entry when the history then holds
    // more than maxLength. Returns the entry on top; nullopt for an empty text.
    std::optional<std::string> touch(const std::string& address, int maxLength);

    const std::vector<std::string>& entries() const { return m_entries; }

private:
    std::filesystem::path m_file;        // "mruurl.dat"
    std::vector<std::string> m_entries;  // most recent first
    bool m_unreadable = false;           // load failed: never save over the file
};

}  // namespace App
