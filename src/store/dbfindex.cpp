#include "store/dbfindex.h"

#include <algorithm>
#include <cstring>

namespace Store {

int comparePadded(std::string_view a, std::string_view b) {
    const size_t common = std::min(a.size(), b.size());
    if (common > 0) {
        const int c = std::memcmp(a.data(), b.data(), common);
        if (c != 0)
            return c;
    }
    // The shorter key continues with blanks.
    const std::string_view rest = a.size() > b.size() ? a.substr(common) : b.substr(common);
    const int sign = a.size() > b.size() ? 1 : -1;
    for (const char ch : rest) {
        const auto u = static_cast<unsigned char>(ch);
        if (u != ' ')
            return u > ' ' ? sign : -sign;
    }
    return 0;
}

namespace {

// Compares the first |prefix| bytes of the padded key with the prefix.
int compareToPrefix(std::string_view key, std::string_view prefix) {
    return comparePadded(key.substr(0, std::min(key.size(), prefix.size())), prefix);
}

}  // namespace

bool DbfIndex::Less::operator()(const Entry& a, const Entry& b) const {
    const int c = comparePadded(keyOf(a), keyOf(b));
    return c != 0 ? c < 0 : a.recNo < b.recNo;
}
bool DbfIndex::Less::operator()(const Entry& a, const Probe& p) const {
    return compareToPrefix(keyOf(a), p.key) < 0;
}
bool DbfIndex::Less::operator()(const Probe& p, const Entry& a) const {
    return compareToPrefix(keyOf(a), p.key) > 0;
}
bool DbfIndex::Less::operator()(const Entry& a, const Exact& x) const {
    const int c = comparePadded(keyOf(a), x.key);
    return c != 0 ? c < 0 : a.recNo < x.recNo;
}
bool DbfIndex::Less::operator()(const Exact& x, const Entry& a) const {
    const int c = comparePadded(x.key, keyOf(a));
    return c != 0 ? c < 0 : x.recNo < a.recNo;
}

DbfIndex::DbfIndex(int keyLength) : m_keyLength(keyLength), m_entries(Less{&m_arena}) {}

void DbfIndex::clear() {
    m_entries.clear();
    m_arena.clear();
}

std::string_view DbfIndex::normalise(std::string_view key) const {
    key = key.substr(0, static_cast<size_t>(m_keyLength));
    while (!key.empty() && key.back() == ' ')
        key.remove_suffix(1);
    return key;
}

void DbfIndex::insert(std::string_view key, uint32_t recNo) {
    key = normalise(key);
    m_entries.insert(Entry{m_arena.store(key), recNo, static_cast<uint8_t>(key.size())});
}

void DbfIndex::insertLast(std::string_view key, uint32_t recNo) {
    key = normalise(key);
    m_entries.emplace_hint(m_entries.end(),
                           Entry{m_arena.store(key), recNo, static_cast<uint8_t>(key.size())});
}

void DbfIndex::erase(std::string_view key, uint32_t recNo) {
    const auto it = m_entries.find(Exact{normalise(key), recNo});
    if (it != m_entries.end())
        m_entries.erase(it);
}

DbfIndex::Position DbfIndex::findPrefix(std::string_view prefix) const {
    return m_entries.lower_bound(Probe{prefix.substr(0, static_cast<size_t>(m_keyLength))});
}

bool DbfIndex::hasPrefix(Position pos, std::string_view prefix) const {
    if (pos == m_entries.end())
        return false;
    return compareToPrefix(keyAt(pos), prefix.substr(0, static_cast<size_t>(m_keyLength))) == 0;
}

DbfIndex::Position DbfIndex::findExact(std::string_view key, uint32_t recNo) const {
    return m_entries.find(Exact{normalise(key), recNo});
}

}  // namespace Store
