// The bytes of table and memo files, which other dBASE readers depend on.
#include <gtest/gtest.h>

#include <filesystem>

#include "dbftestutil.h"
#include "store/tzdbf.h"

namespace {

using DbfTest::readFile;
using DbfTest::TempDir;

unsigned byteAt(const std::string& s, size_t i) {
    return static_cast<unsigned char>(s.at(i));
}
// Little-endian reads: two bytes 0x61 0x00 at offset 8 give 97.
unsigned le16(const std::string& s, size_t i) {
    return byteAt(s, i) | byteAt(s, i + 1) << 8;
}
unsigned le32(const std::string& s, size_t i) {
    return le16(s, i) | le16(s, i + 2) << 16;
}

// The nine fields sum to 100+100+1+7+5*6 = 238 bytes, and the memo field adds 10.
std::vector<std::string> urlFields(bool memo) {
    std::vector<std::string> f = {"url,C,100,0",      "url2,C,100,0", "status,C,1,0",
                                  "size,N,7,0",       "qte,N,6,0",    "tempo,N,6,0",
                                  "foreignlvl,N,6,0", "level,N,6,0",  "matchlevel,N,6,0"};
    if (memo)
        f.push_back("text,M,10,0");
    return f;
}

struct JobTable {
    const char* file;
    std::vector<std::string> fields;
    std::vector<std::string> indexes;
    unsigned headerSize;
    unsigned recordSize;
    unsigned version;
};

TEST(DbfLayout, JobTablesHaveTheirSizesAndFiles) {
    // The header size is 32 + 32 per field + 1 terminator: 2 fields give 97, 9 give 321 and 10
    // give 353. The record size is one flag byte plus the field lengths, for example 1 + 238 =
    // 239. Only the table with a memo field gets version 0x8B.
    const JobTable tables[] = {
        {"emails.dbf", {"email,C,50,0", "status,C,2,0"}, {"1,emails.ntx,email"}, 97, 53, 0x03},
        {"visitar.dbf",
         urlFields(false),
         {"1,visitar.ndx,url", "2,visitar2.ndx,url2"},
         321,
         239,
         0x03},
        {"visitadas.dbf",
         urlFields(true),
         {"1,visitadas.ntx,url", "2,visitadas2.ntx,url2"},
         353,
         249,
         0x8B},
    };
    for (const JobTable& jt : tables) {
        TempDir dir;
        Store::DbfDeclaration d;
        d.DbfFileName = dir.file(jt.file);
        d.DbfFields = jt.fields;
        d.IndexList = jt.indexes;
        Store::TTzDbf t(d);
        t.open();
        t.close();
        const std::string bytes = readFile(d.DbfFileName);
        SCOPED_TRACE(jt.file);
        EXPECT_EQ(byteAt(bytes, 0), jt.version);
        EXPECT_EQ(le32(bytes, 4), 0u);
        EXPECT_EQ(le16(bytes, 8), jt.headerSize);
        EXPECT_EQ(le16(bytes, 10), jt.recordSize);
        // Bytes 12..31 of the fixed header must be all zero.
        EXPECT_EQ(bytes.substr(12, 20), std::string(20, '\0'));
        EXPECT_EQ(byteAt(bytes, jt.headerSize - 1), 0x0Du);
        // A fresh table holds only its header followed by the end-of-file byte 0x1A.
        ASSERT_EQ(bytes.size(), jt.headerSize + 1);
        EXPECT_EQ(byteAt(bytes, jt.headerSize), 0x1Au);
        for (const std::string& index : jt.indexes) {
            // Takes the text between the first and last comma: "1,emails.ntx,email" has its last
            // comma at 12, giving substr(2, 10) = "emails.ntx". This relies on a one-character
            // order number.
            const std::string name = index.substr(2, index.rfind(',') - 2);
            EXPECT_TRUE(std::filesystem::exists(dir.file(name))) << name;
        }
        const bool memo = jt.version == 0x8B;
        // Only the table with a memo field gets a .dbt file next to it.
        EXPECT_EQ(std::filesystem::exists(dir.file("visitadas.dbt")), memo);
    }
}

// The date as the header stores it: year - 1900, month, day.
std::string headerDate(std::time_t when) {
    // tm_year already counts from 1900 and tm_mon counts from 0, so only the month needs +1.
    std::tm local{};
    localtime_r(&when, &local);
    return {static_cast<char>(local.tm_year), static_cast<char>(local.tm_mon + 1),
            static_cast<char>(local.tm_mday)};
}

TEST(DbfLayout, UpdateDateIsTodayCountedFrom1900) {
    TempDir dir;
    Store::TTzDbf t(DbfTest::emailDecl(dir));
    // Read before and after, so that a run across midnight still passes.
    const std::string before = headerDate(std::time(nullptr));
    t.open();
    t.close();
    const std::string after = headerDate(std::time(nullptr));
    // The update date sits in header bytes 1..3.
    const std::string stored = readFile(dir.file("emails.dbf")).substr(1, 3);
    EXPECT_TRUE(stored == before || stored == after)
        << int(stored[0]) << "-" << int(stored[1]) << "-" << int(stored[2]);
}

TEST(DbfLayout, FieldDescriptorsAreZeroFilled) {
    TempDir dir;
    Store::TTzDbf t(DbfTest::mixedDecl(dir));
    t.open();
    t.close();
    const std::string bytes = readFile(dir.file("mixed.dbf"));
    // Each 32-byte descriptor holds the name zero-filled to 11 bytes, the type letter at 11, the
    // length at 16 and the decimals at 17, with all other bytes zero.
    const std::string expected[] = {
        std::string("name\0\0\0\0\0\0\0C\0\0\0\0\x0A\0", 18) + std::string(14, '\0'),
        std::string("n\0\0\0\0\0\0\0\0\0\0N\0\0\0\0\x05\0", 18) + std::string(14, '\0'),
        std::string("note\0\0\0\0\0\0\0M\0\0\0\0\x0A\0", 18) + std::string(14, '\0'),
    };
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(bytes.substr(32 + 32 * i, 32), expected[i]) << i;
    // This gives the 129-byte header and 26-byte record that the damage tests use.
    EXPECT_EQ(le16(bytes, 8), 32u + 3 * 32 + 1);
    EXPECT_EQ(le16(bytes, 10), 1u + 10 + 5 + 10);
}

TEST(DbfLayout, RecordsArePaddedAndAligned) {
    TempDir dir;
    Store::TTzDbf t(DbfTest::mixedDecl(dir));
    t.open();
    t.insert();
    t.setFieldAsString("name", "abc");
    t.setFieldAsInteger("n", 42);
    t.post();
    t.insert();
    t.setFieldAsString("name", "twelve chars");  // cut to 10
    t.post();
    t.close();
    const std::string bytes = readFile(dir.file("mixed.dbf"));
    const size_t header = 129;
    EXPECT_EQ(le32(bytes, 4), 2u);
    // Character fields are left-aligned and blank-padded, and numbers are right-aligned in their
    // width. The unused memo field is ten blanks, and each record starts with a blank flag.
    EXPECT_EQ(bytes.substr(header, 26), " abc          42          ");
    // A value longer than its field is cut to the field's length without an error.
    EXPECT_EQ(bytes.substr(header + 26, 26), " twelve cha" + std::string(15, ' '));
    EXPECT_EQ(bytes.size(), header + 2 * 26 + 1);
    EXPECT_EQ(byteAt(bytes, bytes.size() - 1), 0x1Au);
}

TEST(DbfLayout, DeletedFlagIsAnAsteriskUntilPack) {
    TempDir dir;
    Store::TTzDbf t(DbfTest::emailDecl(dir));
    t.open();
    for (const char* m : {"a@x.com", "b@x.com", "c@x.com"})
        DbfTest::addRow(t, "email", m);
    t.setRecNo(2);
    t.DeleteRec();
    std::string bytes = readFile(dir.file("emails.dbf"));
    // DeleteRec only marks record 2's flag at 97 + 53, and the record stays in the file.
    EXPECT_EQ(bytes.at(97 + 53), '*');
    EXPECT_EQ(bytes.at(97), ' ');
    t.Pack();
    t.close();
    bytes = readFile(dir.file("emails.dbf"));
    // Pack moves the survivors up: the count becomes 2 and the file 97 + 2*53 + 1 = 204 bytes.
    EXPECT_EQ(le32(bytes, 4), 2u);
    ASSERT_EQ(bytes.size(), 97u + 2 * 53 + 1);
    EXPECT_EQ(bytes.substr(97, 8), " a@x.com");
    EXPECT_EQ(bytes.substr(97 + 53, 8), " c@x.com");
}

TEST(DbfLayout, MemoFileIsOneHeaderBlock) {
    TempDir dir;
    Store::TTzDbf t(DbfTest::mixedDecl(dir));
    t.open();
    t.close();
    const std::string memo = readFile(dir.file("mixed.dbt"));
    ASSERT_EQ(memo.size(), 512u);
    // The first word is the next free block, 1 while only header block 0 exists.
    EXPECT_EQ(le32(memo, 0), 1u);
    EXPECT_EQ(le32(memo, 4), 0u);
    // Bytes 8..15 hold the table's name without extension, upper-cased and zero-padded to 8 bytes.
    EXPECT_EQ(memo.substr(8, 8), std::string("MIXED\0\0\0", 8));
    EXPECT_EQ(memo.substr(16, 2), std::string(2, '\0'));
    EXPECT_EQ(byteAt(memo, 18), 0x02u);
    EXPECT_EQ(byteAt(memo, 19), 0x01u);
    // The block size is 512, which matches the file being exactly one block.
    EXPECT_EQ(le16(memo, 20), 512u);
    EXPECT_EQ(memo.substr(22), std::string(512 - 22, '\0'));
}

TEST(DbfLayout, AccentedLetterIsStoredInItsOemCode) {
    TempDir dir;
    Store::TTzDbf t(DbfTest::emailDecl(dir));
    t.open();
    // The text in memory keeps the byte as given; only the file holds the converted byte, and
    // reading after a reopen converts it back.
    DbfTest::addRow(t, "email", "jos\xE9@x.com");
    EXPECT_EQ(t.fieldAsString("email"), "jos\xE9@x.com");
    t.close();
    // Offset 98 is the 97-byte header plus the deletion flag.
    EXPECT_EQ(readFile(dir.file("emails.dbf")).substr(98, 10), "jos\x82@x.com");
    t.open();
    EXPECT_EQ(t.fieldAsString("email"), "jos\xE9@x.com");
}

}  // namespace
