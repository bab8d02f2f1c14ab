/*
 * Exercises the job storage layer against real files in scratch directories. It covers numbered
 * work directories being created and removed, the job information file being read and written key
 * by key, floats being formatted with a point, and whole jobs going into and out of one archive
 * file. A job takes the path CreateWorkDir, then NewJob or LoadJob filling that directory and a
 * JobInformation, then SaveJob packing the directory back into the archive. Failures are expected
 * as std::runtime_error with exact messages; a truncated archive is the exception, and LoadJob
 * reports it through its returned status instead.
 */
#include "store/jobfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <limits>

#include "store/archivewriter.h"
#include "store/storetestdir.h"
#include "store/workdir.h"

namespace Store {
namespace {
namespace fs = std::filesystem;
using Testing::readFile;
using Testing::ScratchDir;
using Testing::writeFile;

// --- work directory

TEST(WorkDirTest, TakesTheFirstFreeNumberAndCreatesTheTempPath) {
    ScratchDir dir;
    const fs::path temp = dir / "deeper/tmp";
    // Missing parents such as "deeper/tmp" are created along the way, and numbering starts at
    // smp1.
    EXPECT_EQ(CreateWorkDir(temp), temp / "smp1");
    writeFile(temp / "smp2", "a file takes the name too");
    // Any entry counts as taken, even a plain file: smp1 and smp2 exist, so smp3 comes next.
    EXPECT_EQ(CreateWorkDir(temp), temp / "smp3");
    // The new directory must be accessible to its owner only.
    EXPECT_EQ(fs::status(temp / "smp3").permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST(WorkDirTest, FailuresCarryTheirMessages) {
    ScratchDir dir;
    writeFile(dir / "file", "");
    try {
        CreateWorkDir(dir / "file/tmp");
        FAIL();
    } catch (const std::runtime_error& e) {
        // The message carries the path and the system's error text.
        EXPECT_EQ(std::string(e.what()),
                  "Unable to create " + (dir / "file/tmp").string() + ": Not a directory");
    }
    fs::create_directory(dir / "locked");
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    // Root may write anyway, so the permission case runs only when the directory really refuses
    // writes.
    if (::access((dir / "locked").c_str(), W_OK) != 0) {  // root writes anyway
        try {
            CreateWorkDir(dir / "locked");
            FAIL();
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Unable to create " + (dir / "locked/smp1").string() + ": Permission denied");
        }
    }
    try {
        CreateWorkDir({});
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Unable to create : No such file or directory");
    }
    // With smp1 to smp10000 all taken, CreateWorkDir gives up with a message that names no path.
    for (int n = 1; n <= 10000; ++n)
        writeFile(dir / ("smp" + std::to_string(n)), "");
    try {
        CreateWorkDir(dir.path());
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Unable to create temporay directory");
    }
}

TEST(WorkDirTest, RemoveDeletesEverythingAndNeverThrows) {
    ScratchDir dir;
    const fs::path work = CreateWorkDir(dir.path());
    writeFile(work / "emails.dbf", "x");
    writeFile(work / "data.ini", "y");
    RemoveWorkDir(work);
    EXPECT_FALSE(fs::exists(work));
    // Removing the directory a second time, or removing an empty path, must not throw.
    RemoveWorkDir(work);
    RemoveWorkDir({});
}

// --- information file

TEST(Ini16FileTest, ReadsWindowsAndUnixFilesCaseInsensitively) {
    ScratchDir dir;
    // Sections and keys match regardless of case, and blanks around section names, keys and values
    // are trimmed. Quotes around a value are dropped and lines starting with ';' are skipped. Keys
    // in other sections are not seen, whether those sections come before or after Data.
    const std::pair<const char*, std::string> files[] = {
        {"crlf", "[Data]\r\nURL=http://a.example/\r\nVersion=1.0\r\n"},
        {"lf", "[data]\nurl = http://a.example/ \nVERSION=1.0"},
        {"other sections",
         "[Other]\r\nURL=wrong\r\n[ DATA ]\r\n; note\r\nURL=\"http://a.example/\"\r\n"
         "Version=1.0\r\n[More]\r\nVersion=2.0\r\n"},
    };
    for (const auto& [name, text] : files) {
        writeFile(dir / name, text);
        TINI16Arquivo file;
        file.setFileName(dir / name);
        EXPECT_EQ(file.readString("Data", "URL", "none"), "http://a.example/") << name;
        EXPECT_EQ(file.readString("Data", "Version", "none"), "1.0") << name;
        EXPECT_EQ(file.readString("Data", "Script", "none"), "none") << name;
    }
}

TEST(Ini16FileTest, WritesThroughKeepingTheRestOfTheFile) {
    ScratchDir dir;
    writeFile(dir / "data.ini",
              "[Other]\r\nKeep=1\r\n\r\n[Data]\r\nURL=old\r\n\r\n[Last]\r\nX=y\r\n");
    TINI16Arquivo file;
    file.setFileName(dir / "data.ini");
    // Writing a key that is already present replaces its line and takes the new spelling of the
    // key. A new key goes after the section's last entry, before the blank line, and a new section
    // is appended at the end of the file.
    file.writeString("Data", "url", "new");
    file.writeString("Data", "Script", "/home/u/s.sbs");
    // CR and LF in a value are written as blanks, so a value cannot break into several lines.
    file.writeString("Extra", "Line", "a\r\nb");
    EXPECT_EQ(readFile(dir / "data.ini"),
              "[Other]\r\nKeep=1\r\n\r\n[Data]\r\nurl=new\r\nScript=/home/u/s.sbs\r\n\r\n"
              "[Last]\r\nX=y\r\n[Extra]\r\nLine=a  b\r\n");
}

TEST(Ini16FileTest, ItemsReadOnFirstUseAndWriteOnlyChanges) {
    ScratchDir dir;
    JobInformation info;
    // With no file name set, setText keeps the value in memory only.
    info.iURL.setText("kept in memory while there is no file");
    EXPECT_EQ(info.iURL.Text(), "kept in memory while there is no file");
    writeFile(dir / "data.ini", "[Data]\r\nURL=from file\r\n");
    JobInformation fresh;
    fresh.INIArquivo.setFileName(dir / "data.ini");
    // An item reads the file on its first use, after the file name has been set.
    EXPECT_EQ(fresh.iURL.Text(), "from file");
    fresh.iURL.setText("from file");  // same value: the file is not rewritten
    fs::remove(dir / "data.ini");
    EXPECT_FALSE(fs::exists(dir / "data.ini"));
    // The removed file is recreated holding only this key, so the earlier setText with an
    // unchanged value has queued nothing to write.
    fresh.iVersion.setText("1.0");
    EXPECT_EQ(readFile(dir / "data.ini"), "[Data]\r\nVersion=1.0\r\n");
}

TEST(Ini16FileTest, FloatsUseAPointWhateverTheLocale) {
    // Values are written as plain decimals without an exponent and must read back exactly.
    const std::pair<double, const char*> cases[] = {
        {0, "0"},
        {1234, "1234"},
        {1234.5, "1234.5"},
        {86400000, "86400000"},
        {0.25, "0.25"},
        {1e6, "1000000"},
        {1e21, "1000000000000000000000"},
        {1e-7, "0.0000001"},
        {-2.5, "-2.5"},
        {1.7976931348623157e308, nullptr},  // the longest one still fits
    };
    for (const auto& [value, expected] : cases) {
        const std::string text = formatIniFloat(value);
        if (expected) {
            EXPECT_EQ(text, expected);
        }
        EXPECT_EQ(text.find_first_not_of("-0123456789."), std::string::npos) << text;
        double back = -1;
        EXPECT_TRUE(parseIniFloat(text, back));
        EXPECT_EQ(back, value);
    }
    // Negative zero and infinity are both written as "0".
    EXPECT_EQ(formatIniFloat(-0.0), "0");
    EXPECT_EQ(formatIniFloat(std::numeric_limits<double>::infinity()), "0");
    double v = 0;
    EXPECT_TRUE(parseIniFloat("1e+06", v));  // as older versions wrote it
    EXPECT_EQ(v, 1e6);
    // A comma is not accepted as the decimal separator, and an empty text fails, but blanks around
    // a number are fine.
    EXPECT_FALSE(parseIniFloat("1234,5", v));
    EXPECT_FALSE(parseIniFloat("", v));
    EXPECT_TRUE(parseIniFloat(" 7 ", v));
}

// --- jobs

class JobFileTest : public ::testing::Test {
protected:
    // Declared first, so that m_temp and m_job, which are initialized from it, see an existing
    // scratch directory.
    ScratchDir m_dir;
    fs::path m_temp = m_dir / "tmp";
    fs::path m_job = m_dir / "job.swj";

    // Creates a fresh numbered work directory under m_temp and fills it as a new job for url.
    fs::path newJob(JobInformation& info, const std::string& url) {
        const fs::path work = CreateWorkDir(m_temp);
        NewJob(work, info, url);
        return work;
    }
};

TEST_F(JobFileTest, SaveAndLoadCarryTheTablesAndTheInformation) {
    fs::path saved;
    {
        // This JobInformation ends with the block, so LoadJob must restore everything from the
        // archive alone.
        JobInformation info;
        saved = newJob(info, "http://www.example.com/");
        writeFile(saved / "emails.dbf", std::string(3000, 'e'));
        writeFile(saved / "visitadas.dbt", std::string(512, '\0'));
        info.iFilename.setText(m_job.string());
        // The last argument is the elapsed time, which is stored as the text "1234567.5" and read
        // back as a float.
        SaveJob(saved, info, m_job, 1234567.5);
    }
    JobInformation loaded;
    // The saved directory still exists as smp1, so this one becomes smp2.
    const fs::path work = CreateWorkDir(m_temp);
    EXPECT_NE(work, saved);
    const RestoreStatus status = LoadJob(work, loaded, m_job);
    EXPECT_TRUE(status.ok()) << status.message;
    EXPECT_EQ(loaded.iURL.Text(), "http://www.example.com/");
    EXPECT_EQ(loaded.iVersion.Text(), "1.0");
    EXPECT_EQ(loaded.iElapsedTime.Text(), "1234567.5");
    EXPECT_EQ(loaded.iElapsedTime.asFloat(), 1234567.5);
    EXPECT_EQ(loaded.iFilename.Text(), m_job.string());
    EXPECT_EQ(loaded.iScript.Text(), "");
    EXPECT_EQ(readFile(work / "emails.dbf"), std::string(3000, 'e'));
    EXPECT_EQ(readFile(work / "visitadas.dbt"), std::string(512, '\0'));
}

TEST_F(JobFileTest, OtherVersionsAreIncompatible) {
    // A newer version gives the short message. An empty or missing Version, or no data.ini at all,
    // gives the longer one naming the job file.
    const std::string notAJob = "Incompatible version\n" + m_job.string() +
                                " is not an Ornitrax job file, or it is damaged.";
    const struct {
        const char* name;
        std::string ini;
        std::string message;
    } cases[] = {
        {"newer", "[Data]\r\nVersion=2.0\r\n", "Incompatible version"},
        {"empty", "[Data]\r\nVersion=\r\n", notAJob},
        {"missing", "[Data]\r\nURL=http://a/\r\n", notAJob},
        {"no data.ini", "", notAJob},
    };
    for (const auto& [name, ini, message] : cases) {
        ScratchDir source;
        if (!ini.empty())
            writeFile(source / "data.ini", ini);
        writeFile(source / "emails.dbf", "x");
        // The archive is built straight from the directory, without SaveJob, so the information
        // file can hold any text.
        writeArchive(m_job, source.path());
        JobInformation info;
        const fs::path work = CreateWorkDir(m_temp);
        try {
            LoadJob(work, info, m_job);
            ADD_FAILURE() << name;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), message) << name;
        }
        // The tables are restored before the version is judged, and a failed load leaves them in
        // place for the caller to remove.
        EXPECT_TRUE(fs::exists(work / "emails.dbf")) << name << ": the half-loaded job stays";
    }
}

TEST_F(JobFileTest, MissingJobFileCannotBeOpened) {
    JobInformation info;
    const fs::path work = CreateWorkDir(m_temp);
    const std::pair<fs::path, const char*> cases[] = {
        {m_dir / "nothing-here.swj", "No such file or directory"},
        {m_dir.path(), "Is a directory"},
    };
    for (const auto& [file, reason] : cases) {
        try {
            LoadJob(work, info, file);
            ADD_FAILURE() << file;
        } catch (const std::runtime_error& e) {
            // Expected message: "Unable to open " followed by the path and the system's error
            // text.
            EXPECT_EQ(e.what(), "Unable to open " + file.string() + ": " + reason);
        }
    }
}

TEST_F(JobFileTest, AFileThatIsNoArchiveSaysSo) {
    // A file that is not an archive gets the same message as a job of unknown version.
    writeFile(m_job, "just some text, not a job");
    JobInformation info;
    try {
        LoadJob(CreateWorkDir(m_temp), info, m_job);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(e.what(), "Incompatible version\n" + m_job.string() +
                                " is not an Ornitrax job file, or it is damaged.");
    }
}

TEST_F(JobFileTest, DamagedJobFileStillLoadsWhatWasRestoredAndSaysSo) {
    JobInformation info;
    const fs::path saved = newJob(info, "http://a.example/");
    writeFile(saved / "visitadas.dbf", std::string(10000, 'v'));
    SaveJob(saved, info, m_job, 0);
    std::string bytes = readFile(m_job);
    // Cutting off the last 100 bytes truncates the archive. LoadJob then returns ShortRead instead
    // of throwing, and what it did restore, such as the URL, stays loaded.
    bytes.resize(bytes.size() - 100);
    writeFile(m_job, bytes);
    JobInformation loaded;
    const RestoreStatus status = LoadJob(CreateWorkDir(m_temp), loaded, m_job);
    EXPECT_EQ(status.code, RestoreCode::ShortRead);
    EXPECT_EQ(loaded.iURL.Text(), "http://a.example/");
}

}  // namespace
}  // namespace Store
