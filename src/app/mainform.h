#pragma once
// TMainForm: the program's main window and the owner of its one search. It holds the
// address box with its history, the toolbar, the list of visited pages, the list of the
// latest e-mail addresses and the status bar; its menus reach the job commands, the
// list export, the search and help. It owns the CrawlRun (the engine) and implements
// CrawlOwner for it: the engine reports rows, counts and addresses through the owner
// calls and asks its questions through them.
//
// Every question and message goes through the Prompter given in MainFormServices, so
// tests can answer them. Command failures never reach the event loop: one handler shows
// them in an error box titled "Ornitrax"; a cancelled question abandons the command
// without a word.
//
// Lifetime: construct (which takes the data directory's lock first and throws
// Platform::DataDirLockError when another process holds it; createMainForm() says so to
// the user), show, then startUp() with the command line (recovery of the autosave, or the
// job to resume). Closing asks to save an unsaved job; the destructor writes the address
// history, deletes the autosave file and releases the lock.

#include <QMainWindow>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/tips.h"
#include "engine/crawlowner.h"
#include "store/addresshistory.h"
#include "store/listfiles.h"
#include "ui/macroeditorowner.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QSplitter;
class QToolBar;
class QTimer;
class QTimer;
class QTreeView;
class QUrl;

namespace Ui {
class TMainForm;
}
namespace Engine {
class Clock;
class CrawlRun;
}  // namespace Engine
namespace Platform {
class AddressSource;
class DataDirLock;
}  // namespace Platform
namespace Store {
class TReg;
}
namespace Dialogs {
class Prompter;
struct DialogContext;
}  // namespace Dialogs
namespace Text {
class TDescendantParser;
}
namespace Scripting {
class TScriptEngine;
class ScriptHookHost;
class ScriptedSearch;
}  // namespace Scripting
namespace MacroEditing {
class MacroEditorPrompts;
class TFrmMacroEditor;
}  // namespace MacroEditing

namespace App {

class AutomationHosting;
class EmailListBox;
class MruStore;
class ProgressWindow;
class SearchAnimation;
class TMostRecentUsedList;
class VisitedPagesModel;

// What the window works with; everything referred to must outlive it.
struct MainFormServices {
    Store::TReg& reg;                          // settings, read at each use
    Dialogs::Prompter& prompter;               // questions, messages, file dialogs
    MruStore& mruStore;                        // the recently-used file lists
    Platform::AddressSource& addresses;        // the local address check
    std::filesystem::path dataDir;             // pattern files, "mruurl.dat", autosave
    std::filesystem::path tempDir;             // job work directories
    QString helpFile;                          // the manual's index.html
    std::function<bool(const QUrl&)> openUrl;  // null: the desktop's default handler
    Engine::Clock* clock = nullptr;            // null: the real clock
    // The sample scripts that ship with the program (share/ornitrax/scripts): where the
    // script file dialogs start while the setting ScriptsDirectory is empty.
    QString sampleScriptsDir;
    // The script editor's file dialogs and questions; null: the real dialogs.
    MacroEditing::MacroEditorPrompts* editorPrompts = nullptr;
};

// The commands of the menus, the toolbar buttons and the list's popup menu.
struct MainActions {
    // File
    QAction* newJob = nullptr;
    QAction* openJob = nullptr;
    QAction* saveJob = nullptr;
    QAction* saveJobAs = nullptr;
    QAction* saveList = nullptr;  // Ctrl+S
    QAction* start = nullptr;
    QAction* stop = nullptr;  // Esc
    QAction* exit = nullptr;
    // Options: the pages of the options dialog, tags 1 to 11
    std::array<QAction*, 11> options{};
    // Script
    QAction* scriptEdit = nullptr;
    QAction* scriptOpen = nullptr;
    QAction* scriptRun = nullptr;
    QMenu* scriptReopen = nullptr;
    QMenu* scriptRerun = nullptr;
    // Help
    QAction* contents = nullptr;
    QAction* gettingStarted = nullptr;
    QAction* searchWizard = nullptr;
    QAction* tipOfTheDay = nullptr;
    QAction* about = nullptr;
    // Toolbar
    QAction* saveAsBtn = nullptr;   // "Save List"
    QAction* refreshBtn = nullptr;  // "Start"
    QAction* stopBtn = nullptr;     // "Stop"
    QAction* helpBtn = nullptr;     // "Help"
    // The list's popup
    QAction* openUrl = nullptr;
    QAction* copyUrl = nullptr;
    // The menus themselves
    QMenu* fileMenu = nullptr;
    QMenu* optionsMenu = nullptr;
    QMenu* scriptMenu = nullptr;
    QMenu* helpMenu = nullptr;
    QMenu* popupMenu = nullptr;
};

class TMainForm : public QMainWindow,
                  public Engine::CrawlOwner,
                  private MacroEditing::MacroEditorOwner {
    Q_OBJECT

public:
    static constexpr char kProduct[] = "Ornitrax";
    static constexpr char kUnnamedJob[] = "Unnamed Job";
    static constexpr char kRecoveredMarker[] = "(RECOVERED)";
    static constexpr char kAutosaveQuestion[] =
        "Ornitrax has detected a recoverable search.  Recover?";
    static constexpr char kSaveJobCaption[] = "Save Current Job";
    static constexpr char kSaveJobQuestion[] =
        "Would you like to save the current job to resume later?";
    static constexpr char kJobFilter[] = "Ornitrax Jobs (*.swj)|*.swj";
    static constexpr char kListFilter[] =
        "DBF list (*.dbf)|*.dbf|Text list (*.txt)|*.txt|Comma Separated Variables (*.csv)|*.csv";
    static constexpr char kScriptFilter[] = "ZavrikScript files (*.SBS)|*.SBS";
    static constexpr char kScriptDeleted[] = "File was deleted";

    explicit TMainForm(MainFormServices services, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The rest of start-up once the window is shown: recovery of "autosaved.swj", else
    // the job file of the command line, opened and resumed. Called once the window is
    // shown (startUpSequence is posted after show), so the search runs in a visible window.
    void startUp(const QString& jobFile);
    // The tips dialog at start-up, when ShowTipOfTheDay says so.
    void showTipsAtStartUp();
    // What follows the shown window at start-up, in this order: startUp(), the tips, the
    // getting-started dialog.
    void startUpSequence(const QString& jobFile);

    // The commands, as the menus run them. Failures are shown, never thrown.
    void NewJobCommand();
    void OpenJobCommand();
    void SaveJobCommand();
    void SaveJobAsCommand();
    void SaveListCommand();
    void StartCommand();
    void StopCommand();
    void OpenRecentJob(const QString& file);
    void ShowTips();
    void ShowAbout();
    void ShowHelp();
    // The options dialog on the page of a menu item's tag (1 to 11).
    void OptionsCommand(int tag);
    // The Search Wizard; finished with "&Start searching now", the search starts.
    void SearchWizardCommand();
    // The getting-started dialog, then what it was asked to do.
    void GettingStartedCommand();
    // The getting-started dialog at start-up, when ShowGettingStartedDialog says so.
    void showGettingStartedAtStartUp();

    // The Script menu (mainformscripts.cpp). Edit and Open show the script editor in the
    // main window's place and return once it is hidden again; Run starts the script, whose
    // search runs before it returns. Each first closes the job (asking to save it).
    void ScriptEditCommand();
    void ScriptOpenCommand();
    void ScriptRunCommand();
    // A script file opened in the editor / run, as the recent entries and the
    // getting-started dialog do; a file that is gone is "File was deleted" (and leaves
    // the recent list).
    void OpenScript(const QString& file);
    void RunScript(const QString& file);

    // What tests and the automation side look at.
    Engine::CrawlRun& run() { return *m_run; }
    const MainActions& actions() const { return m_actions; }
    VisitedPagesModel& visitedPages() { return *m_model; }
    QTreeView* visitedView() const { return m_lvUrls; }
    QComboBox* addressBox() const { return m_urls; }
    EmailListBox* emailList() const { return m_mmEmails; }
    QWidget* emailPanel() const { return m_panel1; }
    SearchAnimation* animation() const { return m_animate; }
    TMostRecentUsedList& recentJobs() { return *m_mru; }
    TMostRecentUsedList& recentScriptsOpened() { return *m_macroOpenMru; }
    TMostRecentUsedList& recentScriptsRun() { return *m_macroRunMru; }
    // The script engine (the automation object is given to it by name "-"), the editor
    // window and the search a script drives.
    Scripting::TScriptEngine& scriptEngine() { return *m_scriptEngine; }
    MacroEditing::TFrmMacroEditor& macroEditor() { return *m_macroEditor; }
    Scripting::ScriptedSearch& scriptedSearch() { return *m_scriptedSearch; }
    // Where the script file dialogs start: ScriptsDirectory, or the sample scripts while
    // it is empty.
    QString scriptsDirectory() const override;
    QString statusText(int panel) const;
    const std::vector<std::string>& addressHistory() const { return m_history.entries(); }
    QString versionText() const { return m_version; }
    // The title as "%s - [%s] %s    %s" makes it.
    QString titleText() const;
    // Applies the screen options: ShowEmailList shows or hides the e-mail list.
    void ApplyScreenOptions();
    // ShowVisitedUrls after the options dialog: the open job's pages listed again, or not.
    void ApplyVisitedListDisplay();
    // The five pattern lists the search filters with.
    const Store::PatternLists& patternLists() const { return m_lists; }
    Store::PatternLists& patternLists() { return m_lists; }
    // The address box set as if typed: the run's address and Start follow it.
    void setStartUrl(const QString& text);

    // The automation object (mainformautomation.cpp): made once, after the window,
    // on this window and its script engine; the window asks before closing while bus
    // clients hold it. Null until hostAutomation().
    AutomationHosting& hostAutomation();
    AutomationHosting* automation() const { return m_automation.get(); }

    // CrawlOwner.
    void showMessage(Engine::MessageKind kind, const std::string& text) override;
    bool confirm(const std::string& text) override;
    int addRow(const std::string& entry, int level, int matchLevel) override;
    void showRowProgress(int row, std::int64_t bytes, int percent) override;
    void completeRow(int row, const Engine::RowOutcome& outcome) override;
    void markRowUnfinished(int row) override;
    void deleteRow(int row) override;
    void clearRows() override;
    void removeRequeuedRows(bool includeFailed) override;
    void showUrlCounts(int visited, int pending) override;
    void showElapsed(std::int64_t milliseconds) override;
    void showEmailCounts(int emails, const std::string& lastEmail) override;
    void emailFound(const std::string& address) override;
    void clearEmails() override;
    void startUrlAccepted(const std::string& url) override;
    void updateControls(bool running) override;
    void setEnabled(bool enabled) override;
    bool querySaveJob() override;
    void saveList() override;
    void showProgress(const std::string& caption, int percent) override;

Q_SIGNALS:
    // RunState changed: a search started (true) or ended (false).
    void runningChanged(bool running);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Construction (mainform.cpp).
    void buildActions();
    void buildMenus();
    void buildToolBar();
    void buildCentralArea();
    void buildStatusBar();
    void buildRecentLists();
    void setupTips();
    void syncFileMenu();
    void syncScriptMenu();
    void syncPopupMenu();
    void UpdateControls();
    void refreshStartEnabled();
    void setSaveListEnabled(bool on);
    void addressEdited();
    void refreshTitle();
    void resetStatusPanels();
    void setPanel(int panel, const QString& text);
    void showPanels();

    // Commands (mainformcommands.cpp).
    void guarded(const std::function<void()>& command);
    bool QuerySaveJob();
    bool saveJob();
    bool saveJobAs();
    bool OpenJob(const QString& file);
    void afterJobReset();
    void openSelectedUrl();
    void copySelectedUrl();
    int selectedRow() const;

    // The address box (mainformowner.cpp).
    void showHistory(const QString& current);

    // The dialogs (mainformdialogs.cpp).
    Dialogs::DialogContext dialogContext();
    void clearAddressHistory();

    // Scripts (mainformscripts.cpp).
    void buildScripting();
    void connectScripting();
    bool scriptsAvailable() const;
    std::optional<QString> chooseScript(const QString& title);
    bool closeJobForScript(bool clearAddress);
    void requireScriptFile(TMostRecentUsedList& list, const QString& file);
    void showEditorInPlace();
    void waitWhileEditorShown();
    void stopScriptForClose();
    bool closeEditorForGood();
    // MacroEditorOwner.
    void showMainWindow() override;
    QRect mainWindowGeometry() const override;
    bool mainWindowClosing() const override;
    bool unfinishedSearch() const override;
    void showAbout() override;

    MainFormServices m_services;
    // The data directory is this window's while it exists: a second window or an
    // ornitrax-cli search there would overwrite its autosave and lists.
    std::unique_ptr<Platform::DataDirLock> m_lock;
    std::unique_ptr<Ui::TMainForm> m_ui;  // the widgets of mainform.ui
    MainActions m_actions;
    Store::PatternLists m_lists;                        // the five pattern lists
    std::unique_ptr<Text::TDescendantParser> m_parser;  // the expression filter
    Store::AddressHistory m_history;                    // "mruurl.dat"
    bool m_historyUnreadable = false;  // never save over a file that could not be read
    // The script engine and the hooks the run calls are made before the run; the search a
    // script drives and the editor after it, and they go before it.
    std::unique_ptr<Scripting::TScriptEngine> m_scriptEngine;              // the script
    std::unique_ptr<Scripting::ScriptHookHost> m_scriptHooks;              // the run's hooks
    std::unique_ptr<Engine::CrawlRun> m_run;                               // the search and its job
    std::unique_ptr<MacroEditing::MacroEditorPrompts> m_ownEditorPrompts;  // real dialogs
    std::unique_ptr<MacroEditing::TFrmMacroEditor> m_macroEditor;          // the editor
    std::unique_ptr<Scripting::ScriptedSearch> m_scriptedSearch;           // on macroBegin
    TTips m_tips;                                                          // Tips
    QString m_version;                                                     // "0.1.0.0"

    QToolBar* m_toolBar = nullptr;         // ToolBar1
    SearchAnimation* m_animate = nullptr;  // Animate
    QComboBox* m_urls = nullptr;           // URLs, the address box
    QTreeView* m_lvUrls = nullptr;         // lvUrls
    VisitedPagesModel* m_model = nullptr;  // its rows
    QSplitter* m_splitter2 = nullptr;      // Splitter2
    QWidget* m_panel1 = nullptr;           // Panel1
    EmailListBox* m_mmEmails = nullptr;    // mmEmails
    std::array<QLabel*, 5> m_panels{};     // the status bar's panels
    std::array<QString, 5> m_panelTexts;   // their texts, shown or about to be
    QTimer* m_panelTimer = nullptr;        // coalesces their updates during a search
    ProgressWindow* m_progress = nullptr;  // made on first use

    std::unique_ptr<TMostRecentUsedList> m_mru;           // recent jobs
    std::unique_ptr<TMostRecentUsedList> m_macroOpenMru;  // scripts to reopen
    std::unique_ptr<TMostRecentUsedList> m_macroRunMru;   // scripts to rerun
    // Refers to the run, the lists and the engine: goes before them.
    std::unique_ptr<AutomationHosting> m_automation;

    bool m_running = false;            // as updateControls last said
    bool m_emailListShown = false;     // the e-mail list as last applied
    bool m_saveQuestionAsked = false;  // this command asked "Save Current Job" already
    bool m_rebuildingRows = false;     // an opened job's rows are being listed
    bool m_busyCursor = false;         // the running cursor is set
    std::int64_t m_shownSecond = -1;   // the elapsed second panel 0 shows
    int m_shownVisited = -1;           // panel 1's count
    int m_shownPending = -1;           // panel 2's count
};

// The main window, or null after an error box when it cannot have its data directory
// (another Ornitrax window or ornitrax-cli search uses it, or it cannot be written): the
// program then ends. `beforeRefusal` runs just before that box (the splash screen goes).
std::unique_ptr<TMainForm> createMainForm(const MainFormServices& services,
                                          const std::function<void()>& beforeRefusal = {});

// Milliseconds as the status bar's first panel shows them: "HH:MM:SS".
QString formatElapsedTime(std::int64_t milliseconds);

}  // namespace App
