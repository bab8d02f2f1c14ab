// -regserver and -unregserver against a scratch $XDG_DATA_HOME, and the server's switches.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "automation/registration.h"

namespace {

using Automation::ServerSwitch;

// A file that cannot be opened reads as "(none)". A missing file therefore fails an equality check
// instead of matching an empty expectation.
QString readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("(none)");
}

class RegistrationTest : public ::testing::Test {
protected:
    // Each test points XDG_DATA_HOME at its own fresh temporary folder, so registration writes
    // only there. TearDown puts the earlier value back.
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        m_saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", m_saved); }

    QTemporaryDir home;

private:
    QByteArray m_saved;
};

TEST_F(RegistrationTest, RegisterWritesTheActivationFileAndTheDesktopEntry) {
    const auto files = Automation::registrationFiles();
    // Both files go under $XDG_DATA_HOME: the bus activation file in dbus-1/services and the
    // desktop entry in applications.
    EXPECT_EQ(files.serviceFile, home.path() + "/dbus-1/services/zavrik.kernel.service");
    EXPECT_EQ(files.desktopFile, home.path() + "/applications/zavrik.kernel.desktop");
    QString error;
    ASSERT_TRUE(Automation::registerServer("/opt/ornitrax/bin/ornitrax", &error))
        << error.toStdString();
    // The activation file's Exec line is the program path followed by -automation.
    EXPECT_EQ(readAll(files.serviceFile),
              "[D-BUS Service]\nName=zavrik.kernel\nExec=/opt/ornitrax/bin/ornitrax -automation\n");
    const QString desktop = readAll(files.desktopFile);
    EXPECT_TRUE(desktop.startsWith("[Desktop Entry]\nType=Application\n")) << desktop.toStdString();
    EXPECT_TRUE(desktop.contains("\nExec=/opt/ornitrax/bin/ornitrax -automation\n"));
    EXPECT_TRUE(desktop.contains("\nNoDisplay=true\n"));

    // Registering again replaces the files; unregistering removes both, twice is harmless.
    ASSERT_TRUE(Automation::registerServer("/usr/bin/ornitrax"));
    EXPECT_TRUE(readAll(files.serviceFile).contains("Exec=/usr/bin/ornitrax -automation\n"));
    ASSERT_TRUE(Automation::unregisterServer(&error)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(files.serviceFile));
    EXPECT_FALSE(QFile::exists(files.desktopFile));
    EXPECT_TRUE(Automation::unregisterServer());
}

// A plain path stays unquoted. A path containing a space, '$', '"' or '%' is wrapped in double
// quotes, with '$' and '"' escaped by a backslash. For example, /x/$HOME"q/ornitrax becomes
// "/x/\$HOME\"q/ornitrax" -automation.
TEST_F(RegistrationTest, AProgramPathWithSpecialCharactersIsQuoted) {
    const struct {
        QString path;
        QString exec;
    } cases[] = {
        {"/usr/bin/ornitrax", "/usr/bin/ornitrax -automation"},
        {"/home/a b/ornitrax", "\"/home/a b/ornitrax\" -automation"},
        {"/x/$HOME\"q/ornitrax", "\"/x/\\$HOME\\\"q/ornitrax\" -automation"},
        {"/x/100%/ornitrax", "\"/x/100%/ornitrax\" -automation"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Automation::serverExecLine(c.path), c.exec) << c.path.toStdString();
    // This path holds a single backslash. The activation file shows it doubled inside the quotes,
    // while '%' stays single there.
    ASSERT_TRUE(Automation::registerServer("/x/100%/a\\b"));
    const auto files = Automation::registrationFiles();
    EXPECT_TRUE(readAll(files.serviceFile).contains("Exec=\"/x/100%/a\\\\b\" -automation\n"));
    // The desktop entry doubles "%" and the backslashes once more.
    EXPECT_TRUE(readAll(files.desktopFile).contains("Exec=\"/x/100%%/a\\\\\\\\b\" -automation\n"));
}

TEST_F(RegistrationTest, AFolderThatCannotBeMadeFailsWithItsName) {
    // A plain file named dbus-1 sits where the services folder must be created, so registering has
    // to fail.
    QFile blocker(home.path() + "/dbus-1");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
    blocker.close();
    QString error;
    EXPECT_FALSE(Automation::registerServer("/usr/bin/ornitrax", &error));
    // The error message must name the file that could not be written.
    EXPECT_TRUE(error.contains("zavrik.kernel.service")) << error.toStdString();
}

// A switch is one of four words after a single '-', a double '-' or '/', compared without regard
// to case. A bare word, a word with extra characters, a path, a lone dash and an empty argument
// all give None.
TEST(ServerSwitch, FourWordsAfterADashOrSlashWithoutRegardToCase) {
    const struct {
        const char* arg;
        ServerSwitch expected;
    } cases[] = {
        {"-regserver", ServerSwitch::RegServer},
        {"/RegServer", ServerSwitch::RegServer},
        {"--REGSERVER", ServerSwitch::RegServer},
        {"-unregserver", ServerSwitch::UnregServer},
        {"-Automation", ServerSwitch::Automation},
        {"/embedding", ServerSwitch::Embedding},
        {"regserver", ServerSwitch::None},
        {"-regserver2", ServerSwitch::None},
        {"job.swj", ServerSwitch::None},
        {"/home/me/job.swj", ServerSwitch::None},
        {"-", ServerSwitch::None},
        {"", ServerSwitch::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Automation::serverSwitch(c.arg), c.expected) << c.arg;
}

}  // namespace
