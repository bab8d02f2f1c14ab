// The small pieces around the main window: tips, about box lines, command line, filters,
// the e-mail list box.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include "app/aboutbox.h"
#include "app/commandline.h"
#include "app/emaillistbox.h"
#include "app/systeminfo.h"
#include "app/tipform.h"
#include "app/tips.h"
#include "mainformfixture.h"
#include "ui/prompter.h"

namespace {

// With one tip, Next is disabled and Previous keeps showing that tip.
TEST(TipForm, OneTipDisablesNextAndPreviousKeepsIt) {
    App::TTipForm form;
    form.setTips({QStringLiteral("only tip")});
    form.show();
    EXPECT_FALSE(form.nextButton()->isEnabled());
    form.previousButton()->click();
    form.previousButton()->click();
    EXPECT_EQ(form.tipText(), QStringLiteral("only tip"));
}

TEST(TipForm, NextAndPreviousWrapAround) {
    App::TTipForm form;
    form.setTips({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    form.show();
    // Index 2 is the last tip, "c". Next wraps around to "a", and Previous from "a" wraps back to
    // "c".
    form.showTip(2);
    form.nextButton()->click();
    EXPECT_EQ(form.tipText(), QStringLiteral("a"));
    form.previousButton()->click();
    EXPECT_EQ(form.tipText(), QStringLiteral("c"));
}

TEST(TipForm, EmptyListShowsOneEmptyTip) {
    App::TTipForm form;
    // Without setTips, the form holds one tip and disables Next.
    form.show();
    EXPECT_EQ(form.tips().size(), 1);
    EXPECT_FALSE(form.nextButton()->isEnabled());
}

TEST(TipForm, TutorialButtonOnlyWithHandler) {
    App::TTipForm form;
    form.show();
    // The tutorial button is hidden until a handler is set, and clicking it runs that handler.
    EXPECT_FALSE(form.tutorialButton()->isVisible());
    bool called = false;
    form.setTutorialHandler([&called] { called = true; });
    EXPECT_TRUE(form.tutorialButton()->isVisible());
    form.tutorialButton()->click();
    EXPECT_TRUE(called);
}

TEST(Tips, ProgramTipsAndCaptions) {
    App::TTips tips;
    setUpOrnitraxTips(tips);
    // setUpOrnitraxTips fills in 13 tips; indexes 1 and 12 are checked word for word.
    ASSERT_EQ(tips.TipsCount(), 13);
    EXPECT_EQ(tips.Title, QStringLiteral("Tip of The Day"));
    EXPECT_EQ(
        tips.tips()[1],
        QStringLiteral("You can use Ornitrax's jobs to save and restore any unfinished search.."));
    EXPECT_EQ(tips.tips()[12], QStringLiteral("Since ZavrikScript is 100% VBA, you should "
                                              "consider buying a book to master it."));

    // The dialog gets the captions and hands the check box back.
    AppTest::FakePrompter prompter;
    // onExec receives the dialog that execute opens. It checks the captions, ticks the check box
    // and presses OK; execute then returns true and copies the box into NotShowAtStart.
    prompter.onExec = [](QDialog& dialog) {
        auto& form = static_cast<App::TTipForm&>(dialog);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Tip of The Day"));
        EXPECT_EQ(form.nextButton()->text(), QStringLiteral("&Next Tip"));
        EXPECT_EQ(form.previousButton()->text(), QStringLiteral("&Previous Tip"));
        EXPECT_EQ(form.notShowCheckBox()->text(), QStringLiteral("&Don't show tips at startup"));
        EXPECT_FALSE(form.notShowCheckBox()->isChecked());
        form.notShowCheckBox()->setChecked(true);
        form.okButton()->click();
        return form.result();
    };
    EXPECT_TRUE(tips.execute(nullptr, prompter));
    EXPECT_TRUE(tips.NotShowAtStart);
}

TEST(TipsDefaults, ComponentOwnCaptions) {
    App::TTips tips;
    // These are the values of a TTips before setUpOrnitraxTips runs, with the member names as they
    // stand.
    EXPECT_EQ(tips.CaptionOK, QStringLiteral("Ok"));
    EXPECT_EQ(tips.CaptionPreviosTip, QStringLiteral("Dica &Anterior"));
    EXPECT_EQ(tips.CaptionTutorial, QStringLiteral("&Tutorial"));
}

TEST(AboutBox, OsLineFormats) {
    struct Case {
        App::OsVersion v;
        const char* expected;
    } cases[] = {
        {{QStringLiteral("Windows NT"), 4, 0, 1381, {}}, "Windows NT 4.0 (Build 1381)"},
        {{QStringLiteral("Windows NT"), 4, 0, 1381, QStringLiteral("Service Pack 6")},
         "Windows NT 4.0 (Build 1381: Service Pack 6)"},
        {{QStringLiteral("Windows"), 3, 1, std::nullopt, {}}, "Windows 3.1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(App::formatOsLine(c.v), QString::fromLatin1(c.expected));
}

TEST(AboutBox, LinuxVersionFromRelease) {
    const App::OsVersion v = App::osVersionFromRelease(
        QStringLiteral("Linux"), QStringLiteral("6.1.0-27-amd64"),
        App::prettyNameOf(QStringLiteral("NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 "
                                         "(bookworm)\"\nID=debian\n")));
    EXPECT_EQ(App::formatOsLine(v),
              QStringLiteral("Linux 6.1 (Build 0: Debian GNU/Linux 12 (bookworm))"));
    const App::OsVersion bare =
        App::osVersionFromRelease(QStringLiteral("Linux"), QStringLiteral("5.10"), {});
    EXPECT_EQ(App::formatOsLine(bare), QStringLiteral("Linux 5.10"));
}

TEST(AboutBox, MemoryInKilobytesWithSeparators) {
    // 16710262784 bytes divided by 1024 is 16318616 Kb, grouped with the separator passed in.
    EXPECT_EQ(App::memoryLine(16710262784ull, QLatin1Char(',')),
              QStringLiteral("Memory Available to Linux: 16,318,616 Kb"));
    EXPECT_EQ(App::formatKilobytes(999), QStringLiteral("999 Kb"));
    // Grouping starts at 1000.
    EXPECT_EQ(App::formatKilobytes(1000), QStringLiteral("1,000 Kb"));
}

TEST(AboutBox, Labels) {
    App::TAboutBox box(QStringLiteral("1.2.3.4"));
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About Ornitrax"));
    EXPECT_EQ(box.titleText(), QStringLiteral("Ornitrax"));
    EXPECT_EQ(box.versionText(), QStringLiteral("Version 1.2.3.4"));
    // Memory and OS text depend on the machine, so only their form is checked.
    EXPECT_TRUE(box.memoryText().startsWith(QStringLiteral("Memory Available to Linux: ")));
    EXPECT_TRUE(box.memoryText().endsWith(QStringLiteral(" Kb")));
    EXPECT_FALSE(box.osText().isEmpty());
}

TEST(CommandLine, SwitchesAndJobFile) {
    struct Case {
        QStringList args;
        QString job;
        bool automation;
        bool regServer;
    } cases[] = {
        {{}, {}, false, false},
        {{QStringLiteral("job.swj")}, QStringLiteral("job.swj"), false, false},
        {{QStringLiteral("-Automation")}, {}, true, false},
        {{QStringLiteral("/REGSERVER"), QStringLiteral("/home/u/a.swj")},
         QStringLiteral("/home/u/a.swj"),
         false,
         true},
        {{QStringLiteral("--embedding"), QStringLiteral("a.swj"), QStringLiteral("b.swj")},
         QStringLiteral("a.swj"),
         false,
         false},
    };
    // "-Automation" sets automation and "/REGSERVER" sets regServer, while "--embedding" sets
    // neither. The first other argument becomes the job file, and further ones are not used.
    for (const Case& c : cases) {
        const App::CommandLine line = App::parseCommandLine(c.args);
        EXPECT_EQ(line.jobFile, c.job) << c.args.join(' ').toStdString();
        EXPECT_EQ(line.automation, c.automation) << c.args.join(' ').toStdString();
        EXPECT_EQ(line.regServer, c.regServer) << c.args.join(' ').toStdString();
    }
}

TEST(FileFilters, ProgramFormToQtNameFilters) {
    // Input alternates description and pattern. A description that already holds its pattern is
    // kept as it is; "Scripts|*.SBS" gets the pattern added in parentheses.
    EXPECT_EQ(Dialogs::qtNameFilters(QStringLiteral(
                  "DBF list (*.dbf)|*.dbf|Text list (*.txt)|*.txt|Comma Separated Variables "
                  "(*.csv)|*.csv")),
              QStringList({QStringLiteral("DBF list (*.dbf)"), QStringLiteral("Text list (*.txt)"),
                           QStringLiteral("Comma Separated Variables (*.csv)")}));
    EXPECT_EQ(Dialogs::qtNameFilters(QStringLiteral("Scripts|*.SBS")),
              QStringList({QStringLiteral("Scripts (*.SBS)")}));
}

TEST(EmailListBox, HundredAndFirstPushesTopOutAndDuplicatesStayOnce) {
    App::EmailListBox box;
    for (int i = 1; i <= 100; ++i)
        box.addAddress("a" + std::to_string(i) + "@x.example");
    // a50 is already listed, so the count stays at 100; the new address then pushes a1 out of the
    // top.
    box.addAddress("a50@x.example");
    EXPECT_EQ(box.count(), 100);
    box.addAddress("new@x.example");
    ASSERT_EQ(box.count(), 100);
    EXPECT_EQ(box.addresses().front(), QStringLiteral("a2@x.example"));
    EXPECT_EQ(box.addresses().back(), QStringLiteral("new@x.example"));
}

TEST(EmailListBox, FillKeepsTheLastHundred) {
    App::EmailListBox box;
    std::vector<std::string> all;
    for (int i = 1; i <= 150; ++i)
        all.push_back("m" + std::to_string(i) + "@x.example");
    // From 150 addresses, only the last 100, m51 to m150, are kept.
    box.fill(all);
    ASSERT_EQ(box.count(), 100);
    EXPECT_EQ(box.addresses().front(), QStringLiteral("m51@x.example"));
    EXPECT_EQ(box.addresses().back(), QStringLiteral("m150@x.example"));
}

TEST(EmailListBox, WindowsCodePageText) {
    App::EmailListBox box;
    // Byte 0xE9 is decoded as Windows-1252.
    box.addAddress("jos\xe9@x.example");  // é in Windows-1252
    EXPECT_EQ(box.addresses().front(), QString::fromUtf8("jos\u00e9@x.example"));
}

}  // namespace

namespace {

TEST(EmailListBox, CoalescedAddressesShowTogether) {
    App::EmailListBox box;
    box.setCoalescing(true);
    box.addAddress("one@x.example");
    box.addAddress("two@x.example");
    box.addAddress("one@x.example");
    // While coalescing, addresses() already lists the new entries with each one once, but count()
    // still shows 0; switching coalescing off, or the timer firing, shows them.
    EXPECT_EQ(box.count(), 0) << "not painted one by one";
    EXPECT_EQ(box.addresses(), QStringList({"one@x.example", "two@x.example"}));
    box.setCoalescing(false);
    EXPECT_EQ(box.count(), 2);
    // The timer shows them too.
    box.setCoalescing(true);
    box.addAddress("three@x.example");
    EXPECT_TRUE(TestSupport::runUntil([&box] { return box.count() == 3; }));
}

}  // namespace
