#pragma once
// DbfIndex: the in-memory order of one index: (key, tie, record number) entries sorted
// by key, then by tie, then by record number. Keys are the field's stored bytes (OEM)
// without trailing blanks and compare as if blank-padded to the key length, the way dBASE
// compares character keys. The tie is 0, or for an index declared with a second field a
// hash of that field, so that a record with a given key and second field is found
// without walking every record that shares the key.
//
// Layout: a B+tree of sorted 4 KiB leaves that hold their keys inline (a slot array of
// offsets plus packed entries), found through a directory from each leaf's lowest entry.
// A lookup touches a few leaf cache lines instead of one scattered node per level, which
// keeps lookups and inserts flat at millions of keys. Insert, erase and lookup are
// O(log n). A Position stays valid until the index is next changed.

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

namespace Store {

// Three-way comparison of two keys as if both were blank-padded to the same length.
int comparePadded(std::string_view a, std::string_view b);

// The tie of a second field's value: a hash of its bytes without trailing blanks.
uint32_t tieHash(std::string_view value);

class DbfIndex {
public:
    struct Leaf;
    struct Position {
        const Leaf* leaf = nullptr;  // null at the end
        int slot = 0;                // entry within the leaf
        bool operator==(const Position&) const = default;
    };

    explicit DbfIndex(int keyLength);
    ~DbfIndex();
    DbfIndex(const DbfIndex&) = delete;
    DbfIndex& operator=(const DbfIndex&) = delete;

    int keyLength() const { return m_keyLength; }
    size_t size() const { return m_size; }
    void clear();

    // `key` is cut to the key length and its trailing blanks removed.
    void insert(std::string_view key, uint32_t recNo, uint32_t tie = 0);
    // Adds an entry known to sort after every present one (loading a saved index).
    void insertLast(std::string_view key, uint32_t recNo, uint32_t tie = 0);
    void erase(std::string_view key, uint32_t recNo, uint32_t tie = 0);

    // The first entry whose key begins with `prefix` (cut to the key length), or end().
    Position findPrefix(std::string_view prefix) const;
    bool hasPrefix(Position pos, std::string_view prefix) const;
    // The entry of this key, tie and record, or end().
    Position findExact(std::string_view key, uint32_t recNo, uint32_t tie = 0) const;
    // The first entry with exactly this key and tie, or end().
    Position findKeyTie(std::string_view key, uint32_t tie) const;

    Position begin() const;
    Position end() const { return {}; }
    Position next(Position pos) const;   // end() after the last entry
    Position prior(Position pos) const;  // end() before the first; prior(end()) is the last
    uint32_t recNoAt(Position pos) const;
    uint32_t tieAt(Position pos) const;
    std::string_view keyAt(Position pos) const;

private:
    // The lowest entry of a leaf when it was created. The first leaf's bound is below
    // everything, since no key is: a key may hold bytes below the blank.
    struct Bound {
        Bound(std::string_view k, uint32_t t, uint32_t r, bool low = false);
        std::string_view key() const { return {bytes, length}; }
        char bytes[100];  // the key inline, so a directory search touches one node
        uint8_t length;   // key bytes in use
        uint32_t tie;
        uint32_t recNo;
        bool lowest;  // the first leaf's
    };
    struct BoundLess {
        using is_transparent = void;
        bool operator()(const Bound& a, const Bound& b) const;
        template <typename Target>
        bool operator()(const Bound& a, const Target& t) const;  // a sorts below t
        template <typename Target>
        bool operator()(const Target& t, const Bound& a) const;  // t sorts below a
    };

    std::string_view normalise(std::string_view key) const;
    template <typename Target>
    Position lowerBound(const Target& target) const;
    Leaf* leafFor(std::string_view key, uint32_t tie, uint32_t recNo) const;
    Leaf* addLeafAfter(Leaf* before, Bound bound);
    void split(Leaf* leaf);
    void unlink(Leaf* leaf);

    int m_keyLength;                                // the key field's length, 1..100
    size_t m_size = 0;                              // entries
    std::map<Bound, Leaf*, BoundLess> m_directory;  // every leaf by its bound
    Leaf* m_first = nullptr;                        // leaves in order, linked both ways
    Leaf* m_last = nullptr;
};

}  // namespace Store
