/*
 * Turns a table's text declarations into DbfField and DbfIndexDeclaration values. Each string is
 * split at commas with blanks trimmed, and every number must be a complete decimal int. Field
 * offsets are assigned in declaration order, starting after the flag byte.
 * parseFieldDeclarations() runs checkFieldLimits() over the whole list only after every field has
 * parsed, so a bad single declaration and a bad schema both end in DbfError. Field names are
 * matched without regard to ASCII letter case.
 */
#include "store/dbfschema.h"

#include <charconv>

#include "store/dbferror.h"
#include "store/dbfformat.h"
#include "text/ansi.h"

namespace Store {
namespace {

// Always yields one more part than there are commas: "a,,b" gives "a", "" and "b", and an empty
// input gives one empty part.
std::vector<std::string> splitCommas(std::string_view s) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t comma = s.find(',', start);
        // On the last part comma is npos, and npos - start is large enough for substr to take the
        // rest of the text.
        parts.push_back(Text::Trim(s.substr(start, comma - start)));
        if (comma == std::string_view::npos)
            return parts;
        start = comma + 1;
    }
}

int toNumber(const std::string& text, const std::string& declaration) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number must fill the whole text: "12" passes, while "12x", "-" and a value beyond int
    // throw.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        throw DbfError("Invalid declaration \"" + declaration + "\"");
    return value;
}

DbfField parseField(const std::string& declaration) {
    const std::vector<std::string> parts = splitCommas(declaration);
    if (parts.size() != 4 || parts[0].empty() || parts[1].size() != 1)
        throw DbfError("Invalid field declaration \"" + declaration + "\"");
    DbfField f;
    f.name = parts[0];
    f.type = Text::upperAscii(parts[1][0]);
    f.length = toNumber(parts[2], declaration);
    f.decimals = toNumber(parts[3], declaration);
    // A declared length for 'M' is still parsed for validity but then replaced, so "NOTE,M,0,0"
    // gets kMemoLength bytes in the record.
    if (f.type == 'M')
        f.length = DbfFormat::kMemoLength;  // the block number, always
    return f;
}

bool lengthFits(const DbfField& f) {
    switch (f.type) {
        case 'C':
            return f.length >= 1 && f.length <= DbfFormat::kMaxCharLength;
        case 'N':
            // Decimals must leave room in the width: "N,5,2" fits, "N,2,2" does not.
            return f.length >= 1 && f.length <= DbfFormat::kMaxNumericLength && f.decimals >= 0 &&
                   f.decimals < f.length;
        case 'M':
            return true;
        default:
            return false;
    }
}

}  // namespace

namespace {

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Text::upperAscii(a[i]) != Text::upperAscii(b[i]))
            return false;
    return true;
}

}  // namespace

int findField(const std::vector<DbfField>& fields, std::string_view name) {
    for (size_t i = 0; i < fields.size(); ++i)
        if (sameName(fields[i].name, name))
            return static_cast<int>(i);
    return -1;
}

int recordSizeOf(const std::vector<DbfField>& fields) {
    // Starts at 1 for the flag byte that begins every record: fields of lengths 10 and 5 give a
    // record size of 16.
    int size = 1;
    for (const DbfField& f : fields)
        size += f.length;
    return size;
}

void checkFieldLimits(const std::vector<DbfField>& fields) {
    if (fields.empty() || fields.size() > DbfFormat::kMaxFields)
        throw DbfError(DbfMessages::kFieldCount);
    for (const DbfField& f : fields) {
        if (f.name.size() > DbfFormat::kMaxNameLength || !lengthFits(f))
            throw DbfError("Invalid field \"" + f.name + "\"");
    }
    // The record size must fit in 16 bits, so 0xFFFF is the largest accepted total.
    if (recordSizeOf(fields) > 0xFFFF)
        throw DbfError("Record size is out of range");
}

std::vector<DbfField> parseFieldDeclarations(const std::vector<std::string>& declarations) {
    std::vector<DbfField> fields;
    // Offsets accumulate from 1: fields of lengths 10 and 5 sit at offsets 1 and 11.
    int offset = 1;  // after the flag byte
    for (const std::string& d : declarations) {
        DbfField f = parseField(d);
        f.offset = offset;
        offset += f.length;
        fields.push_back(std::move(f));
    }
    checkFieldLimits(fields);
    return fields;
}

std::vector<DbfIndexDeclaration> parseIndexDeclarations(
    const std::vector<std::string>& declarations) {
    std::vector<DbfIndexDeclaration> indexes;
    for (const std::string& d : declarations) {
        const std::vector<std::string> parts = splitCommas(d);
        // Three parts give an index without tie field, four give one with it; a '/' in the file
        // name is refused, so the name cannot carry a directory part.
        if (parts.size() < 3 || parts.size() > 4 || parts[1].empty() || parts[2].empty() ||
            parts[1].find('/') != std::string::npos)
            throw DbfError("Invalid index declaration \"" + d + "\"");
        const int order = toNumber(parts[0], d);
        // Order 0 and negative orders are refused.
        if (order < 1)
            throw DbfError("Invalid index declaration \"" + d + "\"");
        indexes.push_back({order, parts[1], parts[2], parts.size() == 4 ? parts[3] : ""});
    }
    return indexes;
}

}  // namespace Store
