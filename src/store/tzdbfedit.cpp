// TTzDbf records: field access, insert, edit, post and the deleted flag.
#include <cstdint>
#include <cstring>
#include <ctime>
#include <limits>

#include "store/dbferror.h"
#include "store/dbffieldcodec.h"
#include "store/dbfformat.h"
#include "store/dbfschema.h"
#include "store/oemcodepage.h"
#include "store/tzdbf.h"
#include "store/tzdbfstate.h"
#include "text/ansi.h"

namespace Store {

using namespace DbfFormat;

// Unlike the helpers in the unnamed namespace below, this function and requireWritable have
// external linkage, and Pack() in tzdbf.cpp calls requireWritable.
TTzDbf::State& requireOpen(const std::unique_ptr<TTzDbf::State>& state) {
    if (!state)
        throw DbfError(DbfMessages::kNotActive);
    return *state;
}

TTzDbf::State& requireWritable(const std::unique_ptr<TTzDbf::State>& state) {
    TTzDbf::State& s = requireOpen(state);
    if (s.decl.ReadOnly)
        throw DbfError(DbfMessages::kReadOnly);
    return s;
}

const uint8_t* TTzDbf::State::current() const {
    // During insert or edit, reads see the unposted edit buffer rather than the file.
    if (mode != EditMode::Browse)
        return editing.data();
    if (recNo == 0)
        return nullptr;
    // Only one record is cached, keyed by its number in loaded. Moving elsewhere and back rereads
    // it from disk. Because this method is const, record and loaded must be mutable members.
    if (loaded != recNo) {
        file.readAt(offsetOf(recNo), record.data(), record.size());
        loaded = recNo;
    }
    return record.data();
}

// A linear search for the index whose order matches the current one. Callers treat null as
// physical order.
OpenIndex* TTzDbf::State::selected() {
    for (OpenIndex& index : indexes)
        if (index.order == order)
            return &index;
    return nullptr;
}

int TTzDbf::State::fieldIndex(std::string_view name) const {
    const int i = findField(header.fields, name);
    if (i < 0)
        throw DbfError("Field '" + std::string(name) + "' not found");
    return i;
}

// The count, and the date of the last update, in place in the header.
void TTzDbf::State::writeCount() {
    // Seven bytes are written: three date bytes, then the 4-byte little-endian count, matching the
    // header's date and count fields.
    uint8_t fixed[8];
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    fixed[0] = static_cast<uint8_t>(t.tm_year);  // years since 1900
    fixed[1] = static_cast<uint8_t>(t.tm_mon + 1);
    fixed[2] = static_cast<uint8_t>(t.tm_mday);
    putLe32(fixed + 3, count);
    file.writeAt(kDateOffset, fixed, 7);
}

uint32_t TTzDbf::recNo() const {
    return m_state ? m_state->recNo : 0;
}
uint32_t TTzDbf::recordCount() const {
    return m_state ? m_state->count : 0;
}

const std::vector<DbfField>& TTzDbf::fields() const {
    return requireOpen(m_state).header.fields;
}

std::string TTzDbf::fieldAsString(std::string_view name) const {
    const State& s = requireOpen(m_state);
    const DbfField& f = s.header.fields[s.fieldIndex(name)];
    const uint8_t* rec = s.current();
    if (!rec)
        return {};
    if (f.type != 'M')
        return decodeText(rec, f, s.oem());
    // A memo field holds the memo block number as text. For example, "        12" reads block 12
    // from the memo file. A value that is 0 or less, or beyond 32 bits, reads as empty text.
    const long long block = parseInteger(decodeText(rec, f, false));
    if (block <= 0 || block > std::numeric_limits<uint32_t>::max())
        return {};
    const std::string text = s.memo.read(static_cast<uint32_t>(block));
    // The memo text is converted from the OEM code page the same way character fields are.
    return s.oem() ? oemToAnsi(text) : text;
}

long long TTzDbf::fieldAsInteger(std::string_view name) const {
    return parseInteger(fieldAsString(name));
}

namespace {

TTzDbf::State& requireEditing(const std::unique_ptr<TTzDbf::State>& state) {
    TTzDbf::State& s = requireOpen(state);
    if (s.mode == EditMode::Browse)
        throw DbfError(DbfMessages::kNotEditing);
    return s;
}

}  // namespace

void TTzDbf::setFieldAsString(std::string_view name, std::string_view value) {
    State& s = requireEditing(m_state);
    const DbfField& f = s.header.fields[s.fieldIndex(name)];
    if (f.type == 'N')
        return encodeNumericText(s.editing.data(), f, value);
    // Only blank text is accepted for a memo field. That writes blanks into the field and clears
    // the block reference.
    if (f.type == 'M' && !Text::Trim(value).empty())
        throw DbfError(DbfMessages::kMemoWrite);
    encodeText(s.editing.data(), f, f.type == 'M' ? std::string_view() : value, s.oem());
}

void TTzDbf::setFieldAsInteger(std::string_view name, long long value) {
    State& s = requireEditing(m_state);
    const DbfField& f = s.header.fields[s.fieldIndex(name)];
    if (f.type == 'N')
        return encodeInteger(s.editing.data(), f, value);
    if (f.type == 'M')
        throw DbfError(DbfMessages::kMemoWrite);
    // A non-numeric field such as 'C' gets the decimal text of the number, e.g. 42 becomes "42".
    encodeText(s.editing.data(), f, std::to_string(value), s.oem());
}

void TTzDbf::insert() {
    State& s = requireWritable(m_state);
    // A pending insert or edit is posted before the new one starts. A failed post therefore throws
    // before the new buffer is set up.
    if (s.mode != EditMode::Browse)
        post();
    // The check stops the count from wrapping past the largest 32-bit value.
    if (s.count == std::numeric_limits<uint32_t>::max())
        throw DbfError(DbfMessages::kTooManyRecords);
    // The new record starts as all blanks with the live flag. Nothing touches the file until
    // post().
    s.editing.assign(s.header.recordSize, ' ');
    s.editing[0] = kLiveFlag;
    s.mode = EditMode::Insert;
}

void TTzDbf::edit() {
    State& s = requireWritable(m_state);
    // edit() during an insert or edit does nothing, so the buffer keeps its changes.
    if (s.mode != EditMode::Browse)
        return;
    const uint8_t* rec = s.current();
    if (!rec)
        throw DbfError(DbfMessages::kNoRecord);
    s.editing.assign(rec, rec + s.header.recordSize);
    s.mode = EditMode::Edit;
}

void TTzDbf::cancel() {
    // Only the mode changes here. The file and the indexes are untouched, and the buffer is simply
    // ignored afterwards.
    if (m_state)
        m_state->mode = EditMode::Browse;
}

namespace {

// Appends the edit buffer as a new last record. A failed write leaves the file as it was.
void appendRecord(TTzDbf::State& s) {
    // The record goes where the end-of-file byte was, and a new end-of-file byte is written right
    // after it.
    const uint64_t at = s.offsetOf(s.count + 1);
    std::vector<uint8_t> bytes = s.editing;
    bytes.push_back(kEndOfFile);
    try {
        s.file.writeAt(at, bytes.data(), bytes.size());
    } catch (const DbfError&) {
        try {
            s.file.truncate(at);
            s.file.writeAt(at, &kEndOfFile, 1);
        } catch (const DbfError&) {
            // the header count still excludes the partial record, so readers ignore it
        }
        throw;
    }
    // The header count is raised only after the data write has succeeded, so the header never
    // counts a record that was not fully written.
    ++s.count;
    s.changed = true;
    s.writeCount();
    s.deleted.push_back(0);
    for (OpenIndex& index : s.indexes)
        index.insert(s.editing.data(), s.header.fields, s.count);
    s.recNo = s.count;
}

void rewriteRecord(TTzDbf::State& s) {
    std::vector<uint8_t> old(s.header.recordSize);
    // The old image is needed to find and remove the record's old index entries. It comes from the
    // cache when that holds this record, and from disk otherwise.
    if (s.loaded == s.recNo)
        old = s.record;
    else
        s.file.readAt(s.offsetOf(s.recNo), old.data(), old.size());
    s.file.writeAt(s.offsetOf(s.recNo), s.editing.data(), s.editing.size());
    s.changed = true;
    const std::vector<DbfField>& fields = s.header.fields;
    for (OpenIndex& index : s.indexes) {
        // An index is updated only when this record's key or tie has changed. Unchanged ones keep
        // their entry.
        if (index.keyOf(old.data(), fields) == index.keyOf(s.editing.data(), fields) &&
            index.tieOf(old.data(), fields) == index.tieOf(s.editing.data(), fields))
            continue;
        index.erase(old.data(), fields, s.recNo);
        index.insert(s.editing.data(), fields, s.recNo);
    }
}

}  // namespace

void TTzDbf::post() {
    State& s = requireWritable(m_state);
    if (s.mode == EditMode::Browse)
        return;
    const EditMode mode = s.mode;
    s.mode = EditMode::Browse;  // a failed write drops the edit; the file stays consistent
    if (mode == EditMode::Insert)
        appendRecord(s);
    else
        rewriteRecord(s);
    // The posted bytes become the cached record, so no reread is needed. The index position may
    // have moved, so the remembered cursor is dropped.
    s.record = s.editing;
    s.loaded = s.recNo;
    s.cursorValid = false;
    s.eof = s.bof = false;
}

void TTzDbf::DeleteRec() {
    State& s = requireWritable(m_state);
    // Marking a record deleted discards any pending edit. Only the flag byte is written, and the
    // index entries stay. Navigation filters deleted records through the in-memory flags.
    cancel();
    if (s.recNo == 0)
        throw DbfError(DbfMessages::kNoRecord);
    s.file.writeAt(s.offsetOf(s.recNo), &kDeletedFlag, 1);
    s.deleted[s.recNo - 1] = 1;
    s.changed = true;
    // The cached copy is patched so it agrees with the disk.
    if (s.loaded == s.recNo)
        s.record[0] = kDeletedFlag;
}

bool TTzDbf::Deleted() const {
    const State& s = requireOpen(m_state);
    // The answer comes from the in-memory flags, not from the file.
    return s.recNo != 0 && s.deleted[s.recNo - 1] != 0;
}

}  // namespace Store
