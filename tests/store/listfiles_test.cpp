/*
 * Tests the plain-text list storage. splitListText breaks text into lines at CR, LF or CRLF,
 * saveListFile writes each entry followed by CRLF, and loadListFile reads a file back through the
 * same splitting. PatternLists groups five lists, each saved to and loaded from its own .dat file
 * in one directory, and files that are absent load as empty lists. addToHistory is checked against
 * a table of cases for a most-recent-first history with a length limit; it returns the text to
 * show, or nothing when the input is blank.
 */
#include "store/listfiles.h"

#include <gtest/gtest.h>

#include "store/storetestdir.h"

namespace Store {
namespace {
namespace fs = std::filesystem;
using Testing::readFile;
using Testing::ScratchDir;
using Testing::writeFile;

TEST(ListFileTest, ReadsAnyLineEnd) {
    // CRLF counts as one line end, but LF followed by CR counts as two, so the pair yields an
    // empty line. A final line end adds no empty last entry, and spaces inside a line are kept.
    const std::pair<std::string, StringList> cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},  // LF then CR: two line ends
        {"\r\n", {""}},
        {"", {}},
        {" *@spam.example \r\n", {" *@spam.example "}},
    };
    for (const auto& [text, lines] : cases)
        EXPECT_EQ(splitListText(text), lines) << testing::PrintToString(text);
}

TEST(ListFileTest, WritesCrLfAndReadsItBack) {
    ScratchDir dir;
    // The empty middle entry must survive the round trip as a blank line.
    const StringList lines = {"*.example.com*", "", "caf\xE9@*"};
    saveListFile(dir / "include.dat", lines);
    EXPECT_EQ(readFile(dir / "include.dat"), "*.example.com*\r\n\r\ncaf\xE9@*\r\n");
    EXPECT_EQ(loadListFile(dir / "include.dat"), lines);
    // Saving an empty list leaves a zero-byte file, not a lone line end.
    saveListFile(dir / "include.dat", {});
    EXPECT_EQ(readFile(dir / "include.dat"), "");
}

TEST(ListFileTest, MissingFileIsAnEmptyListButUnreadableIsAnError) {
    ScratchDir dir;
    // A missing file loads quietly as empty. A directory in its place, or a save into a directory
    // that does not exist, throws instead.
    EXPECT_TRUE(loadListFile(dir / "none.dat").empty());
    fs::create_directory(dir / "dir.dat");
    EXPECT_THROW(loadListFile(dir / "dir.dat"), std::runtime_error);
    EXPECT_THROW(saveListFile(dir / "missing/x.dat", {"a"}), std::runtime_error);
}

TEST(PatternListsTest, EachListHasItsOwnFile) {
    ScratchDir dir;
    PatternLists lists;
    lists.include = {"inc"};
    lists.exclude = {"exc"};
    lists.segments = {"seg"};
    lists.incUrl = {"iu"};
    lists.excUrl = {"eu"};
    savePatternLists(dir.path(), lists);
    const std::pair<const char*, const char*> files[] = {{"include.dat", "inc\r\n"},
                                                         {"exclude.dat", "exc\r\n"},
                                                         {"segments.dat", "seg\r\n"},
                                                         {"incURL.dat", "iu\r\n"},
                                                         {"excURL.dat", "eu\r\n"}};
    for (const auto& [name, bytes] : files)
        EXPECT_EQ(readFile(dir / name), bytes) << name;
    const PatternLists back = loadPatternLists(dir.path());
    EXPECT_EQ(back.segments, lists.segments);
    EXPECT_EQ(back.excUrl, lists.excUrl);

    // Saving default-constructed lists truncates all five files to zero bytes rather than deleting
    // them.
    savePatternLists(dir.path(), PatternLists{});
    for (const auto& [name, bytes] : files)
        EXPECT_EQ(fs::file_size(dir / name), 0u) << name;
}

TEST(PatternListsTest, MissingFilesGiveEmptyLists) {
    ScratchDir dir;
    // LF separators with no final line end still give two entries.
    writeFile(dir / "segments.dat", "webmaster\nsales");
    const PatternLists lists = loadPatternLists(dir.path());
    EXPECT_TRUE(lists.include.empty());
    EXPECT_TRUE(lists.excUrl.empty());
    EXPECT_EQ(lists.segments, (StringList{"webmaster", "sales"}));
}

TEST(HistoryTest, AddingFollowsTheHistoryRule) {
    const struct {
        const char* name;
        StringList before;
        const char* text;
        int maxLength;
        StringList after;
        std::optional<std::string> shown;
    } cases[] = {
        {"new on top", {"http://b/"}, " http://a/ ", 30, {"http://a/", "http://b/"}, "http://a/"},
        {"blank changes nothing", {"http://b/"}, " \t", 30, {"http://b/"}, std::nullopt},
        {"known moves up, stored spelling kept",
         {"http://b/", "http://Example.COM/"},
         "http://example.com/",
         30,
         {"http://Example.COM/", "http://b/"},
         "http://Example.COM/"},
        {"full list drops the oldest", {"1", "2", "3"}, "4", 3, {"4", "1", "2"}, "4"},
        {"lowered limit drops only one", {"1", "2", "3", "4"}, "5", 2, {"5", "1", "2", "3"}, "5"},
        {"known entry drops nothing", {"1", "2", "3"}, "3", 2, {"3", "1", "2"}, "3"},
    };
    // Each case gives the history before, the entered text, the limit, the history after and the
    // returned text. Text is trimmed, and blank text returns nullopt without touching the list. A
    // known entry, matched here despite different letter case, moves to the top with its stored
    // spelling and drops nothing. A new entry goes on top, and at most one oldest entry is dropped
    // once the list has reached the limit. So four entries with limit 2 end as four, not two.
    for (const auto& c : cases) {
        StringList history = c.before;
        EXPECT_EQ(addToHistory(history, c.text, c.maxLength), c.shown) << c.name;
        EXPECT_EQ(history, c.after) << c.name;
    }
}

}  // namespace
}  // namespace Store
