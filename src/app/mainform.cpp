// The main window's construction: actions, menus, toolbar, the lists, the status bar and
// the recent lists.

#include "mainform.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/appresources.h"
#include "app/automationhosting.h"
#include "app/emaillistbox.h"
#include "app/mostrecentusedlist.h"
#include "app/mrustore.h"
#include "app/searchanimation.h"
#include "app/visitedpagesmodel.h"
#include "engine/crawlrun.h"
#include "platform/datadirlock.h"
#include "scripthost/scriptedsearch.h"
#include "scripthost/scriptengine.h"
#include "scripthost/scripthookhost.h"
#include "store/treg.h"
#include "text/descendantparser.h"
#include "ui/macroeditor.h"
#include "ui/macroeditorprompts.h"
#include "ui/prompter.h"
#include "ui_mainform.h"

namespace App {
namespace {

// The layout was drawn for MS Sans Serif 8 at 96 dpi, 13 pixels high; every size below
// is scaled by the real font's height so larger fonts and high-DPI screens keep the
// proportions.
double layoutScale(const QWidget* w) {
    return w->fontMetrics().height() / 13.0;
}

// Rounds to the nearest pixel: 218 at a 16-pixel font is 218 × 16 / 13 = 268.3, which gives 268.
int scaled(const QWidget* w, int pixels) {
    return qRound(pixels * layoutScale(w));
}

// Names resolve in the compiled-in resources, so ensureResources must have run first;
// icon("ornitrax") loads :/ornitrax/ornitrax.svg.
QIcon icon(const char* name) {
    return QIcon(QStringLiteral(":/ornitrax/") + QLatin1String(name) + QStringLiteral(".svg"));
}

// Widths of the visited-pages columns in the 13-pixel layout, read by column number in
// buildCentralArea and scaled there.
constexpr int kColumnWidths[] = {218, 35, 46, 38, 61, 38};
// Widths of the status panels. Only the first four are read, because the last panel takes the
// space that is left.
constexpr int kPanelWidths[] = {50, 120, 120, 150, 250};
// The delay of the single-shot timer that calls showPanels.
constexpr int kPanelRefreshMs = 100;

}  // namespace

// Negative durations show as zero, and hours are not wrapped: 3725000 ms gives "01:02:05" and
// 360000000 ms gives "100:00:00".
QString formatElapsedTime(std::int64_t milliseconds) {
    const std::int64_t seconds = milliseconds < 0 ? 0 : milliseconds / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The history and pattern lists load before the crawl run, which is handed m_lists. The build
// steps come before ApplyScreenOptions, resetStatusPanels, refreshTitle and UpdateControls, which
// act on the widgets those steps create.
TMainForm::TMainForm(MainFormServices services, QWidget* parent)
    : QMainWindow(parent),
      m_services(std::move(services)),
      m_lock(std::make_unique<Platform::DataDirLock>(m_services.dataDir)),
      m_ui(std::make_unique<Ui::TMainForm>()),
      m_history(m_services.dataDir),
      m_version(QStringLiteral(ORNITRAX_FILE_VERSION)) {
    ensureResources();
    m_ui->setupUi(this);
    setWindowIcon(icon("ornitrax"));
    try {
        m_history.load();
    } catch (const std::exception&) {
        m_historyUnreadable = true;  // the box starts empty; the file stays as it is
    }
    try {
        // A failure to read the pattern lists is shown but does not stop the constructor; the run
        // below is still built on m_lists.
        m_lists = Store::loadPatternLists(m_services.dataDir);
    } catch (const std::exception& e) {
        m_services.prompter.message(this, Dialogs::MessageKind::Error,
                                    QString::fromLatin1(kProduct),
                                    QString::fromLocal8Bit(e.what()));
    }
    m_parser = std::make_unique<Text::TDescendantParser>();  // AND, NOT, OR
    // Compiles the expression stored in reg.riExpression once, at construction.
    m_parser->Compile(m_services.reg.riExpression.Text());
    m_scriptEngine = std::make_unique<Scripting::TScriptEngine>();
    m_scriptHooks = std::make_unique<Scripting::ScriptHookHost>(*m_scriptEngine);
    // The run is given the settings, the pattern lists, this window, the address source, both
    // directories, the script hooks and the clock, and all of them must outlive it.
    m_run = std::make_unique<Engine::CrawlRun>(Engine::CrawlEnvironment{
        m_services.reg, m_lists, *this, m_services.addresses, m_services.dataDir,
        m_services.tempDir, m_scriptHooks.get(), m_services.clock});

    // Each build step relies on the ones before it: the menus, the toolbar and the recent lists
    // use the actions that buildActions stores in m_actions.
    buildActions();
    buildMenus();
    buildToolBar();
    buildCentralArea();
    buildStatusBar();
    buildRecentLists();
    buildScripting();
    setupTips();

    ApplyScreenOptions();
    resetStatusPanels();
    refreshTitle();
    UpdateControls();

    // The height is the 416-pixel client area plus the menu bar, the toolbar and the status bar,
    // so the list area keeps its drawn size whatever those bars measure. The window is then
    // centred on the primary screen's available area.
    resize(scaled(this, 660), scaled(this, 416) + menuBar()->sizeHint().height() +
                                  m_toolBar->sizeHint().height() +
                                  statusBar()->sizeHint().height());
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TMainForm::~TMainForm() {
    // The automation object's service and kernel act on what follows.
    m_automation.reset();
    // The editor and the scripted search refer to the run; the run to the hooks.
    m_scriptedSearch.reset();
    m_macroEditor.reset();
    // Fetches still running (the program is ending) stop before the tables go.
    m_run.reset();
    try {
        if (!m_historyUnreadable)
            m_history.save();
    } catch (const std::exception&) {
        // the history is a convenience; a full disk must not hold up the exit
    }
    std::error_code ec;
    // Deletes autosaved.swj from the data directory. The error code keeps a missing file or a
    // failed delete from throwing.
    std::filesystem::remove(m_services.dataDir / "autosaved.swj", ec);
}

// The actions and menus come from mainform.ui; here they get their commands.
void TMainForm::buildActions() {
    Ui::TMainForm& ui = *m_ui;
    MainActions& a = m_actions;
    // These are designated initialisers, so the fields here must follow the declaration order of
    // MainActions.
    a = MainActions{
        .newJob = ui.NewJob,
        .openJob = ui.OpenJob,
        .saveJob = ui.SaveJob,
        .saveJobAs = ui.SaveJobAs,
        .saveList = ui.SaveListAs,
        .start = ui.Start,
        .stop = ui.Stop,
        .exit = ui.Exit,
        .options = {ui.Autosave1, ui.Autostop1, ui.Connection1, ui.Depth1, ui.Directories1,
                    ui.EmailFixing1, ui.EmailSelection1, ui.Expression1, ui.General1, ui.Screen1,
                    ui.URLSelection1},
        .scriptEdit = ui.Edit1,
        .scriptOpen = ui.Open1,
        .scriptRun = ui.Run1,
        .scriptReopen = ui.Reopen1,
        .scriptRerun = ui.Rerun1,
        .contents = ui.Contents1,
        .gettingStarted = ui.GettingStarted1,
        .searchWizard = ui.SearchWizard1,
        .tipOfTheDay = ui.Tipoftheday1,
        .about = ui.About1,
        .saveAsBtn = ui.SaveAsBtn,
        .refreshBtn = ui.RefreshBtn,
        .stopBtn = ui.StopBtn,
        .helpBtn = ui.HelpBtn,
        .openUrl = ui.OpenURL1,
        .copyUrl = ui.Copy1,
        .fileMenu = ui.File1,
        .optionsMenu = ui.Options1,
        .scriptMenu = ui.Script1,
        .helpMenu = ui.Help1,
        .popupMenu = new QMenu(this),
    };
    // Tags the eleven option actions 1 to 11 in the order listed, and each trigger passes that
    // number to OptionsCommand.
    for (int i = 0; i < 11; ++i)
        a.options[i]->setData(i + 1);  // the options dialog's page tag

    // Connects an action's triggered signal to a member with this window as the context, so the
    // connection ends when the window does.
    auto on = [this](QAction* action, auto command) {
        connect(action, &QAction::triggered, this, command);
    };
    on(a.newJob, &TMainForm::NewJobCommand);
    on(a.openJob, &TMainForm::OpenJobCommand);
    on(a.saveJob, &TMainForm::SaveJobCommand);
    on(a.saveJobAs, &TMainForm::SaveJobAsCommand);
    on(a.saveList, &TMainForm::SaveListCommand);
    on(a.start, &TMainForm::StartCommand);
    on(a.stop, &TMainForm::StopCommand);
    on(a.exit, &QWidget::close);
    on(a.contents, &TMainForm::ShowHelp);
    on(a.tipOfTheDay, &TMainForm::ShowTips);
    on(a.about, &TMainForm::ShowAbout);
    on(a.searchWizard, &TMainForm::SearchWizardCommand);
    on(a.gettingStarted, &TMainForm::GettingStartedCommand);
    on(a.scriptEdit, &TMainForm::ScriptEditCommand);
    on(a.scriptOpen, &TMainForm::ScriptOpenCommand);
    on(a.scriptRun, &TMainForm::ScriptRunCommand);
    for (QAction* page : a.options)
        connect(page, &QAction::triggered, this,
                [this, page] { OptionsCommand(page->data().toInt()); });
    on(a.saveAsBtn, &TMainForm::SaveListCommand);
    on(a.refreshBtn, &TMainForm::StartCommand);
    on(a.stopBtn, &TMainForm::StopCommand);
    on(a.helpBtn, &TMainForm::ShowHelp);
    on(a.openUrl, &TMainForm::openSelectedUrl);
    on(a.copyUrl, &TMainForm::copySelectedUrl);
    // Esc and Ctrl+S work while the menus are disabled during a search, too.
    addAction(a.saveList);
    addAction(a.stop);
}

void TMainForm::buildMenus() {
    MainActions& a = m_actions;
    // File: index 9, after "S&top", is where the recent jobs go.
    connect(a.fileMenu, &QMenu::aboutToShow, this, &TMainForm::syncFileMenu);
    connect(a.scriptMenu, &QMenu::aboutToShow, this, &TMainForm::syncScriptMenu);
    // The context menu holds the open and copy commands, and syncPopupMenu adjusts it before each
    // showing.
    a.popupMenu->addAction(a.openUrl);
    a.popupMenu->addAction(a.copyUrl);
    connect(a.popupMenu, &QMenu::aboutToShow, this, &TMainForm::syncPopupMenu);
}

void TMainForm::buildToolBar() {
    m_toolBar = m_ui->ToolBar1;
    // The toolbar icons and the four buttons' minimum widths follow the font scale, like the rest
    // of the layout.
    m_toolBar->setIconSize(QSize(scaled(this, 24), scaled(this, 24)));
    for (QAction* button :
         {m_actions.saveAsBtn, m_actions.refreshBtn, m_actions.stopBtn, m_actions.helpBtn}) {
        if (QWidget* w = m_toolBar->widgetForAction(button))
            w->setMinimumWidth(scaled(this, 65));
    }

    m_animate = new SearchAnimation(m_toolBar);
    m_toolBar->addWidget(m_animate);
    m_toolBar->addSeparator();

    // The address band: its label and the editable box with the history.
    auto* band = new QWidget(m_toolBar);
    auto* layout = new QHBoxLayout(band);
    layout->setContentsMargins(scaled(this, 4), 0, scaled(this, 4), 0);
    auto* label = new QLabel(QStringLiteral("&Address"), band);
    m_urls = new QComboBox(band);
    m_urls->setObjectName(QStringLiteral("URLs"));
    m_urls->setEditable(true);
    // Typed text is not added as an item; the box's items come from showHistory.
    m_urls->setInsertPolicy(QComboBox::NoInsert);
    m_urls->setMaxVisibleItems(20);
    m_urls->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_urls->setMinimumContentsLength(20);
    label->setBuddy(m_urls);
    layout->addWidget(label);
    layout->addWidget(m_urls, 1);
    band->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolBar->addWidget(band);

    m_urls->lineEdit()->installEventFilter(this);
    // Typing text and picking an item both go to addressEdited, while any change of the edit text
    // refreshes whether Start is enabled.
    connect(m_urls->lineEdit(), &QLineEdit::textEdited, this, &TMainForm::addressEdited);
    connect(m_urls, &QComboBox::textActivated, this, &TMainForm::addressEdited);
    connect(m_urls, &QComboBox::editTextChanged, this, &TMainForm::refreshStartEnabled);
    // The box starts with an empty history.
    showHistory({});
}

void TMainForm::buildCentralArea() {
    m_splitter2 = m_ui->Splitter2;
    m_lvUrls = m_ui->lvUrls;
    m_panel1 = m_ui->Panel1;
    m_mmEmails = m_ui->mmEmails;
    m_ui->visitedUrls->setMargin(scaled(this, 2));

    m_model = new VisitedPagesModel(this);
    m_lvUrls->setModel(m_model);
    m_lvUrls->setIconSize(QSize(scaled(this, 16), scaled(this, 16)));
    m_lvUrls->header()->setSectionsMovable(false);
    m_lvUrls->header()->setStretchLastSection(false);
    // Each column starts at its scaled width, so 218 becomes 268 at a 16-pixel font.
    for (int c = 0; c < VisitedPagesModel::ColumnCount; ++c)
        m_lvUrls->header()->resizeSection(c, scaled(this, kColumnWidths[c]));
    // The URL takes whatever the figures leave when the window grows.
    m_lvUrls->header()->setSectionResizeMode(VisitedPagesModel::UrlColumn, QHeaderView::Stretch);
    m_lvUrls->header()->setMinimumSectionSize(scaled(this, 30));
    // The menu pops up at the click point, mapped from the list's viewport to screen coordinates.
    connect(m_lvUrls, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        m_actions.popupMenu->popup(m_lvUrls->viewport()->mapToGlobal(at));
    });
    connect(m_lvUrls, &QAbstractItemView::doubleClicked, this, &TMainForm::openSelectedUrl);

    // Only the pages list grows with the window. The e-mail pane starts at 199 scaled pixels of
    // the 660 drawn.
    m_splitter2->setStretchFactor(0, 1);
    m_splitter2->setStretchFactor(1, 0);
    m_splitter2->setSizes({scaled(this, 660 - 199), scaled(this, 199)});
}

void TMainForm::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    // One single-shot timer batches the panel refreshes: once started, it calls showPanels
    // kPanelRefreshMs later.
    m_panelTimer = new QTimer(this);
    m_panelTimer->setSingleShot(true);
    m_panelTimer->setInterval(kPanelRefreshMs);
    connect(m_panelTimer, &QTimer::timeout, this, &TMainForm::showPanels);
    for (int i = 0; i < 5; ++i) {
        m_panels[i] = new QLabel(bar);
        m_panels[i]->setFrameShape(QFrame::StyledPanel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        if (i == 0)
            m_panels[i]->setAlignment(Qt::AlignCenter);
        // A long address or count must not widen the window: the first four panels have
        // their widths (the elapsed time always fits), the last one takes what is left,
        // whatever its text.
        if (i < 4) {
            // Panel 0 is widened when "000:00:00" in the real font is wider than its scaled 50
            // pixels, so three-digit hours from formatElapsedTime still fit.
            const int text =
                i == 0 ? fontMetrics().horizontalAdvance(QStringLiteral("000:00:00")) : 0;
            m_panels[i]->setFixedWidth(std::max(scaled(this, kPanelWidths[i]), text));
        } else {
            m_panels[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            m_panels[i]->setMinimumWidth(scaled(this, 40));
        }
        // Only the last panel gets a stretch of 1, so it takes the bar's extra width.
        bar->addWidget(m_panels[i], i == 4 ? 1 : 0);
    }
}

void TMainForm::buildRecentLists() {
    // All three recent lists use the program's settings key, and the two script lists add their
    // own subkeys under it.
    const QString key = QString::fromStdString(Store::TReg::registryKey());
    m_mru = std::make_unique<TMostRecentUsedList>(m_services.mruStore);
    // The job list goes into the File menu at index 9, while the script lists attach to the Reopen
    // and Rerun entries without a separator.
    m_mru->setMenuToAttach(m_actions.fileMenu);
    m_mru->setMenuIndex(9);
    m_mru->onSelectFilename = [this](const QString& file) { OpenRecentJob(file); };
    m_macroOpenMru = std::make_unique<TMostRecentUsedList>(m_services.mruStore);
    m_macroOpenMru->setMenuToAttach(m_actions.scriptReopen);
    m_macroOpenMru->setAddSeparator(false);
    m_macroOpenMru->onSelectFilename = [this](const QString& file) { OpenScript(file); };
    m_macroRunMru = std::make_unique<TMostRecentUsedList>(m_services.mruStore);
    m_macroRunMru->setMenuToAttach(m_actions.scriptRerun);
    m_macroRunMru->setAddSeparator(false);
    m_macroRunMru->onSelectFilename = [this](const QString& file) { RunScript(file); };
    // Setting a key may throw. The error is then shown and construction goes on, with any key not
    // yet set left unset.
    try {
        m_mru->setRegistryKey(key);
        m_macroOpenMru->setRegistryKey(key + QStringLiteral("\\Script\\Open"));
        m_macroRunMru->setRegistryKey(key + QStringLiteral("\\Script\\Run"));
    } catch (const std::exception& e) {
        m_services.prompter.message(this, Dialogs::MessageKind::Error,
                                    QString::fromLatin1(kProduct),
                                    QString::fromLocal8Bit(e.what()));
    }
}

void TMainForm::setupTips() {
    // Fills m_tips with the program's tips; this is the last of the build steps.
    setUpOrnitraxTips(m_tips);
}

}  // namespace App
