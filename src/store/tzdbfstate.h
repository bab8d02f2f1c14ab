#pragma once
// The state of an open TTzDbf, shared by the files that implement it (lifecycle, editing,
// navigation). Not part of the store's interface.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "store/dbffile.h"
#include "store/dbfheader.h"
#include "store/dbfindex.h"
#include "store/dbfmemo.h"
#include "store/tzdbf.h"

namespace Store {

// One declared index of the open table.
struct OpenIndex {
    int order = 0;                    // as declared
    std::string path;                 // file beside the table
    std::string fieldName;            // as declared
    int field = 0;                    // position in the table's fields
    int tieField = -1;                // position of the field that orders equal keys
    std::unique_ptr<DbfIndex> index;  // the sorted keys

    std::string_view keyOf(const uint8_t* record, const std::vector<DbfField>& fields) const;
    uint32_t tieOf(const uint8_t* record, const std::vector<DbfField>& fields) const;
    void insert(const uint8_t* record, const std::vector<DbfField>& fields, uint32_t recNo);
    void erase(const uint8_t* record, const std::vector<DbfField>& fields, uint32_t recNo);
};

enum class EditMode {
    Browse,
    Insert,
    Edit,
};

struct TTzDbf::State {
    DbfDeclaration decl;             // copy taken at open
    DbfFile file;                    // the ".dbf", locked when exclusive
    DbfMemo memo;                    // the ".dbt", when the table has memo fields
    DbfHeader header;                // as read at open
    uint32_t count = 0;              // records in the file
    std::vector<uint8_t> deleted;    // one flag per record: 1 when marked deleted
    std::vector<OpenIndex> indexes;  // in declaration order
    int order = 0;                   // selected order; 0 = physical
    uint32_t recNo = 0;              // current record; 0 = none
    bool eof = true;                 // flags of the last move
    bool bof = true;
    bool cursorValid = false;             // `cursor` is recNo's entry in the selected index
    DbfIndex::Position cursor{};          // valid only with cursorValid
    mutable std::vector<uint8_t> record;  // the current record's bytes, read on demand
    mutable uint32_t loaded = 0;          // record number held in `record`; 0 = none
    EditMode mode = EditMode::Browse;     // insert/edit in progress
    std::vector<uint8_t> editing;         // the record being inserted or edited
    bool changed = false;                 // the header's date needs writing at close

    bool oem() const { return decl.TableLanguage == DbfLanguage::OEM; }
    bool visible(uint32_t rec) const { return !(decl.HideDeletedRecs && deleted[rec - 1]); }
    uint64_t offsetOf(uint32_t rec) const {
        return header.headerSize + uint64_t{rec - 1} * header.recordSize;
    }
    // The current record's bytes (the edit buffer while editing); null when none.
    const uint8_t* current() const;
    // The selected index; null in order 0.
    OpenIndex* selected();
    int fieldIndex(std::string_view name) const;
    void writeCount();
    // Reads every record once: deleted flags and the keys of `rebuild` indexes.
    void scanRecords(const std::vector<OpenIndex*>& rebuild);
    // Calls `visit(recNo, bytes)` for every record in physical order, reading in blocks.
    void forEachRecordBlock(const std::function<void(uint32_t, const uint8_t*)>& visit) const;
};

// "The table is open" and "it may be written" checks shared by the operations.
TTzDbf::State& requireOpen(const std::unique_ptr<TTzDbf::State>& state);
TTzDbf::State& requireWritable(const std::unique_ptr<TTzDbf::State>& state);

}  // namespace Store
