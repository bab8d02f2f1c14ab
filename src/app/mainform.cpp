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
#include "app/emaillistbox.h"
#include "app/mostrecentusedlist.h"
#include "app/mrustore.h"
#include "app/prompter.h"
#include "app/searchanimation.h"
#include "app/visitedpagesmodel.h"
#include "engine/crawlrun.h"
#include "store/treg.h"

namespace App {
namespace {

// The layout was drawn for MS Sans Serif 8 at 96 dpi, 13 pixels high; every size below
// is scaled by the real font's height so larger fonts and high-DPI screens keep the
// proportions.
double layoutScale(const QWidget* w) {
    return w->fontMetrics().height() / 13.0;
}

int scaled(const QWidget* w, int pixels) {
    return qRound(pixels * layoutScale(w));
}

QIcon icon(const char* name) {
    return QIcon(QStringLiteral(":/ornitrax/") + QLatin1String(name) + QStringLiteral(".svg"));
}

constexpr int kColumnWidths[] = {218, 35, 46, 38, 61, 38};
constexpr int kPanelWidths[] = {50, 120, 120, 150, 250};
constexpr int kPanelRefreshMs = 100;

const char* const kOptionPages[] = {
    "Au&tosave...",    "&Auto-stop...",     "&Connection...",       "De&pth...",
    "&Directories...", "&E-mail Fixing...", "E-mail &Selection...", "E&xpression...",
    "&General...",     "Sc&reen...",        "&URL Selection...",
};

}  // namespace

QString formatElapsedTime(std::int64_t milliseconds) {
    const std::int64_t seconds = milliseconds < 0 ? 0 : milliseconds / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

TMainForm::TMainForm(MainFormServices services, QWidget* parent)
    : QMainWindow(parent),
      m_services(std::move(services)),
      m_history(m_services.dataDir / Store::kUrlHistoryFile),
      m_version(QStringLiteral(ORNITRAX_FILE_VERSION)) {
    ensureResources();
    setWindowIcon(icon("ornitrax"));
    m_history.load();
    try {
        m_lists = Store::loadPatternLists(m_services.dataDir);
    } catch (const std::exception& e) {
        m_services.prompter.message(Engine::MessageKind::Error, QString::fromLatin1(kProduct),
                                    QString::fromLocal8Bit(e.what()));
    }
    m_run = std::make_unique<Engine::CrawlRun>(Engine::CrawlEnvironment{
        m_services.reg, m_lists, *this, m_services.addresses, m_services.dataDir,
        m_services.tempDir, nullptr, m_services.clock});

    buildActions();
    buildMenus();
    buildToolBar();
    buildCentralArea();
    buildStatusBar();
    buildRecentLists();
    setupTips();

    ApplyScreenOptions();
    resetStatusPanels();
    refreshTitle();
    UpdateControls();

    resize(scaled(this, 660), scaled(this, 416) + menuBar()->sizeHint().height() +
                                  m_toolBar->sizeHint().height() +
                                  statusBar()->sizeHint().height());
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TMainForm::~TMainForm() {
    // Fetches still running (the program is ending) stop before the tables go.
    m_run.reset();
    try {
        m_history.save();
    } catch (const std::exception&) {
        // the history is a convenience; a full disk must not hold up the exit
    }
    std::error_code ec;
    std::filesystem::remove(m_services.dataDir / "autosaved.swj", ec);
}

void TMainForm::buildActions() {
    MainActions& a = m_actions;
    auto make = [this](const QString& text, auto slot) {
        auto* action = new QAction(text, this);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    a.newJob = make(QStringLiteral("&New job"), &TMainForm::NewJobCommand);
    a.openJob = make(QStringLiteral("&Open job..."), &TMainForm::OpenJobCommand);
    a.saveJob = make(QStringLiteral("&Save job"), &TMainForm::SaveJobCommand);
    a.saveJobAs = make(QStringLiteral("S&ave job as..."), &TMainForm::SaveJobAsCommand);
    a.saveList = make(QStringLiteral("&Save list as..."), &TMainForm::SaveListCommand);
    a.saveList->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    a.start = make(QStringLiteral("&Start"), &TMainForm::StartCommand);
    a.stop = make(QStringLiteral("S&top"), &TMainForm::StopCommand);
    a.stop->setShortcut(QKeySequence(Qt::Key_Escape));
    a.exit = make(QStringLiteral("E&xit"), &QWidget::close);
    // Esc and Ctrl+S work while the menus are disabled during a search, too.
    addAction(a.saveList);
    addAction(a.stop);

    for (int i = 0; i < 11; ++i) {
        a.options[i] = new QAction(QString::fromLatin1(kOptionPages[i]), this);
        a.options[i]->setData(i + 1);  // the options dialog's page tag
    }
    a.scriptEdit = new QAction(QStringLiteral("&Edit..."), this);
    a.scriptOpen = new QAction(QStringLiteral("&Open..."), this);
    a.scriptRun = new QAction(QStringLiteral("&Run..."), this);

    a.contents = make(QStringLiteral("&Contents..."), &TMainForm::ShowHelp);
    a.gettingStarted = new QAction(QStringLiteral("&Getting Started..."), this);
    a.searchWizard = new QAction(QStringLiteral("&Search Wizard..."), this);
    a.tipOfTheDay = make(QStringLiteral("&Tip of the day..."), &TMainForm::ShowTips);
    a.about = make(QStringLiteral("&About..."), &TMainForm::ShowAbout);

    a.saveAsBtn = make(QStringLiteral("Save List"), &TMainForm::SaveListCommand);
    a.saveAsBtn->setIcon(icon("save-list"));
    a.saveAsBtn->setToolTip(QStringLiteral("Save List"));
    a.refreshBtn = make(QStringLiteral("Start"), &TMainForm::StartCommand);
    a.refreshBtn->setIcon(icon("start"));
    a.refreshBtn->setToolTip(QStringLiteral("Refresh"));
    a.stopBtn = make(QStringLiteral("Stop"), &TMainForm::StopCommand);
    a.stopBtn->setIcon(icon("stop"));
    a.stopBtn->setToolTip(QStringLiteral("Stop"));
    a.stopBtn->setEnabled(false);
    a.helpBtn = make(QStringLiteral("Help"), &TMainForm::ShowHelp);
    a.helpBtn->setIcon(icon("help"));
    a.helpBtn->setToolTip(QStringLiteral("Help"));

    a.openUrl = make(QStringLiteral("&Open URL"), &TMainForm::openSelectedUrl);
    a.copyUrl = make(QStringLiteral("&Copy"), &TMainForm::copySelectedUrl);
}

void TMainForm::buildMenus() {
    MainActions& a = m_actions;
    a.fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    a.fileMenu->addActions({a.newJob, a.openJob, a.saveJob, a.saveJobAs});
    a.fileMenu->addSeparator();
    a.fileMenu->addAction(a.saveList);
    a.fileMenu->addSeparator();
    a.fileMenu->addActions({a.start, a.stop});
    // index 9: the recent jobs go here, before the separator above "E&xit"
    a.fileMenu->addSeparator();
    a.fileMenu->addAction(a.exit);
    connect(a.fileMenu, &QMenu::aboutToShow, this, &TMainForm::syncFileMenu);

    // The options dialog comes later; its pages are listed, not yet reachable.
    a.optionsMenu = menuBar()->addMenu(QStringLiteral("&Options"));
    for (QAction* page : a.options) {
        page->setEnabled(false);
        a.optionsMenu->addAction(page);
    }

    // Scripts come with the script editor; until then their commands are shown disabled.
    a.scriptMenu = menuBar()->addMenu(QStringLiteral("&Script"));
    a.scriptMenu->addAction(a.scriptEdit);
    a.scriptMenu->addAction(a.scriptOpen);
    a.scriptReopen = a.scriptMenu->addMenu(QStringLiteral("Reo&pen"));
    a.scriptMenu->addAction(a.scriptRun);
    a.scriptRerun = a.scriptMenu->addMenu(QStringLiteral("Rer&un"));
    connect(a.scriptMenu, &QMenu::aboutToShow, this, &TMainForm::syncScriptMenu);

    a.helpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
    a.helpMenu->addAction(a.contents);
    a.helpMenu->addSeparator();
    a.helpMenu->addAction(a.gettingStarted);
    a.helpMenu->addAction(a.searchWizard);
    a.helpMenu->addAction(a.tipOfTheDay);
    a.helpMenu->addSeparator();
    a.helpMenu->addAction(a.about);
    a.gettingStarted->setEnabled(false);
    a.searchWizard->setEnabled(false);

    a.popupMenu = new QMenu(this);
    a.popupMenu->addAction(a.openUrl);
    a.popupMenu->addAction(a.copyUrl);
    connect(a.popupMenu, &QMenu::aboutToShow, this, &TMainForm::syncPopupMenu);
}

void TMainForm::buildToolBar() {
    m_toolBar = addToolBar(QStringLiteral("Toolbar"));
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setIconSize(QSize(scaled(this, 24), scaled(this, 24)));
    m_toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    m_toolBar->addAction(m_actions.saveAsBtn);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_actions.refreshBtn);
    m_toolBar->addAction(m_actions.stopBtn);
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_actions.helpBtn);
    m_toolBar->addSeparator();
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
    connect(m_urls->lineEdit(), &QLineEdit::textEdited, this, &TMainForm::addressEdited);
    connect(m_urls, &QComboBox::textActivated, this, &TMainForm::addressEdited);
    connect(m_urls, &QComboBox::editTextChanged, this, &TMainForm::refreshStartEnabled);
    showHistory({});
}

void TMainForm::buildCentralArea() {
    m_splitter2 = new QSplitter(Qt::Horizontal, this);
    m_splitter2->setObjectName(QStringLiteral("Splitter2"));
    m_splitter2->setChildrenCollapsible(false);

    auto* left = new QWidget(m_splitter2);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    auto* header = new QLabel(QStringLiteral(" Visited Pages"), left);  // visitedUrls
    header->setFrameShape(QFrame::StyledPanel);
    header->setFrameShadow(QFrame::Raised);
    header->setMargin(scaled(this, 2));
    leftLayout->addWidget(header);

    m_model = new VisitedPagesModel(this);
    m_lvUrls = new QTreeView(left);
    m_lvUrls->setObjectName(QStringLiteral("lvUrls"));
    m_lvUrls->setModel(m_model);
    m_lvUrls->setRootIsDecorated(false);
    m_lvUrls->setItemsExpandable(false);
    m_lvUrls->setUniformRowHeights(true);  // fast with tens of thousands of rows
    m_lvUrls->setSortingEnabled(false);
    m_lvUrls->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lvUrls->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lvUrls->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lvUrls->setIconSize(QSize(scaled(this, 16), scaled(this, 16)));
    m_lvUrls->setContextMenuPolicy(Qt::CustomContextMenu);
    m_lvUrls->header()->setSectionsMovable(false);
    m_lvUrls->header()->setStretchLastSection(false);
    for (int c = 0; c < VisitedPagesModel::ColumnCount; ++c)
        m_lvUrls->header()->resizeSection(c, scaled(this, kColumnWidths[c]));
    // The URL takes whatever the figures leave when the window grows.
    m_lvUrls->header()->setSectionResizeMode(VisitedPagesModel::UrlColumn, QHeaderView::Stretch);
    m_lvUrls->header()->setMinimumSectionSize(scaled(this, 30));
    connect(m_lvUrls, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        m_actions.popupMenu->popup(m_lvUrls->viewport()->mapToGlobal(at));
    });
    connect(m_lvUrls, &QAbstractItemView::doubleClicked, this, &TMainForm::openSelectedUrl);
    leftLayout->addWidget(m_lvUrls, 1);

    m_panel1 = new QWidget(m_splitter2);
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    auto* rightLayout = new QVBoxLayout(m_panel1);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    m_mmEmails = new EmailListBox(m_panel1);
    m_mmEmails->setObjectName(QStringLiteral("mmEmails"));
    rightLayout->addWidget(m_mmEmails);

    m_splitter2->addWidget(left);
    m_splitter2->addWidget(m_panel1);
    m_splitter2->setStretchFactor(0, 1);
    m_splitter2->setStretchFactor(1, 0);
    m_splitter2->setSizes({scaled(this, 660 - 199), scaled(this, 199)});
    setCentralWidget(m_splitter2);
}

void TMainForm::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    m_panelTimer = new QTimer(this);
    m_panelTimer->setSingleShot(true);
    m_panelTimer->setInterval(kPanelRefreshMs);
    connect(m_panelTimer, &QTimer::timeout, this, &TMainForm::showPanels);
    for (int i = 0; i < 5; ++i) {
        m_panels[i] = new QLabel(bar);
        m_panels[i]->setFrameShape(QFrame::StyledPanel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        // The elapsed time must fit whatever the font's digits are like.
        const int text = i == 0 ? fontMetrics().horizontalAdvance(QStringLiteral("000:00:00")) : 0;
        m_panels[i]->setMinimumWidth(std::max(scaled(this, kPanelWidths[i]), text));
        if (i == 0)
            m_panels[i]->setAlignment(Qt::AlignCenter);
        bar->addWidget(m_panels[i], i == 4 ? 1 : 0);
    }
}

void TMainForm::buildRecentLists() {
    const QString key = QString::fromStdString(Store::TReg::registryKey());
    m_mru = std::make_unique<TMostRecentUsedList>(m_services.mruStore);
    m_mru->setMenuToAttach(m_actions.fileMenu);
    m_mru->setMenuIndex(9);
    m_mru->onSelectFilename = [this](const QString& file) { OpenRecentJob(file); };
    m_macroOpenMru = std::make_unique<TMostRecentUsedList>(m_services.mruStore);
    m_macroOpenMru->setMenuToAttach(m_actions.scriptReopen);
    m_macroOpenMru->setAddSeparator(false);
    m_macroRunMru = std::make_unique<TMostRecentUsedList>(m_services.mruStore);
    m_macroRunMru->setMenuToAttach(m_actions.scriptRerun);
    m_macroRunMru->setAddSeparator(false);
    try {
        m_mru->setRegistryKey(key);
        m_macroOpenMru->setRegistryKey(key + QStringLiteral("\\Script\\Open"));
        m_macroRunMru->setRegistryKey(key + QStringLiteral("\\Script\\Run"));
    } catch (const std::exception& e) {
        m_services.prompter.message(Engine::MessageKind::Error, QString::fromLatin1(kProduct),
                                    QString::fromLocal8Bit(e.what()));
    }
}

void TMainForm::setupTips() {
    setUpOrnitraxTips(m_tips);
}

}  // namespace App
