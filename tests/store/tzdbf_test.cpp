// Behaviour of an open table: navigation, editing, deletion, pack, key lookup, indexes.
#include "store/tzdbf.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dbftestutil.h"
#include "store/dbferror.h"

namespace {

using DbfTest::addRow;
using DbfTest::TempDir;
using Store::DbfError;
using Store::TTzDbf;

// Fixture over the e-mail table from DbfTest::emailDecl. fill replaces the table object with a
// fresh open one, and walk and value read the email field of the current record.
class TableTest : public ::testing::Test {
protected:
    // Opens the e-mail-like table holding `values` in this physical order.
    void fill(std::initializer_list<const char*> values, bool hideDeleted = false) {
        // hideDeleted decides whether navigation skips deleted records, as the hidden-deletion
        // tests below rely on.
        table = std::make_unique<TTzDbf>(DbfTest::emailDecl(dir, hideDeleted));
        table->open();
        for (const char* v : values)
            addRow(*table, "email", v);
    }
    // The values met walking forwards from first(), or backwards from last().
    std::string walk(bool forwards = true) {
        std::string seen;
        if (forwards) {
            // eof becomes true only when next steps past the last record, so the loop visits each
            // record once. The backward loop relies on bof in the same way.
            for (table->first(); !table->eof(); table->next())
                seen += value() + ";";
        } else {
            for (table->last(); !table->bof(); table->prior())
                seen += value() + ";";
        }
        return seen;
    }
    std::string value() { return table->fieldAsString("email"); }

    // dir is declared before table, so the table object is destroyed before its directory.
    TempDir dir;
    std::unique_ptr<TTzDbf> table;
};

// An empty table reports both eof and bof, record number 0 and empty field text.
TEST_F(TableTest, NewTableIsEmptyWithBothFlagsSet) {
    fill({});
    EXPECT_EQ(table->recordCount(), 0u);
    EXPECT_TRUE(table->eof());
    EXPECT_TRUE(table->bof());
    EXPECT_EQ(table->recNo(), 0u);
    EXPECT_EQ(value(), "");
}

TEST_F(TableTest, WalksInPhysicalAndIndexOrder) {
    fill({"c", "a", "b"});
    EXPECT_EQ(walk(), "c;a;b;");
    EXPECT_EQ(walk(false), "b;a;c;");
    // Order 1 is the email index from the declaration, and order 0 is natural record order.
    table->SetOrderTo(1);
    EXPECT_EQ(walk(), "a;b;c;");
    EXPECT_EQ(walk(false), "c;b;a;");
}

TEST_F(TableTest, MovingPastTheEndsKeepsTheRecord) {
    fill({"a", "b"});
    // Stepping past either end sets the flag but leaves the last current record in place, so value
    // still reads b, and later a.
    table->last();
    table->next();
    EXPECT_TRUE(table->eof());
    EXPECT_EQ(value(), "b");
    table->first();
    EXPECT_FALSE(table->bof());
    table->prior();
    EXPECT_TRUE(table->bof());
    EXPECT_EQ(value(), "a");
}

TEST_F(TableTest, InsertAppendsWhereverTheCursorIs) {
    fill({"b", "c"});
    table->SetOrderTo(1);
    table->first();
    // Insert always appends: the new row gets record number 3 even though the cursor was on the
    // first index key, and natural order shows it last.
    addRow(*table, "email", "a");
    EXPECT_EQ(table->recNo(), 3u);
    EXPECT_EQ(value(), "a");
    table->SetOrderTo(0);
    EXPECT_EQ(walk(), "b;c;a;");
}

TEST_F(TableTest, SetOrderKeepsTheCurrentRecord) {
    fill({"c", "a", "b"});
    // Changing order keeps record 3, b, current, so next in index order moves on to c.
    table->setRecNo(3);
    table->SetOrderTo(1);
    EXPECT_EQ(value(), "b");
    table->next();
    EXPECT_EQ(value(), "c");
}

TEST_F(TableTest, EditChangesTheRecordAndItsKey) {
    fill({"a", "m", "z"});
    table->setRecNo(1);
    table->edit();
    table->setFieldAsString("email", "q");
    table->post();
    table->SetOrderTo(1);
    // Posting the edit updates the index entry, so a is no longer found and q is found at the same
    // record 1.
    EXPECT_EQ(walk(), "m;q;z;");
    EXPECT_FALSE(table->Find("a"));
    EXPECT_TRUE(table->Find("q"));
    EXPECT_EQ(table->recNo(), 1u);
}

TEST_F(TableTest, CancelDropsTheEdit) {
    fill({"a"});
    table->edit();
    table->setFieldAsString("email", "b");
    // cancel discards the field changes made since edit.
    table->cancel();
    EXPECT_EQ(value(), "a");
}

TEST_F(TableTest, DeletedRecordStaysWhenShown) {
    fill({"a", "b", "c"});
    table->setRecNo(2);
    // With deleted records shown, DeleteRec only marks the record: walks and Find still see it
    // until Pack removes it, leaving 2 records.
    table->DeleteRec();
    EXPECT_TRUE(table->Deleted());
    EXPECT_EQ(table->recNo(), 2u);
    EXPECT_EQ(walk(), "a;b;c;");
    table->SetOrderTo(1);
    EXPECT_TRUE(table->Find("b"));
    table->Pack();
    EXPECT_EQ(table->recordCount(), 2u);
    EXPECT_FALSE(table->Find("b"));
    table->SetOrderTo(0);
    EXPECT_EQ(walk(), "a;c;");
}

TEST_F(TableTest, HiddenDeletedRecordIsSkippedButReachableByNumber) {
    fill({"a", "b", "c"}, true);
    table->setRecNo(2);
    table->DeleteRec();
    // When deleted records are hidden, b remains current until the cursor moves. Walks in both
    // orders and Find skip it, but setRecNo can still reach it.
    EXPECT_EQ(value(), "b");  // the current record stays current
    table->next();
    EXPECT_EQ(value(), "c");
    EXPECT_EQ(walk(), "a;c;");
    table->SetOrderTo(1);
    EXPECT_EQ(walk(false), "c;a;");
    EXPECT_FALSE(table->Find("b"));
    table->setRecNo(2);
    EXPECT_TRUE(table->Deleted());
}

TEST_F(TableTest, NextFromAHiddenDeletedRecordInIndexOrder) {
    fill({"d", "b", "a", "c"}, true);
    table->SetOrderTo(1);
    ASSERT_TRUE(table->Find("b"));
    // Index order is a, b, c, d with b at record 2. Next from the deleted b must reach c, the
    // following key, not a, its physical successor.
    table->DeleteRec();
    table->next();
    EXPECT_EQ(value(), "c");
}

TEST_F(TableTest, FindMatchesKeyPrefixes) {
    fill({"abcd@x.com", "zz@x.com", "abd@x.com"});
    table->SetOrderTo(1);
    struct Case {
        const char* key;
        bool found;
        uint32_t recNo;  // where Find leaves the table when it succeeds
    };
    // Find treats the search text as a case-sensitive prefix of the key, and it ignores trailing
    // spaces in the search text. abc and ab find record 1 because abcd sorts before abd, and the
    // empty text finds the first key, also record 1. After a failed Find the record number is not
    // checked.
    const Case cases[] = {
        {"abcd@x.com", true, 1}, {"abc", true, 1},          {"ab", true, 1},
        {"abd", true, 3},        {"abcd@x.comm", false, 0}, {"abcde", false, 0},
        {"zz@x.com ", true, 2},  {"ZZ@x.com", false, 0},    {"", true, 1},
        {"b", false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(table->Find(c.key), c.found) << c.key;
        if (c.found) {
            EXPECT_EQ(table->recNo(), c.recNo) << c.key;
        }
    }
}

TEST_F(TableTest, FindGivesTheFirstOfEqualKeysInRecordOrder) {
    // Equal keys are ordered by record number, so b finds record 1 and a finds record 2.
    fill({"b", "a", "b", "a"});
    table->SetOrderTo(1);
    ASSERT_TRUE(table->Find("b"));
    EXPECT_EQ(table->recNo(), 1u);
    ASSERT_TRUE(table->Find("a"));
    EXPECT_EQ(table->recNo(), 2u);
}

TEST_F(TableTest, LongValuesAreCutAndStillFound) {
    // The value is 60 characters long against the 50-character field, so the stored value and its
    // key hold only the 50 'a' characters.
    const std::string sixty = std::string(50, 'a') + "@example.c";
    fill({});
    addRow(*table, "email", sixty);
    EXPECT_EQ(value(), sixty.substr(0, 50));
    table->SetOrderTo(1);
    EXPECT_TRUE(table->Find(sixty));
    // Search text longer than the key is compared over the key's width only, so 150 'a' characters
    // still match the 50 that are stored.
    EXPECT_TRUE(table->Find(std::string(150, 'a')));
}

TEST_F(TableTest, FindNeedsAnIndexOrder) {
    fill({"a"});
    try {
        table->Find("a");
        FAIL() << "no exception";
    } catch (const DbfError& e) {
        // The message names the method in brackets after the reason.
        EXPECT_STREQ(e.what(), "Cannot use Find() with index order 0 (natural order) [Find]");
    }
}

TEST_F(TableTest, ReopenKeepsRecordsAndUsesTheSavedIndex) {
    fill({"c", "a", "b"});
    table->setRecNo(1);
    // The deleted mark is kept in the table file and survives close and open, and the index read
    // back still orders all three records.
    table->DeleteRec();
    table->close();
    table->open();
    EXPECT_EQ(table->recordCount(), 3u);
    table->setRecNo(1);
    EXPECT_TRUE(table->Deleted());
    table->SetOrderTo(1);
    EXPECT_EQ(walk(), "a;b;c;");
}

// Index files that cannot be trusted are rebuilt from the records on open.
TEST_F(TableTest, UntrustedIndexFilesAreRebuilt) {
    struct Case {
        const char* what;
        void (*spoil)(const std::string& path);
    };
    const Case cases[] = {
        {"missing", [](const std::string& p) { std::filesystem::remove(p); }},
        {"empty", [](const std::string& p) { DbfTest::writeFile(p, ""); }},
        {"garbage", [](const std::string& p) { DbfTest::writeFile(p, std::string(300, 'x')); }},
        {"flipped key byte",
         [](const std::string& p) {
             std::string b = DbfTest::readFile(p);
             b[b.size() - 1] ^= 1;
             DbfTest::writeFile(p, b);
         }},
        {"left open",
         [](const std::string& p) {
             std::string b = DbfTest::readFile(p);
             b[8] = 1;
             DbfTest::writeFile(p, b);
         }},
        {"truncated",
         [](const std::string& p) {
             std::string b = DbfTest::readFile(p);
             DbfTest::writeFile(p, b.substr(0, b.size() - 3));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The directory is emptied each round so that one case's damaged index cannot leak into
        // the next case.
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directory(dir.path());
        fill({"c", "a", "b"});
        table->close();
        // The index is damaged after a normal close. Reopening must give the full sorted walk and
        // a working Find.
        c.spoil(dir.file("emails.ntx"));
        table->open();
        table->SetOrderTo(1);
        EXPECT_EQ(walk(), "a;b;c;");
        EXPECT_TRUE(table->Find("b"));
        table->close();
    }
}

TEST_F(TableTest, TableChangedBehindTheIndexIsReindexed) {
    fill({"c", "a"});
    table->close();
    // Another program rewrites a record in place: same size and count.
    std::string bytes = DbfTest::readFile(dir.file("emails.dbf"));
    // The change keeps the file size and record count, yet the reopened index must show z. So open
    // cannot judge the index by those two alone.
    bytes[98] = 'z';
    DbfTest::writeFile(dir.file("emails.dbf"), bytes);
    table->open();
    table->SetOrderTo(1);
    EXPECT_EQ(walk(), "a;z;");
}

TEST_F(TableTest, ExclusiveTableCannotBeOpenedTwice) {
    fill({"a"});
    // A second object on the same file fails while the first holds it open, with the table path in
    // the message, and it succeeds once the first is closed.
    TTzDbf second(DbfTest::emailDecl(dir));
    try {
        second.open();
        FAIL() << "no exception";
    } catch (const DbfError& e) {
        EXPECT_EQ(std::string(e.what()), dir.file("emails.dbf") + " is in use by another program.");
    }
    table->close();
    second.open();
    EXPECT_EQ(second.recordCount(), 1u);
}

TEST_F(TableTest, NumericFieldsReadAndWrite) {
    table = std::make_unique<TTzDbf>(DbfTest::mixedDecl(dir));
    table->open();
    struct Case {
        long long written;
        long long read;
    };
    // Written values too wide for the field are clamped to the largest that fits: 99999, and -9999
    // when the minus sign takes a place.
    const Case cases[] = {{42, 42},       {-7, -7},        {0, 0},
                          {99999, 99999}, {123456, 99999}, {-123456, -9999}};
    for (const Case& c : cases) {
        table->insert();
        table->setFieldAsInteger("n", c.written);
        table->post();
        // Field names match regardless of letter case: n is written and N is read.
        EXPECT_EQ(table->fieldAsInteger("N"), c.read) << c.written;
    }
    table->insert();
    // Numeric text is trimmed on write and reads back as 17.
    table->setFieldAsString("n", " 17 ");
    table->post();
    EXPECT_EQ(table->fieldAsString("n"), "17");
    table->edit();
    // Non-numeric text for n, a write to note and any access to an unknown field all throw
    // DbfError.
    EXPECT_THROW(table->setFieldAsString("n", "seventeen"), DbfError);
    EXPECT_THROW(table->setFieldAsString("note", "text"), DbfError);
    EXPECT_THROW(table->fieldAsString("nosuch"), DbfError);
}

TEST_F(TableTest, WritingOutsideInsertOrEditFails) {
    fill({"a"});
    try {
        table->setFieldAsString("email", "b");
        FAIL() << "no exception";
    } catch (const DbfError& e) {
        EXPECT_STREQ(e.what(), "Table is not in edit or insert mode");
    }
    // Record 2 and order 2 do not exist in a one-record table with one index, so both calls throw.
    EXPECT_THROW(table->setRecNo(2), DbfError);
    EXPECT_THROW(table->SetOrderTo(2), DbfError);
}

TEST_F(TableTest, ReadOnlyTableRefusesWrites) {
    fill({"a"});
    table->close();
    Store::DbfDeclaration d = DbfTest::emailDecl(dir);
    d.ReadOnly = true;
    TTzDbf readOnly(d);
    // A read-only table can still be opened and read, but insert and Pack throw.
    readOnly.open();
    EXPECT_EQ(readOnly.fieldAsString("email"), "a");
    EXPECT_THROW(readOnly.insert(), DbfError);
    EXPECT_THROW(readOnly.Pack(), DbfError);
}

TEST_F(TableTest, MissingTableWithoutCreateFails) {
    Store::DbfDeclaration d = DbfTest::emailDecl(dir);
    d.CreateIfNotFound = false;
    TTzDbf t(d);
    // Without CreateIfNotFound, open throws and leaves no file behind.
    EXPECT_THROW(t.open(), DbfError);
    EXPECT_FALSE(std::filesystem::exists(d.DbfFileName));
}

TEST(TableDeclaration, BadDeclarationsGiveTheirMessages) {
    struct Case {
        std::vector<std::string> fields;
        std::vector<std::string> indexes;
        const char* message;
    };
    // Each bad declaration must throw its own message on open and leave the table inactive. A key
    // longer than 100 is rejected, and an index must name a declared field.
    const Case cases[] = {
        {{}, {}, "Number of fields is out of range"},
        {{"key,C,101,0"}, {"1,k.ntx,key"}, "Incorrect key length: Must be 1 to 100."},
        {{"key,C,10,0"}, {"1,k.ntx,other"}, "Field 'other' not found"},
        {{"key,X,10,0"}, {}, "Invalid field \"key\""},
        {{"key,C,10"}, {}, "Invalid field declaration \"key,C,10\""},
    };
    for (const Case& c : cases) {
        TempDir dir;
        Store::DbfDeclaration d;
        d.DbfFileName = dir.file("t.dbf");
        d.DbfFields = c.fields;
        d.IndexList = c.indexes;
        TTzDbf t(d);
        try {
            t.open();
            ADD_FAILURE() << "no exception for " << c.message;
        } catch (const DbfError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_FALSE(t.active());
    }
}

TEST(TableDeclaration, TooManyFieldsIsOutOfRange) {
    TempDir dir;
    Store::DbfDeclaration d;
    d.DbfFileName = dir.file("t.dbf");
    // 256 fields go beyond the allowed number even though each one is valid. The inner catch
    // checks the message and rethrows, so EXPECT_THROW also sees the type.
    for (int i = 0; i < 256; ++i)
        d.DbfFields.push_back("f" + std::to_string(i) + ",C,1,0");
    TTzDbf t(d);
    EXPECT_THROW(
        {
            try {
                t.open();
            } catch (const DbfError& e) {
                EXPECT_STREQ(e.what(), "Number of fields is out of range");
                throw;
            }
        },
        DbfError);
}

}  // namespace

namespace {

// A table whose index orders equal keys by a second field.
class KeyPairTest : public ::testing::Test {
protected:
    void SetUp() override {
        Store::DbfDeclaration d;
        d.DbfFileName = dir.file("pairs.dbf");
        d.DbfFields = {"a,C,5,0", "b,C,5,0"};
        // Index 1 keys on a and then b, while index 2 keys on b alone.
        d.IndexList = {"1,pairs.ntx,a,b", "2,pairsb.ntx,b"};
        table = std::make_unique<TTzDbf>(d);
        table->open();
        const std::pair<const char*, const char*> rows[] = {
            {"x", "1"}, {"x", "2"}, {"y", "1"}, {"x", "2"}, {"xx", "2"}};
        for (const auto& [a, b] : rows) {
            table->insert();
            table->setFieldAsString("a", a);
            table->setFieldAsString("b", b);
            table->post();
        }
        table->SetOrderTo(1);
    }
    // Record found for (a, b), 0 when none.
    uint32_t find(const char* a, const char* b) {
        return table->FindKeyPair(a, b) ? table->recNo() : 0;
    }

    TempDir dir;
    std::unique_ptr<TTzDbf> table;
};

TEST_F(KeyPairTest, FindsWholeValuesOfBothFields) {
    struct Case {
        const char* a;
        const char* b;
        uint32_t recNo;
    };
    // Both values must match whole. x,2 gives record 2, the first of records 2 and 4, while empty
    // parts and y,12 find nothing. Trailing spaces are ignored.
    const Case cases[] = {{"x", "1", 1},   {"x", "2", 2}, {"y", "1", 3}, {"xx", "2", 5},
                          {"x", "3", 0},   {"z", "1", 0}, {"x", "", 0},  {"", "1", 0},
                          {"x ", "2 ", 2}, {"y", "12", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(find(c.a, c.b), c.recNo) << c.a << "/" << c.b;
}

TEST_F(KeyPairTest, SkipsDeletedRecordsAndFollowsEdits) {
    table->setRecNo(2);
    table->DeleteRec();
    // With record 2 deleted, the pair x,2 is found at record 4, which becomes current, so the
    // following edit changes record 4.
    EXPECT_EQ(find("x", "2"), 4u);
    table->edit();
    table->setFieldAsString("b", "7");
    table->post();
    EXPECT_EQ(find("x", "2"), 0u);
    EXPECT_EQ(find("x", "7"), 4u);
    table->close();
    table->open();  // the saved index keeps the grouping
    table->SetOrderTo(1);
    EXPECT_EQ(find("x", "7"), 4u);
    EXPECT_EQ(find("x", "1"), 1u);
}

TEST_F(KeyPairTest, PlainFindAndWalksStillSeeEveryKey) {
    std::string seen;
    for (table->first(); !table->eof(); table->next())
        seen += table->fieldAsString("a");
    // Walking index 1 reads the a values x, x, x, xx, y in turn, and Find matches the prefix xx
    // only at record 5.
    EXPECT_EQ(seen, "xxxxxy");
    EXPECT_TRUE(table->Find("xx"));
    EXPECT_EQ(table->recNo(), 5u);
    table->SetOrderTo(2);
    // FindKeyPair throws on order 2, whose key is b alone.
    EXPECT_THROW(table->FindKeyPair("1", "x"), DbfError);
}

}  // namespace
