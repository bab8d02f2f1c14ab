/*
 * Binds an address list to the history file of one data directory; loading, saving and touching
 * are handed to the list-file helpers, which do the reading, writing and reordering.
 */
#include "store/addresshistory.h"

namespace Store {

AddressHistory::AddressHistory(const std::filesystem::path& dataDir)
    : m_file(dataDir / kUrlHistoryFile) {}

void AddressHistory::load() {
    m_entries = loadListFile(m_file);
}

void AddressHistory::save() const {
    saveListFile(m_file, m_entries);
}

std::optional<std::string> AddressHistory::touch(std::string_view address, int maxLength) {
    return addToHistory(m_entries, address, maxLength);
}

}  // namespace Store
