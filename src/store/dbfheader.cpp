/*
 * Converts a dBASE table header between a field list and its bytes. buildHeader writes the fixed
 * part, one descriptor per field and the terminator. Parsing runs in two steps: parseFixedPart
 * reads the leading bytes to learn the header size, the record size and the count.
 * parseDescriptors then reads the whole stored header to rebuild the fields with their record
 * offsets. Both parsers return a status instead of trusting the bytes, and usableRecords bounds
 * the stored count by what the file size can hold.
 */
#include "store/dbfheader.h"

#include <algorithm>
#include <cstring>

#include "store/dbfformat.h"
#include "store/dbfschema.h"

namespace Store {

using namespace DbfFormat;

// Writes the lowest byte first, so 0x12345678 is stored as 78 56 34 12.
void putLe32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}
uint32_t getLe32(const uint8_t* at) {
    // The top byte is widened to uint32_t before the 24-bit shift, so the shift is not done in
    // int.
    return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<uint32_t>(at[3]) << 24);
}
void putLe16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}
uint16_t getLe16(const uint8_t* at) {
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

bool hasMemoField(const std::vector<DbfField>& fields) {
    return std::any_of(fields.begin(), fields.end(),
                       [](const DbfField& f) { return f.type == 'M'; });
}

std::vector<uint8_t> buildHeader(const std::vector<DbfField>& fields, uint32_t recordCount,
                                 int year, int month, int day) {
    // The header holds the fixed part, one descriptor per field and one byte for the terminator
    // written at the end.
    const size_t headerSize = kHeaderPrefix + kDescriptorSize * fields.size() + 1;
    std::vector<uint8_t> h(headerSize, 0);
    h[kVersionOffset] = hasMemoField(fields) ? kVersionMemo : kVersionPlain;
    h[kDateOffset] = static_cast<uint8_t>(year - 1900);  // dBASE counts years from 1900
    h[kDateOffset + 1] = static_cast<uint8_t>(month);
    h[kDateOffset + 2] = static_cast<uint8_t>(day);
    putLe32(&h[kCountOffset], recordCount);
    putLe16(&h[kHeaderSizeOffset], static_cast<uint16_t>(headerSize));
    putLe16(&h[kRecordSizeOffset], static_cast<uint16_t>(recordSizeOf(fields)));
    uint8_t* d = &h[kHeaderPrefix];
    for (const DbfField& f : fields) {
        // Names longer than kMaxNameLength are cut. Shorter names keep the vector's zero fill
        // after them, which readDescriptor's strnlen stops at.
        std::memcpy(d + kNameOffset, f.name.data(), std::min(f.name.size(), kMaxNameLength));
        d[kTypeOffset] = static_cast<uint8_t>(f.type);
        d[kLengthOffset] = static_cast<uint8_t>(f.length);
        d[kDecimalsOffset] = static_cast<uint8_t>(f.decimals);
        d += kDescriptorSize;
    }
    h[headerSize - 1] = kDescriptorEnd;
    return h;
}

DbfHeaderStatus parseFixedPart(const uint8_t* data, size_t size, DbfHeader& out) {
    if (size < kHeaderPrefix)
        return DbfHeaderStatus::NotDatabase;
    out.version = data[kVersionOffset];
    // The dBASE III/IV family keeps 3 in the low bits (0x03, 0x83, 0x8B, ...).
    if ((out.version & 0x07) != 0x03)
        return DbfHeaderStatus::NotDatabase;
    out.recordCount = getLe32(data + kCountOffset);
    out.headerSize = getLe16(data + kHeaderSizeOffset);
    out.recordSize = getLe16(data + kRecordSizeOffset);
    // A header must hold at least the fixed part and the terminator, and a record must hold at
    // least the flag byte and one field byte.
    if (out.headerSize < kHeaderPrefix + 1 || out.recordSize < 2)
        return DbfHeaderStatus::NotDatabase;
    return DbfHeaderStatus::Ok;
}

namespace {

DbfField readDescriptor(const uint8_t* d) {
    DbfField f;
    const char* name = reinterpret_cast<const char*>(d + kNameOffset);
    // strnlen stops at the first zero, so a name that fills all kMaxNameLength bytes is read
    // without needing a terminator.
    f.name.assign(name, strnlen(name, kMaxNameLength));
    f.type = static_cast<char>(d[kTypeOffset]);
    f.length = d[kLengthOffset];
    f.decimals = d[kDecimalsOffset];
    return f;
}

}  // namespace

DbfHeaderStatus parseDescriptors(const uint8_t* data, size_t size, DbfHeader& out) {
    out.fields.clear();
    size_t pos = kHeaderPrefix;
    // Offsets start at 1 because byte 0 of each record is the flag byte. For example, fields of
    // lengths 10 and 5 get offsets 1 and 11, and the final offset 16 must equal recordSize.
    int offset = 1;
    // Descriptors run until the terminator; one that would cross the header is damage.
    while (pos < size && data[pos] != kDescriptorEnd) {
        // Reaching kMaxFields is reported as FieldCount rather than as a damaged header.
        if (pos + kDescriptorSize > size || out.fields.size() >= kMaxFields)
            return out.fields.size() >= kMaxFields ? DbfHeaderStatus::FieldCount
                                                   : DbfHeaderStatus::NotDatabase;
        DbfField f = readDescriptor(data + pos);
        // A zero-length field would give two fields the same offset, so it is treated as damage.
        if (f.length == 0)
            return DbfHeaderStatus::NotDatabase;
        f.offset = offset;
        offset += f.length;
        out.fields.push_back(std::move(f));
        pos += kDescriptorSize;
    }
    // The loop reached the end of the header without meeting the terminator.
    if (pos >= size)
        return DbfHeaderStatus::NotDatabase;
    if (out.fields.empty())
        return DbfHeaderStatus::FieldCount;
    // The stored record size must equal the flag byte plus every field length, as summed in
    // offset.
    if (offset != out.recordSize)
        return DbfHeaderStatus::NotDatabase;
    return DbfHeaderStatus::Ok;
}

uint32_t usableRecords(const DbfHeader& header, uint64_t fileSize) {
    // Example: headerSize 97, recordSize 20 and fileSize 500 give (500 - 97) / 20 = 20 whole
    // records. The result is then capped at the stored recordCount, so a count of 25 yields 20.
    if (fileSize <= header.headerSize || header.recordSize == 0)
        return 0;
    const uint64_t whole = (fileSize - header.headerSize) / header.recordSize;
    return static_cast<uint32_t>(std::min<uint64_t>(whole, header.recordCount));
}

}  // namespace Store
