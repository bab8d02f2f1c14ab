#pragma once
// The index files (".ndx", ".ntx" by the table's declaration; the bytes are this
// program's own, see DBF_FORMAT.md). A saved index is trusted only when it was closed
// cleanly, names the same key, and matches the table's record count, size and
// modification time; anything else makes loadIndexFile() fail, and the table rebuilds
// the index from its records. Saving writes a new file and renames it over the old one.

#include <cstdint>
#include <string>

#include "store/dbfindex.h"

namespace Store {

// What an index file must agree with to be trusted.
struct DbfIndexStamp {
    std::string fieldName;        // key field, as declared
    uint32_t recordCount = 0;     // records of the table
    uint64_t tableSize = 0;       // bytes of the table file
    int64_t tableModifiedNs = 0;  // modification time of the table file
};

enum class DbfIndexLoad {
    Loaded,
    Missing,
    Stale,    // left open by a program that did not close it, or the table changed
    Damaged,  // bytes that do not form a valid index
};

// Replaces `index` with the file's entries when the file is trustworthy.
DbfIndexLoad loadIndexFile(const std::string& path, const DbfIndexStamp& stamp, DbfIndex& index);

// Writes the whole index, marked closed when `clean`, else marked open (contents ignored
// by the next load). Throws DbfError; the previous file then stays as it was.
void saveIndexFile(const std::string& path, const DbfIndexStamp& stamp, const DbfIndex& index,
                   bool clean);

// Marks an existing, loaded index file as open, so that a crash leaves it untrusted.
void markIndexFileOpen(const std::string& path);

}  // namespace Store
