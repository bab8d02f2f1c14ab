// The main window's layout state: enabling in idle and running, the title, the status
// bar, the address box and its history, the e-mail list, the list's popup.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTreeView>

#include "app/emaillistbox.h"
#include "app/searchanimation.h"
#include "app/visitedpagesmodel.h"
#include "engine/crawlrun.h"
#include "mainformfixture.h"
#include "store/listfiles.h"

namespace {

using AppTest::MainFormFixture;

class MainFormTest : public MainFormFixture {};

TEST_F(MainFormTest, IdleWindowAtStart) {
    App::TMainForm& f = form();
    const App::MainActions& a = f.actions();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Ornitrax - [Unnamed Job]     "));
    EXPECT_FALSE(a.refreshBtn->isEnabled()) << "empty address box";
    EXPECT_FALSE(a.stopBtn->isEnabled());
    EXPECT_FALSE(a.saveAsBtn->isEnabled()) << "no addresses";
    EXPECT_TRUE(f.addressBox()->isEnabled());
    for (QMenu* menu : {a.fileMenu, a.optionsMenu, a.scriptMenu, a.helpMenu})
        EXPECT_TRUE(menu->menuAction()->isEnabled());
    for (QAction* page : a.options)
        EXPECT_TRUE(page->isEnabled()) << page->text().toStdString();
    EXPECT_TRUE(a.gettingStarted->isEnabled());
    EXPECT_TRUE(a.searchWizard->isEnabled());
    EXPECT_TRUE(a.scriptRun->isEnabled()) << "an unnamed job takes scripts";
    EXPECT_FALSE(f.animation()->isActive());
    EXPECT_EQ(f.statusText(0), QStringLiteral("00:00:00"));
    EXPECT_EQ(f.statusText(1), QStringLiteral("URLs Visited: 0"));
    EXPECT_EQ(f.statusText(2), QStringLiteral("URLs Pending: 0"));
    EXPECT_EQ(f.statusText(3), QStringLiteral("E-mails: 0"));
    EXPECT_EQ(f.statusText(4), QStringLiteral("Last E-mail: "));
    // File menu: no job, so no saving.
    Q_EMIT a.fileMenu->aboutToShow();
    EXPECT_FALSE(a.saveJob->isEnabled());
    EXPECT_FALSE(a.saveJobAs->isEnabled());
    EXPECT_EQ(a.saveList->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(a.stop->shortcut(), QKeySequence(Qt::Key_Escape));

    typeAddress(QStringLiteral("http://x.example/"));
    EXPECT_TRUE(a.refreshBtn->isEnabled());
    Q_EMIT a.fileMenu->aboutToShow();
    EXPECT_TRUE(a.start->isEnabled());
}

TEST_F(MainFormTest, RunningWindowAndEscStops) {
    serveHangingSite();
    App::TMainForm& f = form();
    f.show();
    QApplication::setActiveWindow(&f);  // shortcuts go to the active window
    typeAddress(QString::fromStdString(siteA.url("/")));
    bool checked = false;
    // Once the search runs, look at the window, then press Esc from inside the loop.
    QObject::connect(&f, &App::TMainForm::runningChanged, &f, [&](bool running) {
        if (!running)
            return;
        QMetaObject::invokeMethod(
            &f,
            [&] {
                const App::MainActions& a = f.actions();
                EXPECT_FALSE(a.refreshBtn->isEnabled());
                EXPECT_TRUE(a.stopBtn->isEnabled());
                EXPECT_FALSE(f.addressBox()->isEnabled());
                EXPECT_FALSE(a.saveAsBtn->isEnabled()) << "no export during a search";
                for (QMenu* menu : {a.fileMenu, a.optionsMenu, a.scriptMenu, a.helpMenu})
                    EXPECT_FALSE(menu->menuAction()->isEnabled());
                EXPECT_TRUE(f.animation()->isActive());
                EXPECT_NE(QApplication::overrideCursor(), nullptr);
                checked = true;
                QTest::keyClick(&f, Qt::Key_Escape);
            },
            Qt::QueuedConnection);
    });
    startAndWait();
    EXPECT_TRUE(checked);
    EXPECT_TRUE(f.run().Unfinished());
    EXPECT_TRUE(f.run().JobUnsaved());
    EXPECT_TRUE(f.isEnabled()) << "the window comes back after the stop";
    EXPECT_TRUE(f.actions().refreshBtn->isEnabled());
    EXPECT_FALSE(f.actions().stopBtn->isEnabled());
    EXPECT_FALSE(f.animation()->isActive());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    Q_EMIT f.actions().fileMenu->aboutToShow();
    EXPECT_TRUE(f.actions().saveJob->isEnabled());
}

TEST_F(MainFormTest, FinishedCrawlFillsListsAndStatusBar) {
    serveSmallSite();
    prompter.saveChoices.push_back(std::nullopt);  // the list export offered at the end
    typeAddress(QString::fromStdString(siteA.url("/")));
    startAndWait();
    App::TMainForm& f = form();
    EXPECT_TRUE(prompter.shown(QStringLiteral("Finished!")));
    ASSERT_EQ(prompter.fileDialogs.size(), 1u);
    EXPECT_EQ(prompter.fileDialogs[0].title, QStringLiteral("Save list as"));
    EXPECT_EQ(f.visitedPages().rowCount(), 4);
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(f.visitedPages().statusAt(r), Engine::FetchStatus::Done);
    EXPECT_EQ(f.emailList()->count(), 5);
    EXPECT_EQ(f.statusText(1), QStringLiteral("URLs Visited: 4"));
    EXPECT_EQ(f.statusText(2), QStringLiteral("URLs Pending: 0"));
    EXPECT_EQ(f.statusText(3), QStringLiteral("E-mails: 5"));
    EXPECT_TRUE(f.statusText(4).startsWith(QStringLiteral("Last E-mail: ")));
    EXPECT_TRUE(f.actions().saveAsBtn->isEnabled());
    // The address went to the top of the history.
    ASSERT_FALSE(f.addressHistory().empty());
    EXPECT_EQ(f.addressHistory().front(), siteA.url("/"));
    EXPECT_EQ(f.addressBox()->itemText(0), QString::fromStdString(siteA.url("/")));
}

TEST_F(MainFormTest, EnterInAddressBoxStartsAndIsSwallowed) {
    serveSmallSite();
    prompter.saveChoices.push_back(std::nullopt);
    App::TMainForm& f = form();
    typeAddress(QString::fromStdString(siteA.url("/")));
    bool ran = false;
    QObject::connect(&f, &App::TMainForm::runningChanged, [&](bool running) { ran |= running; });
    QTest::keyClick(f.addressBox()->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(ran);
    EXPECT_EQ(f.addressBox()->count(), 1) << "Enter itself inserts nothing";

    ran = false;
    typeAddress(QString());
    QTest::keyClick(f.addressBox()->lineEdit(), Qt::Key_Return);
    EXPECT_FALSE(ran) << "an empty box starts nothing";
}

TEST_F(MainFormTest, HistoryLoadedCappedAndWritten) {
    Store::saveListFile(dataPath("mruurl.dat"), {"http://one.example/", "HTTP://A.EXAMPLE/x"});
    reg.riAddressListLength.setText("2");
    App::TMainForm& f = form();
    EXPECT_EQ(f.addressBox()->count(), 2);
    // Already there in other letter case: moves to the top and keeps its spelling.
    f.startUrlAccepted("http://a.example/X");
    EXPECT_EQ(f.addressHistory(),
              (std::vector<std::string>{"HTTP://A.EXAMPLE/x", "http://one.example/"}));
    EXPECT_EQ(f.addressBox()->currentText(), QStringLiteral("HTTP://A.EXAMPLE/x"));
    f.startUrlAccepted("http://new.example/");
    EXPECT_EQ(f.addressHistory(),
              (std::vector<std::string>{"http://new.example/", "HTTP://A.EXAMPLE/x"}));
    dropForm();
    EXPECT_EQ(Store::loadListFile(dataPath("mruurl.dat")),
              (std::vector<std::string>{"http://new.example/", "HTTP://A.EXAMPLE/x"}));
}

TEST_F(MainFormTest, LongStatusTextsDoNotWidenTheWindow) {
    App::TMainForm& f = form();
    const int width = f.width();  // as laid out: 660 at 96 dpi, scaled
    f.show();
    EXPECT_EQ(f.width(), width) << "the panels' widths add up to more than the window's";
    f.showEmailCounts(123456789, std::string(50, 'x') + "@" + std::string(40, 'y') + ".example");
    f.showUrlCounts(987654321, 987654321);
    QApplication::processEvents();  // a grown minimum would resize the window here
    EXPECT_EQ(f.width(), width);
    EXPECT_LE(f.minimumSizeHint().width(), width);
}

TEST_F(MainFormTest, EmailListHiddenByScreenOption) {
    reg.riShowEmailList.setText("false");
    App::TMainForm& f = form();
    f.show();
    EXPECT_FALSE(f.emailPanel()->isVisible());
    f.emailFound("x@y.example");
    EXPECT_EQ(f.emailList()->count(), 0);
    reg.riShowEmailList.setText("true");
    f.ApplyScreenOptions();
    EXPECT_TRUE(f.emailPanel()->isVisible());
}

TEST_F(MainFormTest, PopupOpensAndCopiesTheSelectedRow) {
    App::TMainForm& f = form();
    const App::MainActions& a = f.actions();
    Q_EMIT a.popupMenu->aboutToShow();
    EXPECT_FALSE(a.openUrl->isEnabled()) << "no row selected";
    a.openUrl->trigger();
    EXPECT_TRUE(openedUrls.isEmpty());

    f.addRow("http://h.example/page|a=1", 1, 0);
    f.visitedPages().flush();
    f.visitedView()->setCurrentIndex(f.visitedPages().index(0, 0));
    Q_EMIT a.popupMenu->aboutToShow();
    EXPECT_TRUE(a.openUrl->isEnabled());
    a.openUrl->trigger();
    EXPECT_EQ(openedUrls, QStringList({QStringLiteral("http://h.example/page")}));
    a.copyUrl->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("http://h.example/page|a=1"));
}

TEST_F(MainFormTest, HiddenVisitedListAddsNoRows) {
    reg.riShowVisitedUrls.setText("false");
    EXPECT_EQ(form().addRow("http://h.example/", 1, 0), -1);
    form().completeRow(-1, {});
    form().visitedPages().flush();
    EXPECT_EQ(form().visitedPages().rowCount(), 0);
}

TEST_F(MainFormTest, HelpOpensTheManual) {
    form().actions().helpBtn->trigger();
    ASSERT_EQ(openedUrls.size(), 1);
    EXPECT_TRUE(openedUrls[0].endsWith(QStringLiteral("share/ornitrax/help/index.html")));
    EXPECT_TRUE(prompter.errors().isEmpty());
}

}  // namespace

namespace {

class MainFormScaleTest : public AppTest::MainFormFixture {};

// Sizes follow the font: a font twice as large gives columns, panels and the window
// about twice as large, so nothing is cut or crowded on a high-DPI screen.
TEST_F(MainFormScaleTest, LargerFontKeepsProportions) {
    struct Sizes {
        int fontHeight;
        int timeColumn;
        int windowWidth;
        int animationHeight;
    };
    auto measure = [this] {
        App::TMainForm& f = form();
        Sizes s{f.fontMetrics().height(), f.visitedView()->header()->sectionSize(1), f.width(),
                f.animation()->height()};
        dropForm();
        return s;
    };
    const QFont normal = QApplication::font();
    const Sizes small = measure();
    QFont large = normal;
    large.setPointSizeF(normal.pointSizeF() * 2);
    QApplication::setFont(large);
    const Sizes big = measure();
    QApplication::setFont(normal);
    const double scale = double(big.fontHeight) / small.fontHeight;
    ASSERT_GT(scale, 1.5);
    EXPECT_NEAR(double(big.timeColumn) / small.timeColumn, scale, 0.15);
    EXPECT_NEAR(double(big.windowWidth) / small.windowWidth, scale, 0.15);
    EXPECT_NEAR(double(big.animationHeight) / small.animationHeight, scale, 0.15);
}

}  // namespace
