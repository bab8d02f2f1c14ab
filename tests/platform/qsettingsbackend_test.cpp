/*
 * Tests the QSettings-backed settings store and two helpers next to it. Each fixture test gets a
 * fresh temporary directory and a config path in a "conf" subdirectory that does not exist yet, so
 * the first write must create it. The tests cover file permissions, round trips of values
 * (including an empty one), the settings registry writing only changed values through
 * qsettingsFileFactory, separation of nested key paths under qsettingsFactory, the Windows-1252
 * conversion, and directory lookups driven by environment variables.
 */
#include "platform/qsettingsbackend.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTemporaryDir>

#include "platform/datadirectory.h"
#include "platform/windows1252.h"
#include "store/treg.h"

namespace Platform {
namespace {

class QSettingsBackendTest : public ::testing::Test {
protected:
    QTemporaryDir m_dir;
    // This is initialised after m_dir because members are built in declaration order, so the
    // temporary directory already exists when its path is taken.
    QString m_file = m_dir.filePath(QStringLiteral("conf/Ornitrax.conf"));
};

TEST_F(QSettingsBackendTest, FileIsCreatedPrivateAndStaysPrivate) {
    QSettingsBackend backend(m_file);
    backend.writeString("Connections", "ProxyPassword", "secret");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(m_file).constData(), &st), 0);
    // Masking with 0777 keeps only the permission bits. 0600 means the owner may read and write
    // and no one else may do either.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(QSettingsBackendTest, ValuesRoundTripThroughTheFile) {
    const std::pair<std::string, std::string> values[] = {
        {"General", "text"},                   // a group name QSettings treats specially
        {"Connections", "caf\xE9 \x80 \x81"},  // Windows-1252 bytes, unassigned code too
        {"Directories", "/home/u/with space"},
        {"ExpressionFilter", ""},
    };
    {
        QSettingsBackend backend(m_file);
        for (const auto& [section, value] : values)
            backend.writeString(section, "Key", value);
    }
    QSettingsBackend reopened(m_file);
    for (const auto& [section, value] : values)
        EXPECT_EQ(reopened.readString(section, "Key", "default"), value) << section;
    // A key that is absent yields the supplied default, not an empty string.
    EXPECT_EQ(reopened.readString("Connections", "Missing", "default"), "default");
}

TEST_F(QSettingsBackendTest, SettingsModuleAppliesToTheFile) {
    {
        Store::TReg reg(qsettingsFileFactory(m_file));
        // 16 is the value the registry gives when the file holds nothing for this key.
        EXPECT_EQ(reg.riMaxThreads.asInteger(), 16);
        reg.riMaxThreads.setAsInteger(4);
        reg.riProxyServerName.setText("proxy.example");
        reg.apply();
    }
    QSettings raw(m_file, QSettings::NativeFormat);
    EXPECT_EQ(raw.value(QStringLiteral("Connections/Threads")).toString(), QStringLiteral("4"));
    // TimeOut was never changed, so apply() must leave it out of the file entirely.
    EXPECT_FALSE(raw.contains(QStringLiteral("Connections/TimeOut"))) << "only changes are written";
    Store::TReg again(qsettingsFileFactory(m_file));
    EXPECT_EQ(again.riMaxThreads.asInteger(), 4);
    EXPECT_EQ(again.riProxyServerName.Text(), "proxy.example");
}

TEST_F(QSettingsBackendTest, DeeperKeyPathsStayInTheirOwnGroup) {
    // Pointing the user-scope native path at the temporary directory makes the factory's files
    // land there. The raw read below shows how a key path is laid out: the segments after Software
    // name a file under that directory, and the deeper segments become a group prefix.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    const Store::SettingsBackendFactory open = qsettingsFactory();
    const auto root = open("Software\\Zavrik\\Ornitrax");
    const auto mru = open("Software\\Zavrik\\Ornitrax\\Script\\Open\\MRU");
    root->writeString("Files", "File1", "root value");
    mru->writeString("Files", "File1", "mru value");
    EXPECT_EQ(root->readString("Files", "File1", "none"), "root value");
    EXPECT_EQ(mru->readString("Files", "File1", "none"), "mru value");
    QSettings raw(m_dir.filePath(QStringLiteral("Zavrik/Ornitrax.conf")), QSettings::NativeFormat);
    EXPECT_EQ(raw.value(QStringLiteral("Script/Open/MRU/Files/File1")).toString(),
              QStringLiteral("mru value"));
}

TEST(Windows1252Test, UsesTheRealTableAndRoundTripsEveryByte) {
    EXPECT_EQ(fromWindows1252("\x80\x93\x94\xE9"), QString::fromUtf8("\u20AC\u201C\u201D\u00E9"));
    // A character the table has no byte for becomes '?', as the last character shows.
    EXPECT_EQ(toWindows1252(QString::fromUtf8("\u20AC\u0152x\u4E2D")), "\x80\x8Cx?");
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    // All 256 byte values must survive the round trip, including unassigned codes. So
    // fromWindows1252 has to map those to characters that toWindows1252 maps back.
    EXPECT_EQ(toWindows1252(fromWindows1252(all)), all);
}

TEST(DataDirectoryTest, HomeVariableWinsAndIsCreated) {
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("a/b"));
    qputenv("ORNITRAX_HOME", QFile::encodeName(home));
    const std::filesystem::path path = dataDirectory();
    // The variable is removed before the checks run, so a failing expectation cannot leak it into
    // later tests.
    qunsetenv("ORNITRAX_HOME");
    EXPECT_EQ(path, std::filesystem::path(QFile::encodeName(home).toStdString()));
    // The nested a/b path did not exist before, so dataDirectory must create every missing level.
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST(DataDirectoryTest, DefaultsToTheUserDataLocation) {
    QTemporaryDir dir;
    qunsetenv("ORNITRAX_HOME");
    // With the home variable unset, XDG_DATA_HOME decides, and the result is two levels below it.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path()));
    const std::filesystem::path path = dataDirectory();
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(path, std::filesystem::path(QFile::encodeName(dir.path()).toStdString()) /
                        "Zavrik/Ornitrax");
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST(DataDirectoryTest, TempDirectoryHonoursTmpdir) {
    QTemporaryDir dir;
    // isNull tells an unset TMPDIR apart from one set to an empty value, so the old state can be
    // restored exactly.
    const QByteArray old = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(dir.path()));
    const std::filesystem::path temp = tempDirectory();
    if (old.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", old);
    EXPECT_EQ(temp, std::filesystem::path(QFile::encodeName(dir.path()).toStdString()));
}

}  // namespace
}  // namespace Platform
