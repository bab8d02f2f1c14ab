#pragma once
// AddressHistory: the start URLs searched before, most recent first, as the address box
// of the window and ornitrax-cli keep them in "mruurl.dat" in the data directory (one
// address per line, see listfiles.h). The owner loads it, touches it when a search
// begins and saves it; nothing here is written behind the owner's back.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "store/listfiles.h"

namespace Store {

class AddressHistory {
public:
    // The history file of a data directory.
    explicit AddressHistory(const std::filesystem::path& dataDir);

    // Reads the file; a missing one gives an empty history. Throws std::runtime_error
    // naming the file when it exists but cannot be read (the entries are then unchanged).
    void load();
    // Replaces the file with the entries. Throws std::runtime_error naming it on failure.
    void save() const;

    // A search begins with this address: trimmed; an entry equal to it without regard to
    // case moves to the top (its stored spelling kept), else it is inserted on top and,
    // beyond maxLength entries, the last one goes. Returns the entry now on top; nullopt
    // for a blank address, which changes nothing.
    std::optional<std::string> touch(std::string_view address, int maxLength);

    const StringList& entries() const { return m_entries; }
    const std::filesystem::path& file() const { return m_file; }

private:
    std::filesystem::path m_file;  // "mruurl.dat" in the data directory
    StringList m_entries;          // most recent first
};

}  // namespace Store
