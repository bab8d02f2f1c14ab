/*
 * Loads and saves the address history through the list-file store; after a failed load, save()
 * writes nothing, so the unreadable file is never overwritten.
 */
#include "urlhistory.h"

#include "store/listfiles.h"

namespace App {

void UrlHistory::load() {
    try {
        m_entries = Store::loadListFile(m_file);
        m_unreadable = false;
    } catch (const std::exception&) {
        m_entries.clear();
        m_unreadable = true;
    }
}

void UrlHistory::save() const {
    if (!m_unreadable)
        Store::saveListFile(m_file, m_entries);
}

std::optional<std::string> UrlHistory::touch(const std::string& address, int maxLength) {
    return Store::addToHistory(m_entries, address, maxLength);
}

}  // namespace App
