/*
 * Tests AtomicFile: write supplies bytes and commit puts them in place, so until commit the target
 * still holds its old content. A replaced regular file keeps its permission bits, and no temporary
 * file is left behind. Destroying the object without commit leaves the target unchanged. Symbolic
 * links, chained or dangling, are followed to their final target and remain links, while FIFOs and
 * devices get the bytes directly instead of being replaced. Errors are std::runtime_error naming
 * the path and the system message.
 */
#include "store/atomicfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "store/storetestdir.h"

namespace Store {
namespace {
namespace fs = std::filesystem;
using Testing::readFile;
using Testing::ScratchDir;
using Testing::writeFile;

// Everything in `dir`, so that a left-over temporary file shows.
std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The usual sequence: one write, then commit.
void save(const fs::path& target, const std::string& bytes) {
    AtomicFile out(target);
    out.write(bytes);
    out.commit();
}

using Names = std::vector<std::string>;

TEST(AtomicFileTest, ReplacesAFileOnlyOnCommitAndLeavesNothingBehind) {
    ScratchDir dir;
    writeFile(dir / "list.txt", "old");
    // Owner-only permissions, so a replacement that fell back to default permissions would show.
    fs::permissions(dir / "list.txt", fs::perms::owner_read | fs::perms::owner_write);
    {
        AtomicFile out(dir / "list.txt");
        out.write("new");
        EXPECT_EQ(readFile(dir / "list.txt"), "old");
        out.commit();
    }
    EXPECT_EQ(readFile(dir / "list.txt"), "new");
    EXPECT_EQ(fs::status(dir / "list.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    {
        // Destroyed without commit: the target keeps "new" and no temporary file remains.
        AtomicFile abandoned(dir / "list.txt");
        abandoned.write("never");
    }
    EXPECT_EQ(readFile(dir / "list.txt"), "new");
    EXPECT_EQ(namesIn(dir.path()), Names{"list.txt"});
}

TEST(AtomicFileTest, WritesThroughSymbolicLinksAndKeepsThem) {
    ScratchDir dir;
    fs::create_directory(dir / "real");
    fs::create_directory(dir / "links");
    writeFile(dir / "real/job.swj", "old");
    // The relative link resolves against its own directory, chained is a link to a link, and
    // dangling points at a file that does not yet exist.
    fs::create_symlink("../real/job.swj", dir / "links/relative");
    fs::create_symlink(dir / "links/relative", dir / "links/chained");
    fs::create_symlink("../real/new.swj", dir / "links/dangling");

    struct Case {
        const char* link;
        const char* file;
    } cases[] = {
        {"links/relative", "real/job.swj"},
        {"links/chained", "real/job.swj"},
        {"links/dangling", "real/new.swj"},
    };
    for (const auto& c : cases) {
        save(dir / c.link, c.link);
        EXPECT_TRUE(fs::is_symlink(dir / c.link)) << c.link;
        // The bytes end up in the final target, whichever link was used.
        EXPECT_EQ(readFile(dir / c.file), c.link);
    }
    EXPECT_EQ(namesIn(dir / "links"), (Names{"chained", "dangling", "relative"}));
    // new.swj was created through the dangling link.
    EXPECT_EQ(namesIn(dir / "real"), (Names{"job.swj", "new.swj"}));
}

TEST(AtomicFileTest, ALinkLoopIsAnErrorNamingTheFile) {
    ScratchDir dir;
    // a and b point at each other, so resolving either one fails with too many levels of links.
    fs::create_symlink("b", dir / "a");
    fs::create_symlink("a", dir / "b");
    try {
        save(dir / "a", "x");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Unable to save " + (dir / "a").string() + ": Too many levels of symbolic links");
    }
    // The link itself is not replaced by a regular file.
    EXPECT_TRUE(fs::is_symlink(dir / "a"));
}

// A FIFO cannot be renamed over; it must get the bytes. The read end is opened first
// without blocking, so the write end opens at once and the bytes wait in the pipe.
TEST(AtomicFileTest, WritesStraightIntoFifosAndDevices) {
    ScratchDir dir;
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    save(fifo, "through the pipe");
    std::string got;
    char buffer[256];
    ssize_t n;
    // Reads until read returns 0 (end of data, since the writer has closed) or -1.
    while ((n = ::read(reader, buffer, sizeof buffer)) > 0)
        got.append(buffer, static_cast<size_t>(n));
    ::close(reader);
    EXPECT_EQ(got, "through the pipe");
    ASSERT_TRUE(fs::is_fifo(fifo));
    // No temporary file was created beside the FIFO.
    EXPECT_EQ(namesIn(dir.path()), Names{"fifo"});

    // Only once FIFOs are known to be written into: a replaced /dev/null would hurt
    // everything else on the machine.
    save("/dev/null", "discarded");
    // /dev/null is still a character device, not a regular file.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

}  // namespace
}  // namespace Store
