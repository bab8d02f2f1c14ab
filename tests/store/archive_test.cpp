/*
 * Tests the job archive format. writeArchive packs the files found directly in a source directory
 * into one archive, and restoreArchive unpacks an archive into a target directory and reports a
 * RestoreStatus. ArchiveBuilder produces archive bytes by hand, record by record, so the reader
 * can be given archives the writer never makes, damaged ones included. Each record begins with a
 * two-byte little-endian tag: 0 header, 6 list entry, 5 file header, 2 data block, 3 end of file,
 * 4 end of archive. Restore keeps only the last component of each stored name, so every file lands
 * directly in the target.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <random>
#include <sstream>

#include "store/archiveformat.h"
#include "store/archivereader.h"
#include "store/archivewriter.h"
#include "store/compression.h"
#include "store/crc32.h"
#include "store/storetestdir.h"

namespace Store {
namespace {
namespace fs = std::filesystem;
using Testing::readFile;
using Testing::ScratchDir;
using Testing::writeFile;

// Archive bytes as the Windows program writes them, built record by record.
class ArchiveBuilder {
public:
    // Header layout: tag, 79 zero bytes (read as an empty description), 8 further zero bytes, a
    // 32-bit total of all file sizes, a version byte, then a zero byte. That is 93 bytes after the
    // tag, which is why the layout test starts the list at offset 2 + 93.
    ArchiveBuilder& header(std::uint32_t total, std::uint8_t version = 2) {
        tag(0);
        m_bytes.append(79, '\0');
        m_bytes.append(8, '\0');
        u32(total);
        m_bytes += static_cast<char>(version);
        m_bytes += '\0';
        return *this;
    }
    ArchiveBuilder& entry(const std::string& name) { return tag(6).name(name); }
    // File header: tag plus an 81-byte name field, then a 0x20 byte and a 32-bit timestamp unless
    // shortHeader is set. The full form is 86 bytes after the tag; version 1 archives use the
    // short form.
    ArchiveBuilder& fileHeader(const std::string& path, bool shortHeader = false) {
        tag(5).name(path);
        if (!shortHeader) {
            m_bytes += '\x20';
            u32(0x5A2F6000);  // 2025-01-15 12:00:00
        }
        return *this;
    }
    // A block as the writer would store it, compressed when that helps.
    ArchiveBuilder& block(const std::string& data) {
        // compressPiece gives nothing when packing would not shrink the piece, and the raw bytes
        // are stored with flag 0. The checksum is always taken over the plain data.
        const Bytes piece(data.begin(), data.end());
        const std::optional<Bytes> packed = compressPiece(piece);
        return rawBlock(packed ? 1 : 0, blockChecksum(piece), packed ? *packed : piece,
                        piece.size());
    }
    // Block record: tag, flag byte, zero byte, 32-bit checksum, 16-bit stored length, 16-bit plain
    // length, then the stored bytes, so the data starts 12 bytes in. The checksum and plain length
    // are passed separately so that tests can make them disagree with the data.
    ArchiveBuilder& rawBlock(int flag, std::uint32_t crc, const Bytes& stored, std::size_t plain) {
        tag(2);
        m_bytes += static_cast<char>(flag);
        m_bytes += '\0';
        u32(crc);
        u16(static_cast<std::uint16_t>(stored.size()));
        u16(static_cast<std::uint16_t>(plain));
        m_bytes.append(stored.begin(), stored.end());
        return *this;
    }
    ArchiveBuilder& endFile() { return tag(3); }
    ArchiveBuilder& end() { return tag(4); }
    ArchiveBuilder& tag(std::uint16_t t) {
        u16(t);
        return *this;
    }
    const std::string& bytes() const { return m_bytes; }

private:
    // A length byte, then the name padded to 80 bytes, 81 bytes in all; callers keep names within
    // 80 characters because the padding is 80 minus the length.
    ArchiveBuilder& name(const std::string& s) {
        m_bytes += static_cast<char>(s.size());
        m_bytes += s;
        m_bytes.append(80 - s.size(), '\0');
        return *this;
    }
    // Little-endian: low byte first.
    void u16(std::uint16_t v) {
        m_bytes += static_cast<char>(v & 0xFF);
        m_bytes += static_cast<char>(v >> 8);
    }
    void u32(std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    std::string m_bytes;
};

// Reproducible pseudo-random bytes for a given seed, used where data must not compress.
std::string noise(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(rng());
    return s;
}

// Highly repetitive text shaped like table rows, cut to exactly n bytes.
std::string tableLike(std::size_t n) {
    std::string s;
    for (int i = 0; s.size() < n; ++i)
        s += " http://site" + std::to_string(i % 50) + ".example/a/b" + std::to_string(i) +
             std::string(60, ' ') + "1     ";
    s.resize(n);
    return s;
}

// Sorted relative paths of everything under dir, subdirectories included, so that any stray file
// or directory shows up.
std::vector<std::string> filesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        names.push_back(fs::relative(e.path(), dir).string());
    std::sort(names.begin(), names.end());
    return names;
}

RestoreStatus restoreBytes(const std::string& bytes, const fs::path& target) {
    std::istringstream in(bytes);
    return restoreArchive(in, target);
}

class ArchiveTest : public ::testing::Test {
protected:
    ScratchDir m_dir;
    // These initializers can use m_dir because it is declared, and so constructed, before them.
    fs::path m_source = m_dir / "smp1";
    fs::path m_target = m_dir / "smp2";
    fs::path m_archive = m_dir / "job.swj";

    void SetUp() override {
        fs::create_directory(m_source);
        fs::create_directory(m_target);
    }
};

TEST_F(ArchiveTest, RoundTripRestoresEveryFileByteForByte) {
    // Sizes straddle the 4096-byte piece: empty, one byte, exactly one piece, three pieces plus
    // one byte, incompressible noise, and long zero runs.
    const std::map<std::string, std::string> files = {
        {"data.ini", "[Data]\r\nURL=http://x.example/\r\nVersion=1.0\r\n"},
        {"empty.ntx", ""},
        {"one.dbt", "\xEE"},
        {"exact.dbf", tableLike(4096)},
        {"longer.dbf", tableLike(4097 + 8192)},
        {"noise.bin", noise(9000, 7)},
        {"zeros.ndx", std::string(20000, '\0')},
    };
    for (const auto& [name, bytes] : files)
        writeFile(m_source / name, bytes);
    std::vector<int> progress;
    writeArchive(m_archive, m_source, [&](int p) { progress.push_back(p); });
    const RestoreStatus status = restoreArchive(m_archive, m_target);
    ASSERT_TRUE(status.ok()) << status.message;
    for (const auto& [name, bytes] : files)
        EXPECT_EQ(readFile(m_target / name), bytes) << name;
    EXPECT_EQ(filesIn(m_target).size(), files.size());
    ASSERT_FALSE(progress.empty());
    // Progress is reported in non-decreasing order and ends at 100.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 100);
}

TEST_F(ArchiveTest, LayoutHasHeaderListFilesAndEndMark) {
    writeFile(m_source / "a.dbf", std::string(5000, 'a'));
    writeFile(m_source / "b.ini", "");
    writeArchive(m_archive, m_source);
    const std::string bytes = readFile(m_archive);
    auto u16 = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) |
               static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8;
    };
    // The header ends at offset 95, and each list entry is 83 bytes: its tag plus the 81-byte name
    // field.
    ASSERT_GT(bytes.size(), 2 + 93 + 2 * 83u);
    EXPECT_EQ(u16(0), 0u);
    EXPECT_EQ(bytes[2], '\0');          // empty description
    // The two files total 5000 + 0 bytes, which fits in the low half.
    EXPECT_EQ(u16(2 + 79 + 8), 5000u);  // total size, low half
    EXPECT_EQ(bytes[2 + 79 + 12], 2);   // format version
    EXPECT_EQ(bytes[2 + 79 + 13], 0);   // not encrypted
    const std::size_t list = 2 + 93;
    EXPECT_EQ(u16(list), 6u);
    const std::string firstName =
        bytes.substr(list + 3, static_cast<unsigned char>(bytes[list + 2]));
    // The list stores each file's full source path, a.dbf first.
    EXPECT_EQ(firstName, (m_source / "a.dbf").string());
    EXPECT_EQ(u16(list + 83), 6u);
    // 166 skips the two 83-byte list entries.
    EXPECT_EQ(u16(list + 166), 5u);  // first file header
    // Two pieces (4096 + 904) and the empty file's header without any block.
    EXPECT_EQ(u16(bytes.size() - 2), 4u);
    EXPECT_EQ(u16(bytes.size() - 4), 3u);
    // Going back past b.ini's 88-byte file header lands on a.dbf's end-of-file tag, so the empty
    // file gets a header and an end mark with no block between them.
    EXPECT_EQ(u16(bytes.size() - 4 - 2 - 86 - 2), 3u);
}

TEST_F(ArchiveTest, IncompressiblePieceIsStoredVerbatim) {
    const std::string data = noise(4096, 11);
    writeFile(m_source / "noise.bin", data);
    writeArchive(m_archive, m_source);
    const std::string bytes = readFile(m_archive);
    // First block offset: 95-byte header, one 83-byte list entry, one 88-byte file header.
    const std::size_t block = 2 + 93 + 83 + 2 + 86;
    ASSERT_EQ(bytes[block], 2);
    EXPECT_EQ(bytes[block + 2], 0);                                             // flag: stored
    // Stored and plain lengths are both 4096 (0x1000), little-endian.
    EXPECT_EQ(bytes.substr(block + 8, 4), std::string("\x00\x10\x00\x10", 4));  // 4096, 4096
    EXPECT_EQ(bytes.substr(block + 12, 4096), data);
}

TEST_F(ArchiveTest, SavingTwiceListsEveryFileOnce) {
    writeFile(m_source / "a.dbf", "abc");
    writeFile(m_source / "data.ini", "x");
    fs::create_directory(m_source / "sub");  // not entered
    writeArchive(m_archive, m_source);
    // The second write goes over the archive the first one left.
    writeArchive(m_archive, m_source);
    ASSERT_TRUE(restoreArchive(m_archive, m_target).ok());
    EXPECT_EQ(filesIn(m_target), (std::vector<std::string>{"a.dbf", "data.ini"}));
    // smp1 with a.dbf, data.ini and sub, smp2 with its two restored files, and job.swj.
    EXPECT_EQ(filesIn(m_dir.path()).size(), 2 + 3 + 2 + 1u) << "no temporary file left behind";
}

TEST_F(ArchiveTest, WindowsArchiveRestoresIntoTheTargetOnly) {
    const std::string dbf = tableLike(6000);
    const std::string archive = ArchiveBuilder()
                                    .header(static_cast<std::uint32_t>(dbf.size() + 3 + 2))
                                    .entry("C:\\WINDOWS\\TEMP\\smp1\\emails.dbf")
                                    .entry("C:\\WINDOWS\\TEMP\\smp1\\data.ini")
                                    .fileHeader("C:\\WINDOWS\\TEMP\\smp1\\emails.dbf")
                                    .block(dbf.substr(0, 4096))
                                    .block(dbf.substr(4096))
                                    .endFile()
                                    .fileHeader("C:\\WINDOWS\\TEMP\\smp1\\..\\..\\data.ini")
                                    .block("abc")
                                    .endFile()
                                    .fileHeader("D:relative.ntx")
                                    .block("xy")
                                    .endFile()
                                    .end()
                                    .bytes();
    const RestoreStatus status = restoreBytes(archive, m_target);
    ASSERT_TRUE(status.ok()) << status.message;
    EXPECT_EQ(filesIn(m_target),
              (std::vector<std::string>{"data.ini", "emails.dbf", "relative.ntx"}));
    EXPECT_EQ(readFile(m_target / "emails.dbf"), dbf);
    // smp1, smp2 and the three restored files: the climbing path wrote nothing beside the target.
    EXPECT_EQ(filesIn(m_dir.path()).size(), 2 + 3u);  // nothing beside the target
    struct stat st {};
    ASSERT_EQ(::stat((m_target / "emails.dbf").c_str(), &st), 0);
    std::tm tm{};
    localtime_r(&st.st_mtime, &tm);
    // Restore sets the modification time from the timestamp in the file header.
    EXPECT_EQ(tm.tm_year + 1900, 2025);  // the stored date-time
}

TEST_F(ArchiveTest, VersionOneArchiveHasShortFileHeaders) {
    const std::string archive = ArchiveBuilder()
                                    .header(5, 1)
                                    .entry("C:\\TEMP\\smp3\\data.ini")
                                    .fileHeader("C:\\TEMP\\smp3\\data.ini", true)
                                    .block("hello")
                                    .endFile()
                                    .end()
                                    .bytes();
    ASSERT_TRUE(restoreBytes(archive, m_target).ok());
    EXPECT_EQ(readFile(m_target / "data.ini"), "hello");
}

TEST_F(ArchiveTest, UnusableNamesStopTheRestore) {
    // Each name ends in a separator, is or ends in a dot component, holds a control byte, or is
    // empty, so no usable last component is left.
    for (const std::string name :
         {"C:\\TEMP\\smp1\\", "..", "C:\\a\\..", "a/.", "bad\x01name", ""}) {
        const std::string archive =
            ArchiveBuilder().header(1).fileHeader(name).block("x").endFile().end().bytes();
        EXPECT_EQ(restoreBytes(archive, m_target).code, RestoreCode::BadFileName) << name;
    }
    EXPECT_TRUE(filesIn(m_target).empty());
    // Only smp1 and smp2: no case created a file anywhere.
    EXPECT_EQ(filesIn(m_dir.path()).size(), 2u);
}

// Each kind of damage stops the restore with its status, writes nothing out of place and
// keeps what was restored before it.
TEST_F(ArchiveTest, DamageStopsTheRestoreCleanly) {
    const Bytes piece(100, 'q');
    // The checksum of 100 'q' bytes, so each damaged block either passes or fails the check as the
    // case intends.
    const std::uint32_t crc = blockChecksum(piece);
    const std::string good = ArchiveBuilder()
                                 .header(200)
                                 .fileHeader("C:\\T\\smp1\\ok.dbf")
                                 .block("first")
                                 .endFile()
                                 .bytes();
    // A good first file, then a header for bad.dbf, then whatever the case appends as damage.
    auto withFile = [&](const std::function<void(ArchiveBuilder&)>& damage) {
        ArchiveBuilder b;
        b.header(200).fileHeader("C:\\T\\smp1\\ok.dbf").block("first").endFile();
        b.fileHeader("C:\\T\\smp1\\bad.dbf");
        damage(b);
        return b.bytes();
    };
    const struct {
        const char* name;
        std::string archive;
        RestoreCode code;
    } cases[] = {
        {"unknown tag", withFile([](ArchiveBuilder& b) { b.tag(9); }), RestoreCode::UnknownTag},
        {"no end mark", good, RestoreCode::ShortRead},
        {"block cut short", withFile([&](ArchiveBuilder& b) {
                                b.rawBlock(0, crc, piece, 100);
                            }).substr(0, good.size() + 2 + 81 + 40),
         RestoreCode::ShortRead},
        {"checksum mismatch",
         withFile([&](ArchiveBuilder& b) { b.rawBlock(0, crc ^ 1, piece, 100); }),
         RestoreCode::ChecksumMismatch},
        {"reference outside the output", withFile([&](ArchiveBuilder& b) {
             // A literal 'q' followed by a 0xEF reference token whose fields point beyond the
             // single byte decoded so far.
             b.rawBlock(1, crc, {'q', 0xEF, 50, 0, 99, 0}, 100);
         }),
         RestoreCode::DamagedBlock},
        {"length beyond a piece", withFile([&](ArchiveBuilder& b) {
             // A run token of 100 'q' bytes, while the block claims a plain length of 5000, more
             // than one 4096-byte piece.
             b.rawBlock(1, crc, {0xEE, 'q', 100}, 5000);
         }),
         RestoreCode::DamagedBlock},
        {"stored lengths differ",
         withFile([&](ArchiveBuilder& b) { b.rawBlock(0, crc, piece, 99); }),
         RestoreCode::DamagedBlock},
        {"unknown block flag", withFile([&](ArchiveBuilder& b) { b.rawBlock(7, crc, piece, 100); }),
         RestoreCode::DamagedBlock},
        {"more data than announced", withFile([&](ArchiveBuilder& b) {
             // The first file already used 5 of the announced 200 bytes, so 200 more exceeds the
             // total.
             b.block(std::string(100, 'q')).block(std::string(100, 'q'));
         }),
         RestoreCode::TooLarge},
        {"block before any file", ArchiveBuilder().header(10).rawBlock(0, crc, piece, 100).bytes(),
         RestoreCode::DamagedBlock},
        {"no header", ArchiveBuilder().entry("x").bytes(), RestoreCode::UnknownTag},
        {"empty", "", RestoreCode::ShortRead},
    };
    for (const auto& c : cases) {
        ScratchDir target;
        const RestoreStatus status = restoreBytes(c.archive, target.path());
        EXPECT_EQ(status.code, c.code) << c.name << ": " << status.message;
        // Whatever the damage, only the two named files may appear in the target.
        for (const std::string& f : filesIn(target.path()))
            EXPECT_TRUE(f == "ok.dbf" || f == "bad.dbf") << c.name << ": " << f;
        // ok.dbf, when it is there, must hold its full content; bad.dbf may be partial.
        if (fs::exists(target / "ok.dbf")) {
            EXPECT_EQ(readFile(target / "ok.dbf"), "first") << c.name;
        }
    }
}

TEST_F(ArchiveTest, FailedSaveKeepsThePreviousJobFile) {
    writeFile(m_archive, "previous job");
    writeFile(m_source / "big.bin", noise(256 * 1024, 5));
    // A file size limit makes the write fail part way, as a full disk would.
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which kills the process by default; ignoring it makes
    // the write fail with an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // 64 KiB is well under the 256 KiB file, so the write fails part way through.
    small.rlim_cur = 64 * 1024;
    ::setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_THROW(writeArchive(m_archive, m_source), std::runtime_error);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(readFile(m_archive), "previous job");
    // smp1, smp2, big.bin and job.swj.
    EXPECT_EQ(filesIn(m_dir.path()).size(), 2 + 1 + 1u) << "temporary file removed";
}

TEST_F(ArchiveTest, MissingSourceDirectoryFailsWithItsName) {
    try {
        writeArchive(m_archive, m_dir / "gone");
        FAIL() << "expected an error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("gone"), std::string::npos) << e.what();
    }
    // A failed write creates no archive.
    EXPECT_FALSE(fs::exists(m_archive));
}

TEST(RestoredFileNameTest, KeepsOnlyTheLastComponent) {
    // Both separator kinds and drive prefixes are stripped; the result is empty when no file name
    // remains.
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\Temp\\smp1\\emails.dbf", "emails.dbf"},
        {"/tmp/smp4/visitadas.dbt", "visitadas.dbt"},
        {"C:\\x/y\\z.ini", "z.ini"},
        {"plain.ntx", "plain.ntx"},
        {"C:drive.dbf", "drive.dbf"},
        {"C:\\dir\\", ""},
        {"..", ""},
        {"C:", ""},
    };
    for (const auto& [stored, name] : cases)
        EXPECT_EQ(restoredFileName(stored), name) << stored;
}

TEST(ArchiveNameTest, LongPathsKeepTheirTrailingComponents) {
    EXPECT_EQ(archiveNameFor("/tmp/smp1/emails.dbf"), "/tmp/smp1/emails.dbf");
    // The path is 107 characters, over the 80-byte name field, so whole leading components are
    // dropped until the rest fits, together with the separator in front of what is kept.
    const std::string deep = "/" + std::string(90, 'd') + "/smp1/emails.dbf";
    EXPECT_EQ(archiveNameFor(deep), "smp1/emails.dbf");
    // A single 81-character component cannot fit at all, so it throws.
    EXPECT_THROW(archiveNameFor("/tmp/" + std::string(81, 'n')), std::runtime_error);
}

}  // namespace
}  // namespace Store
