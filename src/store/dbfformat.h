#pragma once
// Byte layout of the ".dbf" table and ".dbt" memo files; DBF_FORMAT.md has the prose.
// All integers in both files are little-endian.

#include <cstddef>
#include <cstdint>

namespace Store::DbfFormat {

// Table header, 32 bytes.
inline constexpr uint8_t kVersionPlain = 0x03;   // dBASE III PLUS, no memo
inline constexpr uint8_t kVersionMemo = 0x8B;    // dBASE IV with a ".dbt" memo file
inline constexpr size_t kVersionOffset = 0;      // 1 byte
inline constexpr size_t kDateOffset = 1;         // 3 bytes: year, month, day
inline constexpr size_t kCountOffset = 4;        // 4 bytes: records, deleted ones included
inline constexpr size_t kHeaderSizeOffset = 8;   // 2 bytes: bytes before the first record
inline constexpr size_t kRecordSizeOffset = 10;  // 2 bytes: flag byte + field lengths
inline constexpr size_t kHeaderPrefix = 32;      // the fixed part; reserved bytes are zero

// Field descriptor, 32 bytes each, in schema order after the fixed part.
inline constexpr size_t kDescriptorSize = 32;
inline constexpr size_t kNameOffset = 0;         // 11 bytes: name, zero-filled
inline constexpr size_t kNameSize = 11;          // room for 10 characters and a zero
inline constexpr size_t kMaxNameLength = 10;     // longest field name
inline constexpr size_t kTypeOffset = 11;        // 1 byte: 'C', 'N', 'M', ...
inline constexpr size_t kLengthOffset = 16;      // 1 byte: field length
inline constexpr size_t kDecimalsOffset = 17;    // 1 byte: decimal count
inline constexpr uint8_t kDescriptorEnd = 0x0D;  // after the last descriptor
inline constexpr size_t kMaxFields = 255;        // the record size must fit in 16 bits too

// Records and the end of the file.
inline constexpr uint8_t kLiveFlag = 0x20;     // ' ' first byte of a live record
inline constexpr uint8_t kDeletedFlag = 0x2A;  // '*' first byte of a deleted record
inline constexpr uint8_t kEndOfFile = 0x1A;    // after the last record

// Field widths we accept when reading and declaring.
inline constexpr int kMaxCharLength = 254;    // C: the length byte, minus the 255 some reject
inline constexpr int kMaxNumericLength = 20;  // N: enough for a 64-bit integer and sign
inline constexpr int kMemoLength = 10;        // M: block number as 10 digits

// Memo file, dBASE IV: 512-byte blocks, block 0 is the header.
inline constexpr size_t kMemoBlockSize = 512;
inline constexpr size_t kMemoNextFreeOffset = 0;  // 4 bytes: next free block, 1 when new
inline constexpr size_t kMemoNameOffset = 8;      // 8 bytes: table base name, zero-filled
inline constexpr size_t kMemoNameSize = 8;
inline constexpr size_t kMemoMarkOffset = 18;       // 2 bytes: 0x02 0x01
inline constexpr size_t kMemoBlockSizeOffset = 20;  // 2 bytes: block size
// A stored memo block starts with FF FF 08 00 and the 32-bit length of header + text.
inline constexpr uint32_t kMemoBlockSignature = 0x0008FFFF;
inline constexpr size_t kMemoBlockHeader = 8;
inline constexpr size_t kMaxMemoText = 1 << 20;  // longest memo text we read back

}  // namespace Store::DbfFormat
