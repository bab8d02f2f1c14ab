#pragma once
// DbfError: the one exception type of the record tables. Its text is what the user sees in
// the error box, so the fixed texts below keep their exact wording; callers may compare
// what() with them.

#include <stdexcept>
#include <string>

namespace Store {

class DbfError : public std::runtime_error {
public:
    explicit DbfError(const std::string& message) : std::runtime_error(message) {}
};

namespace DbfMessages {

// Appended to the file name: the header does not describe a table we can read.
inline constexpr const char* kNotADatabase = " is not a dBASE database.";
inline constexpr const char* kFieldCount = "Number of fields is out of range";
inline constexpr const char* kKeyLength = "Incorrect key length: Must be 1 to 100.";
inline constexpr const char* kFindNaturalOrder =
    "Cannot use Find() with index order 0 (natural order) [Find]";
// Appended to the file name: another program (or another table object) holds it.
inline constexpr const char* kInUse = " is in use by another program.";
inline constexpr const char* kNotActive = "Table is not open";
inline constexpr const char* kNotEditing = "Table is not in edit or insert mode";
inline constexpr const char* kReadOnly = "Cannot modify a read-only table";
inline constexpr const char* kNoRecord = "No current record";
inline constexpr const char* kRecordRange = "Record number out of range";
inline constexpr const char* kOrderRange = "Index order out of range";
inline constexpr const char* kMemoWrite = "Memo text cannot be stored in this table";
inline constexpr const char* kTooManyRecords = "Table is full";
inline constexpr const char* kNoKeyPair = "The selected index has no second field";

}  // namespace DbfMessages

}  // namespace Store
