/*
 * Tests AddressHistory, a most-recent-first list of addresses that is loaded from and saved to
 * mruurl.dat in the given directory. touch trims the typed address and matches an existing entry
 * even when the letter case differs. It moves that entry to the front with its stored spelling and
 * returns what the box shows. load and save are called explicitly, and a file that cannot be read
 * or written makes them throw std::runtime_error.
 */
#include "store/addresshistory.h"

#include <gtest/gtest.h>

#include "store/storetestdir.h"

namespace Store {
namespace {
using Testing::readFile;
using Testing::ScratchDir;
using Testing::writeFile;

// Gives count distinct addresses, site1 up to siteN in ascending order, so touching them in turn
// leaves the last one on top.
StringList numbered(int count) {
    StringList list;
    for (int i = 1; i <= count; ++i)
        list.push_back("http://site" + std::to_string(i) + ".example/");
    return list;
}

TEST(AddressHistoryTest, TouchOrdersMostRecentFirstAndKeepsTheStoredSpelling) {
    ScratchDir dir;
    // CRLF line ends, with a mixed-case middle entry so that a touch differing only in case can be
    // checked against the stored spelling.
    writeFile(dir / "mruurl.dat",
              "http://a.example/\r\nhttp://Birds.example/\r\nhttp://c.example/\r\n");
    AddressHistory history(dir.path());
    history.load();
    struct Step {
        const char* address;  // as typed
        const char* top;      // what the box shows afterwards
        StringList after;     // the whole history afterwards
    };
    // The steps run in order against one history, so each expected list builds on the one before:
    // Birds moves up from second, new goes in at the front, and c moves from fourth to the front.
    const Step steps[] = {
        {"  http://birds.EXAMPLE/ \t",
         "http://Birds.example/",
         {"http://Birds.example/", "http://a.example/", "http://c.example/"}},
        {"http://new.example/",
         "http://new.example/",
         {"http://new.example/", "http://Birds.example/", "http://a.example/",
          "http://c.example/"}},
        {"http://c.example/",
         "http://c.example/",
         {"http://c.example/", "http://new.example/", "http://Birds.example/",
          "http://a.example/"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.address);
        // A limit of 30 never drops anything here, because the list holds at most four entries.
        EXPECT_EQ(history.touch(s.address, 30), std::optional<std::string>(s.top));
        EXPECT_EQ(history.entries(), s.after);
    }
    // A blank address changes nothing.
    EXPECT_EQ(history.touch(" \t ", 30), std::nullopt);
    // Compared with the last step's list because the blank touch must leave the list exactly as
    // that step left it.
    EXPECT_EQ(history.entries(), steps[2].after);
}

TEST(AddressHistoryTest, LengthLimitDropsOnlyTheOldestEntry) {
    ScratchDir dir;
    AddressHistory history(dir.path());
    for (const std::string& url : numbered(30))
        history.touch(url, 30);  // site30 ends on top, site1 at the bottom
    ASSERT_EQ(history.entries().size(), 30u);
    // The list is full at 30, so the new address pushes site1 off the bottom and site2 becomes the
    // last entry.
    history.touch("http://fresh.example/", 30);
    ASSERT_EQ(history.entries().size(), 30u);
    EXPECT_EQ(history.entries().front(), "http://fresh.example/");
    EXPECT_EQ(history.entries().back(), "http://site2.example/");
    // A lowered limit takes effect one entry per new address.
    history.touch("http://fresher.example/", 10);
    EXPECT_EQ(history.entries().size(), 30u);
    // An address already present moves and removes nothing, whatever the limit.
    history.touch("http://site5.example/", 1);
    EXPECT_EQ(history.entries().size(), 30u);
    EXPECT_EQ(history.entries().front(), "http://site5.example/");
}

TEST(AddressHistoryTest, SavesOneAddressPerLineAndLoadsItBack) {
    ScratchDir dir;
    {
        AddressHistory history(dir.path());
        history.load();  // no file yet: empty, no error
        EXPECT_TRUE(history.entries().empty());
        history.touch("http://one.example/", 30);
        history.touch("http://two.example/", 30);
        // save writes newest first, so two comes before one in the file.
        history.save();
    }
    EXPECT_EQ(readFile(dir / "mruurl.dat"), "http://two.example/\r\nhttp://one.example/\r\n");
    AddressHistory again(dir.path());
    again.load();
    EXPECT_EQ(again.entries(), (StringList{"http://two.example/", "http://one.example/"}));
}

TEST(AddressHistoryTest, AnUnreadableFileIsAnErrorAndIsNotOverwritten) {
    ScratchDir dir;
    // A directory at the file's path makes both reading and writing fail.
    std::filesystem::create_directory(dir / "mruurl.dat");  // not a file
    AddressHistory history(dir.path());
    EXPECT_THROW(history.load(), std::runtime_error);
    history.touch("http://x.example/", 30);
    EXPECT_THROW(history.save(), std::runtime_error);
    // The failed save must leave the directory in place and not replace it with a file.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "mruurl.dat"));
}

}  // namespace
}  // namespace Store
