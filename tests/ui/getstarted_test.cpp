/*
 * Tests of the Getting Started dialog. They cover which scripts it lists from the stored scripts
 * directory or from a samples directory, how its radio choices and the script list selection
 * follow each other, and that it stores the show-at-start-up setting on OK but writes nothing on
 * Cancel. The fixture writes script files into a temporary directory and stores that directory as
 * a setting. It then builds and shows a fresh dialog with open(), which replaces any earlier one.
 * find() and listed() read controls by object name.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "dialogchecks.h"
#include "dialogfixture.h"
#include "ui/scriptlist.h"
#include "ui/tformgetstarted.h"

namespace Dialogs::Testing {
namespace {

// store() builds a new TReg each time, and open() hands the current *m_reg to the dialog, so
// scriptFiles() has to run before open() for the dialog to see the directory.
class GetStartedTest : public DialogFixture {
protected:
    // A scripts directory holding these files.
    void scriptFiles(std::initializer_list<const char*> names) {
        // A failed ASSERT in this void helper returns from the helper only, so the test goes on
        // without script files.
        ASSERT_TRUE(m_scripts.isValid());
        for (const char* name : names)
            writeBytes(m_scripts.path().toStdString() + "/" + name, "Sub Main\r\nEnd Sub\r\n");
        store("Directories", "ScriptsDirectory", m_scripts.path().toStdString());
    }
    TFormGetStarted& open(bool scriptsRunnable = true, const QString& samplesDir = {}) {
        // Assigning to m_dialog destroys the previous dialog, so each open() starts from a freshly
        // built one. scriptsRunnable false is how a test turns the script choice off.
        m_dialog = std::make_unique<TFormGetStarted>(*m_reg, m_prompter, scriptsRunnable, nullptr,
                                                     samplesDir);
        // The dialog has to be the active window for Alt accelerators and focus checks to act as
        // they do for the user.
        showActive(m_dialog.get());
        return *m_dialog;
    }
    template <class T = QWidget>
    T* find(const char* name) {
        // A missing control is recorded as a non-fatal failure, and nullptr comes back to the
        // caller.
        T* widget = m_dialog->findChild<T*>(QLatin1String(name));
        if (widget == nullptr)
            ADD_FAILURE() << "no control " << name;
        return widget;
    }
    QStringList listed() {
        QStringList names;
        auto* list = find<QListWidget>("Scripts");
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
        return names;
    }
    void pressOk() { dialogButton(m_dialog.get(), QDialogButtonBox::Ok)->click(); }

    QTemporaryDir m_scripts;
    std::unique_ptr<TFormGetStarted> m_dialog;
};

// "b.test.SBS" and "b.SBS" both give the name "b", which is listed once. "c.txt" and "e.SBS.bak"
// are left out, and "d.sbs" counts despite its lower-case extension.
TEST_F(GetStartedTest, ListsEachScriptByItsNameUpToTheFirstDot) {
    scriptFiles({"b.test.SBS", "a.SBS", "c.txt", "d.sbs", "b.SBS", "e.SBS.bak"});
    open();
    EXPECT_EQ(listed(), (QStringList{"a", "b", "d"}));
    EXPECT_TRUE(find("rdScript")->isEnabled());
    EXPECT_TRUE(find("Scripts")->isEnabled());
}

// An empty ScriptsDirectory setting makes the dialog list the directory passed as samplesDir, and
// the chosen entry resolves to a file in that directory.
TEST_F(GetStartedTest, WithoutAScriptsDirectoryTheSampleScriptsAreOffered) {
    QTemporaryDir samples;
    ASSERT_TRUE(samples.isValid());
    writeBytes(samples.path().toStdString() + "/stay-on-domain.SBS", "Sub Main\r\nEnd Sub\r\n");
    store("Directories", "ScriptsDirectory", "");
    open(true, samples.path());
    EXPECT_EQ(listed(), QStringList{"stay-on-domain"});
    find<QListWidget>("Scripts")->item(0)->setSelected(true);
    EXPECT_EQ(m_dialog->scriptFile(), samples.path() + "/stay-on-domain.SBS");
}

// The list reads a, b, so item 1 is "b". It resolves to b.SBS and not to b.test.SBS, though both
// give that name.
TEST_F(GetStartedTest, ChoosingAScriptRunsTheFileOfThatName) {
    scriptFiles({"a.SBS", "b.test.SBS", "b.SBS"});
    open();
    auto* list = find<QListWidget>("Scripts");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1)).center());
    EXPECT_TRUE(find<QRadioButton>("rdScript")->isChecked());
    pressOk();
    ASSERT_EQ(m_dialog->result(), QDialog::Accepted);
    EXPECT_EQ(m_dialog->choice(), GetStartedChoice::Script);
    EXPECT_EQ(m_dialog->scriptFile(), QDir(m_scripts.path()).filePath("b.SBS"));
}

// When the file exists, the extension keeps its case from disk. When it doesn't, ".SBS" is
// appended. An empty or missing directory yields no names.
TEST_F(GetStartedTest, ScriptFileKeepsTheExtensionsLetterCaseFoundOnDisk) {
    scriptFiles({"lower.sbs"});
    EXPECT_EQ(scriptFile(m_scripts.path(), "lower"), QDir(m_scripts.path()).filePath("lower.sbs"));
    EXPECT_EQ(scriptFile(m_scripts.path(), "gone"), QDir(m_scripts.path()).filePath("gone.SBS"));
    EXPECT_TRUE(scriptNames(QString()).isEmpty());
    EXPECT_TRUE(scriptNames(m_scripts.path() + "/missing").isEmpty());
}

// With only a .txt file there is nothing to list. Find Script still accepts the dialog, with its
// own choice.
TEST_F(GetStartedTest, WithoutScriptsTheScriptChoiceIsOffAndFindScriptStaysAvailable) {
    scriptFiles({"notes.txt"});
    open();
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_FALSE(find("rdScript")->isEnabled());
    EXPECT_FALSE(find("Scripts")->isEnabled());
    auto* findButton = find<QPushButton>("btFindScript");
    EXPECT_TRUE(findButton->isEnabled());
    findButton->click();
    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
    EXPECT_EQ(m_dialog->choice(), GetStartedChoice::FindScript);
}

// open(false) passes scriptsRunnable as false, which leaves the choice disabled but with a
// tooltip.
TEST_F(GetStartedTest, ScriptChoiceIsOffUntilScriptsCanRunAndSaysWhy) {
    scriptFiles({"a.SBS"});
    open(false);
    EXPECT_FALSE(find("rdScript")->isEnabled());
    EXPECT_FALSE(find("rdScript")->toolTip().isEmpty());
    EXPECT_TRUE(find("btFindScript")->isEnabled());
}

TEST_F(GetStartedTest, TheChoicesAndTheListSelectionFollowEachOther) {
    scriptFiles({"a.SBS", "b.SBS"});
    open();
    auto* list = find<QListWidget>("Scripts");
    EXPECT_TRUE(find<QRadioButton>("rbNothing")->isChecked());
    EXPECT_TRUE(list->selectedItems().isEmpty());

    // With nothing selected, choosing Script selects the first entry, "a".
    find<QRadioButton>("rdScript")->click();  // with nothing selected: the first entry
    ASSERT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->selectedItems()[0]->text(), "a");

    find<QRadioButton>("rbWizard")->click();
    EXPECT_TRUE(list->selectedItems().isEmpty());
    pressOk();
    EXPECT_EQ(m_dialog->choice(), GetStartedChoice::Wizard);
}

// Cancel must leave m_settings->writes empty. OK with the box ticked stores "false" under
// Auto/ShowGettingStartedDialog.
TEST_F(GetStartedTest, OkStoresWhetherToShowAtStartUpAndCancelDoesNot) {
    open();
    EXPECT_FALSE(find<QCheckBox>("chDontShowAgain")->isChecked());
    find<QCheckBox>("chDontShowAgain")->click();
    // This only checks that the button exists.
    find<QPushButton>("btFindScript");  // present, not pressed
    dialogButton(m_dialog.get(), QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(m_dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(m_settings->writes.empty());

    open();
    find<QCheckBox>("chDontShowAgain")->click();
    pressOk();
    EXPECT_EQ(m_dialog->choice(), GetStartedChoice::Nothing);
    EXPECT_EQ((m_settings->values[{"Auto", "ShowGettingStartedDialog"}]), "false");

    open();  // the box starts as the opposite of the setting
    EXPECT_TRUE(find<QCheckBox>("chDontShowAgain")->isChecked());
}

TEST_F(GetStartedTest, EveryAcceleratorReachesItsControl) {
    scriptFiles({"a.SBS"});
    // Each key is pressed on a newly opened dialog, so a button held down or focus moved by an
    // earlier press does not carry over.
    const std::pair<Qt::Key, const char*> accelerators[] = {
        {Qt::Key_J, "rbNothing"},    {Qt::Key_S, "rbWizard"},        {Qt::Key_R, "rdScript"},
        {Qt::Key_F, "btFindScript"}, {Qt::Key_D, "chDontShowAgain"},
    };
    for (const auto& [key, control] : accelerators) {
        open();
        expectAcceleratorReaches(m_dialog.get(), key, find(control));
    }
    open();
    expectReadingOrder(m_dialog.get(), "Getting Started");
}

// The directory is created first when missing. The two scripts give the list something to show in
// the picture.
TEST_F(GetStartedTest, Screenshot) {
    scriptFiles({"guestbooks.SBS", "classifieds.SBS"});
    ASSERT_TRUE(QDir().mkpath(ORNITRAX_SCREENSHOT_DIR));
    open();
    EXPECT_TRUE(m_dialog->grab().save(ORNITRAX_SCREENSHOT_DIR "/getstarted.png"));
}

}  // namespace
}  // namespace Dialogs::Testing
