#pragma once
// DbfHeader: the table header (fixed part, field descriptors, terminator) as bytes and
// back. The parser trusts nothing in the bytes: it returns a status, and the sizes it
// accepts always describe data that lies inside the header it was given.

#include <cstdint>
#include <string>
#include <vector>

#include "store/tzdbf.h"

namespace Store {

struct DbfHeader {
    uint8_t version = 0;           // 0x03, or 0x8B with a memo file
    uint32_t recordCount = 0;      // as stored; see usableRecords()
    uint16_t headerSize = 0;       // bytes before the first record
    uint16_t recordSize = 0;       // flag byte + field lengths
    std::vector<DbfField> fields;  // in record order, offsets filled in
};

enum class DbfHeaderStatus {
    Ok,
    NotDatabase,  // wrong version, sizes that disagree, a descriptor out of place
    FieldCount,   // no fields, or more than a table may have
};

// Bytes of a new header for these fields (count 0 or as given, date of `year`-`month`-
// `day`). The version byte is 0x8B when a field is a memo, else 0x03.
std::vector<uint8_t> buildHeader(const std::vector<DbfField>& fields, uint32_t recordCount,
                                 int year, int month, int day);

// Reads the fixed part (32 bytes) only: header and record sizes and the count.
DbfHeaderStatus parseFixedPart(const uint8_t* data, size_t size, DbfHeader& out);

// Reads the whole header (`size` = the stored header size) into `out`, which
// parseFixedPart has filled.
DbfHeaderStatus parseDescriptors(const uint8_t* data, size_t size, DbfHeader& out);

// Records that the header promises and the file really holds in whole.
uint32_t usableRecords(const DbfHeader& header, uint64_t fileSize);

bool hasMemoField(const std::vector<DbfField>& fields);

// Writes a 32-bit little-endian value and reads one back.
void putLe32(uint8_t* at, uint32_t value);
uint32_t getLe32(const uint8_t* at);
void putLe16(uint8_t* at, uint16_t value);
uint16_t getLe16(const uint8_t* at);

}  // namespace Store
