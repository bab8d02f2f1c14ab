#pragma once
// TfrmOpcoes: the modal "Options" dialog through which the user edits every crawl setting
// and the five pattern lists, on eleven pages. It shows copies: nothing reaches the
// settings, the lists or their files before "OK", except "&Clear Address List", which
// empties the main window's address history at once. "Cancel" (or Escape) changes nothing.
//
// "OK" first compiles the filter expression ("Illegal expression" with the Expression page
// in front keeps the dialog open) and checks the number fields, then saves the five list
// files (a file that cannot be written is named in an error box, left whole, and the
// dialog stays open), then writes every setting, replaces the main window's lists,
// recompiles its expression filter and applies the settings store. The main window then
// applies the display settings the dialog reports as clicked.

#include <QDialog>
#include <functional>

#include "ui/dialogcontext.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabWidget;

namespace Dialogs {

class ExpressionMemo;
class NumberEdit;
class PatternListsPage;
class SegmentListEditor;

// The pages in order; the index is the position of the main window's menu item minus 1.
enum class OptionsPage {
    Autosave,
    AutoStop,
    Connection,
    Depth,
    Directories,
    EmailFixing,
    EmailSelection,
    Expression,
    General,
    Screen,
    UrlSelection,
};
inline constexpr int kOptionsPageCount = 11;

// What the options dialog needs from the main window beyond the shared context.
struct OptionsEnvironment {
    bool dialUpAvailable = false;               // offer "&Auto hang up when finished"
    std::function<void()> clearAddressHistory;  // empties the start-URL box's history
};

class TfrmOpcoes : public QDialog {
    Q_OBJECT
public:
    // Opens on page `page` (the first page when out of range).
    TfrmOpcoes(DialogContext context, OptionsEnvironment environment, int page,
               QWidget* parent = nullptr);
    ~TfrmOpcoes() override;

    int currentPage() const;
    void showPage(int page);

    // Whether the user clicked "&Show E-mails list" / "Show only URLs being &visited":
    // after OK the main window applies ShowEmailList / ShowVisitedUrls (the latter when a
    // job is open).
    bool emailListDisplayChanged() const { return m_emailListDisplayChanged; }
    bool visitedListDisplayChanged() const { return m_visitedListDisplayChanged; }

    void accept() override;

private:
    // Pages, in tfrmopcoespages.cpp.
    QWidget* buildAutosavePage();
    QWidget* buildAutoStopPage();
    QWidget* buildConnectionPage();
    QWidget* buildDepthPage();
    QWidget* buildDirectoriesPage();
    QWidget* buildEmailFixingPage();
    QWidget* buildEmailSelectionPage();
    QWidget* buildExpressionPage();
    QWidget* buildGeneralPage();
    QWidget* buildScreenPage();
    QWidget* buildUrlSelectionPage();
    NumberEdit* makeNumberEdit(QWidget* parent, const char* name, int minimum, int maximum,
                               int maxChars);
    QLineEdit* makeTextEdit(QWidget* parent, const char* name);
    void connectRules();
    void widenToShowEveryTab();

    // Opening and closing, in tfrmopcoes.cpp.
    void showPageOf(QWidget* control);
    void loadSettings();
    void applyDependencyRules();
    void numberFieldLeft(NumberEdit* field, const QString& text);
    void browseForDirectory(QLineEdit* field, const QString& title);
    bool expressionIsLegal();
    bool numberFieldsAreWhole();
    bool saveListFiles(const Store::PatternLists& lists);
    Store::PatternLists listsFromPages() const;
    void writeSettings();
    void applyStore();

    DialogContext m_context;
    OptionsEnvironment m_environment;
    bool m_emailListDisplayChanged = false;    // chShowEmailsList was clicked
    bool m_visitedListDisplayChanged = false;  // chShowVisitedUrls was clicked

    QTabWidget* m_pages = nullptr;

    // "Autosave"
    QCheckBox* chEnabledAutosave = nullptr;
    QSlider* tbAutosaveInterval = nullptr;
    QLabel* lbInterval = nullptr;
    // "Auto Stop"
    QCheckBox* cbStopByEmails = nullptr;
    NumberEdit* edEmailsToStop = nullptr;
    QCheckBox* cbStopByTimer = nullptr;
    NumberEdit* edTimeToStop = nullptr;
    // "Connection"
    NumberEdit* edThreads = nullptr;
    NumberEdit* edTimeOut = nullptr;
    QCheckBox* chAutoHangup = nullptr;
    QCheckBox* chUseProxy = nullptr;
    QLineEdit* edProxyServer = nullptr;
    NumberEdit* edProxyPort = nullptr;
    QLineEdit* edProxyUsername = nullptr;
    QLineEdit* edProxyPassword = nullptr;
    // "Depth"
    QCheckBox* restrict = nullptr;
    NumberEdit* edLevels = nullptr;
    QCheckBox* foreign = nullptr;
    QCheckBox* cbRestrictForeign = nullptr;
    NumberEdit* edLevelsForeign = nullptr;
    // "Directories"
    QLineEdit* edJobsDirectory = nullptr;
    QLineEdit* edListsDirectory = nullptr;
    QLineEdit* edScriptsDirectory = nullptr;
    // "E-mail Fixing"
    SegmentListEditor* m_segments = nullptr;
    QCheckBox* cbKeep = nullptr;
    QCheckBox* chSmartFixer = nullptr;
    QCheckBox* chDiscardInvalids = nullptr;
    // "E-mail Selection": lbInclude, lbDiscard, edEmailPattern
    PatternListsPage* m_emailSelection = nullptr;
    // "Expression"
    ExpressionMemo* mmFilter = nullptr;
    QCheckBox* ignore = nullptr;
    // "General"
    QCheckBox* chStartJobImmeadiately = nullptr;
    QCheckBox* cbRetryFailed = nullptr;
    QCheckBox* cbOnlyPreceededByMailto = nullptr;
    NumberEdit* edAddressListLength = nullptr;
    // "Screen"
    QCheckBox* chShowEmailsList = nullptr;
    QCheckBox* chShowVisitedUrls = nullptr;
    // "URL Selection": lbVisit, lbDontVisit, edPattern
    PatternListsPage* m_urlSelection = nullptr;
};

}  // namespace Dialogs
