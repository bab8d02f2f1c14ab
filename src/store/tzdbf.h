#pragma once
// TTzDbf: one dBASE table (".dbf", dBASE III PLUS layout; dBASE IV memo file ".dbt" when the
// schema has a memo field) with its single-key index files. The job tables of a crawl and
// the DBF export of the e-mail list are such tables; DBF_FORMAT.md describes the bytes.
//
// Contract
// - Declare the table in a DbfDeclaration, then open(). While closed nothing touches the
//   disk; declaration() may be changed only while closed.
// - open() creates the table (and its memo and index files) when CreateIfNotFound is set
//   and the file is missing, locks it for exclusive use when Exclusive is set, loads or
//   rebuilds each index, selects order 0 (physical order) and moves to the first record.
//   open() on an open table does nothing.
// - close() writes the update date and the index files and releases the files; it never
//   throws away live or deleted records (only Pack() does). The destructor closes too,
//   swallowing errors; call close() yourself to see them.
// - Every failure throws Store::DbfError whose what() is the text to show the user
//   (dbferror.h). A damaged header gives "<file> is not a dBASE database."; a table whose
//   record count disagrees with the file size is read as far as whole records exist.
//   Nothing here reads or writes outside the table's data.
// - Text crosses this interface in Windows-1252; with DbfLanguage::OEM it is stored in
//   code page 850 (oemcodepage.h). Reads drop the trailing blanks of character fields.
// - Positioning follows the selected order (0 = physical, n = the index declared with
//   order n). first()/last() clear both flags unless the view is empty (then both are
//   set); next() past the end sets eof() and stays on the last record; prior() before the
//   start sets bof() and stays on the first. With HideDeletedRecs, navigation and Find()
//   skip records marked deleted; setRecNo() reaches any record.
// - Editing: insert() or edit(), setField*(), post(). insert() always appends physically
//   at the end; the new record becomes current. Setting a field outside insert/edit
//   throws. A string longer than the field is cut to the field length.
// - Find(key) needs order 1 or higher. It succeeds on the first key in index order that
//   begins with `key` (cut to the key length); there is no exact-match mode. Records
//   with equal keys follow each other in record order, or, when the index names a
//   second field, grouped by a hash of that field's value and then in record order.
// - Single thread; a TTzDbf is not shared between threads.
//
// Example (the e-mail table of a job):
//   Store::DbfDeclaration d;
//   d.DbfFileName = dir + "/emails.dbf";
//   d.DbfFields = {"email,C,50,0", "status,C,2,0"};
//   d.IndexList = {"1,emails.ntx,email"};
//   Store::TTzDbf t(d);
//   t.open();
//   for (t.first(); !t.eof(); t.next()) use(t.fieldAsString("email"));
//   t.close();

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Store {

// Code page of the character data in the file.
enum class DbfLanguage {
    ANSI,  // stored as given (Windows-1252)
    OEM,   // stored in code page 850, converted on every read and write
};

// When open() builds index files.
enum class DbfIndexCreation {
    WhenNotFound,  // build the missing (or damaged) ones; load the others
    Always,        // rebuild every index from the records
};

struct DbfDeclaration {
    std::string DbfFileName;                       // full path of the ".dbf" file
    std::vector<std::string> DbfFields;            // "name,type,len,dec"; types C, N, M
    std::vector<std::string> IndexList;            // "order,file,field"; file beside the table
    bool Exclusive = true;                         // lock the table against other openers
    DbfLanguage TableLanguage = DbfLanguage::OEM;  // code page of stored text
    bool HideDeletedRecs = false;                  // navigation and Find() skip deleted records
    bool CreateIfNotFound = true;                  // open() creates a missing table from DbfFields
    DbfIndexCreation CreateIndex = DbfIndexCreation::WhenNotFound;  // see above
    bool ReadOnly = false;  // no writes at all; index files are not written
};

// One column of the open table, as the file describes it.
struct DbfField {
    std::string name;  // up to 10 characters, as stored
    char type = 'C';   // 'C', 'N', 'M' (others are read as text)
    int length = 0;    // bytes in the record
    int decimals = 0;  // decimal count (N)
    int offset = 0;    // position in the record, after the flag byte
};

class TTzDbf {
public:
    explicit TTzDbf(DbfDeclaration declaration = {});
    ~TTzDbf();
    TTzDbf(const TTzDbf&) = delete;
    TTzDbf& operator=(const TTzDbf&) = delete;

    DbfDeclaration& declaration() { return m_declaration; }
    const DbfDeclaration& declaration() const { return m_declaration; }

    void open();
    void close();
    bool active() const;

    // Order 0 is physical order, n the index declared with order n. The record stays.
    void SetOrderTo(int order);
    int order() const;

    void first();
    void last();
    void next();
    void prior();
    bool eof() const;
    bool bof() const;

    // Physical record number of the current record, 1-based; 0 when there is none.
    uint32_t recNo() const;
    // Moves to the record with this physical number (deleted or not); throws when out of
    // range.
    void setRecNo(uint32_t recNo);
    // Records in the file, deleted ones included.
    uint32_t recordCount() const;

    void insert();
    void edit();
    void post();
    void cancel();

    // Field access by name (case-insensitive). Reading with no current record gives ""/0.
    // A numeric field that does not hold a number reads as 0; a memo reads its text.
    std::string fieldAsString(std::string_view name) const;
    long long fieldAsInteger(std::string_view name) const;
    void setFieldAsString(std::string_view name, std::string_view value);
    void setFieldAsInteger(std::string_view name, long long value);
    const std::vector<DbfField>& fields() const;

    // Marks the current record deleted; it keeps its place and number.
    void DeleteRec();
    bool Deleted() const;
    // Removes the deleted records and renumbers the rest. The new file replaces the old
    // one only when it is complete; on failure the old file stays and this throws.
    void Pack();
    // Looks `key` up in the selected index; see the contract above.
    bool Find(std::string_view key);
    // For an index declared with a second field ("order,file,field,field2"): moves to a
    // record not marked deleted whose key field equals `key` and whose second field
    // equals `value` (whole values, trailing blanks ignored). O(log n) however many
    // records share the key. Throws when the selected index has no second field.
    bool FindKeyPair(std::string_view key, std::string_view value);

    struct State;  // the open table; opaque outside the store

private:
    DbfDeclaration m_declaration;    // what to open
    std::unique_ptr<State> m_state;  // the open table; null while closed
};

}  // namespace Store
