/*
 * Tests the exit cleanup registry: folders and the temporary siblings of an output file are
 * registered, entries can be forgotten by handle, and run() deletes what is still registered.
 */
#include "cli/exitcleanup.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <set>

namespace {
namespace fs = std::filesystem;
namespace ExitCleanup = Cli::ExitCleanup;

std::set<std::string> names(const fs::path& dir) {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir))
        found.insert(entry.path().filename().string());
    return found;
}

void touch(const fs::path& file) {
    std::ofstream(file) << "x";
}

TEST(ExitCleanup, RemovesTheWorkDirectoryAndTheHalfWrittenSiblingsOnly) {
    QTemporaryDir root;
    const fs::path base = root.path().toStdString();
    const fs::path work = base / "smp1";
    fs::create_directory(work);
    for (int i = 0; i < 300; ++i)  // more than one read of the directory
        touch(work / ("visitadas" + std::to_string(i) + ".dbf"));
    const fs::path out = base / "out";
    fs::create_directory(out);
    // Only job.swj with a six-character suffix counts as a half-written sibling here: .old (three
    // characters), .Ab3xYz7 (seven) and siblings of other files must survive.
    for (const char* name : {"job.swj", "job.swj.Ab3xYz", "job.swj.old", "job.swj.Ab3xYz7",
                             "other.swj.Ab3xYz", "list.txt.Q1w2E3"})
        touch(out / name);
    const fs::path untouched = base / "smp2";  // registered, then forgotten
    fs::create_directory(untouched);
    touch(untouched / "emails.dbf");

    const ExitCleanup::Scope a(ExitCleanup::addDirectory(work));
    const ExitCleanup::Scope b(ExitCleanup::addTempSiblings(out / "job.swj"));
    // Registered and at once forgotten, so run() must leave this folder and its file alone.
    ExitCleanup::remove(ExitCleanup::addDirectory(untouched));
    ExitCleanup::run();

    EXPECT_FALSE(fs::exists(work));
    EXPECT_EQ(names(out), (std::set<std::string>{"job.swj", "job.swj.old", "job.swj.Ab3xYz7",
                                                 "other.swj.Ab3xYz", "list.txt.Q1w2E3"}));
    EXPECT_TRUE(fs::exists(untouched / "emails.dbf"));
}

TEST(ExitCleanup, ForgottenEntriesFreeTheirPlace) {
    QTemporaryDir root;
    const fs::path base = root.path().toStdString();
    // Far more registrations than places: each one forgotten before the next.
    for (int i = 0; i < 100; ++i) {
        const ExitCleanup::Handle h = ExitCleanup::addTempSiblings(base / "x.swj");
        // Every round must get a usable handle, which holds only if each removal frees its place
        // for the next registration.
        ASSERT_GE(h, 0) << i;
        ExitCleanup::remove(h);
    }
    const fs::path work = base / "smp9";
    fs::create_directory(work);
    touch(work / "data.ini");
    // After the churn a folder can still be registered, and run() deletes it.
    const ExitCleanup::Scope scope(ExitCleanup::addDirectory(work));
    ExitCleanup::run();
    EXPECT_FALSE(fs::exists(work));
}

}  // namespace
