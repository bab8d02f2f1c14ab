// The whole program path through the window: the bundled demo site served on loopback,
// a search started from the address box, "Finished!", the list saved as CSV, and the
// same search by ornitrax-cli giving the same addresses.

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <algorithm>

#include "cli/clirunner.h"
#include "cli/demoserver.h"
#include "mainformfixture.h"
#include "store/listfiles.h"

namespace {

using AppTest::MainFormFixture;

// The settings the demo runs with, whatever the user's store says.
const std::vector<std::pair<std::string, std::string>> kDemoSettings = {
    {"Connections/UseProxy", "false"},
    {"Depth/VisitForeignSites", "true"},
    {"Depth/RestrictToLevels", "false"},
    {"Depth/RestrictToLevelsForeign", "false"},
    {"ExpressionFilter/Expression", ""},
    {"Robot/StopByEmails", "false"},
    {"Robot/StopByTimer", "false"},
    {"EmailFixing/EnableSmartFixer", "true"},
    {"EmailFixing/DiscardInvalidEmails", "true"},
};

// Turns a saved CSV into its address lines, sorted, so two lists can be compared regardless of
// order. The first line must be the "Email" header and is dropped. An empty file records a failure
// and gives an empty list.
std::vector<std::string> sortedAddresses(const std::string& csv) {
    std::vector<std::string> rows = CliTest::lines(csv);
    EXPECT_FALSE(rows.empty());
    if (!rows.empty()) {
        EXPECT_EQ(rows.front(), "Email");
        rows.erase(rows.begin());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

class WindowEndToEnd : public MainFormFixture {};

TEST_F(WindowEndToEnd, DemoSiteFromAddressBoxMatchesCommandLine) {
    // Serves the demo directory on loopback. If the server cannot start, the test stops with the
    // server's own error text.
    Cli::DemoServer server(QStringLiteral(ORNITRAX_SOURCE_DIR) +
                           QStringLiteral("/share/ornitrax/demo"));
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    // Each key is split at its first slash into section and name. For example,
    // "Depth/VisitForeignSites" sets item ("Depth", "VisitForeignSites").
    for (const auto& [key, value] : kDemoSettings) {
        const auto slash = key.find('/');
        reg.item(key.substr(0, slash), key.substr(slash + 1))->setText(value);
    }
    const std::vector<std::string> segments = {"nospam", "remove*"};
    // The same segment list is written later into the sandbox home, so the window and the command
    // line filter with equal data.
    Store::saveListFile(dataPath("segments.dat"), segments);

    const std::string windowCsv = scratch("window.csv").string();
    // Queues the prompter's answer for the save request, so the list is written to window.csv
    // without a real dialog.
    prompter.saveChoices.push_back(Dialogs::SaveChoice{QString::fromStdString(windowCsv), 3});
    App::TMainForm& f = form();
    f.show();
    typeAddress(QString::fromStdString(server.url(0)));
    bool ran = false;
    // ran remembers any true from runningChanged. The key click returns only after the run has
    // ended, so the last value alone would not prove the search ever started.
    QObject::connect(&f, &App::TMainForm::runningChanged, [&ran](bool running) { ran |= running; });
    QTest::keyClick(f.addressBox()->lineEdit(), Qt::Key_Return);  // returns when it ended
    ASSERT_TRUE(ran);
    ASSERT_TRUE(prompter.shown(QStringLiteral("Finished!")));
    EXPECT_TRUE(prompter.errors().isEmpty()) << prompter.errors().join('|').toStdString();
    const std::vector<std::string> fromWindow = sortedAddresses(DbfTest::readFile(windowCsv));
    // At least three addresses are expected from the demo site, so an empty result cannot pass as
    // a match.
    EXPECT_GE(fromWindow.size(), 3u);

    CliTest::Sandbox box;
    Store::saveListFile(box.home() / "segments.dat", segments);
    const std::string cliCsv = box.file("cli.csv").string();
    // The command line gets the same start address and output file, plus one "--set key=value"
    // pair for each demo setting.
    std::vector<std::string> args = {"crawl", server.url(0), "--save-list", cliCsv, "--quiet"};
    for (const auto& [key, value] : kDemoSettings) {
        args.push_back("--set");
        args.push_back(key + "=" + value);
    }
    const CliTest::CliResult cli = box.run(args);
    ASSERT_EQ(cli.exitCode, 0) << cli.err;
    // Both runs must produce the same addresses once each list is sorted.
    EXPECT_EQ(fromWindow, sortedAddresses(CliTest::readFile(cliCsv)));
}

}  // namespace
