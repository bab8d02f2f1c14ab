/*
 * Archives the regular files of one directory: they are collected and described first, then
 * written through an AtomicFile as the header, a list of their names, each file as a file header,
 * data blocks and an end mark, and finally the archive end mark. The header's total and each
 * file's size come from the same stat calls, and the Writer keeps a running count of archived
 * bytes for progress. Any failure throws before commit, so the temporary file is removed and the
 * previous archive stays.
 */
#include "store/archivewriter.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "store/atomicfile.h"
#include "store/compression.h"
#include "store/crc32.h"

namespace Store {
namespace fs = std::filesystem;
using namespace Archive;

namespace {

struct SourceFile {
    fs::path path;                           // where it is read from
    std::string name;                        // name field text
    std::uint64_t size = 0;                  // bytes
    std::uint8_t attributes = kAttrArchive;  // Windows attribute bits
    std::uint32_t dosTime = 0;               // DOS date-time of the last change, local
};

// Little-endian record builder.
class Record {
public:
    // The tag goes first, so every record begins with it as the reader expects.
    explicit Record(std::uint16_t tag) { u16(tag); }
    void u8(std::uint8_t v) { m_bytes.push_back(static_cast<char>(v)); }
    void u16(std::uint16_t v) {
        u8(v & 0xFF);
        u8(v >> 8);
    }
    void u32(std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    // The double's bit pattern is written low word first, giving the same little-endian order as
    // the integers.
    void f64(double v) {
        std::uint64_t bits;
        static_assert(sizeof bits == sizeof v);
        std::memcpy(&bits, &v, sizeof v);
        u32(static_cast<std::uint32_t>(bits));
        u32(static_cast<std::uint32_t>(bits >> 32));
    }
    // Length byte, text, zero padding to `size` bytes.
    void text(const std::string& s, std::size_t size) {
        // The text must be shorter than `size`, or the padding count wraps; names come from
        // archiveNameFor (at most 80) and the description is empty.
        u8(static_cast<std::uint8_t>(s.size()));
        m_bytes += s;
        m_bytes.append(size - 1 - s.size(), '\0');
    }
    void bytes(const std::uint8_t* p, std::size_t n) {
        m_bytes.append(reinterpret_cast<const char*>(p), n);
    }
    const std::string& data() const { return m_bytes; }

private:
    std::string m_bytes;
};

std::uint32_t dosDateTime(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    if (tm.tm_year < 80)
        return (1u << 21) | (1u << 16);  // before 1980: the earliest DOS date
    // Seconds are halved to fit five bits, so 37 seconds are stored as 18 and restore as 36.
    return static_cast<std::uint32_t>(tm.tm_year - 80) << 25 |
           static_cast<std::uint32_t>(tm.tm_mon + 1) << 21 |
           static_cast<std::uint32_t>(tm.tm_mday) << 16 |
           static_cast<std::uint32_t>(tm.tm_hour) << 11 |
           static_cast<std::uint32_t>(tm.tm_min) << 5 | static_cast<std::uint32_t>(tm.tm_sec / 2);
}

// Days since 30 December 1899 in local time, as the Windows program stores it.
double localDayCount(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm_gmtoff turns UTC seconds into local ones; in a UTC zone t = 0 gives 25569.0 and noon of
    // that day 25569.5.
    const double local = static_cast<double>(t) + static_cast<double>(tm.tm_gmtoff);
    return kDaysBeforeUnixEpoch + local / 86400.0;
}

SourceFile describe(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        throw std::runtime_error("Unable to read " + path.string());
    SourceFile f;
    f.path = path;
    f.name = archiveNameFor(path);
    f.size = static_cast<std::uint64_t>(st.st_size);
    // Only the owner's write bit decides: without it the file is marked read-only, otherwise it
    // gets the archive bit.
    f.attributes = (st.st_mode & S_IWUSR) ? kAttrArchive : kAttrReadOnly;
    f.dosTime = dosDateTime(st.st_mtime);
    return f;
}

// Regular files only, sorted by name so that equal directories give equal archives.
std::vector<SourceFile> collect(const fs::path& dir, const fs::path& skip) {
    std::vector<fs::path> paths;
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
        // An entry whose path compares equal to the archive path is left out, so an archive saved
        // into its own directory does not include itself.
        if (e.is_regular_file() && e.path() != skip)
            paths.push_back(e.path());
    }
    // Sorting by path fixes the order of both the entry list and the file records.
    std::sort(paths.begin(), paths.end());
    std::vector<SourceFile> files;
    for (const fs::path& p : paths)
        files.push_back(describe(p));
    return files;
}

class Writer {
public:
    Writer(AtomicFile& out, const ProgressCallback& progress, std::uint64_t total)
        : m_out(out), m_progress(progress), m_total(total) {}

    void header() {
        Record r(kTagHeader);
        r.text("", kDescriptionSize);
        r.f64(localDayCount(std::time(nullptr)));
        r.u32(static_cast<std::uint32_t>(m_total));
        r.u8(kFormatVersion);
        r.u8(0);  // not encrypted
        // The header with its tag is 95 bytes.
        emit(r);
    }

    void entry(const SourceFile& f) {
        Record r(kTagFileEntry);
        r.text(f.name, kNameFieldSize);
        emit(r);
    }

    void file(const SourceFile& f);

    void end() {
        emit(Record(kTagEndOfArchive));
        advance(0);  // an archive of empty files still reports completion
    }

private:
    void emit(const Record& r) { m_out.write(r.data()); }
    void block(const Bytes& piece);
    void advance(std::size_t bytes);

    AtomicFile& m_out;
    const ProgressCallback& m_progress;
    std::uint64_t m_total;     // bytes of all files
    std::uint64_t m_done = 0;  // bytes archived so far
    int m_percent = -1;        // last value reported
};

void Writer::file(const SourceFile& f) {
    Record h(kTagFileHeader);
    h.text(f.name, kNameFieldSize);
    h.u8(f.attributes);
    h.u32(f.dosTime);
    emit(h);
    // The header is already emitted when the file fails to open; the throw still abandons the
    // whole archive.
    std::ifstream in(f.path, std::ios::binary);
    if (!in)
        throw std::runtime_error("Unable to read " + f.path.string());
    Bytes piece(kPieceSize);
    // Pieces of up to 4096 bytes: a 10000-byte file gives blocks of 4096, 4096 and 1808, and an
    // empty file only a header and an end mark.
    while (in) {
        in.read(reinterpret_cast<char*>(piece.data()), kPieceSize);
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got == 0)
            break;
        // Shrinks the piece to the bytes read so the block and its lengths cover only those, then
        // restores the full size for the next read.
        piece.resize(got);
        block(piece);
        piece.resize(kPieceSize);
    }
    // A short last read only sets eof and fail; bad marks a real read error.
    if (in.bad())
        throw std::runtime_error("Unable to read " + f.path.string());
    emit(Record(kTagEndOfFile));
}

void Writer::block(const Bytes& piece) {
    const std::optional<Bytes> packed = compressPiece(piece);
    // When compressPiece gives nothing the piece is stored as read, with the stored flag and equal
    // lengths, which the reader requires.
    const Bytes& stored = packed ? *packed : piece;
    Record r(kTagDataBlock);
    r.u8(packed ? kBlockCompressed : kBlockStored);
    r.u8(0);
    // The CRC covers the uncompressed piece, which the reader checks after decompressing.
    r.u32(blockChecksum(piece));
    r.u16(static_cast<std::uint16_t>(stored.size()));
    // A piece is at most 4096 bytes, so its length fits the 16-bit field.
    r.u16(static_cast<std::uint16_t>(piece.size()));
    r.bytes(stored.data(), stored.size());
    emit(r);
    advance(piece.size());
}

void Writer::advance(std::size_t bytes) {
    m_done += bytes;
    // Same rule as the reader's progress: integer share of the total, 100 when the total is zero.
    const int percent = m_total ? static_cast<int>(m_done * 100 / m_total) : 100;
    if (percent != m_percent && m_progress)
        m_progress(percent);
    m_percent = percent;
}

}  // namespace

std::string archiveNameFor(const fs::path& file) {
    std::string name = file.string();
    while (name.size() > kMaxNameLength) {
        // Searching from index 1 skips a leading '/', so each pass drops one whole leading
        // component, turning "/a/b/name" into "b/name" and then "name".
        const std::size_t cut = name.find('/', 1);
        if (cut == std::string::npos)
            throw std::runtime_error("File name too long to archive: " + file.string());
        name.erase(0, cut + 1);
    }
    return name;
}

void writeArchive(const fs::path& archivePath, const fs::path& sourceDir,
                  const ProgressCallback& progress) {
    std::vector<SourceFile> files;
    try {
        files = collect(sourceDir, archivePath);
    } catch (const fs::filesystem_error& e) {
        throw std::runtime_error("Unable to read " + sourceDir.string() + ": " +
                                 e.code().message());
    }
    std::uint64_t total = 0;
    for (const SourceFile& f : files)
        total += f.size;
    // The header's total field is 32 bits wide, so larger jobs are refused before anything is
    // written.
    if (total > UINT32_MAX)  // the header has 32 bits for it
        throw std::runtime_error("Unable to save " + archivePath.string() +
                                 ": the job is larger than 4 GB");
    AtomicFile out(archivePath);
    Writer w(out, progress, total);
    w.header();
    for (const SourceFile& f : files)
        w.entry(f);
    for (const SourceFile& f : files)
        w.file(f);
    w.end();
    // Until this commit the archive exists only as a temporary file; an exception thrown earlier
    // leaves the target untouched.
    out.commit();
}

}  // namespace Store
