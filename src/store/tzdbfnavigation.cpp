// TTzDbf navigation: orders, moves, record numbers and the key lookup.
#include "store/dbferror.h"
#include "store/dbffieldcodec.h"
#include "store/oemcodepage.h"
#include "store/tzdbf.h"
#include "store/tzdbfstate.h"

namespace Store {

namespace {

using Position = DbfIndex::Position;

void landOn(TTzDbf::State& s, uint32_t rec) {
    // landOn leaves the cursor fields alone. Callers that cannot name the index entry have to
    // clear cursorValid themselves.
    s.recNo = rec;
    s.eof = s.bof = false;
}

void landOnEntry(TTzDbf::State& s, const DbfIndex& index, Position pos) {
    landOn(s, index.recNoAt(pos));
    // Remembering the entry lets step() move on without searching the index again.
    s.cursor = pos;
    s.cursorValid = true;
}

void emptyView(TTzDbf::State& s) {
    s.recNo = 0;
    s.eof = s.bof = true;
    s.cursorValid = false;
}

// The entry of the current record in the selected index.
Position cursorOf(TTzDbf::State& s, const OpenIndex& index) {
    // Without a remembered entry, such as after setRecNo() or post(), the entry is looked up by
    // the current record's key, number and tie. end() comes back when no entry matches.
    if (s.cursorValid)
        return s.cursor;
    const uint8_t* rec = s.current();
    const std::vector<DbfField>& fields = s.header.fields;
    return index.index->findExact(index.keyOf(rec, fields), s.recNo, index.tieOf(rec, fields));
}

// Physical order: the nearest visible record from `rec` going by `step`; 0 when none.
uint32_t visibleFrom(const TTzDbf::State& s, int64_t rec, int step) {
    // rec is 64-bit so that stepping below 1 or past the largest count ends the loop instead of
    // wrapping. For example, prior() from record 1 starts at 0 and returns 0 at once.
    for (; rec >= 1 && rec <= s.count; rec += step)
        if (s.visible(static_cast<uint32_t>(rec)))
            return static_cast<uint32_t>(rec);
    return 0;
}

// Index order: the nearest visible entry from `pos` forwards; end() when none.
Position visibleForward(const TTzDbf::State& s, const DbfIndex& index, Position pos) {
    while (pos != index.end() && !s.visible(index.recNoAt(pos)))
        pos = index.next(pos);
    return pos;
}

// Index order: the nearest visible entry before `pos`; end() when none.
Position visibleBackward(const TTzDbf::State& s, const DbfIndex& index, Position pos) {
    // The search steps back before looking, so it never returns pos itself. moveToEnd passes end()
    // to reach the last entry.
    for (pos = index.prior(pos); pos != index.end(); pos = index.prior(pos))
        if (s.visible(index.recNoAt(pos)))
            return pos;
    return index.end();
}

void moveToEnd(TTzDbf::State& s, bool toFirst) {
    OpenIndex* sel = s.selected();
    if (!sel) {
        const uint32_t rec = toFirst ? visibleFrom(s, 1, 1) : visibleFrom(s, s.count, -1);
        return rec ? landOn(s, rec) : emptyView(s);
    }
    const DbfIndex& index = *sel->index;
    const Position pos =
        toFirst ? visibleForward(s, index, index.begin()) : visibleBackward(s, index, index.end());
    pos != index.end() ? landOnEntry(s, index, pos) : emptyView(s);
}

// One step forwards or backwards; at the edge the record stays and the flag is set.
void step(TTzDbf::State& s, bool forward) {
    // With no current record, only the flag for the direction moved is set.
    if (s.recNo == 0) {
        (forward ? s.eof : s.bof) = true;
        return;
    }
    OpenIndex* sel = s.selected();
    if (!sel) {
        const uint32_t rec = forward ? visibleFrom(s, int64_t{s.recNo} + 1, 1)
                                     : visibleFrom(s, int64_t{s.recNo} - 1, -1);
        if (rec)
            return landOn(s, rec);
    } else {
        const DbfIndex& index = *sel->index;
        Position pos = cursorOf(s, *sel);
        if (pos != index.end())
            pos = forward ? visibleForward(s, index, index.next(pos))
                          : visibleBackward(s, index, pos);
        if (pos != index.end())
            return landOnEntry(s, index, pos);
    }
    // At either edge, or when the record is missing from the index, the record stays. Only one
    // flag is set, and the other is cleared.
    s.eof = forward;
    s.bof = !forward;
}

}  // namespace

void TTzDbf::first() {
    State& s = requireOpen(m_state);
    // Moving discards an unposted insert or edit rather than posting it. The same holds for
    // last(), next() and prior().
    cancel();
    moveToEnd(s, true);
}

void TTzDbf::last() {
    State& s = requireOpen(m_state);
    cancel();
    moveToEnd(s, false);
}

void TTzDbf::next() {
    State& s = requireOpen(m_state);
    cancel();
    step(s, true);
}

void TTzDbf::prior() {
    State& s = requireOpen(m_state);
    cancel();
    step(s, false);
}

bool TTzDbf::eof() const {
    // A closed table reports both eof and bof.
    return m_state ? m_state->eof : true;
}
bool TTzDbf::bof() const {
    return m_state ? m_state->bof : true;
}
int TTzDbf::order() const {
    return m_state ? m_state->order : 0;
}

void TTzDbf::setRecNo(uint32_t recNo) {
    State& s = requireOpen(m_state);
    cancel();
    // Visibility is not checked, so a deleted record can be reached. The index position is
    // unknown, so the cursor is dropped.
    if (recNo < 1 || recNo > s.count)
        throw DbfError(DbfMessages::kRecordRange);
    landOn(s, recNo);
    s.cursorValid = false;
}

void TTzDbf::SetOrderTo(int order) {
    State& s = requireOpen(m_state);
    const int previous = s.order;
    // The order is set tentatively so that selected() can test it. It is restored when no index
    // has that order. Order 0 is always accepted.
    s.order = order;
    if (order != 0 && !s.selected()) {
        s.order = previous;
        throw DbfError(DbfMessages::kOrderRange);
    }
    s.cursorValid = false;
}

bool TTzDbf::Find(std::string_view key) {
    State& s = requireOpen(m_state);
    OpenIndex* sel = s.selected();
    if (!sel)
        throw DbfError(DbfMessages::kFindNaturalOrder);
    cancel();
    // Indexes hold the stored bytes, so the probe gets the same code page conversion.
    const std::string probe = s.oem() ? ansiToOem(key) : std::string(key);
    const DbfIndex& index = *sel->index;
    // Entries are tried in index order while they begin with the probe. For example, "jo" finds
    // "joe@..." before "john@..." and skips invisible ones. On failure the position is left as it
    // was.
    for (Position pos = index.findPrefix(probe); index.hasPrefix(pos, probe);
         pos = index.next(pos)) {
        if (!s.visible(index.recNoAt(pos)))
            continue;
        landOnEntry(s, index, pos);
        return true;
    }
    return false;
}

bool TTzDbf::FindKeyPair(std::string_view key, std::string_view tieValue) {
    State& s = requireOpen(m_state);
    OpenIndex* sel = s.selected();
    if (!sel || sel->tieField < 0)
        throw DbfError(DbfMessages::kNoKeyPair);
    cancel();
    const DbfIndex& index = *sel->index;
    const DbfField& tieField = s.header.fields[sel->tieField];
    // Key and value are cut to their stored lengths, so they match what the index hashed and
    // holds.
    std::string k(key.substr(0, static_cast<size_t>(index.keyLength())));
    std::string v(tieValue.substr(0, static_cast<size_t>(tieField.length)));
    if (s.oem()) {
        k = ansiToOem(k);
        v = ansiToOem(v);
    }
    const uint32_t tie = tieHash(v);
    const uint32_t before = s.recNo;
    // Equal hashes of different values are possible; each candidate is checked.
    for (Position pos = index.findKeyTie(k, tie);
         pos != index.end() && index.tieAt(pos) == tie && comparePadded(index.keyAt(pos), k) == 0;
         pos = index.next(pos)) {
        const uint32_t rec = index.recNoAt(pos);
        // Deleted records are skipped whatever HideDeletedRecs says.
        if (s.deleted[rec - 1])
            continue;
        // recNo is set for the moment so that current() loads the candidate, because its real
        // value must be compared. It is restored when no candidate matches.
        s.recNo = rec;
        if (comparePadded(rawKey(s.current(), tieField), v) == 0) {
            landOnEntry(s, index, pos);
            return true;
        }
    }
    s.recNo = before;
    return false;
}

}  // namespace Store
