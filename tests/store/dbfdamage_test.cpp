// Damaged table files and full disks: a clear error or a safe reading, never lost records.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "dbftestutil.h"
#include "store/dbferror.h"
#include "store/tzdbf.h"

namespace {

using DbfTest::readFile;
using DbfTest::TempDir;
using DbfTest::writeFile;
using Store::DbfError;
using Store::TTzDbf;

// Writes v into the bytes at..at+bytes-1 with the lowest byte first, the order the header uses for
// its counts and sizes. For example, setLe(b, 8, 33, 2) puts 0x21 at 8 and 0x00 at 9. Bytes of v
// beyond that width are dropped.
void setLe(std::string& b, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b[at + i] = static_cast<char>(v >> (8 * i));
}

// An e-mail-like table with the records "r1".."rN"; returns its file path.
std::string makeTable(const TempDir& dir, int records) {
    // With this declaration the header is 97 bytes and each record 53, so three records make a
    // 257-byte file. The offsets in the damage cases rely on that layout.
    TTzDbf t(DbfTest::emailDecl(dir));
    t.open();
    for (int i = 1; i <= records; ++i)
        DbfTest::addRow(t, "email", "r" + std::to_string(i));
    t.close();
    return dir.file("emails.dbf");
}

// One corruption: apply edits the file's bytes in place, and error together with records says
// whether the table must be refused or read.
struct Damage {
    const char* what;
    std::function<void(std::string&)> apply;
    const char* error;  // message suffix, or null when the table must open
    int records;        // records read when it opens
};

TEST(DbfDamage, HeadersThatLieGiveAnErrorOrASafeReading) {
    // Offsets used: 4 is the 4-byte record count, 8 the 2-byte header size, 10 the 2-byte record
    // size, 96 the terminator of the 97-byte header and 32+16 the length byte of the first field
    // descriptor. A broken structure must be refused, while a bad count or a cut tail must still
    // open and read only the whole records present.
    const Damage cases[] = {
        {"empty file", [](std::string& b) { b.clear(); }, " is not a dBASE database.", 0},
        {"20 bytes", [](std::string& b) { b.resize(20); }, " is not a dBASE database.", 0},
        {"wrong version", [](std::string& b) { b[0] = 0x00; }, " is not a dBASE database.", 0},
        {"header beyond the file", [](std::string& b) { setLe(b, 8, 0xFFFF, 2); },
         " is not a dBASE database.", 0},
        {"record size too big", [](std::string& b) { setLe(b, 10, 60, 2); },
         " is not a dBASE database.", 0},
        {"record size zero", [](std::string& b) { setLe(b, 10, 0, 2); },
         " is not a dBASE database.", 0},
        {"no terminator", [](std::string& b) { b[96] = 'X'; }, " is not a dBASE database.", 0},
        {"header cuts a descriptor", [](std::string& b) { setLe(b, 8, 40, 2); },
         " is not a dBASE database.", 0},
        {"field of length zero", [](std::string& b) { b[32 + 16] = 0; },
         " is not a dBASE database.", 0},
        {"no fields",
         [](std::string& b) {
             // A header size of 33 leaves just the 32-byte fixed part and a terminator at 32, so
             // the table declares no fields. That case has its own message, without the path.
             setLe(b, 8, 33, 2);
             b[32] = 0x0D;
         },
         "Number of fields is out of range", 0},
        {"count beyond the file", [](std::string& b) { setLe(b, 4, 1000000, 4); }, nullptr, 3},
        {"count of 0xFFFFFFFF", [](std::string& b) { setLe(b, 4, 0xFFFFFFFF, 4); }, nullptr, 3},
        {"last record cut", [](std::string& b) { b.resize(b.size() - 20); }, nullptr, 2},
        {"count below the data", [](std::string& b) { setLe(b, 4, 1, 4); }, nullptr, 1},
        {"no end-of-file byte", [](std::string& b) { b.pop_back(); }, nullptr, 3},
    };
    // Each case starts from a fresh three-record table in its own directory, so no corruption
    // carries over to the next case.
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = makeTable(dir, 3);
        std::string bytes = readFile(path);
        c.apply(bytes);
        writeFile(path, bytes);
        TTzDbf t(DbfTest::emailDecl(dir));
        try {
            t.open();
            ASSERT_EQ(c.error, nullptr) << "opened";
        } catch (const DbfError& e) {
            ASSERT_NE(c.error, nullptr) << e.what();
            // Messages beginning with a blank are suffixes that follow the file's path, as in path
            // + " is not a dBASE database."; other messages are compared as they stand.
            const std::string expected =
                std::string(c.error).starts_with(" ") ? path + c.error : std::string(c.error);
            EXPECT_EQ(e.what(), expected);
            continue;
        }
        // The count must be clamped to the whole records present. With a count of 0xFFFFFFFF and
        // 257 bytes it is 3. With 20 bytes cut, the 140 bytes after the header hold only two whole
        // 53-byte records.
        EXPECT_EQ(t.recordCount(), static_cast<uint32_t>(c.records));
        int seen = 0;
        // Walking in index order checks that the index agrees with the clamped count, not just the
        // header field.
        t.SetOrderTo(1);
        for (t.first(); !t.eof(); t.next())
            ++seen;
        EXPECT_EQ(seen, c.records);
    }
}

// Once the count reads 1, the next append takes record number 2 and overwrites the stale second
// record. A reopened table must then see count 2 with the new value there.
TEST(DbfDamage, AppendAfterAShortCountKeepsTheFileConsistent) {
    TempDir dir;
    const std::string path = makeTable(dir, 3);
    std::string bytes = readFile(path);
    setLe(bytes, 4, 1, 4);
    writeFile(path, bytes);
    {
        TTzDbf t(DbfTest::emailDecl(dir));
        t.open();
        DbfTest::addRow(t, "email", "new");
        EXPECT_EQ(t.recNo(), 2u);
    }
    TTzDbf t(DbfTest::emailDecl(dir));
    t.open();
    EXPECT_EQ(t.recordCount(), 2u);
    t.setRecNo(2);
    EXPECT_EQ(t.fieldAsString("email"), "new");
}

TEST(DbfDamage, GarbageInNumericFieldsReadsAsZero) {
    TempDir dir;
    {
        TTzDbf t(DbfTest::mixedDecl(dir));
        t.open();
        for (int i = 0; i < 6; ++i)
            DbfTest::addRow(t, "name", "x");
    }
    std::string bytes = readFile(dir.file("mixed.dbf"));
    const char* texts[] = {"12x45", "  -3 ", "*****", "1.5  ", "- 4  ", "\xFF\x01\x00zz"};
    // "  -3 " reads as -3 and "1.5  " reads its integer part, 1. "12x45", "- 4  ", stars and
    // binary bytes all read as 0.
    const long long expected[] = {0, -3, 0, 1, 0, 0};
    for (int i = 0; i < 6; ++i)
        bytes.replace(129 + 26 * i + 11, 5, std::string(texts[i], 5));
    writeFile(dir.file("mixed.dbf"), bytes);
    TTzDbf t(DbfTest::mixedDecl(dir));
    t.open();
    for (int i = 0; i < 6; ++i) {
        t.setRecNo(i + 1);
        EXPECT_EQ(t.fieldAsInteger("n"), expected[i]) << texts[i];
    }
}

TEST(DbfDamage, MemoBlockNumbersOutsideTheFileReadEmpty) {
    TempDir dir;
    {
        TTzDbf t(DbfTest::mixedDecl(dir));
        t.open();
        for (int i = 0; i < 3; ++i)
            DbfTest::addRow(t, "name", "x");
    }
    std::string bytes = readFile(dir.file("mixed.dbf"));
    // Only the first ten characters of each text are copied, so record 3 holds 9999999999, which
    // is beyond 32 bits.
    const char* blocks[] = {"         1", "4294967295", "99999999999"};
    for (int i = 0; i < 3; ++i)
        bytes.replace(129 + 26 * i + 16, 10, std::string(blocks[i], 10));
    writeFile(dir.file("mixed.dbf"), bytes);
    std::string memo = readFile(dir.file("mixed.dbt"));
    // The memo file is so far only its 512-byte header block, so these bytes start block 1, the
    // block record 1 now names. The read must stop at the file's end and return only the text
    // actually there.
    memo += std::string("\xFF\xFF\x08\x00\xFF\xFF\xFF\x7F", 8) + "hello";  // a lying length
    writeFile(dir.file("mixed.dbt"), memo);
    TTzDbf t(DbfTest::mixedDecl(dir));
    t.open();
    t.setRecNo(1);
    EXPECT_EQ(t.fieldAsString("note"), "hello");
    // Records 2 and 3 point past the end of the memo file and must read as empty instead of
    // failing.
    for (uint32_t r : {2u, 3u}) {
        t.setRecNo(r);
        EXPECT_EQ(t.fieldAsString("note"), "");
    }
}

// Runs `body` in a child process whose files may not grow beyond `limit` bytes, as on a
// full disk; returns the child's exit code.
int withFileSizeLimit(rlim_t limit, const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        // If SIGXFSZ were not ignored, a write past the limit would kill the child. Ignored, the
        // write fails with an error the code under test has to handle.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit r{limit, limit};
        // Both the soft and the hard limit are set, so the child cannot raise them again.
        setrlimit(RLIMIT_FSIZE, &r);
        int code = 0;
        try {
            code = body();
        } catch (...) {
            // An exception that body does not catch is reported as 99, apart from the codes body
            // itself returns.
            code = 99;
        }
        // _exit ends the child without running the test framework's exit handling a second time.
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, a value no body returns.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DbfDataSafety, PackOnAFullDiskKeepsTheOldFile) {
    TempDir dir;
    // The full file is 97 + 2000*53 + 1 = 106098 bytes and the packed one would be 97 + 1000*53 +
    // 1 = 53098, so the 30000-byte limit makes writing the packed copy fail partway.
    const std::string path = makeTable(dir, 2000);
    {
        TTzDbf t(DbfTest::emailDecl(dir));
        t.open();
        for (uint32_t r = 1; r <= 2000; r += 2) {
            t.setRecNo(r);
            t.DeleteRec();
        }
    }
    const std::string before = readFile(path);
    const int code = withFileSizeLimit(30000, [&] {
        TTzDbf t(DbfTest::emailDecl(dir));
        t.open();
        try {
            t.Pack();
        } catch (const DbfError& e) {
            // The child returns 0 for the expected message, 2 for any other DbfError, and 1 if
            // Pack did not throw.
            return std::string(e.what()).starts_with("Cannot pack " + path) ? 0 : 2;
        }
        return 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(readFile(path), before);
    EXPECT_FALSE(std::filesystem::exists(path + ".pack"));
    TTzDbf t(DbfTest::emailDecl(dir));
    t.open();
    // The deletion marks survive the failed Pack, so an unlimited Pack removes exactly the 1000
    // odd records, leaving r2 first.
    EXPECT_EQ(t.recordCount(), 2000u);
    t.Pack();
    EXPECT_EQ(t.recordCount(), 1000u);
    t.first();
    EXPECT_EQ(t.fieldAsString("email"), "r2");
}

TEST(DbfDataSafety, AppendOnAFullDiskLeavesTheTableAsItWas) {
    TempDir dir;
    const std::string path = makeTable(dir, 10);
    const std::string before = readFile(path);
    // The table is 97 + 10*53 + 1 = 628 bytes, so a limit of 638 cannot take another 53-byte
    // record.
    const int code = withFileSizeLimit(before.size() + 10, [&] {
        TTzDbf t(DbfTest::emailDecl(dir));
        t.open();
        try {
            DbfTest::addRow(t, "email", "one too many");
        } catch (const DbfError&) {
            return t.recordCount() == 10 ? 0 : 2;
        }
        return 1;
    });
    EXPECT_EQ(code, 0);
    const std::string after = readFile(path);
    // Bytes 4..7 hold the record count, which must stay 10, and the end-of-file byte must still be
    // the last one.
    EXPECT_EQ(after.substr(4, 4), before.substr(4, 4));
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(after.back(), '\x1A');
    TTzDbf t(DbfTest::emailDecl(dir));
    t.open();
    EXPECT_EQ(t.recordCount(), 10u);
}

}  // namespace
