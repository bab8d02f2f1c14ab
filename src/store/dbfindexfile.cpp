/*
 * Saves a DbfIndex to a file of its own and loads it back, refusing any file that does not match
 * the table. A 56-byte header carries a state byte, the key length, the key field name, a stamp of
 * the table, an entry count and FNV-1a hashes; the entries follow in index order. saveIndexFile
 * writes a temporary file and then puts it at the real path. markIndexFileOpen sets the state byte
 * to open, and loadIndexFile reports any file not in the closed state as Stale until a clean save
 * rewrites it. On load, the header is checked against the stamp, and then the entries stream
 * through ChunkReader into DbfIndex::insertLast.
 */
#include "store/dbfindexfile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "store/dbferror.h"
#include "store/dbffile.h"
#include "store/dbfheader.h"
#include "text/ansi.h"

namespace Store {
namespace {

// Index file: a 56-byte header, then one entry per record in index order.
constexpr char kMagic[8] = {'O', 'R', 'N', 'X', 'I', 'D', 'X', '1'};
constexpr size_t kStateOffset = 8;      // 1 byte: 0 closed cleanly, 1 open
constexpr size_t kKeyLengthOffset = 9;  // 1 byte: key field length
constexpr size_t kFieldOffset = 12;     // 12 bytes: key field name, zero-filled
constexpr size_t kFieldSize = 12;
constexpr size_t kCountOffset = 24;       // 4 bytes: table record count
constexpr size_t kEntriesOffset = 28;     // 4 bytes: entry count
constexpr size_t kTableSizeOffset = 32;   // 8 bytes: table file size
constexpr size_t kTableTimeOffset = 40;   // 8 bytes: table modification time, ns
constexpr size_t kChecksumOffset = 48;    // 4 bytes: FNV-1a of the entry bytes
constexpr size_t kExpressionOffset = 52;  // 4 bytes: FNV-1a of the whole key expression
constexpr size_t kHeaderSize = 56;
// Entry: record number (4 bytes), tie (4 bytes), key length (1 byte), key bytes.
constexpr size_t kEntryPrefix = 9;
// 1 << 20 is 1 MiB.
constexpr size_t kBufferSize = 1 << 20;  // file I/O in pieces of this size

constexpr uint8_t kClosed = 0;
constexpr uint8_t kOpen = 1;

// The low 32 bits are stored first, matching the little-endian 32-bit helpers.
void putLe64(uint8_t* at, uint64_t v) {
    putLe32(at, static_cast<uint32_t>(v));
    putLe32(at + 4, static_cast<uint32_t>(v >> 32));
}
uint64_t getLe64(const uint8_t* at) {
    // The high half is widened to 64 bits before shifting, so it is not lost.
    return getLe32(at) | (uint64_t{getLe32(at + 4)} << 32);
}

struct Fnv1a {
    uint32_t hash = 2166136261u;
    void add(const uint8_t* p, size_t n) {
        for (size_t i = 0; i < n; ++i)
            hash = (hash ^ p[i]) * 16777619u;
    }
};

std::vector<uint8_t> headerBytes(const DbfIndexStamp& stamp, const DbfIndex& index,
                                 uint32_t entries, uint32_t checksum, bool clean) {
    std::vector<uint8_t> h(kHeaderSize, 0);
    std::memcpy(h.data(), kMagic, sizeof kMagic);
    h[kStateOffset] = clean ? kClosed : kOpen;
    h[kKeyLengthOffset] = static_cast<uint8_t>(index.keyLength());
    // The name is upper-cased and cut to 11 bytes, so the 12-byte slot always keeps at least one
    // zero byte.
    const std::string field = Text::toUpperAscii(stamp.fieldName).substr(0, kFieldSize - 1);
    std::memcpy(&h[kFieldOffset], field.data(), field.size());
    putLe32(&h[kCountOffset], stamp.recordCount);
    putLe32(&h[kEntriesOffset], entries);
    putLe64(&h[kTableSizeOffset], stamp.tableSize);
    putLe64(&h[kTableTimeOffset], static_cast<uint64_t>(stamp.tableModifiedNs));
    putLe32(&h[kChecksumOffset], checksum);
    // Hashing the full upper-case name makes names that agree in their first 11 bytes still differ
    // in the header.
    putLe32(&h[kExpressionOffset], tieHash(Text::toUpperAscii(stamp.fieldName)));
    return h;
}

// Reads a file front to back through a fixed buffer.
class ChunkReader {
public:
    // The file size is taken once, at construction.
    ChunkReader(const DbfFile& file, uint64_t offset) : m_file(file), m_offset(offset) {
        m_size = file.size();
    }
    bool read(uint8_t* out, size_t n) {
        while (n > 0) {
            // The buffer is refilled only when it is used up; a false result means the file ended
            // before n bytes were read.
            if (m_pos == m_buffer.size() && !refill())
                return false;
            const size_t take = std::min(n, m_buffer.size() - m_pos);
            std::memcpy(out, m_buffer.data() + m_pos, take);
            m_pos += take;
            out += take;
            n -= take;
        }
        return true;
    }
    // True only when both the buffer and the rest of the file are exhausted.
    bool atEnd() { return m_pos == m_buffer.size() && !refill(); }

private:
    bool refill() {
        if (m_offset >= m_size)
            return false;
        // The last piece may be shorter than kBufferSize.
        m_buffer.resize(static_cast<size_t>(std::min<uint64_t>(kBufferSize, m_size - m_offset)));
        m_file.readAt(m_offset, m_buffer.data(), m_buffer.size());
        m_offset += m_buffer.size();
        m_pos = 0;
        return true;
    }
    const DbfFile& m_file;
    uint64_t m_offset;
    uint64_t m_size = 0;
    std::vector<uint8_t> m_buffer;
    size_t m_pos = 0;
};

bool headerMatches(const uint8_t* h, const DbfIndexStamp& stamp, const DbfIndex& index) {
    const std::string field = Text::toUpperAscii(stamp.fieldName).substr(0, kFieldSize - 1);
    std::vector<uint8_t> name(kFieldSize, 0);
    std::memcpy(name.data(), field.data(), field.size());
    // Every stamp value must match. The entry count must also equal the table's record count,
    // since each record has exactly one entry.
    return std::memcmp(h, kMagic, sizeof kMagic) == 0 && h[kKeyLengthOffset] == index.keyLength() &&
           std::memcmp(h + kFieldOffset, name.data(), kFieldSize) == 0 &&
           getLe32(h + kCountOffset) == stamp.recordCount &&
           getLe32(h + kEntriesOffset) == stamp.recordCount &&
           getLe32(h + kExpressionOffset) == tieHash(Text::toUpperAscii(stamp.fieldName)) &&
           getLe64(h + kTableSizeOffset) == stamp.tableSize &&
           static_cast<int64_t>(getLe64(h + kTableTimeOffset)) == stamp.tableModifiedNs;
}

// Entries must be in strict key order and name every record exactly once.
bool readEntries(ChunkReader& in, uint32_t count, uint32_t checksum, DbfIndex& index) {
    // Sized count + 1 so that record numbers 1..count index the vector directly.
    std::vector<bool> seen(count + 1, false);
    Fnv1a fnv;
    uint8_t prefix[kEntryPrefix];
    // 256 bytes hold any key length that a single length byte can state.
    uint8_t key[256];
    std::string previous;
    uint32_t previousRec = 0;
    uint32_t previousTie = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (!in.read(prefix, kEntryPrefix))
            return false;
        const uint32_t rec = getLe32(prefix);
        const uint32_t tie = getLe32(prefix + 4);
        const uint8_t length = prefix[8];
        // count entries with distinct record numbers, each in 1..count, name every record exactly
        // once. For example, a count of 3 needs 1, 2 and 3 in some order.
        if (rec == 0 || rec > count || seen[rec] || length > index.keyLength())
            return false;
        if (!in.read(key, length))
            return false;
        const std::string_view k(reinterpret_cast<const char*>(key), length);
        if (i > 0) {
            // Entries must increase strictly in the index's own order (key, then tie, then record
            // number), because insertLast only appends.
            const int order = comparePadded(previous, k);
            if (order > 0)
                return false;
            if (order == 0 && (tie < previousTie || (tie == previousTie && rec <= previousRec)))
                return false;
        }
        seen[rec] = true;
        // The hash covers the same bytes, in the same order, that saveIndexFile hashed before
        // writing.
        fnv.add(prefix, kEntryPrefix);
        fnv.add(key, length);
        index.insertLast(k, rec, tie);
        previous.assign(k);
        previousRec = rec;
        previousTie = tie;
    }
    // atEnd rejects any bytes left over after the last entry.
    return in.atEnd() && fnv.hash == checksum;
}

}  // namespace

DbfIndexLoad loadIndexFile(const std::string& path, const DbfIndexStamp& stamp, DbfIndex& index) {
    // The index is cleared first, so every result other than Loaded leaves it empty.
    index.clear();
    if (!DbfFile::exists(path))
        return DbfIndexLoad::Missing;
    try {
        DbfFile file;
        file.open(path, DbfFile::Mode::ReadOnly, false);
        if (file.size() < kHeaderSize)
            return DbfIndexLoad::Damaged;
        uint8_t h[kHeaderSize];
        file.readAt(0, h, kHeaderSize);
        if (h[kStateOffset] != kClosed)
            return DbfIndexLoad::Stale;
        if (!headerMatches(h, stamp, index))
            return DbfIndexLoad::Stale;
        ChunkReader in(file, kHeaderSize);
        if (readEntries(in, stamp.recordCount, getLe32(h + kChecksumOffset), index))
            return DbfIndexLoad::Loaded;
    } catch (const DbfError&) {
        // unreadable: treated as damaged and rebuilt
    }
    // readEntries may have appended part of the entries before it failed.
    index.clear();
    return DbfIndexLoad::Damaged;
}

void saveIndexFile(const std::string& path, const DbfIndexStamp& stamp, const DbfIndex& index,
                   bool clean) {
    const std::string temporary = path + ".tmp";
    try {
        DbfFile file;
        file.open(temporary, DbfFile::Mode::Create, false);
        std::vector<uint8_t> buffer;
        // One entry adds at most 9 + 255 bytes, so a buffer flushed once it reaches kBufferSize
        // stays within this reservation.
        buffer.reserve(kBufferSize + 512);
        uint64_t offset = kHeaderSize;
        Fnv1a fnv;
        uint32_t entries = 0;
        // When clean is false the loop writes no entries. The file then holds a header with 0
        // entries in the open state, which loadIndexFile reports as Stale.
        for (auto pos = index.begin(); clean && pos != index.end();
             pos = index.next(pos), ++entries) {
            const std::string_view key = index.keyAt(pos);
            uint8_t prefix[kEntryPrefix];
            putLe32(prefix, index.recNoAt(pos));
            putLe32(prefix + 4, index.tieAt(pos));
            prefix[8] = static_cast<uint8_t>(key.size());
            buffer.insert(buffer.end(), prefix, prefix + kEntryPrefix);
            buffer.insert(buffer.end(), key.begin(), key.end());
            if (buffer.size() < kBufferSize)
                continue;
            fnv.add(buffer.data(), buffer.size());
            file.writeAt(offset, buffer.data(), buffer.size());
            offset += buffer.size();
            buffer.clear();
        }
        // Hashes and writes whatever remains in the buffer below kBufferSize, which may be
        // nothing.
        fnv.add(buffer.data(), buffer.size());
        file.writeAt(offset, buffer.data(), buffer.size());
        // The header is written last, once the entry count and the checksum are known.
        const std::vector<uint8_t> h = headerBytes(stamp, index, entries, fnv.hash, clean);
        file.writeAt(0, h.data(), h.size());
        file.sync();
        file.close();
        // The file at path is replaced only in this last step, after the temporary file has been
        // synced and closed.
        replaceFile(temporary, path);
    } catch (const DbfError&) {
        // On any error the temporary file is removed and the error is passed on.
        std::remove(temporary.c_str());
        throw;
    }
}

void markIndexFileOpen(const std::string& path) {
    DbfFile file;
    file.open(path, DbfFile::Mode::ReadWrite, false);
    const uint8_t open = kOpen;
    // Only the state byte is rewritten; the other header fields and the entries are left as they
    // are.
    file.writeAt(kStateOffset, &open, 1);
}

}  // namespace Store
