/*
 * Builds the window-test fixture. The constructor readies the Qt application and the loopback
 * site, and switches off autosave and the tip of the day. form() builds the window lazily from
 * services(), so any field a test sets before first use reaches the window. The helpers drive that
 * window through its address box, its Start action and its runningChanged signal. makeStoppedJob
 * instead runs a separate CrawlRun, stops it at its first row and saves it as a scratch job file.
 */
#include "mainformfixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "engine/crawlrun.h"
#include "store/listfiles.h"

namespace AppTest {

MainFormFixture::MainFormFixture()
    : settings(std::make_shared<Store::MemorySettings>()),
      reg(Store::memorySettingsFactory(settings)) {
    TestSupport::qtApp();
    EXPECT_TRUE(siteA.listen());
    // Confirm boxes the test has not queued an answer for get No.
    prompter.confirmWhenUnanswered = false;
    reg.riEnableAutosave.setText("false");
    reg.riShowTipOfTheDay.setText("false");
}

MainFormFixture::~MainFormFixture() {
    // The window is destroyed here in the body, before any of the fixture fields it was built
    // from.
    m_form.reset();
}

App::MainFormServices MainFormFixture::services() {
    return App::MainFormServices{
        reg,
        prompter,
        mru,
        addresses,
        std::filesystem::path(dataDir.path()),
        std::filesystem::path(tempDir.path()),
        QStringLiteral(ORNITRAX_SOURCE_DIR) + QStringLiteral("/share/ornitrax/help/index.html"),
        [this](const QUrl& url) {
            // Records each URL the window asks the desktop to open, and reports it as opened.
            openedUrls << url.toString();
            return true;
        },
        nullptr,
        sampleScripts,
        &editorPrompts};
}

App::TMainForm& MainFormFixture::form() {
    if (!m_form)
        m_form = std::make_unique<App::TMainForm>(services());
    return *m_form;
}

void MainFormFixture::typeAddress(const QString& text) {
    QLineEdit* edit = form().addressBox()->lineEdit();
    // Select-all and Delete clear the old text by keystrokes, so the edit signals fire for the
    // clearing as well as for the new text.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

QMetaObject::Connection MainFormFixture::stopEachSearchAtOnce() {
    App::TMainForm& f = form();
    return QObject::connect(&f, &App::TMainForm::runningChanged, &f, [&f](bool running) {
        if (running)
            QMetaObject::invokeMethod(&f, &App::TMainForm::StopCommand, Qt::QueuedConnection);
    });
}

void MainFormFixture::startAndWait() {
    bool ended = false;
    bool started = false;
    auto c = QObject::connect(&form(), &App::TMainForm::runningChanged, [&](bool running) {
        // started latches on the first true, and ended then follows each later value: true then
        // false gives ended, while a lone false leaves it false.
        started = started || running;
        ended = started && !running;
    });
    form().actions().refreshBtn->trigger();  // returns when the search has ended
    QObject::disconnect(c);
    ASSERT_TRUE(ended) << "no search ran";
}

void MainFormFixture::serveSmallSite() {
    using TestSupport::Reply;
    siteA.on("/", Reply::ok("<html><body><a href=\"/a.html\">a</a> <a href=\"/b.html\">b</a>"
                            " contact: info@alpha.example</body></html>"));
    siteA.on("/a.html", Reply::ok("<p>anna@alpha.example, bert@alpha.example</p>"
                                  "<a href=\"/c.html\">c</a>"));
    siteA.on("/b.html", Reply::ok("<a href=\"mailto:carl@beta.example\">carl</a>"));
    siteA.on("/c.html", Reply::ok("<p>dora@gamma.example</p>"));
}

void MainFormFixture::serveHangingSite() {
    siteA.on("/", TestSupport::Reply::silence());
}

namespace {

// Stops the search as soon as its first fetch starts.
class StopAtFirstRow : public Engine::CrawlOwner {
public:
    void showMessage(Engine::MessageKind, const std::string&) override {}
    bool confirm(const std::string&) override { return false; }
    int addRow(const std::string&, int, int) override {
        if (run)
            run->StopSearch();
        return 0;
    }
    Engine::CrawlRun* run = nullptr;
};

}  // namespace

std::filesystem::path MainFormFixture::makeStoppedJob(const std::string& name) {
    serveSmallSite();
    DbfTest::TempDir home;
    Store::PatternLists lists;
    StopAtFirstRow owner;
    Engine::CrawlRun run(Engine::CrawlEnvironment{reg, lists, owner, addresses,
                                                  std::filesystem::path(home.path()),
                                                  std::filesystem::path(tempDir.path())});
    owner.run = &run;
    run.setAddress(siteA.url("/"));
    run.Start();
    // Stopped at its first row, the run is still unfinished, so the saved file holds an
    // interrupted job.
    EXPECT_TRUE(run.Unfinished());
    const std::filesystem::path file = scratch(name);
    run.SaveJob(file);
    return file;
}

}  // namespace AppTest
