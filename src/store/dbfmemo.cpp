/*
 * Creates and reads the memo file of a table. create() writes a lone header block, and open()
 * attaches an existing file. read() turns a block number into a byte offset and hands the bytes
 * from there to readBlockChain(), which picks the length rule from how the block starts. A missing
 * file leaves m_file closed. A closed file, block 0, an offset past the end or a read that throws
 * std::exception all give an empty string, so callers never get an error from a memo.
 */
#include "store/dbfmemo.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "store/dbfformat.h"
#include "store/dbfheader.h"
#include "text/ansi.h"

namespace Store {

using namespace DbfFormat;

// Only an extension in the last path component is replaced: in "data/t.dbf" the dot follows the
// slash, giving "data/t.dbt", while in "v1.2/t" the dot lies before the slash, so ".dbt" is
// appended, giving "v1.2/t.dbt".
std::string memoPathFor(const std::string& tablePath) {
    const size_t slash = tablePath.rfind('/');
    const size_t dot = tablePath.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return tablePath + ".dbt";
    return tablePath.substr(0, dot) + ".dbt";
}

void DbfMemo::create(const std::string& path, const std::string& tableBaseName) {
    std::vector<uint8_t> block(kMemoBlockSize, 0);
    // Block 0 is this header, so the first block free for text is 1.
    putLe32(&block[kMemoNextFreeOffset], 1);
    // The base name is upper-cased and cut to kMemoNameSize bytes; the rest of the name area stays
    // zero from the vector's initialisation.
    const std::string name = Text::toUpperAscii(tableBaseName).substr(0, kMemoNameSize);
    std::memcpy(&block[kMemoNameOffset], name.data(), name.size());
    block[kMemoMarkOffset] = 0x02;
    block[kMemoMarkOffset + 1] = 0x01;
    putLe16(&block[kMemoBlockSizeOffset], static_cast<uint16_t>(kMemoBlockSize));
    DbfFile file;
    file.open(path, DbfFile::Mode::Create, false);
    file.writeAt(0, block.data(), block.size());
}

void DbfMemo::open(const std::string& path, bool readOnly) {
    if (!DbfFile::exists(path))
        return;
    m_file.open(path, readOnly ? DbfFile::Mode::ReadOnly : DbfFile::Mode::ReadWrite, false);
}

std::string DbfMemo::read(uint32_t block) const {
    if (!m_file.isOpen() || block == 0)
        return {};
    try {
        const uint64_t size = m_file.size();
        // Block numbers scale by the block size: block 3 starts at byte 3 × kMemoBlockSize, which
        // is 1536 with 512-byte blocks.
        const uint64_t offset = static_cast<uint64_t>(block) * kMemoBlockSize;
        if (offset >= size)
            return {};
        return readBlockChain(offset, size);
    } catch (const std::exception&) {
        return {};  // a memo that cannot be read is shown as empty, not as a failed table
    }
}

// dBASE IV blocks announce their length; dBASE III ones end with 0x1A 0x1A.
std::string DbfMemo::readBlockChain(uint64_t offset, uint64_t fileSize) const {
    // read() has already ensured offset < fileSize, so the subtraction cannot wrap; at most
    // kMaxMemoText plus one block header is read.
    const size_t available =
        static_cast<size_t>(std::min<uint64_t>(fileSize - offset, kMaxMemoText + kMemoBlockHeader));
    std::string bytes(available, '\0');
    m_file.readAt(offset, bytes.data(), bytes.size());
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
    if (bytes.size() >= kMemoBlockHeader && getLe32(b) == kMemoBlockSignature) {
        const uint32_t stored = getLe32(b + 4);
        // The stored length counts the header too, so a stored value no larger than the header
        // means empty text; the result is also cut to the bytes actually read.
        const size_t text = stored > kMemoBlockHeader ? stored - kMemoBlockHeader : 0;
        return bytes.substr(kMemoBlockHeader, std::min(text, bytes.size() - kMemoBlockHeader));
    }
    // With no terminator, find gives npos and the min keeps the text to kMaxMemoText bytes.
    const size_t end = bytes.find("\x1A\x1A");
    return bytes.substr(0, std::min(end, kMaxMemoText));
}

}  // namespace Store
