/*
 * Keeps one index's entries in sorted leaves linked both ways, with a std::map directory from each
 * leaf's bound to that leaf. A lookup searches the directory first, through the transparent
 * BoundLess with an ExactTarget or PrefixTarget, to pick a leaf; a binary search over that leaf's
 * slot array then picks the entry. insert places an entry through leafFor and, when the leaf is
 * full, first compacts it and then splits it. insertLast only appends already-sorted entries, and
 * erase unlinks a leaf as soon as it is empty, so no leaf is left with zero entries. A Position is
 * a leaf pointer plus a slot, and next and prior step across the leaf links.
 */
#include "store/dbfindex.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <iterator>

namespace Store {

// Example: "AB" against "AB " returns 0, since the extra byte is a blank.
int comparePadded(std::string_view a, std::string_view b) {
    const size_t common = std::min(a.size(), b.size());
    if (common > 0) {
        const int c = std::memcmp(a.data(), b.data(), common);
        if (c != 0)
            return c;
    }
    // The shorter key continues with blanks.
    const std::string_view rest = a.size() > b.size() ? a.substr(common) : b.substr(common);
    // The sign says which side is longer, so the result is always reported from a's point of view.
    const int sign = a.size() > b.size() ? 1 : -1;
    for (const char ch : rest) {
        const auto u = static_cast<unsigned char>(ch);
        // A byte above the blank makes the longer side larger and a byte below makes it smaller.
        // For example, "AB" against "AB\x01" returns 1, because the padded "AB " beats "AB\x01".
        if (u != ' ')
            return u > ' ' ? sign : -sign;
    }
    return 0;
}

uint32_t tieHash(std::string_view value) {
    // Trailing blanks are stripped so that "SMITH" and "SMITH   " get the same tie, matching the
    // way keys compare as if padded.
    while (!value.empty() && value.back() == ' ')
        value.remove_suffix(1);
    uint32_t hash = 2166136261u;  // FNV-1a
    for (const char c : value)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

namespace {

// Compares the first |prefix| bytes of the padded key with the prefix.
int compareToPrefix(std::string_view key, std::string_view prefix) {
    // Cutting the key to the prefix length makes longer keys that share the prefix compare equal.
    // A key shorter than the prefix is padded with blanks, so a stored "AB" matches the prefix "AB
    // ".
    return comparePadded(key.substr(0, std::min(key.size(), prefix.size())), prefix);
}

// A whole entry to find or place.
struct ExactTarget {
    std::string_view key;
    uint32_t tie;
    uint32_t recNo;
    // Returns the sign of the entry (k, t, r) against the target, comparing key, then tie, then
    // record number, the same order the index keeps.
    int compare(std::string_view k, uint32_t t, uint32_t r) const {
        const int c = comparePadded(k, key);
        if (c != 0)
            return c;
        if (t != tie)
            return t < tie ? -1 : 1;
        return r == recNo ? 0 : (r < recNo ? -1 : 1);
    }
};

// Every entry whose key begins with the prefix.
struct PrefixTarget {
    std::string_view prefix;
    // Tie and record number are ignored, so every entry with the prefix compares equal and
    // lowerBound lands on the first of them.
    int compare(std::string_view k, uint32_t, uint32_t) const { return compareToPrefix(k, prefix); }
};

}  // namespace

// A leaf: entries sorted through `slots`, each slot the offset of an entry in `data`:
// record number (4 bytes), tie (4 bytes), key length (1 byte), key bytes. Erased
// entries leave holes that compact() squeezes out when room runs short.
struct DbfIndex::Leaf {
    static constexpr int kMaxSlots = 200;
    static constexpr int kDataBytes = 3600;  // with the rest, about 4 KiB
    static constexpr int kEntryHeader = 9;

    Leaf* prev = nullptr;
    Leaf* next = nullptr;
    // Kept so that unlink can drop this leaf's directory entry without searching for it.
    std::map<Bound, Leaf*, BoundLess>::iterator dir;  // this leaf's directory entry
    int count = 0;                                    // entries
    // Grows with every insert; removeAt leaves its bytes behind as holes until compact resets the
    // count.
    int used = 0;                                     // bytes of data written, holes too
    uint16_t slots[kMaxSlots];                        // entry offsets in order
    uint8_t data[kDataBytes];                         // packed entries

    const uint8_t* at(int slot) const { return data + slots[slot]; }
    uint32_t recNo(int slot) const { return load(at(slot)); }
    uint32_t tie(int slot) const { return load(at(slot) + 4); }
    std::string_view key(int slot) const {
        // The byte at offset 8 of an entry holds the key's length.
        return {reinterpret_cast<const char*>(at(slot) + kEntryHeader), at(slot)[8]};
    }
    // Copied with memcpy because entries are packed at arbitrary byte offsets with no alignment.
    static uint32_t load(const uint8_t* p) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }

    // The first slot whose entry does not sort below `t`.
    template <typename Target>
    int search(const Target& t) const {
        int lo = 0;
        int hi = count;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (t.compare(key(mid), tie(mid), recNo(mid)) < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }

    bool fits(size_t keyLength) const {
        // Example: with used at 3590, a 2-byte key does not fit, since 3590 + 9 + 2 exceeds 3600,
        // even if compacting would free room.
        return count < kMaxSlots && used + kEntryHeader + keyLength <= kDataBytes;
    }

    void insertAt(int slot, std::string_view k, uint32_t t, uint32_t r) {
        assert(fits(k.size()));  // callers make room first
        uint8_t* p = data + used;
        std::memcpy(p, &r, 4);
        std::memcpy(p + 4, &t, 4);
        p[8] = static_cast<uint8_t>(k.size());
        if (!k.empty())
            std::memcpy(p + kEntryHeader, k.data(), k.size());
        // Shifts the later slots up by one to open this slot; the entry's bytes themselves are
        // always appended at used.
        std::memmove(slots + slot + 1, slots + slot, sizeof(uint16_t) * (count - slot));
        slots[slot] = static_cast<uint16_t>(used);
        used += kEntryHeader + static_cast<int>(k.size());
        ++count;
    }

    void removeAt(int slot) {
        // Only the slot is removed; the entry's bytes stay in data as a hole still counted in
        // used.
        std::memmove(slots + slot, slots + slot + 1, sizeof(uint16_t) * (count - slot - 1));
        --count;
    }

    // Rewrites the entries without holes, in slot order.
    void compact() {
        // A separate buffer is used because slot order differs from byte order in data, so writing
        // in place could overwrite an entry before it is copied.
        uint8_t packed[kDataBytes];
        int at = 0;
        for (int i = 0; i < count; ++i) {
            const int size = kEntryHeader + data[slots[i] + 8];
            std::memcpy(packed + at, data + slots[i], static_cast<size_t>(size));
            slots[i] = static_cast<uint16_t>(at);
            at += size;
        }
        std::memcpy(data, packed, static_cast<size_t>(at));
        used = at;
    }
};

// Keys longer than 100 bytes are cut to fit bytes; m_keyLength is at most 100, so a normalised key
// always fits whole.
DbfIndex::Bound::Bound(std::string_view k, uint32_t t, uint32_t r, bool low)
    : length(static_cast<uint8_t>(std::min(k.size(), sizeof bytes))),
      tie(t),
      recNo(r),
      lowest(low) {
    if (length > 0)
        std::memcpy(bytes, k.data(), length);
}

bool DbfIndex::BoundLess::operator()(const Bound& a, const Bound& b) const {
    // The lowest bound sorts below every other bound and compares equal only to itself.
    if (a.lowest || b.lowest)
        return a.lowest && !b.lowest;
    // a sorts below b when a's entry compares below b's entry.
    return ExactTarget{b.key(), b.tie, b.recNo}.compare(a.key(), a.tie, a.recNo) < 0;
}

template <typename Target>
bool DbfIndex::BoundLess::operator()(const Bound& a, const Target& t) const {
    return a.lowest || t.compare(a.key(), a.tie, a.recNo) < 0;
}

template <typename Target>
bool DbfIndex::BoundLess::operator()(const Target& t, const Bound& a) const {
    return !a.lowest && t.compare(a.key(), a.tie, a.recNo) > 0;
}

DbfIndex::DbfIndex(int keyLength) : m_keyLength(keyLength) {}

DbfIndex::~DbfIndex() {
    clear();
}

void DbfIndex::clear() {
    for (Leaf* leaf = m_first; leaf;) {
        Leaf* next = leaf->next;
        delete leaf;
        leaf = next;
    }
    m_first = m_last = nullptr;
    m_directory.clear();
    m_size = 0;
}

std::string_view DbfIndex::normalise(std::string_view key) const {
    key = key.substr(0, static_cast<size_t>(m_keyLength));
    while (!key.empty() && key.back() == ' ')
        key.remove_suffix(1);
    return key;
}

// The leaf whose range holds the entry: the last one whose bound is not above it.
DbfIndex::Leaf* DbfIndex::leafFor(std::string_view key, uint32_t tie, uint32_t recNo) const {
    // upper_bound never returns begin here, because the first leaf's lowest bound sorts below
    // every target, so std::prev always has a leaf to step back to.
    return std::prev(m_directory.upper_bound(ExactTarget{key, tie, recNo}))->second;
}

template <typename Target>
DbfIndex::Position DbfIndex::lowerBound(const Target& target) const {
    if (!m_first)
        return end();
    // lower_bound followed by prev gives the last leaf whose bound sorts strictly below the
    // target. Entries matching a prefix can sit in that earlier leaf even when the next leaf's
    // bound also matches, so the search starts there to reach the first match.
    const Leaf* leaf = std::prev(m_directory.lower_bound(target))->second;
    const int slot = leaf->search(target);
    if (slot < leaf->count)
        return {leaf, slot};
    // When every entry in the leaf sorts below the target, the first candidate is slot 0 of the
    // next leaf. That slot always exists because no leaf is ever left empty.
    return leaf->next ? Position{leaf->next, 0} : end();
}

DbfIndex::Leaf* DbfIndex::addLeafAfter(Leaf* before, Bound bound) {
    Leaf* leaf = new Leaf;
    const auto [dir, added] = m_directory.emplace(std::move(bound), leaf);
    assert(added);  // a new leaf's lowest entry is no other leaf's bound
    leaf->dir = dir;
    leaf->prev = before;
    leaf->next = before ? before->next : m_first;
    (leaf->next ? leaf->next->prev : m_last) = leaf;
    (before ? before->next : m_first) = leaf;
    return leaf;
}

// Moves the upper half of a full leaf into a new leaf after it.
void DbfIndex::split(Leaf* leaf) {
    // Example: a full leaf of 200 entries keeps slots 0..99 and moves slots 100..199 to the new
    // leaf.
    const int half = leaf->count / 2;
    // The new leaf's bound is its first moved entry, so its directory range starts exactly where
    // the old leaf's range now ends.
    Leaf* upper = addLeafAfter(leaf, Bound(leaf->key(half), leaf->tie(half), leaf->recNo(half)));
    for (int i = half; i < leaf->count; ++i)
        upper->insertAt(i - half, leaf->key(i), leaf->tie(i), leaf->recNo(i));
    leaf->count = half;
    // Compacting reclaims the bytes of the moved entries, which truncating count alone leaves in
    // data.
    leaf->compact();
}

void DbfIndex::unlink(Leaf* leaf) {
    m_directory.erase(leaf->dir);
    (leaf->prev ? leaf->prev->next : m_first) = leaf->next;
    (leaf->next ? leaf->next->prev : m_last) = leaf->prev;
    if (!leaf->prev && m_first) {  // the new first leaf takes the lowest bound
        m_directory.erase(m_first->dir);
        m_first->dir = m_directory.emplace(Bound({}, 0, 0, true), m_first).first;
    }
    delete leaf;
}

void DbfIndex::insert(std::string_view key, uint32_t recNo, uint32_t tie) {
    key = normalise(key);
    // The first leaf is given the lowest bound so that leafFor always finds a leaf.
    if (!m_first)
        addLeafAfter(nullptr, Bound({}, 0, 0, true));
    Leaf* leaf = leafFor(key, tie, recNo);
    if (!leaf->fits(key.size())) {
        // Compacting is tried first because holes left by erases may already give enough room
        // without a split.
        leaf->compact();
        if (!leaf->fits(key.size())) {
            split(leaf);
            // After the split the entry may belong to the new upper leaf, so the leaf is looked up
            // again.
            leaf = leafFor(key, tie, recNo);
        }
    }
    leaf->insertAt(leaf->search(ExactTarget{key, tie, recNo}), key, tie, recNo);
    ++m_size;
}

void DbfIndex::insertLast(std::string_view key, uint32_t recNo, uint32_t tie) {
    key = normalise(key);
    if (!m_last)
        addLeafAfter(nullptr, Bound({}, 0, 0, true));
    // The input arrives in order, so a full last leaf is neither compacted nor split. The new
    // leaf's bound is simply the entry being appended.
    if (!m_last->fits(key.size()))
        addLeafAfter(m_last, Bound(key, tie, recNo));
    m_last->insertAt(m_last->count, key, tie, recNo);
    ++m_size;
}

void DbfIndex::erase(std::string_view key, uint32_t recNo, uint32_t tie) {
    const Position pos = findExact(key, recNo, tie);
    if (pos == end())
        return;
    Leaf* leaf = const_cast<Leaf*>(pos.leaf);
    leaf->removeAt(pos.slot);
    --m_size;
    // Empty leaves are unlinked immediately, which keeps the rule that lowerBound and next rely on
    // when they use slot 0.
    if (leaf->count == 0)
        unlink(leaf);
}

DbfIndex::Position DbfIndex::findPrefix(std::string_view prefix) const {
    // The prefix is only cut to the key length, not stripped of blanks, so trailing blanks in it
    // still have to match.
    return lowerBound(PrefixTarget{prefix.substr(0, static_cast<size_t>(m_keyLength))});
}

bool DbfIndex::hasPrefix(Position pos, std::string_view prefix) const {
    if (pos == end())
        return false;
    return compareToPrefix(keyAt(pos), prefix.substr(0, static_cast<size_t>(m_keyLength))) == 0;
}

DbfIndex::Position DbfIndex::findExact(std::string_view key, uint32_t recNo, uint32_t tie) const {
    const ExactTarget target{normalise(key), tie, recNo};
    const Position pos = lowerBound(target);
    if (pos == end() || target.compare(keyAt(pos), tieAt(pos), recNoAt(pos)) != 0)
        return end();
    return pos;
}

DbfIndex::Position DbfIndex::findKeyTie(std::string_view key, uint32_t tie) const {
    key = normalise(key);
    // Record number 0 sorts at or below every record with the same key and tie, so lowerBound
    // lands on the first such entry, if there is one.
    const Position pos = lowerBound(ExactTarget{key, tie, 0});
    if (pos == end() || tieAt(pos) != tie || comparePadded(keyAt(pos), key) != 0)
        return end();
    return pos;
}

DbfIndex::Position DbfIndex::begin() const {
    return m_first ? Position{m_first, 0} : end();
}

DbfIndex::Position DbfIndex::next(Position pos) const {
    if (pos.slot + 1 < pos.leaf->count)
        return {pos.leaf, pos.slot + 1};
    return pos.leaf->next ? Position{pos.leaf->next, 0} : end();
}

DbfIndex::Position DbfIndex::prior(Position pos) const {
    if (pos == end())
        return m_last ? Position{m_last, m_last->count - 1} : end();
    if (pos.slot > 0)
        return {pos.leaf, pos.slot - 1};
    return pos.leaf->prev ? Position{pos.leaf->prev, pos.leaf->prev->count - 1} : end();
}

uint32_t DbfIndex::recNoAt(Position pos) const {
    return pos.leaf->recNo(pos.slot);
}
uint32_t DbfIndex::tieAt(Position pos) const {
    return pos.leaf->tie(pos.slot);
}
std::string_view DbfIndex::keyAt(Position pos) const {
    return pos.leaf->key(pos.slot);
}

}  // namespace Store
