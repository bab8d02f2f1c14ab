/*
 * Drives the TfrmOpcoes options dialog as a user would and checks what it leaves behind. Each test
 * seeds settings with store() and lists through m_lists, then opens a fresh dialog on a chosen
 * page with the fixture's context. It finds controls by object name and clicks, types or presses
 * keys through QTest. After OK or Escape it checks the settings store's values and writes, the
 * list files under dataDir(), m_lists, the items of m_reg, the program m_parser holds and the
 * messages m_prompter recorded. Other tests cover enabling rules, accelerators, tab order,
 * screenshots and layout under a larger font.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <functional>

#include "dialogchecks.h"
#include "dialogfixture.h"
#include "platform/windows1252.h"
#include "ui/numberedit.h"
#include "ui/patternlistspage.h"
#include "ui/tfrmopcoes.h"

namespace Dialogs::Testing {
namespace {

class OptionsDialogTest : public DialogFixture {
protected:
    // Takes an OptionsPage; openAt takes a raw index, so the out-of-range pages of the first test
    // can be tried.
    TfrmOpcoes& open(OptionsPage page = OptionsPage::Autosave, bool dialUp = true) {
        return openAt(static_cast<int>(page), dialUp);
    }
    TfrmOpcoes& openAt(int page, bool dialUp = true) {
        // Assigning m_dialog destroys any dialog opened earlier in the same test, so every open
        // starts again from the stored settings and lists. The environment's lambda counts the
        // address-history clears the dialog asks for, which the Cancel test reads back.
        m_dialog = std::make_unique<TfrmOpcoes>(
            context(), OptionsEnvironment{dialUp, [this] { ++m_historyClears; }}, page);
        showActive(m_dialog.get());
        return *m_dialog;
    }
    template <class T = QWidget>
    T* find(const char* name) {
        // A missing control records a non-fatal failure and returns null so the test can go on.
        // Code that must use the control asserts it is non-null first, as the round-trip test
        // does.
        T* widget = m_dialog->findChild<T*>(QLatin1String(name));
        if (widget == nullptr)
            ADD_FAILURE() << "no control " << name;
        return widget;
    }
    // The button with this caption on the page in front.
    QPushButton* button(const QString& caption) {
        // Only the page in front is searched, so a caption shared with another page cannot match.
        // Captions must be given with their & marker, as in "G&et".
        QWidget* page = find<QTabWidget>("pages")->currentWidget();
        for (QPushButton* b : page->findChildren<QPushButton*>()) {
            if (b->text() == caption)
                return b;
        }
        ADD_FAILURE() << "no button " << caption.toStdString();
        return nullptr;
    }
    void typeInto(QWidget* field, const QString& text) {
        // Focusing first gives the field the focus-out and hasFocus behaviour a user's typing
        // would.
        field->setFocus();
        QTest::keyClicks(field, text);
    }
    void pressOk() { dialogButton(m_dialog.get(), QDialogButtonBox::Ok)->click(); }
    bool accepted() const { return m_dialog->result() == QDialog::Accepted; }
    // "<unset>" tells a key that was never written apart from one written empty; the proxy-port
    // test depends on that.
    std::string stored(const char* section, const char* key) {
        auto it = m_settings->values.find({section, key});
        return it == m_settings->values.end() ? "<unset>" : it->second;
    }

    std::unique_ptr<TfrmOpcoes> m_dialog;
    int m_historyClears = 0;
};

TEST_F(OptionsDialogTest, OpensOnThePageOfTheMenuItem) {
    // The captions are in OptionsPage order, so the page index picks its caption.
    const char* captions[] = {"Autosave",    "Auto Stop",     "Connection",       "Depth",
                              "Directories", "E-mail Fixing", "E-mail Selection", "Expression",
                              "General",     "Screen",        "URL Selection"};
    for (int page = 0; page < kOptionsPageCount; ++page) {
        openAt(page);
        auto* tabs = find<QTabWidget>("pages");
        EXPECT_EQ(m_dialog->currentPage(), page);
        EXPECT_EQ(tabs->tabText(tabs->currentIndex()).toStdString(), captions[page]);
    }
    // -1, the page count itself and 1000 all lie outside 0..count-1, and each falls back to page
    // 0.
    for (int outside : {-1, kOptionsPageCount, 1000}) {
        openAt(outside);
        EXPECT_EQ(m_dialog->currentPage(), 0) << outside;
    }
}

TEST_F(OptionsDialogTest, OkWithoutChangesWritesNoSettingAndFiveEmptyLists) {
    // The seeded values are not the defaults, so a write would show up if OK wrote back values
    // that had not been changed.
    store("MemorySaving", "ShowVisitedUrls", "false");
    store("Connections", "ProxyPort", "8080");
    store("Depth", "MaxLevel", "0");  // below the field's range: kept as is
    store("ExpressionFilter", "Expression", "shoes near leather");
    open();
    pressOk();
    EXPECT_TRUE(accepted());
    // gtest evaluates the text after << only when the check fails, so front() is reached only when
    // writes is not empty.
    EXPECT_TRUE(m_settings->writes.empty()) << m_settings->writes.front().second;
    // With nothing seeded in m_lists, OK still writes each of the five list files, and each one
    // comes out empty.
    for (const char* name :
         {"include.dat", "exclude.dat", "segments.dat", "incURL.dat", "excURL.dat"}) {
        EXPECT_EQ(fileBytes(dataDir() / name), QByteArray()) << name;
    }
}

TEST_F(OptionsDialogTest, ShowVisitedUrlsFalseIsShownCheckedAndWrittenInverted) {
    store("MemorySaving", "ShowVisitedUrls", "false");
    open(OptionsPage::Screen);
    auto* box = find<QCheckBox>("chShowVisitedUrls");
    // The box is the inverse of the setting: stored "false" shows as checked, and unchecking it
    // stores "true".
    EXPECT_TRUE(box->isChecked());
    EXPECT_FALSE(m_dialog->visitedListDisplayChanged());
    box->click();
    EXPECT_TRUE(m_dialog->visitedListDisplayChanged());
    EXPECT_FALSE(m_dialog->emailListDisplayChanged());
    pressOk();
    EXPECT_EQ(stored("MemorySaving", "ShowVisitedUrls"), "true");
}

// Every setting of the dialog, changed through its control, is what a new store reads
// after OK, and what the command line's --set of the same text reads.
TEST_F(OptionsDialogTest, EverySettingRoundTripsThroughOkAndAgreesWithTheCommandLine) {
    struct Change {
        const char* control;
        std::function<void(QWidget*)> change;
        const char* section;
        const char* key;
        std::string expected;
    };
    auto click = [](QWidget* w) { static_cast<QAbstractButton*>(w)->click(); };
    auto number = [](const char* text) {
        return [text](QWidget* w) { static_cast<NumberEdit*>(w)->setText(text); };
    };
    // fromWindows1252 turns the byte strings, including bytes above 0x7F, into the field's text;
    // the expected values are those same bytes, as the store must hold them.
    auto text = [](const char* t) {
        return
            [t](QWidget* w) { static_cast<QLineEdit*>(w)->setText(Platform::fromWindows1252(t)); };
    };
    // Each control is asserted enabled before it is changed, so order matters. A box comes before
    // the fields it enables, and mmFilter comes before ignore. tbAutosaveInterval precedes
    // chEnabledAutosave, and foreign comes last because unchecking it disables cbRestrictForeign.
    // The edTimeToStop text " 45 " must be stored as "45".
    const Change changes[] = {
        {"tbAutosaveInterval", [](QWidget* w) { static_cast<QSlider*>(w)->setValue(25); },
         "Autosave", "AutosaveInterval", "25"},
        {"chEnabledAutosave", click, "Autosave", "EnableAutosave", "false"},
        {"cbStopByEmails", click, "Robot", "StopByEmails", "true"},
        {"edEmailsToStop", number("250"), "Robot", "EmailsToStop", "250"},
        {"cbStopByTimer", click, "Robot", "StopByTimer", "true"},
        {"edTimeToStop", number(" 45 "), "Robot", "TimeToStop", "45"},
        {"edThreads", number("8"), "Connections", "Threads", "8"},
        {"edTimeOut", number("3"), "Connections", "TimeOut", "3"},
        {"chAutoHangup", click, "Connections", "AutoHangup", "true"},
        {"chUseProxy", click, "Connections", "UseProxy", "true"},
        {"edProxyServer", text("proxy.example"), "Connections", "ProxyServerName", "proxy.example"},
        {"edProxyPort", number("3128"), "Connections", "ProxyPort", "3128"},
        {"edProxyUsername", text("jos\xE9"), "Connections", "ProxyUsername", "jos\xE9"},
        {"edProxyPassword", text("s3cr\x80t"), "Connections", "ProxyPassword", "s3cr\x80t"},
        {"restrict", click, "Depth", "RestrictToLevels", "true"},
        {"edLevels", number("4"), "Depth", "MaxLevel", "4"},
        {"cbRestrictForeign", click, "Depth", "RestrictToLevelsForeign", "true"},
        {"edLevelsForeign", number("3"), "Depth", "MaxLevelForeign", "3"},
        {"foreign", click, "Depth", "VisitForeignSites", "false"},
        {"edJobsDirectory", text("/home/u/jobs"), "Directories", "JobsDirectory", "/home/u/jobs"},
        {"edListsDirectory", text("/home/u/caf\xE9"), "Directories", "ListsDirectory",
         "/home/u/caf\xE9"},
        {"edScriptsDirectory", text("/srv/scripts"), "Directories", "ScriptsDirectory",
         "/srv/scripts"},
        {"cbKeep", click, "EmailFixing", "KeepOriginalSegment", "true"},
        {"chSmartFixer", click, "EmailFixing", "EnableSmartFixer", "false"},
        {"chDiscardInvalids", click, "EmailFixing", "DiscardInvalidEmails", "false"},
        {"mmFilter",
         [](QWidget* w) { static_cast<QPlainTextEdit*>(w)->setPlainText("shoes AND leather"); },
         "ExpressionFilter", "Expression", "shoes AND leather"},
        {"ignore", click, "ExpressionFilter", "IgnoreEmailsWhenExpressionIsFalse", "false"},
        {"chStartJobImmeadiately", click, "General", "StartJobImmeadiately", "true"},
        {"cbRetryFailed", click, "General", "ReloadFailedURLs", "true"},
        {"cbOnlyPreceededByMailto", click, "General", "OnlyPreceededByMailto", "true"},
        {"edAddressListLength", number("12"), "LastUsed", "AddressListLength", "12"},
        {"chShowEmailsList", click, "MemorySaving", "ShowEmailList", "false"},
        {"chShowVisitedUrls", click, "MemorySaving", "ShowVisitedUrls", "false"},
    };
    open();
    for (const Change& c : changes) {
        QWidget* control = find(c.control);
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->isEnabled()) << c.control;
        c.change(control);
    }
    pressOk();
    ASSERT_TRUE(accepted());

    // A new TReg over the same memory settings reads back what OK wrote.
    Store::TReg reread(Store::memorySettingsFactory(m_settings));
    std::map<Store::SettingsKey, std::string> overrides;
    for (const Change& c : changes) {
        EXPECT_EQ(reread.item(c.section, c.key)->Text(), c.expected) << c.key;
        // The same value given as command-line text "Section/Key=value" is parsed by checkOverride
        // and layered by withOverrides over an empty store below, and must read the same.
        const std::string assignment = std::string(c.section) + "/" + c.key + "=" + c.expected;
        auto [key, value] = Store::TReg::checkOverride(assignment);
        overrides.emplace(key, value);
    }
    auto empty = std::make_shared<Store::MemorySettings>();
    Store::TReg fromCommandLine(
        Store::withOverrides(Store::memorySettingsFactory(empty), overrides));
    for (const Change& c : changes)
        EXPECT_EQ(fromCommandLine.item(c.section, c.key)->Text(), c.expected) << c.key;
    EXPECT_EQ(m_parser.Program().size(), 3u);  // shoes, leather, AND
}

TEST_F(OptionsDialogTest, ForeignEnablesItsRestrictionAndTheLevelsNeedBoth) {
    struct Case {
        bool foreign;
        bool restrictForeign;
        bool boxEnabled;
        bool levelsEnabled;
    };
    // The restriction box is enabled exactly when foreign is checked; the levels field is enabled
    // only when both are.
    const Case cases[] = {
        {false, false, false, false},
        {false, true, false, false},
        {true, false, true, false},
        {true, true, true, true},
    };
    for (const Case& c : cases) {
        store("Depth", "VisitForeignSites", c.foreign ? "true" : "false");
        store("Depth", "RestrictToLevelsForeign", c.restrictForeign ? "true" : "false");
        open(OptionsPage::Depth);
        EXPECT_EQ(find("cbRestrictForeign")->isEnabled(), c.boxEnabled) << c.foreign;
        EXPECT_EQ(find("edLevelsForeign")->isEnabled(), c.levelsEnabled) << c.foreign;
    }
    // Checking foreign with the restriction already checked enables both at once.
    auto* foreignBox = find<QCheckBox>("foreign");
    // The loop leaves open the dialog of its last case, with both boxes checked, so this click
    // unchecks foreign.
    foreignBox->click();
    EXPECT_FALSE(find("edLevelsForeign")->isEnabled());
    foreignBox->click();
    EXPECT_TRUE(find("edLevelsForeign")->isEnabled());
}

TEST_F(OptionsDialogTest, CheckBoxesEnableTheFieldsTheyGovern) {
    struct Rule {
        const char* box;
        std::vector<const char*> fields;
    };
    const Rule rules[] = {
        {"cbStopByEmails", {"edEmailsToStop"}},
        {"cbStopByTimer", {"edTimeToStop"}},
        {"chUseProxy", {"edProxyServer", "edProxyPort", "edProxyUsername", "edProxyPassword"}},
        {"restrict", {"edLevels"}},
        {"chEnabledAutosave", {"tbAutosaveInterval"}},
    };
    open();
    for (const Rule& rule : rules) {
        auto* box = find<QCheckBox>(rule.box);
        // Two passes check that the fields' enabled state matches the box before one click and
        // again after it, which covers both states whatever the box starts as.
        for (int i = 0; i < 2; ++i) {
            for (const char* field : rule.fields)
                EXPECT_EQ(find(field)->isEnabled(), box->isChecked()) << field;
            box->click();
        }
    }
    auto* memo = find<QPlainTextEdit>("mmFilter");
    // ignore is enabled only while the expression text is not empty.
    EXPECT_FALSE(find("ignore")->isEnabled());
    memo->setPlainText("x");
    EXPECT_TRUE(find("ignore")->isEnabled());
}

TEST_F(OptionsDialogTest, AutoHangupIsOfferedOnlyWithTheDialUpService) {
    // The second argument is the dial-up flag passed in OptionsEnvironment.
    open(OptionsPage::Connection, false);
    EXPECT_FALSE(find("chAutoHangup")->isEnabled());
    open(OptionsPage::Connection, true);
    EXPECT_TRUE(find("chAutoHangup")->isEnabled());
}

TEST_F(OptionsDialogTest, SliderShowsItsMinutes) {
    store("Autosave", "AutosaveInterval", "15");
    open();
    EXPECT_EQ(find<QLabel>("lbInterval")->text(), "15 min");
    find<QSlider>("tbAutosaveInterval")->setValue(42);
    EXPECT_EQ(find<QLabel>("lbInterval")->text(), "42 min");
}

TEST_F(OptionsDialogTest, UncheckingDiscardInvalidsWarns) {
    open(OptionsPage::EmailFixing);
    auto* box = find<QCheckBox>("chDiscardInvalids");
    // The box starts checked, so the first click unchecks it and gives the one expected warning.
    box->click();
    box->click();  // checking again says nothing
    EXPECT_EQ(
        m_prompter.texts("warning"),
        std::vector<QString>{"You probably will collect a lot of garbage along the e-mails."});
}

TEST_F(OptionsDialogTest, GetStoresLowerCaseAndWarnsWhenAlreadyIncluded) {
    open(OptionsPage::EmailSelection);
    auto* field = find<QLineEdit>("edEmailPattern");
    auto* get = button("G&et");
    auto* dontGet = button("D&on't get");
    // Get is enabled only while the field holds text.
    EXPECT_FALSE(get->isEnabled());
    typeInto(field, "*.Example.COM");
    EXPECT_TRUE(get->isEnabled());
    get->click();
    // The entry is stored lower-cased, and the field is emptied and keeps focus for the next
    // pattern.
    EXPECT_EQ(listEntries(find<QListWidget>("lbInclude")), Store::StringList{"*.example.com"});
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(field->hasFocus());
    EXPECT_FALSE(get->isEnabled());

    // This differs from the stored entry only in case, so it counts as already included; the field
    // keeps its text so it can be edited.
    typeInto(field, "*.EXAMPLE.com");
    get->click();
    EXPECT_EQ(m_prompter.texts("warning"), std::vector<QString>{"Already included."});
    EXPECT_EQ(listEntries(find<QListWidget>("lbInclude")), Store::StringList{"*.example.com"});
    EXPECT_EQ(field->text(), "*.EXAMPLE.com");
    EXPECT_TRUE(field->hasFocus());

    dontGet->click();  // the same pattern may stand in both lists
    EXPECT_EQ(listEntries(find<QListWidget>("lbDiscard")), Store::StringList{"*.example.com"});
}

// A list file holds one entry per line, so a pasted line break cannot split an entry in two.
TEST_F(OptionsDialogTest, PastedLineBreaksDoNotSplitAnEntry) {
    open(OptionsPage::UrlSelection);
    // Only the text before the first line break becomes an entry, so "*.b.com" is dropped. The
    // segment is also lower-cased, and the files end each line with CRLF.
    find<QLineEdit>("edPattern")->setText("*.a.com\r\n*.b.com");
    button("Vi&sit")->click();
    m_dialog->showPage(static_cast<int>(OptionsPage::EmailFixing));
    find<QLineEdit>("edSegments")->setText("NoSpam\nmore");
    button("<< &Add")->click();
    pressOk();
    ASSERT_TRUE(accepted());
    EXPECT_EQ(fileBytes(dataDir() / "incURL.dat"), "*.a.com\r\n");
    EXPECT_EQ(fileBytes(dataDir() / "segments.dat"), "nospam\r\n");
}

TEST_F(OptionsDialogTest, SelectingInOneListClearsTheOtherAndDeleteRemovesTheSelection) {
    m_lists.incUrl = {"*.a.com", "*.b.com", "*.c.com"};
    m_lists.excUrl = {"*spam*"};
    open(OptionsPage::UrlSelection);
    auto* visit = find<QListWidget>("lbVisit");
    auto* dontVisit = find<QListWidget>("lbDontVisit");
    auto* remove = button("D&elete selected");
    EXPECT_FALSE(remove->isEnabled());

    // A plain click selects item 0, and a Ctrl-click adds item 2.
    QTest::mouseClick(visit->viewport(), Qt::LeftButton, {},
                      visit->visualItemRect(visit->item(0)).center());
    QTest::mouseClick(visit->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      visit->visualItemRect(visit->item(2)).center());
    EXPECT_EQ(visit->selectedItems().size(), 2);
    EXPECT_TRUE(remove->isEnabled());

    // Clicking in the other list clears the first list's selection; delete stays enabled for the
    // new selection.
    QTest::mouseClick(dontVisit->viewport(), Qt::LeftButton, {},
                      dontVisit->visualItemRect(dontVisit->item(0)).center());
    EXPECT_TRUE(visit->selectedItems().isEmpty());
    EXPECT_TRUE(remove->isEnabled());

    // Clicking the pattern field clears the remaining selection and disables delete.
    QTest::mouseClick(find("edPattern"), Qt::LeftButton);
    EXPECT_TRUE(dontVisit->selectedItems().isEmpty());
    EXPECT_FALSE(remove->isEnabled());

    // Selecting in code enables delete too. Removing items 0 and 2 leaves only the middle entry,
    // and the other list is untouched.
    visit->item(0)->setSelected(true);
    visit->item(2)->setSelected(true);
    remove->click();
    EXPECT_EQ(listEntries(visit), Store::StringList{"*.b.com"});
    EXPECT_EQ(listEntries(dontVisit), Store::StringList{"*spam*"});
    EXPECT_FALSE(remove->isEnabled());
}

TEST_F(OptionsDialogTest, SegmentsAreAddedTrimmedOnceAndMovedBackForEditing) {
    m_lists.segments = {"nospam", "remove"};
    open(OptionsPage::EmailFixing);
    auto* list = find<QListWidget>("lbSegments");
    auto* field = find<QLineEdit>("edSegments");
    auto* add = button("<< &Add");
    auto* remove = button(">> Dele&te");
    EXPECT_FALSE(add->isEnabled());
    EXPECT_FALSE(remove->isEnabled());

    // The stored entry is trimmed and lower-cased. The field keeps its original text, all of it
    // selected, so the next typing replaces it.
    typeInto(field, "  AntiSpam ");
    add->click();
    EXPECT_EQ(listEntries(list), (Store::StringList{"antispam", "nospam", "remove"}));
    EXPECT_EQ(list->currentItem()->text(), "antispam");
    EXPECT_EQ(field->selectedText(), "  AntiSpam ");
    EXPECT_TRUE(remove->isEnabled());

    // "NOSPAM" lower-cases to an existing entry, so it is not added: the prompter records one beep
    // and the existing entry becomes current.
    field->setText("NOSPAM");
    add->click();
    EXPECT_EQ(m_prompter.texts("beep").size(), 1u);
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentItem()->text(), "nospam");

    remove->click();  // "nospam" back into the field; the entry now at its place is selected
    EXPECT_EQ(field->text(), "nospam");
    EXPECT_EQ(listEntries(list), (Store::StringList{"antispam", "remove"}));
    EXPECT_EQ(list->currentItem()->text(), "remove");
    remove->click();  // the last entry: the one before it is selected
    EXPECT_EQ(list->currentItem()->text(), "antispam");
    remove->click();
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(remove->isEnabled());
}

TEST_F(OptionsDialogTest, CancelChangesNothingInMemoryOrOnDisk) {
    // The set includes an empty file and one with LF line ends, so any rewrite by the dialog would
    // show in the bytes.
    const std::pair<const char*, QByteArray> files[] = {
        {"include.dat", "*@good.com\r\n"}, {"exclude.dat", "*.edu\r\n*spam*\r\n"},
        {"segments.dat", "nospam\r\n"},    {"incURL.dat", ""},
        {"excURL.dat", "*.gif\n"},
    };
    for (const auto& [name, bytes] : files)
        writeBytes(dataDir() / name, bytes);
    // m_lists is loaded from those files, so memory and disk agree before the dialog opens.
    m_lists = Store::loadPatternLists(dataDir());
    const Store::PatternLists listsBefore = m_lists;
    store("Connections", "Threads", "4");
    const auto storedBefore = m_settings->values;
    m_parser.Compile("old");
    const auto programBefore = m_parser.Program().size();

    // Escape must discard each of the following changes except the address-history clear.
    open(OptionsPage::EmailSelection);
    typeInto(find("edEmailPattern"), "*.mil");
    button("D&on't get")->click();
    find<QCheckBox>("chSmartFixer")->click();
    find<NumberEdit>("edThreads")->setText("9");
    find<QPlainTextEdit>("mmFilter")->setPlainText("new AND words");
    find<QListWidget>("lbSegments")->clear();
    m_dialog->showPage(static_cast<int>(OptionsPage::General));
    button("&Clear Address List")->click();
    QTest::keyClick(m_dialog.get(), Qt::Key_Escape);

    EXPECT_EQ(m_dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_EQ(m_historyClears, 1);  // applied at once, and not undone
    for (const auto& [name, bytes] : files)
        EXPECT_EQ(fileBytes(dataDir() / name), bytes) << name;
    EXPECT_EQ(m_lists.exclude, listsBefore.exclude);
    EXPECT_EQ(m_lists.segments, listsBefore.segments);
    EXPECT_EQ(m_settings->values, storedBefore);
    EXPECT_TRUE(m_settings->writes.empty());
    // Cancel must leave every registry item unmarked as changed.
    for (const Store::TINISecao* section : m_reg->rRegistryKey.sections()) {
        for (const Store::TINILinha* item : section->items())
            EXPECT_FALSE(item->changed()) << item->Caption();
    }
    EXPECT_EQ(m_parser.Program().size(), programBefore);
}

TEST_F(OptionsDialogTest, IllegalExpressionBlocksOkWithItsPageInFront) {
    // Each expression is rejected. Compiling "old" first gives the parser a one-item program that
    // a successful OK would replace.
    for (const char* expression : {"NOT spam", "a AND", "(a", "\"quoted words\"", "e-mail"}) {
        m_parser.Compile("old");
        open(OptionsPage::General);
        find<QPlainTextEdit>("mmFilter")->setPlainText(expression);
        find<QCheckBox>("chStartJobImmeadiately")->click();
        pressOk();
        EXPECT_TRUE(m_dialog->isVisible()) << expression;
        EXPECT_NE(m_dialog->result(), QDialog::Accepted);
        EXPECT_EQ(m_dialog->currentPage(), static_cast<int>(OptionsPage::Expression));
        EXPECT_EQ(m_prompter.texts("error").back(), "Illegal expression");
        EXPECT_TRUE(m_settings->writes.empty());
        // No list file may be saved when the expression blocks OK.
        EXPECT_TRUE(QDir(m_dir.path()).isEmpty()) << "a list file was saved";
        EXPECT_FALSE(m_reg->riStartJobImmeadiately.asBoolean());
        ASSERT_EQ(m_parser.Program().size(), 1u);
        EXPECT_EQ(m_parser.Program()[0].Text, "OLD");
    }
}

TEST_F(OptionsDialogTest, NumberFieldKeepsTheFocusUntilItHoldsAWholeNumber) {
    open(OptionsPage::Connection);
    auto* threads = find<NumberEdit>("edThreads");
    threads->setFocus();
    // Ctrl+A selects all, so the typed text replaces what the field held.
    QTest::keyClick(threads, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(threads, "1x");
    QTest::keyClick(threads, Qt::Key_Tab);
    EXPECT_EQ(m_prompter.texts("error"), std::vector<QString>{"'1x' is not a valid integer value"});
    EXPECT_TRUE(threads->hasFocus());

    QTest::keyClick(threads, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(threads, "0");  // a whole number below the range
    // Tabbing away validates the field; text that is not a whole number shows the error and keeps
    // focus in the field.
    QTest::keyClick(threads, Qt::Key_Tab);
    EXPECT_EQ(m_prompter.texts("error").size(), 1u);
    EXPECT_FALSE(threads->hasFocus());
    // A whole number below the range raises no second error: the field shows 1 and focus moves on.
    EXPECT_EQ(threads->text(), "1");
}

TEST_F(OptionsDialogTest, NumberFieldTakesOnlyItsDigitsAndStepsWithinItsRange) {
    open(OptionsPage::Connection);
    auto* threads = find<NumberEdit>("edThreads");
    threads->setFocus();
    QTest::keyClick(threads, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(threads, "987");
    EXPECT_EQ(threads->text(), "98");  // at most two characters
    // From 98 the Up presses give 99, then 100, and the third leaves it at 100.
    QTest::keyClick(threads, Qt::Key_Up);
    QTest::keyClick(threads, Qt::Key_Up);
    QTest::keyClick(threads, Qt::Key_Up);
    EXPECT_EQ(threads->text(), "100");  // the arrows stop at the bound
}

TEST_F(OptionsDialogTest, EnterInABadNumberFieldDoesNotCloseTheDialog) {
    open(OptionsPage::AutoStop);
    find<QCheckBox>("cbStopByEmails")->click();
    auto* field = find<NumberEdit>("edEmailsToStop");
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, "lots");
    // Return in the field raises the validation error instead of accepting the dialog.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(m_dialog->isVisible());
    EXPECT_EQ(m_prompter.texts("error"),
              std::vector<QString>{"'lots' is not a valid integer value"});
    EXPECT_TRUE(m_settings->writes.empty());
}

TEST_F(OptionsDialogTest, EmptyProxyPortIsAcceptedAndStoredEmpty) {
    store("Connections", "UseProxy", "true");
    store("Connections", "ProxyPort", "8080");
    open(OptionsPage::Connection);
    auto* port = find<NumberEdit>("edProxyPort");
    port->setFocus();
    QTest::keyClick(port, Qt::Key_A, Qt::ControlModifier);
    // Delete after select-all empties the field, and an empty port passes validation.
    QTest::keyClick(port, Qt::Key_Delete);
    QTest::keyClick(port, Qt::Key_Tab);
    EXPECT_TRUE(m_prompter.texts("error").empty());
    pressOk();
    // The empty text is stored, not "<unset>", so the key is written with an empty value.
    EXPECT_EQ(stored("Connections", "ProxyPort"), "");
}

TEST_F(OptionsDialogTest, EnterInTheExpressionPressesOk) {
    open(OptionsPage::Expression);
    auto* memo = find<QPlainTextEdit>("mmFilter");
    typeInto(memo, "shoes");
    // Return in the memo accepts the dialog instead of starting a new line.
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_TRUE(accepted());
    EXPECT_EQ(stored("ExpressionFilter", "Expression"), "shoes");
}

TEST_F(OptionsDialogTest, ExpressionHoldsAtMost255Characters) {
    open(OptionsPage::Expression);
    auto* memo = find<QPlainTextEdit>("mmFilter");
    // Setting 300 characters leaves the first 255.
    memo->setPlainText(QString(300, QLatin1Char('a')));
    EXPECT_EQ(memo->toPlainText().size(), 255);
}

TEST_F(OptionsDialogTest, BrowseReplacesTheFieldWithTheChosenFolder) {
    store("Directories", "ScriptsDirectory", "/old/scripts");
    open(OptionsPage::Directories);
    auto* field = find<QLineEdit>("edScriptsDirectory");
    m_prompter.directoryAnswer.clear();  // cancelled: the field keeps its text
    button("Br&owse...")->click();
    EXPECT_EQ(field->text(), "/old/scripts");
    // Browse starts in the folder the field already names.
    EXPECT_EQ(m_prompter.lastStartDir, "/old/scripts");
    m_prompter.directoryAnswer = "/new/scripts";
    button("Br&owse...")->click();
    EXPECT_EQ(field->text(), "/new/scripts");
    EXPECT_EQ(m_prompter.texts("directory"),
              (std::vector<QString>{"Select the directory for script files:",
                                    "Select the directory for script files:"}));
    // The three Browse buttons differ only in their accelerator letter: &Browse opens for jobs and
    // B&rowse for lists, giving the third and fourth prompts.
    button("&Browse...")->click();
    button("B&rowse...")->click();
    EXPECT_EQ(m_prompter.texts("directory")[2], "Select the directory for job files:");
    EXPECT_EQ(m_prompter.texts("directory")[3], "Select the directory for list files:");
}

TEST_F(OptionsDialogTest, OkSavesTheListsAndReplacesTheMainWindowsCopies) {
    open(OptionsPage::UrlSelection);
    // "*.GIF" is saved as "*.gif", as the file check below shows.
    typeInto(find("edPattern"), "*.GIF");
    button("D&on't visit")->click();
    typeInto(find("edPattern"), "*shop*");
    button("Vi&sit")->click();
    pressOk();
    ASSERT_TRUE(accepted());
    EXPECT_EQ(fileBytes(dataDir() / "excURL.dat"), "*.gif\r\n");
    EXPECT_EQ(fileBytes(dataDir() / "incURL.dat"), "*shop*\r\n");
    EXPECT_EQ(m_lists.excUrl, Store::StringList{"*.gif"});
    EXPECT_EQ(m_lists.incUrl, Store::StringList{"*shop*"});
}

TEST_F(OptionsDialogTest, AListFileThatCannotBeWrittenIsNamedAndNothingIsApplied) {
    // A folder where the file should be: the file cannot be replaced.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("segments.dat"));
    m_lists.segments = {"old"};
    open(OptionsPage::EmailFixing);
    // This setting change must not be applied either when a list file fails to save.
    find<QCheckBox>("cbKeep")->click();
    find<QListWidget>("lbSegments")->clear();
    pressOk();
    EXPECT_TRUE(m_dialog->isVisible());
    ASSERT_EQ(m_prompter.texts("error").size(), 1u);
    EXPECT_TRUE(m_prompter.texts("error")[0].contains("segments.dat"));
    EXPECT_EQ(m_lists.segments, Store::StringList{"old"});
    EXPECT_TRUE(m_settings->writes.empty());
    EXPECT_FALSE(m_reg->riKeepOriginalSegment.asBoolean());
}

// Alt with the underlined letter reaches its control on every page: a label focuses its
// field, a button or check box is pressed.
TEST_F(OptionsDialogTest, EveryAcceleratorReachesItsControl) {
    struct Accelerator {
        OptionsPage page;
        Qt::Key key;
        const char* control;
    };
    const Accelerator accelerators[] = {
        {OptionsPage::Autosave, Qt::Key_E, "chEnabledAutosave"},
        {OptionsPage::Autosave, Qt::Key_A, "tbAutosaveInterval"},
        {OptionsPage::AutoStop, Qt::Key_R, "cbStopByEmails"},
        {OptionsPage::AutoStop, Qt::Key_A, "cbStopByTimer"},
        {OptionsPage::Connection, Qt::Key_U, "edThreads"},
        {OptionsPage::Connection, Qt::Key_T, "edTimeOut"},
        {OptionsPage::Connection, Qt::Key_A, "chAutoHangup"},
        {OptionsPage::Connection, Qt::Key_S, "chUseProxy"},
        {OptionsPage::Connection, Qt::Key_P, "edProxyServer"},
        {OptionsPage::Connection, Qt::Key_O, "edProxyPort"},
        {OptionsPage::Connection, Qt::Key_N, "edProxyUsername"},
        {OptionsPage::Connection, Qt::Key_W, "edProxyPassword"},
        {OptionsPage::Depth, Qt::Key_R, "restrict"},
        {OptionsPage::Depth, Qt::Key_V, "foreign"},
        {OptionsPage::Depth, Qt::Key_E, "cbRestrictForeign"},
        {OptionsPage::Directories, Qt::Key_J, "edJobsDirectory"},
        {OptionsPage::Directories, Qt::Key_B, "edJobsDirectoryBrowse"},
        {OptionsPage::Directories, Qt::Key_L, "edListsDirectory"},
        {OptionsPage::Directories, Qt::Key_R, "edListsDirectoryBrowse"},
        {OptionsPage::Directories, Qt::Key_S, "edScriptsDirectory"},
        {OptionsPage::Directories, Qt::Key_O, "edScriptsDirectoryBrowse"},
        {OptionsPage::EmailFixing, Qt::Key_R, "lbSegments"},
        {OptionsPage::EmailFixing, Qt::Key_P, "edSegments"},
        {OptionsPage::EmailFixing, Qt::Key_A, "btAddSegment"},
        {OptionsPage::EmailFixing, Qt::Key_T, "btDeleteSegment"},
        {OptionsPage::EmailFixing, Qt::Key_I, "cbKeep"},
        {OptionsPage::EmailFixing, Qt::Key_E, "chSmartFixer"},
        {OptionsPage::EmailFixing, Qt::Key_D, "chDiscardInvalids"},
        {OptionsPage::EmailSelection, Qt::Key_G, "lbInclude"},
        {OptionsPage::EmailSelection, Qt::Key_D, "lbDiscard"},
        {OptionsPage::EmailSelection, Qt::Key_E, "lbIncludeAdd"},
        {OptionsPage::EmailSelection, Qt::Key_O, "lbDiscardAdd"},
        {OptionsPage::Expression, Qt::Key_F, "mmFilter"},
        {OptionsPage::Expression, Qt::Key_I, "ignore"},
        {OptionsPage::General, Qt::Key_S, "chStartJobImmeadiately"},
        {OptionsPage::General, Qt::Key_R, "cbRetryFailed"},
        {OptionsPage::General, Qt::Key_G, "cbOnlyPreceededByMailto"},
        {OptionsPage::General, Qt::Key_A, "edAddressListLength"},
        {OptionsPage::General, Qt::Key_C, "btClearAddressList"},
        {OptionsPage::Screen, Qt::Key_S, "chShowEmailsList"},
        {OptionsPage::Screen, Qt::Key_V, "chShowVisitedUrls"},
        {OptionsPage::UrlSelection, Qt::Key_V, "lbVisit"},
        {OptionsPage::UrlSelection, Qt::Key_D, "lbDontVisit"},
        {OptionsPage::UrlSelection, Qt::Key_S, "lbVisitAdd"},
        {OptionsPage::UrlSelection, Qt::Key_O, "lbDontVisitAdd"},
        {OptionsPage::UrlSelection, Qt::Key_E, "edPatternDelete"},
    };
    // Proxy on enables its fields. One segment and one URL give the delete buttons something to
    // act on, and the input set below enables the add buttons and ignore.
    store("Connections", "UseProxy", "true");
    m_lists.segments = {"nospam"};
    m_lists.incUrl = {"*.a.com"};
    // Several letters are reused on different pages (R on four of them), so the control a key
    // reaches depends on the page in front.
    for (const Accelerator& a : accelerators) {
        open(a.page);
        // Make the buttons that depend on input available.
        for (const char* field : {"edSegments", "edEmailPattern", "edPattern"})
            find<QLineEdit>(field)->setText("x");
        find<QListWidget>("lbSegments")->setCurrentRow(0);
        find<QListWidget>("lbVisit")->item(0)->setSelected(true);
        find<QPlainTextEdit>("mmFilter")->setPlainText("x");
        find<QListWidget>("lbSegments")->setFocus();  // start somewhere else
        find<QListWidget>("lbVisit")->setFocus();

        expectAcceleratorReaches(m_dialog.get(), a.key, find(a.control));
    }
}

// Tab moves through each page in reading order: to the right along a row, then down.
TEST_F(OptionsDialogTest, TabOrderFollowsEachPage) {
    // Checking these boxes enables the fields they govern, so those fields join the tab chain
    // being checked.
    store("Connections", "UseProxy", "true");
    store("Robot", "StopByEmails", "true");
    store("Robot", "StopByTimer", "true");
    store("Depth", "RestrictToLevels", "true");
    store("Depth", "RestrictToLevelsForeign", "true");
    open();
    auto* tabs = find<QTabWidget>("pages");
    for (int page = 0; page < kOptionsPageCount; ++page) {
        m_dialog->showPage(page);
        // At least two tab stops are needed for an order to mean anything.
        ASSERT_GE(tabStops(tabs->widget(page)).size(), 2u) << page;
        expectReadingOrder(tabs->widget(page), tabs->tabText(page).toStdString());
    }
}

TEST_F(OptionsDialogTest, ScreenshotOfEveryPage) {
    const char* names[] = {"autosave",    "autostop",    "connection",     "depth",
                           "directories", "emailfixing", "emailselection", "expression",
                           "general",     "screen",      "urlselection"};
    // The lists and expression are seeded so each page shows content in its screenshot.
    m_lists.include = {"*@example.com"};
    m_lists.exclude = {"*.edu", "*.gov", "*spam*"};
    m_lists.segments = {"nospam", "remove"};
    m_lists.incUrl = {"*.example.com/*"};
    m_lists.excUrl = {"*.gif", "*.jpg"};
    store("ExpressionFilter", "Expression", "shoes AND (leather OR suede)");
    // The output folder is created before any file is saved into it.
    ASSERT_TRUE(QDir().mkpath(ORNITRAX_SCREENSHOT_DIR));
    open();
    for (int page = 0; page < kOptionsPageCount; ++page) {
        m_dialog->showPage(page);
        const QString file =
            QStringLiteral(ORNITRAX_SCREENSHOT_DIR "/options-%1.png").arg(names[page]);
        EXPECT_TRUE(m_dialog->grab().save(file)) << file.toStdString();
    }
}

}  // namespace
}  // namespace Dialogs::Testing

namespace Dialogs::Testing {
namespace {

// With a font twice the size, the dialog grows and every page still shows its captions
// whole and its controls apart.
TEST_F(OptionsDialogTest, PagesKeepTheirProportionsWithALargerFont) {
    // The point size is doubled. The application font applies to the whole test process, so it is
    // set back to normal at the end.
    const QFont normal = QApplication::font();
    QFont large = normal;
    large.setPointSizeF(normal.pointSizeF() * 2);
    QApplication::setFont(large);
    open();
    auto* tabs = find<QTabWidget>("pages");
    for (int page = 0; page < kOptionsPageCount; ++page) {
        m_dialog->showPage(page);
        expectNothingClipped(tabs->widget(page), tabs->tabText(page).toStdString());
    }
    // One extra screenshot records the Connection page at the large font; whether it saves is not
    // checked.
    m_dialog->showPage(static_cast<int>(OptionsPage::Connection));
    m_dialog->grab().save(ORNITRAX_SCREENSHOT_DIR "/options-connection-large-font.png");
    QApplication::setFont(normal);
}

}  // namespace
}  // namespace Dialogs::Testing
