#pragma once
// DbfMemo: the ".dbt" memo file of a table with a memo field (dBASE IV layout, 512-byte
// blocks, block 0 the header). The program stores no memo text; it creates the file and
// reads back whatever text a block holds, never past the end of the file and never more
// than DbfFormat::kMaxMemoText bytes.

#include <cstdint>
#include <string>

#include "store/dbffile.h"

namespace Store {

class DbfMemo {
public:
    // Writes a new memo file holding only its header block.
    static void create(const std::string& path, const std::string& tableBaseName);

    // Opens an existing memo file; a missing file leaves the memo closed (texts read "").
    void open(const std::string& path, bool readOnly);
    void close() { m_file.close(); }
    bool isOpen() const { return m_file.isOpen(); }

    // The text of the memo starting at `block`; "" for block 0, a block outside the file
    // or a memo that cannot be read.
    std::string read(uint32_t block) const;

private:
    std::string readBlockChain(uint64_t offset, uint64_t fileSize) const;

    DbfFile m_file;  // open while the table is
};

// The memo file's path: the table's path with the extension "dbt".
std::string memoPathFor(const std::string& tablePath);

}  // namespace Store
