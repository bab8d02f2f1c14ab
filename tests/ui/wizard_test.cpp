/*
 * Tests the search wizard through its named child widgets: each test builds a fresh TFormWizard
 * with open(), walks forward with goTo() by clicking Next, and then checks the settings in the
 * fixture's in-memory store, the list files in the data directory, the fixture's lists and the
 * prompter's recorded texts. Case tables drive the page choices, the accelerators and cancelling
 * from every page, and the screenshot and larger-font tests walk every page in turn. open() must
 * come before find(), goTo() or finish(), because they all go through m_wizard.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <functional>
#include <tuple>

#include "dialogchecks.h"
#include "dialogfixture.h"
#include "ui/tformwizard.h"

namespace Dialogs::Testing {
namespace {

// m_wizard is replaced on each open(), so a loop can start every case on a new wizard while the
// fixture's settings, lists and prompter carry over.
class WizardTest : public DialogFixture {
public:  // the case tables below drive the wizard through these
    // Assigning the new wizard destroys any earlier one held here, so pointers from an earlier
    // find() must not be used after a later open().
    TFormWizard& open() {
        m_wizard = std::make_unique<TFormWizard>(context());
        showActive(m_wizard.get());
        return *m_wizard;
    }
    template <class T = QWidget>
    T* find(const char* name) {
        // findChild searches recursively by default, so controls on pages that are not current are
        // found too; TabOrderFollowsEachPage and the cancel test depend on this.
        T* widget = m_wizard->findChild<T*>(QLatin1String(name));
        // A missing control records a failure but still returns null to the caller.
        if (widget == nullptr)
            ADD_FAILURE() << "no control " << name;
        return widget;
    }
    QPushButton* next() { return find<QPushButton>("btNext"); }
    QPushButton* back() { return find<QPushButton>("btBack"); }
    // Walks forward with the next button, typing a start URL on the way.
    void goTo(WizardPage page, const QString& url = QStringLiteral("http://example.com/")) {
        // The loop only moves forward, so asking for a page at or before the current one does
        // nothing. The URL typed on the Url page must be one that enables Next, or the page never
        // changes.
        while (m_wizard->currentPage() < static_cast<int>(page)) {
            if (m_wizard->currentPage() == static_cast<int>(WizardPage::Url))
                find<QLineEdit>("edURL")->setText(url);
            next()->click();
        }
    }
    // On the Finish page, Next carries the Finish label, so this second click accepts the wizard.
    void finish() {
        goTo(WizardPage::Finish);
        next()->click();
    }
    std::string stored(const char* section, const char* key) {
        auto it = m_settings->values.find({section, key});
        return it == m_settings->values.end() ? "<unset>" : it->second;
    }

    std::unique_ptr<TFormWizard> m_wizard;
};

TEST_F(WizardTest, NextLeavesTheUrlPageOnlyWithAWebAddress) {
    const std::pair<const char*, bool> cases[] = {
        {"http://", false},   {"HTTPS://", false},  {"http://x", true},
        {"Https://x", true},  {"", false},          {"ftp://x", false},
        {"www.x.com", false}, {" http://x", false}, {"https:/x", false},
    };
    open();
    goTo(WizardPage::Url);
    auto* url = find<QLineEdit>("edURL");
    for (const auto& [text, acceptable] : cases) {
        url->setText(QString::fromLatin1(text));
        EXPECT_EQ(next()->isEnabled(), acceptable) << text;
    }
    url->setText("http://");
    QTest::keyClick(url, Qt::Key_Return);  // the disabled default button does nothing
    EXPECT_EQ(m_wizard->currentPage(), static_cast<int>(WizardPage::Url));
}

TEST_F(WizardTest, BackAndNextWalkThePagesAndNextBecomesFinish) {
    open();
    EXPECT_EQ(m_wizard->currentPage(), 0);
    EXPECT_FALSE(back()->isEnabled());
    // The ampersand marks Alt+X as the accelerator, which matches the Welcome entry in the
    // accelerator table.
    EXPECT_EQ(next()->text(), "Ne&xt >");
    goTo(WizardPage::Expression);
    EXPECT_TRUE(back()->isEnabled());
    EXPECT_EQ(next()->text(), "Ne&xt >");
    next()->click();
    EXPECT_EQ(m_wizard->currentPage(), static_cast<int>(WizardPage::Finish));
    // The label changes to "&Finish!", so Alt+F reaches it, as the Finish/Key_F accelerator entry
    // expects.
    EXPECT_EQ(next()->text(), "&Finish!");
    back()->click();
    EXPECT_EQ(m_wizard->currentPage(), static_cast<int>(WizardPage::Expression));
    EXPECT_EQ(next()->text(), "Ne&xt >");
}

TEST_F(WizardTest, FinishingWithTheDefaultsGivesTheListedSettingsAndLists) {
    // Depth/MaxLevel is seeded with 7, which must survive because the default depth choice sets no
    // level limit.
    store("Depth", "MaxLevel", "7");
    // The get list and the URL list are preset, so the expectations below can show that finishing
    // leaves them unchanged.
    m_lists.include = {"*@keep.com"};
    m_lists.incUrl = {"*keep*"};
    open();
    finish();
    ASSERT_EQ(m_wizard->result(), QDialog::Accepted);
    EXPECT_TRUE(m_wizard->startNow());
    EXPECT_EQ(m_wizard->startUrl(), "http://example.com/");
    const std::pair<std::pair<const char*, const char*>, const char*> expected[] = {
        {{"Depth", "RestrictToLevels"}, "false"},
        {{"Depth", "MaxLevel"}, "7"},  // unchanged with no limits
        {{"Depth", "VisitForeignSites"}, "false"},
        {{"Depth", "RestrictToLevelsForeign"}, "true"},
        {{"Depth", "MaxLevelForeign"}, "1"},
        {{"EmailFixing", "EnableSmartFixer"}, "true"},
        {{"EmailFixing", "DiscardInvalidEmails"}, "true"},
        {{"ExpressionFilter", "Expression"}, ""},
    };
    // A new TReg over the same memory settings reads the values back as a fresh reader would load
    // them.
    Store::TReg reread(Store::memorySettingsFactory(m_settings));
    for (const auto& [key, value] : expected)
        EXPECT_EQ(reread.item(key.first, key.second)->Text(), value) << key.second;
    // With the Discard page's defaults, all five domain boxes are ticked and the bogus entries are
    // discarded, so "*spam*" joins the exclude list after the domains.
    const Store::StringList dontGet = {"*.edu", "*.gov", "*.org", "*.mil", "*.net", "*spam*"};
    EXPECT_EQ(m_lists.exclude, dontGet);
    EXPECT_TRUE(m_lists.segments.empty());
    // The file is written one pattern per line with CRLF endings; segments.dat is still written,
    // but empty, because the segment list is empty.
    EXPECT_EQ(fileBytes(dataDir() / "exclude.dat"),
              "*.edu\r\n*.gov\r\n*.org\r\n*.mil\r\n*.net\r\n*spam*\r\n");
    EXPECT_EQ(fileBytes(dataDir() / "segments.dat"), "");
    // The get list and the URL lists are left as they are.
    EXPECT_EQ(m_lists.include, Store::StringList{"*@keep.com"});
    EXPECT_EQ(m_lists.incUrl, Store::StringList{"*keep*"});
    EXPECT_EQ(fileBytes(dataDir() / "include.dat"), "<missing>");
}

// Removing the bogus entries moves "*spam*" from the exclude list into the segment list. Unticking
// mil and org drops two of the five domains and leaves edu, gov and net in their order.
TEST_F(WizardTest, RemovingTheBogusMovesSpamToTheSegmentList) {
    open();
    goTo(WizardPage::Discard);
    find<QRadioButton>("rbBogusRemove")->click();
    find<QCheckBox>("cbExcludeMil")->click();
    find<QCheckBox>("cbExcludeOrg")->click();
    finish();
    EXPECT_EQ(m_lists.exclude, (Store::StringList{"*.edu", "*.gov", "*.net"}));
    EXPECT_EQ(m_lists.segments, Store::StringList{"*spam*"});
    EXPECT_EQ(fileBytes(dataDir() / "segments.dat"), "*spam*\r\n");
}

// Each case opens a new wizard, makes its choices, finishes, and checks only the keys it lists.
TEST_F(WizardTest, ChoicesBecomeTheirSettings) {
    struct Case {
        const char* name;
        std::function<void(WizardTest&)> choose;
        std::vector<std::tuple<const char*, const char*, std::string>> expected;  // stored
    };
    const Case cases[] = {
        {"one level",
         [](WizardTest& t) { t.find<QRadioButton>("rbLevelsOne")->click(); },
         {{"Depth", "RestrictToLevels", "true"}, {"Depth", "MaxLevel", "1"}}},
        {"five levels",
         [](WizardTest& t) {
             t.find<QRadioButton>("rdLevelsN")->click();
             // The spin box is enabled only once rdLevelsN is chosen, so the click has to come
             // first.
             t.find<QSpinBox>("edLevels")->setValue(5);
         },
         {{"Depth", "RestrictToLevels", "true"}, {"Depth", "MaxLevel", "5"}}},
        {"foreign without restriction",
         [](WizardTest& t) {
             t.find<QRadioButton>("rbForeignYes")->click();
             // The restriction box starts ticked, since the default stores RestrictToLevelsForeign
             // as true, so one click stores false.
             t.find<QCheckBox>("cbForeignRestrict")->click();
             t.find<QSpinBox>("edForeignLevels")->setValue(3);
         },
         {{"Depth", "VisitForeignSites", "true"},
          {"Depth", "RestrictToLevelsForeign", "false"},
          {"Depth", "MaxLevelForeign", "3"}}},
        {"no fixing",
         [](WizardTest& t) {
             t.find<QRadioButton>("rbSmartFixNo")->click();
             t.find<QRadioButton>("rbDiscardInvalidNo")->click();
         },
         {{"EmailFixing", "EnableSmartFixer", "false"},
          {"EmailFixing", "DiscardInvalidEmails", "false"}}},
        {"expression",
         [](WizardTest& t) {
             t.find<QRadioButton>("rbExpressionYes")->click();
             t.find<QLineEdit>("edExpression")->setText("NOT checked");  // stored unchecked
         },
         {{"ExpressionFilter", "Expression", "NOT checked"},
          {"ExpressionFilter", "IgnoreEmailsWhenExpressionIsFalse", "true"}}},
    };
    for (const Case& c : cases) {
        // Resetting this key to false before each case lets the expression case show that the
        // wizard itself writes true.
        store("ExpressionFilter", "IgnoreEmailsWhenExpressionIsFalse", "false");
        open();
        c.choose(*this);
        finish();
        ASSERT_EQ(m_wizard->result(), QDialog::Accepted) << c.name;
        Store::TReg reread(Store::memorySettingsFactory(m_settings));
        for (const auto& [section, key, value] : c.expected)
            EXPECT_EQ(reread.item(section, key)->Text(), value) << c.name << ": " << key;
    }
}

// cbRun starts ticked, as startNow() is true with the defaults, so one click clears it.
TEST_F(WizardTest, StartNowFollowsTheLastCheckBox) {
    open();
    goTo(WizardPage::Finish);
    find<QCheckBox>("cbRun")->click();
    next()->click();
    EXPECT_EQ(m_wizard->result(), QDialog::Accepted);
    EXPECT_FALSE(m_wizard->startNow());
}

// exclude.dat and the exclude list are preset to "*.old", so any write made by a cancelled wizard
// would show up in the checks at the end.
TEST_F(WizardTest, CancellingOnAnyPageAsksAndOnYesChangesNothing) {
    writeBytes(dataDir() / "exclude.dat", "*.old\r\n");
    m_lists.exclude = {"*.old"};
    for (int page = 0; page < kWizardPageCount; ++page) {
        open();
        goTo(static_cast<WizardPage>(page));
        // Choosing to remove the bogus entries makes a change that finishing would store;
        // cancelling must drop it.
        find<QRadioButton>("rbBogusRemove")->setChecked(true);
        // The answers are used in order: No to the Cancel button keeps the wizard open, then Yes
        // to Escape closes it.
        m_prompter.confirmAnswers = {false, true};
        find<QPushButton>("btCancel")->click();
        EXPECT_TRUE(m_wizard->isVisible()) << page;  // No keeps the wizard open
        QTest::keyClick(m_wizard.get(), Qt::Key_Escape);
        EXPECT_FALSE(m_wizard->isVisible()) << page;
        EXPECT_EQ(m_wizard->result(), QDialog::Rejected);
        EXPECT_FALSE(m_wizard->startNow());
    }
    // Each page asks twice, once for the button and once for Escape.
    EXPECT_EQ(m_prompter.texts("confirm").size(), 2u * kWizardPageCount);
    EXPECT_EQ(m_prompter.texts("confirm").front(),
              "Do you really want to leave the Search Wizard?");
    EXPECT_TRUE(m_settings->writes.empty());
    EXPECT_EQ(m_lists.exclude, Store::StringList{"*.old"});
    EXPECT_EQ(fileBytes(dataDir() / "exclude.dat"), "*.old\r\n");
    EXPECT_EQ(fileBytes(dataDir() / "segments.dat"), "<missing>");
}

TEST_F(WizardTest, ShowingAgainStartsOverFromTheDefaults) {
    open();
    goTo(WizardPage::Expression);
    find<QRadioButton>("rbExpressionYes")->click();
    find<QLineEdit>("edExpression")->setText("words");
    m_wizard->hide();
    m_wizard->show();
    EXPECT_EQ(m_wizard->currentPage(), 0);
    EXPECT_TRUE(find<QRadioButton>("rbExpressionNo")->isChecked());
    EXPECT_TRUE(find<QLineEdit>("edExpression")->text().isEmpty());
    EXPECT_EQ(find<QLineEdit>("edURL")->text(), "http://");
}

// Each choice enables its dependent field and, where the test checks it, gives that field focus;
// the opposite choice disables the field again.
TEST_F(WizardTest, ChoicesEnableAndFocusTheirFields) {
    open();
    goTo(WizardPage::Depth);
    auto* levels = find<QSpinBox>("edLevels");
    EXPECT_FALSE(levels->isEnabled());
    find<QRadioButton>("rdLevelsN")->click();
    EXPECT_TRUE(levels->isEnabled());
    EXPECT_TRUE(levels->hasFocus());
    find<QRadioButton>("rbLevelsOne")->click();
    EXPECT_FALSE(levels->isEnabled());

    // This moves from Depth to Foreign; Next is enabled because goTo typed a URL on the way.
    next()->click();
    auto* restrictBox = find<QCheckBox>("cbForeignRestrict");
    auto* foreignLevels = find<QSpinBox>("edForeignLevels");
    EXPECT_FALSE(restrictBox->isEnabled());
    EXPECT_FALSE(foreignLevels->isEnabled());
    find<QRadioButton>("rbForeignYes")->click();
    EXPECT_TRUE(restrictBox->isEnabled());
    EXPECT_TRUE(foreignLevels->isEnabled());
    // Clicking the restriction box moves focus to the foreign level count.
    restrictBox->click();
    EXPECT_TRUE(foreignLevels->hasFocus());
    find<QRadioButton>("rbForeignNo")->click();
    EXPECT_FALSE(restrictBox->isEnabled());
    EXPECT_FALSE(foreignLevels->isEnabled());

    // goTo continues forward from Foreign, through Fix and Discard.
    goTo(WizardPage::Expression);
    auto* expression = find<QLineEdit>("edExpression");
    EXPECT_FALSE(expression->isEnabled());
    find<QRadioButton>("rbExpressionYes")->click();
    EXPECT_TRUE(expression->isEnabled());
    EXPECT_TRUE(expression->hasFocus());
    find<QRadioButton>("rbExpressionNo")->click();
    EXPECT_FALSE(expression->isEnabled());
}

TEST_F(WizardTest, AListFileThatCannotBeWrittenKeepsTheWizardOpen) {
    // A directory named exclude.dat makes writing that file fail. The wizard shows one error
    // naming the file, stays open, and changes neither the settings nor the lists.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("exclude.dat"));
    m_lists.exclude = {"*.old"};
    open();
    finish();
    EXPECT_TRUE(m_wizard->isVisible());
    ASSERT_EQ(m_prompter.texts("error").size(), 1u);
    EXPECT_TRUE(m_prompter.texts("error")[0].contains("exclude.dat"));
    EXPECT_EQ(m_lists.exclude, Store::StringList{"*.old"});
    EXPECT_TRUE(m_settings->writes.empty());
    EXPECT_FALSE(m_wizard->startNow());
}

// Letters such as Y, N, O, E and F repeat across pages, so each entry is tried on a new wizard
// that has been walked to its own page.
TEST_F(WizardTest, EveryAcceleratorReachesItsControl) {
    struct Accelerator {
        WizardPage page;
        Qt::Key key;
        const char* control;
    };
    const Accelerator accelerators[] = {
        {WizardPage::Welcome, Qt::Key_X, "btNext"},
        {WizardPage::Url, Qt::Key_U, "edURL"},
        {WizardPage::Url, Qt::Key_B, "btBack"},
        {WizardPage::Depth, Qt::Key_A, "rbLevelsNoLimits"},
        {WizardPage::Depth, Qt::Key_O, "rbLevelsOne"},
        {WizardPage::Depth, Qt::Key_F, "rdLevelsN"},
        {WizardPage::Foreign, Qt::Key_N, "rbForeignNo"},
        {WizardPage::Foreign, Qt::Key_Y, "rbForeignYes"},
        {WizardPage::Fix, Qt::Key_Y, "rbSmartFixYes"},
        {WizardPage::Fix, Qt::Key_N, "rbSmartFixNo"},
        {WizardPage::Fix, Qt::Key_E, "rbDiscardInvalidYes"},
        {WizardPage::Fix, Qt::Key_O, "rbDiscardInvalidNo"},
        {WizardPage::Discard, Qt::Key_E, "cbExcludeEdu"},
        {WizardPage::Discard, Qt::Key_M, "cbExcludeMil"},
        {WizardPage::Discard, Qt::Key_G, "cbExcludeGov"},
        {WizardPage::Discard, Qt::Key_N, "cbExcludeNet"},
        {WizardPage::Discard, Qt::Key_O, "cbExcludeOrg"},
        {WizardPage::Discard, Qt::Key_D, "rbBogusDiscard"},
        {WizardPage::Discard, Qt::Key_R, "rbBogusRemove"},
        {WizardPage::Expression, Qt::Key_N, "rbExpressionNo"},
        {WizardPage::Expression, Qt::Key_Y, "rbExpressionYes"},
        {WizardPage::Finish, Qt::Key_S, "cbRun"},
        {WizardPage::Finish, Qt::Key_F, "btNext"},
    };
    for (const Accelerator& a : accelerators) {
        open();
        goTo(a.page);
        // find() with the default QWidget type is enough, because the check only needs the widget.
        expectAcceleratorReaches(m_wizard.get(), a.key, find(a.control));
    }
    // "&But restrict to" shares its letter with "< &Back": the key moves between the two.
    open();
    goTo(WizardPage::Foreign);
    find<QRadioButton>("rbForeignYes")->click();
    QTest::keyClick(m_wizard.get(), Qt::Key_B, Qt::AltModifier);
    QTest::keyClick(m_wizard.get(), Qt::Key_B, Qt::AltModifier);
    // Which of the two holds focus after two presses depends on which one took the first press, so
    // either passes.
    EXPECT_TRUE(find("cbForeignRestrict")->hasFocus() || find("btBack")->hasFocus());
}

TEST_F(WizardTest, TabOrderFollowsEachPage) {
    open();
    auto* pages = find<QStackedWidget>("pages");
    // Choosing these options enables their dependent fields, so those fields are part of the
    // reading order checked on their pages.
    find<QRadioButton>("rdLevelsN")->setChecked(true);
    find<QRadioButton>("rbForeignYes")->setChecked(true);
    find<QRadioButton>("rbExpressionYes")->setChecked(true);
    for (int page = 0; page < kWizardPageCount; ++page) {
        // Switching the stacked widget directly skips Next and its URL check.
        pages->setCurrentIndex(page);
        expectReadingOrder(pages->widget(page), "page " + std::to_string(page));
    }
}

TEST_F(WizardTest, ScreenshotOfEveryPage) {
    // The names list one entry per page index, in page order; the loop below reads names[page] for
    // every index below kWizardPageCount.
    const char* names[] = {"welcome", "url",     "depth",      "foreign",
                           "fix",     "discard", "expression", "finish"};
    ASSERT_TRUE(QDir().mkpath(ORNITRAX_SCREENSHOT_DIR));
    // One wizard serves every page, because goTo only moves forward and the pages come in order.
    open();
    for (int page = 0; page < kWizardPageCount; ++page) {
        goTo(static_cast<WizardPage>(page));
        const QString file =
            QStringLiteral(ORNITRAX_SCREENSHOT_DIR "/wizard-%1.png").arg(names[page]);
        EXPECT_TRUE(m_wizard->grab().save(file)) << file.toStdString();
    }
}

}  // namespace
}  // namespace Dialogs::Testing

namespace Dialogs::Testing {
namespace {

TEST_F(WizardTest, PagesKeepTheirProportionsWithALargerFont) {
    const QFont normal = QApplication::font();
    QFont large = normal;
    // For example, a 9-point font becomes 18 points; it is set before open() so the new wizard is
    // laid out with it.
    large.setPointSizeF(normal.pointSizeF() * 2);
    QApplication::setFont(large);
    open();
    auto* pages = find<QStackedWidget>("pages");
    for (int page = 0; page < kWizardPageCount; ++page) {
        goTo(static_cast<WizardPage>(page));
        expectNothingClipped(pages->widget(page), "page " + std::to_string(page));
    }
    // The normal font is restored because the application, and so its font, is shared by the later
    // tests in the run.
    QApplication::setFont(normal);
}

}  // namespace
}  // namespace Dialogs::Testing
