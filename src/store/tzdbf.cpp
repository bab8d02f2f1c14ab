// TTzDbf lifecycle: creating, opening, closing and packing a table.
#include "store/tzdbf.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include "store/dbferror.h"
#include "store/dbffieldcodec.h"
#include "store/dbfformat.h"
#include "store/dbfindexfile.h"
#include "store/dbfschema.h"
#include "store/tzdbfstate.h"

namespace Store {

using namespace DbfFormat;

namespace {

// A block of records is about this size, so a full scan holds at most one block in memory and
// Pack() writes its output in pieces of about the same size.
constexpr size_t kScanBuffer = 1 << 20;  // records are read in pieces of about this size

std::tm today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

std::vector<uint8_t> headerFor(const std::vector<DbfField>& fields, uint32_t count) {
    const std::tm t = today();
    // The header stores today's date, so the year from localtime goes in as a full year and the
    // month as 1 to 12.
    return buildHeader(fields, count, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
}

// Takes the text after the last '/' and cuts it at its last dot: "/jobs/emails.dbf" gives "emails"
// and "archive.tar.gz" gives "archive.tar".
std::string baseNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

void createTable(const DbfDeclaration& decl) {
    const std::vector<DbfField> fields = parseFieldDeclarations(decl.DbfFields);
    // A new table holds the header with a count of 0, followed at once by the end-of-file byte.
    std::vector<uint8_t> bytes = headerFor(fields, 0);
    bytes.push_back(kEndOfFile);
    DbfFile file;
    file.open(decl.DbfFileName, DbfFile::Mode::Create, false);
    file.writeAt(0, bytes.data(), bytes.size());
    file.sync();
    // A memo file is created only when the schema declares a memo field. It lives at the path that
    // memoPathFor() derives from the table and is named after the table's base name.
    if (hasMemoField(fields))
        DbfMemo::create(memoPathFor(decl.DbfFileName), baseNameOf(decl.DbfFileName));
}

[[noreturn]] void notADatabase(const std::string& path) {
    throw DbfError(path + DbfMessages::kNotADatabase);
}

void readHeader(TTzDbf::State& s) {
    const uint64_t size = s.file.size();
    // The fixed part is read first from a prefix, capped at the file size, and that part gives
    // headerSize. A file shorter than the header it claims counts as not a database, before any
    // descriptors are read.
    std::vector<uint8_t> bytes(static_cast<size_t>(std::min<uint64_t>(size, kHeaderPrefix)));
    s.file.readAt(0, bytes.data(), bytes.size());
    if (parseFixedPart(bytes.data(), bytes.size(), s.header) != DbfHeaderStatus::Ok ||
        size < s.header.headerSize)
        notADatabase(s.decl.DbfFileName);
    bytes.resize(s.header.headerSize);
    s.file.readAt(0, bytes.data(), bytes.size());
    const DbfHeaderStatus status = parseDescriptors(bytes.data(), bytes.size(), s.header);
    // A bad field count has its own message. Any other parse failure gets the generic "not a
    // database" text.
    if (status == DbfHeaderStatus::FieldCount)
        throw DbfError(DbfMessages::kFieldCount);
    if (status != DbfHeaderStatus::Ok)
        notADatabase(s.decl.DbfFileName);
    // The record count comes from usableRecords(), using both the header and the real file size.
    s.count = usableRecords(s.header, size);
    // The cached record buffer is sized to the record here. current() fills it on demand.
    s.record.assign(s.header.recordSize, ' ');
}

void openMemo(TTzDbf::State& s) {
    if (!hasMemoField(s.header.fields))
        return;
    const std::string path = memoPathFor(s.decl.DbfFileName);
    // A missing memo file is created only when the table may be written and creation is allowed.
    // Otherwise memo.open() is handed the missing path.
    if (!DbfFile::exists(path) && !s.decl.ReadOnly && s.decl.CreateIfNotFound)
        DbfMemo::create(path, baseNameOf(s.decl.DbfFileName));
    s.memo.open(path, s.decl.ReadOnly);
}

// The stamp ties an index file to the table's state at this moment. The key name, record count,
// file size and modification time all go into it, so a change to any of them gives a different
// stamp.
DbfIndexStamp stampOf(const TTzDbf::State& s, const OpenIndex& index) {
    return {index.fieldName, s.count, s.file.size(), s.file.modifiedNs()};
}

OpenIndex declareIndex(const TTzDbf::State& s, const DbfIndexDeclaration& d) {
    OpenIndex index;
    index.order = d.order;
    index.path = directoryOf(s.decl.DbfFileName) + "/" + d.fileName;
    // With a second field, the stored name becomes "field+tie", so the stamp also separates an
    // index built on the key alone from one built on a pair.
    index.fieldName = d.tieField.empty() ? d.fieldName : d.fieldName + "+" + d.tieField;
    index.field = s.fieldIndex(d.fieldName);
    if (!d.tieField.empty())
        index.tieField = s.fieldIndex(d.tieField);
    // The key length is taken from the primary field only. Anything outside 1 to 100 bytes is
    // refused before the index is built.
    const int length = s.header.fields[index.field].length;
    if (length < 1 || length > 100)
        throw DbfError(DbfMessages::kKeyLength);
    index.index = std::make_unique<DbfIndex>(length);
    return index;
}

// Loads the trusted index files and rebuilds the others in one pass over the records.
void openIndexes(TTzDbf::State& s) {
    std::vector<OpenIndex*> rebuild;
    std::vector<bool> loaded;
    for (const DbfIndexDeclaration& d : parseIndexDeclarations(s.decl.IndexList)) {
        s.indexes.push_back(declareIndex(s, d));
        OpenIndex& index = s.indexes.back();
        // Index files are loaded only under WhenNotFound, and only when loadIndexFile() reports
        // Loaded for this stamp. Under Always, every index is rebuilt.
        const bool fromFile =
            s.decl.CreateIndex == DbfIndexCreation::WhenNotFound &&
            loadIndexFile(index.path, stampOf(s, index), *index.index) == DbfIndexLoad::Loaded;
        loaded.push_back(fromFile);
    }
    // Pointers into s.indexes are taken only after every push_back has finished, because a
    // push_back can reallocate the vector and move the earlier entries.
    for (size_t i = 0; i < s.indexes.size(); ++i)
        if (!loaded[i])
            rebuild.push_back(&s.indexes[i]);
    // This runs even when nothing needs rebuilding, because the same pass also fills the deleted
    // flags for every record.
    s.scanRecords(rebuild);
    if (s.decl.ReadOnly)
        return;
    // While the table is open its index files are marked open: after a crash they are
    // not trusted and get rebuilt.
    for (size_t i = 0; i < s.indexes.size(); ++i) {
        OpenIndex& index = s.indexes[i];
        // Loaded files only get their open mark. Rebuilt ones are written with the false flag, and
        // close() later saves every index with true.
        if (loaded[i])
            markIndexFileOpen(index.path);
        else
            saveIndexFile(index.path, stampOf(s, index), *index.index, false);
    }
}

}  // namespace

std::string_view OpenIndex::keyOf(const uint8_t* record,
                                  const std::vector<DbfField>& fields) const {
    return rawKey(record, fields[field]);
}

uint32_t OpenIndex::tieOf(const uint8_t* record, const std::vector<DbfField>& fields) const {
    // Without a second field the tie is always 0, so equal keys then keep record order alone.
    return tieField < 0 ? 0 : tieHash(rawKey(record, fields[tieField]));
}

void OpenIndex::insert(const uint8_t* record, const std::vector<DbfField>& fields, uint32_t recNo) {
    index->insert(keyOf(record, fields), recNo, tieOf(record, fields));
}

void OpenIndex::erase(const uint8_t* record, const std::vector<DbfField>& fields, uint32_t recNo) {
    index->erase(keyOf(record, fields), recNo, tieOf(record, fields));
}

void TTzDbf::State::forEachRecordBlock(
    const std::function<void(uint32_t, const uint8_t*)>& visit) const {
    const size_t size = header.recordSize;
    // The batch size is at least 1 record. For example, a 53-byte record gives 1048576 / 53 =
    // 19784 records per read. With 50000 records, reads start at 1, 19785 and 39569, and the last
    // read takes 50000 - 39569 + 1 = 10432 records.
    const uint32_t perRead = static_cast<uint32_t>(std::max<size_t>(1, kScanBuffer / size));
    std::vector<uint8_t> buffer(size_t{perRead} * size);
    for (uint32_t first = 1; first <= count; first += perRead) {
        const uint32_t n = std::min(perRead, count - first + 1);
        file.readAt(offsetOf(first), buffer.data(), size_t{n} * size);
        for (uint32_t i = 0; i < n; ++i)
            visit(first + i, &buffer[i * size]);
    }
}

void TTzDbf::State::scanRecords(const std::vector<OpenIndex*>& rebuild) {
    // deleted has one entry per record, and record n is found at n - 1.
    deleted.assign(count, 0);
    forEachRecordBlock([&](uint32_t rec, const uint8_t* bytes) {
        deleted[rec - 1] = bytes[0] == kDeletedFlag ? 1 : 0;
        for (OpenIndex* index : rebuild)
            index->insert(bytes, header.fields, rec);
    });
}

TTzDbf::TTzDbf(DbfDeclaration declaration) : m_declaration(std::move(declaration)) {}

TTzDbf::~TTzDbf() {
    try {
        close();
    } catch (const std::exception&) {
        // a destructor cannot report; callers who care call close() themselves
    }
}

bool TTzDbf::active() const {
    return m_state != nullptr;
}

void TTzDbf::open() {
    // Calling open() again on an open table leaves the position and the edit untouched.
    if (m_state)
        return;
    // Everything is built in a local State and moved into m_state only after every step has
    // succeeded. A throw anywhere therefore leaves m_state null, so active() stays false.
    auto s = std::make_unique<State>();
    s->decl = m_declaration;
    const std::string& path = s->decl.DbfFileName;
    if (!DbfFile::exists(path)) {
        if (!s->decl.CreateIfNotFound || s->decl.ReadOnly) {
            errno = ENOENT;
            throw DbfError("Cannot open file " + path + ": No such file or directory");
        }
        createTable(s->decl);
    }
    s->file.open(path, s->decl.ReadOnly ? DbfFile::Mode::ReadOnly : DbfFile::Mode::ReadWrite,
                 s->decl.Exclusive);
    readHeader(*s);
    openMemo(*s);
    openIndexes(*s);
    m_state = std::move(s);
    // This call has to come after the move, because first() requires m_state.
    first();
}

void TTzDbf::close() {
    if (!m_state)
        return;
    // The state is moved out first, so the table counts as closed even when a later step throws.
    // Each step is attempted separately: a failed sync does not skip the index saves. Only the
    // first error message is kept and thrown at the end.
    std::unique_ptr<State> s = std::move(m_state);
    std::string error;
    auto attempt = [&error](auto&& step) {
        try {
            step();
        } catch (const std::exception& e) {
            if (error.empty())
                error = e.what();
        }
    };
    if (s->mode != EditMode::Browse) {
        // A pending insert or edit is posted rather than dropped. m_state is put back just for
        // that call.
        m_state = std::move(s);  // post() needs the table open
        attempt([this] { post(); });
        s = std::move(m_state);
    }
    if (!s->decl.ReadOnly) {
        // The date and count are rewritten only after a change. An unchanged table keeps its
        // header bytes.
        if (s->changed)
            attempt([&s] { s->writeCount(); });
        attempt([&s] { s->file.sync(); });
        for (const OpenIndex& index : s->indexes)
            attempt([&] { saveIndexFile(index.path, stampOf(*s, index), *index.index, true); });
    }
    // The files are released even when an earlier step failed.
    s->file.close();
    s->memo.close();
    if (!error.empty())
        throw DbfError(error);
}

void TTzDbf::Pack() {
    State& s = requireWritable(m_state);
    // An unposted insert or edit is discarded here, not posted.
    cancel();
    const std::string temporary = s.decl.DbfFileName + ".pack";
    try {
        DbfFile out;
        out.open(temporary, DbfFile::Mode::Create, s.decl.Exclusive);
        uint32_t live = 0;
        for (uint32_t rec = 1; rec <= s.count; ++rec)
            live += s.deleted[rec - 1] ? 0 : 1;
        std::vector<uint8_t> header = headerFor(s.header.fields, live);
        // Keep the header exactly as found apart from count and date: other writers may
        // have put more there than we would.
        std::vector<uint8_t> original(s.header.headerSize);
        s.file.readAt(0, original.data(), original.size());
        // Only the bytes from the date up to the header-size field are taken from the fresh
        // header, that is the date and the count. Every other byte is kept as it was.
        std::copy(header.begin() + kDateOffset, header.begin() + kHeaderSizeOffset,
                  original.begin() + kDateOffset);
        out.writeAt(0, original.data(), original.size());
        uint64_t at = original.size();
        std::vector<uint8_t> chunk;
        s.forEachRecordBlock([&](uint32_t rec, const uint8_t* bytes) {
            if (s.deleted[rec - 1])
                return;
            chunk.insert(chunk.end(), bytes, bytes + s.header.recordSize);
            // Live records collect in chunk and are written once it reaches kScanBuffer. The
            // remainder and the end-of-file byte go in the final write.
            if (chunk.size() < kScanBuffer)
                return;
            out.writeAt(at, chunk.data(), chunk.size());
            at += chunk.size();
            chunk.clear();
        });
        chunk.push_back(kEndOfFile);
        out.writeAt(at, chunk.data(), chunk.size());
        out.sync();
        // The table is replaced only after the new file is complete and synced.
        replaceFile(temporary, s.decl.DbfFileName);
        s.file = std::move(out);
        s.count = live;
    } catch (const DbfError& e) {
        std::remove(temporary.c_str());
        throw DbfError("Cannot pack " + s.decl.DbfFileName + ": " + e.what());
    }
    // The new header already holds the live count, so close() need not rewrite it. loaded is reset
    // because record numbers have shifted, so any cached record no longer matches its number.
    s.changed = false;
    s.loaded = 0;
    for (OpenIndex& index : s.indexes)
        index.index->clear();
    std::vector<OpenIndex*> all;
    for (OpenIndex& index : s.indexes)
        all.push_back(&index);
    // Every index is emptied and rebuilt under the new numbers, and the deleted flags are refilled
    // from the packed file. first() then gives a valid position, since the old record number no
    // longer means the same record.
    s.scanRecords(all);
    first();
}

}  // namespace Store
