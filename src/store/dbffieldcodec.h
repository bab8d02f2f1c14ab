#pragma once
// Field values in a record buffer: character fields left-aligned and blank-padded,
// numeric fields right-aligned decimal, memo fields a right-aligned block number. The
// record buffer always has the table's record size; these functions touch only the
// field's own bytes.

#include <cstdint>
#include <string>
#include <string_view>

#include "store/tzdbf.h"

namespace Store {

// The field's bytes without trailing blanks (numeric: without leading blanks either),
// converted from OEM when `oem`.
std::string decodeText(const uint8_t* record, const DbfField& field, bool oem);

// Stores `value` (converted to OEM when `oem`) left-aligned, cut to the field length.
void encodeText(uint8_t* record, const DbfField& field, std::string_view value, bool oem);

// The integer a numeric text holds: optional blanks and sign, digits, an optional
// fraction that is dropped. Anything else, or nothing, reads as 0; values beyond the
// 64-bit range are clamped.
long long parseInteger(std::string_view text);

// Stores `value` right-aligned with the field's decimals; a value too wide for the field
// is clamped to the widest one that fits, so a large number never fails a write.
void encodeInteger(uint8_t* record, const DbfField& field, long long value);

// Numeric text set through the string interface: blank stays blank, a number is stored
// as a number; anything else throws DbfError.
void encodeNumericText(uint8_t* record, const DbfField& field, std::string_view value);

// The raw bytes of a field as stored, trailing blanks removed (an index key).
std::string_view rawKey(const uint8_t* record, const DbfField& field);

}  // namespace Store
