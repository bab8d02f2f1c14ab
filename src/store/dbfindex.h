#pragma once
// DbfIndex: the in-memory order of one index: (key, record number) pairs sorted by key,
// then by record number. Keys are the field's stored bytes (OEM) without trailing
// blanks and compare as if blank-padded to the key length, the way dBASE compares
// character keys. Insert, erase and lookup are O(log n). The table keeps it current;
// dbfindexfile.h saves and loads it.

#include <cstdint>
#include <set>
#include <string_view>

#include "store/keyarena.h"

namespace Store {

// Three-way comparison of two keys as if both were blank-padded to the same length.
int comparePadded(std::string_view a, std::string_view b);

class DbfIndex {
    struct Entry {
        uint64_t ref;    // key bytes in the arena
        uint32_t recNo;  // physical record number, 1-based
        uint8_t length;  // key length after trailing blanks are removed
    };
    struct Probe {
        std::string_view key;  // compared over its own length only
    };
    struct Exact {
        std::string_view key;  // whole key
        uint32_t recNo;
    };
    struct Less {
        using is_transparent = void;
        const KeyArena* arena;
        std::string_view keyOf(const Entry& e) const { return arena->view(e.ref, e.length); }
        bool operator()(const Entry& a, const Entry& b) const;
        bool operator()(const Entry& a, const Probe& p) const;
        bool operator()(const Probe& p, const Entry& a) const;
        bool operator()(const Entry& a, const Exact& x) const;
        bool operator()(const Exact& x, const Entry& a) const;
    };
    using Set = std::set<Entry, Less>;

public:
    using Position = Set::const_iterator;

    explicit DbfIndex(int keyLength);
    DbfIndex(DbfIndex&&) = delete;  // the set's comparator points at m_arena

    int keyLength() const { return m_keyLength; }
    size_t size() const { return m_entries.size(); }
    void clear();

    // `key` is cut to the key length and its trailing blanks removed.
    void insert(std::string_view key, uint32_t recNo);
    // Appends an entry known to sort after every present one (loading a saved index).
    void insertLast(std::string_view key, uint32_t recNo);
    void erase(std::string_view key, uint32_t recNo);

    // The first entry whose key begins with `prefix` (cut to the key length), or end().
    Position findPrefix(std::string_view prefix) const;
    bool hasPrefix(Position pos, std::string_view prefix) const;
    // The entry of this key and record, or end().
    Position findExact(std::string_view key, uint32_t recNo) const;

    Position begin() const { return m_entries.begin(); }
    Position end() const { return m_entries.end(); }
    uint32_t recNoAt(Position pos) const { return pos->recNo; }
    std::string_view keyAt(Position pos) const { return m_arena.view(pos->ref, pos->length); }

private:
    std::string_view normalise(std::string_view key) const;

    int m_keyLength;   // the key field's length, 1..100
    KeyArena m_arena;  // key bytes
    Set m_entries;     // sorted entries
};

}  // namespace Store
