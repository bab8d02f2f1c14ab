/*
 * Restores a job archive by walking its records in order: a Restorer reads each two-byte tag and
 * hands the record to its reader, keeping one output file open from a file header until its end
 * mark, the next file header or destruction. Data blocks are bounds-checked, decompressed when
 * flagged, checked against their CRC and appended to that file, while the running byte count is
 * held against the header's total and turned into progress. The first fault ends the walk and
 * comes back as a RestoreStatus; closing a file stamps it with its stored time.
 */
#include "store/archivereader.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <fstream>

#include "store/compression.h"
#include "store/crc32.h"

namespace Store {
namespace fs = std::filesystem;
using namespace Archive;

namespace {

// Reads `bytes` bytes as little-endian by starting at the highest byte and shifting each lower one
// in, so {0x34, 0x12} gives 0x1234.
std::uint32_t le(const std::uint8_t* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

// DOS date-time (local) to seconds since the epoch; -1 when the fields are impossible.
std::time_t fromDosTime(std::uint32_t v) {
    // Bits 0-4 hold seconds halved, 5-10 minutes, 11-15 hours, 16-20 day, 21-24 month and 25-31
    // years since 1980; tm_year counts from 1900, hence the +80.
    std::tm tm{};
    tm.tm_sec = static_cast<int>(v & 0x1F) * 2;
    tm.tm_min = static_cast<int>(v >> 5 & 0x3F);
    tm.tm_hour = static_cast<int>(v >> 11 & 0x1F);
    tm.tm_mday = static_cast<int>(v >> 16 & 0x1F);
    tm.tm_mon = static_cast<int>(v >> 21 & 0x0F) - 1;
    tm.tm_year = static_cast<int>(v >> 25) + 80;
    tm.tm_isdst = -1;
    if (tm.tm_mday < 1 || tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_hour > 23 || tm.tm_min > 59)
        return -1;
    return std::mktime(&tm);
}

RestoreStatus fault(RestoreCode code, std::string message) {
    return RestoreStatus{code, std::move(message)};
}

// Restores one archive stream; holds the per-archive state (version, announced total, progress)
// and the file currently being written, which the destructor closes if a fault stops the walk
// early.
class Restorer {
public:
    Restorer(std::istream& in, fs::path target, const ProgressCallback& progress)
        : m_in(in), m_target(std::move(target)), m_progress(progress) {}
    ~Restorer() { closeFile(); }

    RestoreStatus run();

private:
    bool read(std::uint8_t* p, std::size_t n);
    RestoreStatus header();
    RestoreStatus skipEntry();
    RestoreStatus fileHeader();
    RestoreStatus dataBlock();
    RestoreStatus writeData(const Bytes& data);
    void closeFile();
    void report();

    std::istream& m_in;
    fs::path m_target;  // the new work directory
    const ProgressCallback& m_progress;
    std::uint8_t m_version = kFormatVersion;  // from the header
    std::uint64_t m_total = 0;                // bytes the header announces
    std::uint64_t m_done = 0;                 // bytes restored
    int m_percent = -1;                       // last value reported
    std::ofstream m_out;                      // the file being restored
    fs::path m_outPath;                       // its path
    std::uint32_t m_outTime = 0;              // its stored DOS date-time
    Bytes m_stored;                           // block bytes as read
    Bytes m_plain;                            // block bytes decompressed
};

bool Restorer::read(std::uint8_t* p, std::size_t n) {
    m_in.read(reinterpret_cast<char*>(p), static_cast<std::streamsize>(n));
    return static_cast<std::size_t>(m_in.gcount()) == n;
}

// tag 0: description[79] time:f64 total:u32 version:u8 encrypted:u8
RestoreStatus Restorer::header() {
    std::array<std::uint8_t, kHeaderSize> h{};
    if (!read(h.data(), h.size()))
        return fault(RestoreCode::ShortRead, "archive header cut short");
    // The 79-byte description and the 8-byte creation time are skipped: the total sits at offset
    // 87, the version at 91 and the encryption flag at 92.
    m_total = le(&h[kDescriptionSize + 8], 4);
    m_version = h[kDescriptionSize + 12];
    if (h[kDescriptionSize + 13] != 0)
        return fault(RestoreCode::DamagedBlock, "encrypted archives are not supported");
    return {};
}

// tag 6: name[81], only a listing
RestoreStatus Restorer::skipEntry() {
    std::array<std::uint8_t, kNameFieldSize> name{};
    if (!read(name.data(), name.size()))
        return fault(RestoreCode::ShortRead, "file entry cut short");
    return {};
}

// tag 5: name[81] attributes:u8 dostime:u32   (version 1: name[81] only)
RestoreStatus Restorer::fileHeader() {
    // Finishes the previous file first, in case its end mark was missing, so that it gets its time
    // before m_out is reused.
    closeFile();
    std::array<std::uint8_t, kFileHeaderSize> h{};
    const std::size_t size = m_version == kFormatVersionV1 ? kFileHeaderSizeV1 : kFileHeaderSize;
    if (!read(h.data(), size))
        return fault(RestoreCode::ShortRead, "file header cut short");
    // A length byte above 80 would make the name read past the 81-byte field.
    if (h[0] > kMaxNameLength)
        return fault(RestoreCode::BadFileName, "file name longer than its field");
    const std::string stored(reinterpret_cast<const char*>(&h[1]), h[0]);
    const std::string name = restoredFileName(stored);
    if (name.empty())
        return fault(RestoreCode::BadFileName, "unusable file name: " + stored);
    // The attribute byte at offset 81 is not used; the time follows it. Version-1 headers have no
    // time, and 0 means the file keeps the time of its creation here.
    m_outTime = size == kFileHeaderSize ? le(&h[kNameFieldSize + 1], 4) : 0;
    m_outPath = m_target / name;
    // Truncates any file of the same name, so a later record with an equal restored name replaces
    // the earlier one's contents.
    m_out.open(m_outPath, std::ios::binary | std::ios::trunc);
    if (!m_out)
        return fault(RestoreCode::WriteFailed, "cannot create " + m_outPath.string());
    return {};
}

// tag 2: compressed:u8 spare:u8 crc:u32 stored:u16 plain:u16 bytes[stored]
RestoreStatus Restorer::dataBlock() {
    std::array<std::uint8_t, kBlockHeaderSize> h{};
    if (!read(h.data(), h.size()))
        return fault(RestoreCode::ShortRead, "block header cut short");
    // Header layout: flag at 0, spare at 1, CRC at 2-5, stored length at 6-7, plain length at 8-9.
    const std::uint8_t flag = h[0];
    const std::uint32_t crc = le(&h[2], 4);
    const std::size_t storedLength = le(&h[6], 2);
    const std::size_t plainLength = le(&h[8], 2);
    // Rejects a block that comes before any file header, and lengths beyond the sizes the writer
    // produces, before anything is allocated or read.
    if (!m_out.is_open() || flag > kBlockCompressed || plainLength > kPieceSize ||
        storedLength > kCompressedLimit || (flag == kBlockStored && storedLength != plainLength))
        return fault(RestoreCode::DamagedBlock, "impossible data block");
    m_stored.resize(storedLength);
    if (!read(m_stored.data(), storedLength))
        return fault(RestoreCode::ShortRead, "data block cut short");
    if (flag == kBlockCompressed) {
        if (!decompressPiece(m_stored, plainLength, m_plain))
            return fault(RestoreCode::DamagedBlock, "undecodable data block");
    } else {
        // Swapping hands the stored bytes over without a copy; m_stored then holds the old plain
        // buffer and is resized on the next block.
        m_plain.swap(m_stored);
    }
    // The CRC covers the plain bytes, so it also catches a decompression that produced the wrong
    // data.
    if (blockChecksum(m_plain) != crc)
        return fault(RestoreCode::ChecksumMismatch, "checksum mismatch in " + m_outPath.string());
    return writeData(m_plain);
}

RestoreStatus Restorer::writeData(const Bytes& data) {
    // m_done never exceeds m_total because every write passes this test first, so the subtraction
    // cannot wrap; with total 5000 and 4096 done, a 1000-byte block fails because only 904 remain.
    if (data.size() > m_total - m_done)
        return fault(RestoreCode::TooLarge, "more data than the archive header announces");
    m_out.write(reinterpret_cast<const char*>(data.data()),
                static_cast<std::streamsize>(data.size()));
    if (!m_out)
        return fault(RestoreCode::WriteFailed, "cannot write " + m_outPath.string());
    m_done += data.size();
    report();
    return {};
}

void Restorer::closeFile() {
    if (!m_out.is_open())
        return;
    m_out.close();
    // Both access and modification times are set from the stored DOS time; a zero time or
    // impossible fields leave the times of creation.
    const std::time_t t = m_outTime ? fromDosTime(m_outTime) : -1;
    if (t != -1) {
        const struct timespec times[2] = {{t, 0}, {t, 0}};
        ::utimensat(AT_FDCWD, m_outPath.c_str(), times, 0);
    }
}

void Restorer::report() {
    // Integer share of the announced bytes: 2048 of 8192 gives 25; a header announcing no bytes
    // gives 100.
    const int percent = m_total ? static_cast<int>(m_done * 100 / m_total) : 100;
    if (percent != m_percent && m_progress)
        m_progress(percent);
    m_percent = percent;
}

RestoreStatus Restorer::run() {
    std::array<std::uint8_t, 2> tag{};
    // The very first record must be the header, since it supplies the version that sizes file
    // headers and the total that bounds the data.
    if (!read(tag.data(), 2))
        return fault(RestoreCode::ShortRead, "empty archive");
    if (le(tag.data(), 2) != kTagHeader)
        return fault(RestoreCode::UnknownTag, "not a job archive");
    RestoreStatus s = header();
    // Each record reader returns a status; the first fault leaves the loop and is returned as it
    // is.
    while (s.ok()) {
        if (!read(tag.data(), 2))
            return fault(RestoreCode::ShortRead, "archive ends before its end mark");
        switch (le(tag.data(), 2)) {
            case kTagFileEntry:
                s = skipEntry();
                break;
            case kTagFileHeader:
                s = fileHeader();
                break;
            case kTagDataBlock:
                s = dataBlock();
                break;
            case kTagEndOfFile:
                closeFile();
                break;
            case kTagEndOfArchive:
                closeFile();
                report();
                return {};
            default:
                return fault(RestoreCode::UnknownTag, "unknown record tag");
        }
    }
    return s;
}

}  // namespace

// "C:\Temp\smp1\emails.dbf" gives "emails.dbf": the last '\' or '/' splits it off, so no restored
// name can name a directory.
std::string restoredFileName(std::string_view stored) {
    const std::size_t slash = stored.find_last_of("\\/");
    std::string_view name = slash == std::string_view::npos ? stored : stored.substr(slash + 1);
    // The letter test lowercases ASCII by setting bit 0x20, so both "C:" and "c:" count as a drive
    // prefix.
    const bool drive =
        name.size() >= 2 && name[1] == ':' && ((name[0] | 0x20) >= 'a' && (name[0] | 0x20) <= 'z');
    if (drive)
        name.remove_prefix(2);  // "C:emails.dbf" is relative to drive C
    if (name.empty() || name == "." || name == "..")
        return {};
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 32)
            return {};
    }
    return std::string(name);
}

RestoreStatus restoreArchive(std::istream& archive, const fs::path& targetDir,
                             const ProgressCallback& progress) {
    // The temporary Restorer lives until run returns, and its destructor then closes and stamps
    // the last open file.
    return Restorer(archive, targetDir, progress).run();
}

RestoreStatus restoreArchive(const fs::path& archive, const fs::path& targetDir,
                             const ProgressCallback& progress) {
    std::ifstream in(archive, std::ios::binary);
    if (!in)
        return fault(RestoreCode::ShortRead, "cannot open " + archive.string());
    return restoreArchive(in, targetDir, progress);
}

}  // namespace Store
