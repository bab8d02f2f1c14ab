/*
 * Checks exportEmailList, which copies the e-mail column of a job directory's emails.dbf table
 * into a target file in one of three forms: CRLF-ended text lines, a CSV column under an Email
 * header, or a byte-for-byte copy of the table file. The fixture builds that table through TTzDbf
 * in a subdirectory of a scratch directory, inserting rows in the order given, and each test
 * exports to files beside it. The last argument says whether a search is running, and when it is
 * true every format is refused. Failed exports throw runtime_error and leave any existing target
 * as it was.
 */
#include "store/listexport.h"

#include <gtest/gtest.h>

#include "store/storetestdir.h"
#include "store/tzdbf.h"

namespace Store {
namespace {
namespace fs = std::filesystem;
using Testing::readFile;
using Testing::ScratchDir;
using Testing::writeFile;

class ListExportTest : public ::testing::Test {
protected:
    ScratchDir m_dir;
    // m_work is built from m_dir, so m_dir must stay declared above it, because members are
    // initialised in declaration order.
    fs::path m_work = m_dir / "smp1";

    void SetUp() override { fs::create_directory(m_work); }

    // The job's e-mail table with these addresses, in this order.
    void makeTable(const std::vector<std::string>& emails) {
        // The email field is 50 characters wide, so longer values are stored cut. The table also
        // has an index on email, yet the export tests still expect rows in insertion order.
        TTzDbf table({.DbfFileName = (m_work / "emails.dbf").string(),
                      .DbfFields = {"email,C,50,0", "status,C,2,0"},
                      .IndexList = {"1,emails.ntx,email"}});
        table.open();
        table.SetOrderTo(1);
        for (const std::string& e : emails) {
            table.insert();
            table.setFieldAsString("email", e);
            table.post();
        }
        table.close();
    }
};

TEST_F(ListExportTest, ExportsTheAddressesInInsertionOrder) {
    // The last address is 62 characters long, so the table keeps only its first 50 'l' characters,
    // and that cut value is what the text and CSV exports must write.
    makeTable({"zed@example.com", "ana\xE9@example.com", "say\"hi\"@example.com",
               std::string(60, 'l') + "@x"});
    const std::string cut = std::string(50, 'l');
    exportEmailList(m_work, m_dir / "list.txt", ExportFormat::Text, false);
    EXPECT_EQ(readFile(m_dir / "list.txt"),
              "zed@example.com\r\nana\xE9@example.com\r\nsay\"hi\"@example.com\r\n" + cut + "\r\n");
    exportEmailList(m_work, m_dir / "list.csv", ExportFormat::Csv, false);
    // Each CSV value is wrapped in double quotes, and quotes inside a value are left as they are,
    // not doubled, as the third expected row shows.
    EXPECT_EQ(readFile(m_dir / "list.csv"),
              "Email\r\n\"zed@example.com\"\r\n\"ana\xE9@example.com\"\r\n"
              "\"say\"hi\"@example.com\"\r\n\"" +
                  cut + "\"\r\n");
    exportEmailList(m_work, m_dir / "list.dbf", ExportFormat::Dbf, false);
    // The Dbf form must reproduce the table file byte for byte, not rebuild it.
    EXPECT_EQ(readFile(m_dir / "list.dbf"), readFile(m_work / "emails.dbf"));
}

TEST_F(ListExportTest, EmptyTableGivesEmptyLists) {
    makeTable({});
    exportEmailList(m_work, m_dir / "a.txt", ExportFormat::Text, false);
    exportEmailList(m_work, m_dir / "a.csv", ExportFormat::Csv, false);
    exportEmailList(m_work, m_dir / "a.dbf", ExportFormat::Dbf, false);
    EXPECT_EQ(readFile(m_dir / "a.txt"), "");
    // With no rows, CSV still writes its header line, while text writes nothing at all.
    EXPECT_EQ(readFile(m_dir / "a.csv"), "Email\r\n");
    EXPECT_EQ(readFile(m_dir / "a.dbf"), readFile(m_work / "emails.dbf"));
}

TEST_F(ListExportTest, FormatFollowsTheChoiceNotTheExtension) {
    makeTable({"a@example.com"});
    // The .csv extension is ignored, because only the format argument decides the output.
    exportEmailList(m_work, m_dir / "typed.csv", ExportFormat::Text, false);
    EXPECT_EQ(readFile(m_dir / "typed.csv"), "a@example.com\r\n");
}

TEST_F(ListExportTest, RefusedWhileASearchRuns) {
    makeTable({"a@example.com"});
    writeFile(m_dir / "old.txt", "previous");
    for (ExportFormat f : {ExportFormat::Dbf, ExportFormat::Text, ExportFormat::Csv}) {
        try {
            // Passing true as the searching flag must throw for every format before anything is
            // written.
            exportEmailList(m_work, m_dir / "old.txt", f, true);
            ADD_FAILURE();
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), kExportWhileSearching);
        }
    }
    // The target keeps its old bytes after all three refusals, so a refusal must not truncate it.
    EXPECT_EQ(readFile(m_dir / "old.txt"), "previous");
}

TEST_F(ListExportTest, FailuresNameTheTargetAndKeepItsOldContents) {
    makeTable({"a@example.com"});
    const fs::path nowhere = m_dir / "missing/list.dbf";
    try {
        exportEmailList(m_work, nowhere, ExportFormat::Dbf, false);
        FAIL();
    } catch (const std::runtime_error& e) {
        // The message is the fixed prefix followed by the full target path.
        EXPECT_EQ(std::string(e.what()), "Unable to save " + nowhere.string());
    }
    EXPECT_THROW(exportEmailList(m_work, m_dir / "missing/list.txt", ExportFormat::Csv, false),
                 std::runtime_error);
    writeFile(m_dir / "keep.txt", "previous");
    // Without the source table both the following text and dbf exports throw, and neither may
    // clear keep.txt first.
    fs::remove(m_work / "emails.dbf");
    EXPECT_THROW(exportEmailList(m_work, m_dir / "keep.txt", ExportFormat::Text, false),
                 std::runtime_error);
    EXPECT_THROW(exportEmailList(m_work, m_dir / "keep.txt", ExportFormat::Dbf, false),
                 std::runtime_error);
    EXPECT_EQ(readFile(m_dir / "keep.txt"), "previous");
}

}  // namespace
}  // namespace Store
