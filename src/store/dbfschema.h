#pragma once
// Parsing of a table's declaration: the "name,type,len,dec" field strings and the
// "order,file,field" index strings of a DbfDeclaration. Bad declarations are programming
// errors of the caller, but they still throw DbfError with a clear text.

#include <string>
#include <string_view>
#include <vector>

#include "store/tzdbf.h"

namespace Store {

// One entry of IndexList.
struct DbfIndexDeclaration {
    int order = 0;          // the number SetOrderTo selects, 1 or more
    std::string fileName;   // file name beside the table
    std::string fieldName;  // the key field
    std::string tieField;   // optional: orders records with equal keys (see FindKeyPair)
};

// Fields with their record offsets; throws DbfError on a malformed or oversized schema.
std::vector<DbfField> parseFieldDeclarations(const std::vector<std::string>& declarations);

// Index entries in declaration order; throws DbfError on a malformed entry.
std::vector<DbfIndexDeclaration> parseIndexDeclarations(
    const std::vector<std::string>& declarations);

// Position of the named field (case-insensitive), or -1.
int findField(const std::vector<DbfField>& fields, std::string_view name);

// Sum of the field lengths plus the flag byte.
int recordSizeOf(const std::vector<DbfField>& fields);

// Checks the limits every table must meet (field count, lengths, record size);
// throws DbfError naming the problem.
void checkFieldLimits(const std::vector<DbfField>& fields);

}  // namespace Store
