#include "mainformfixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "engine/crawlrun.h"
#include "store/listfiles.h"

namespace AppTest {

void FakePrompter::message(Engine::MessageKind kind, const QString& caption, const QString& text) {
    messages.push_back({kind, caption, text});
    if (onMessage)
        onMessage(messages.back());
}

bool FakePrompter::confirm(const QString& caption, const QString& text) {
    questions << caption + QStringLiteral(": ") + text;
    if (confirmAnswers.empty()) {
        unexpected << text;
        return false;
    }
    const bool answer = confirmAnswers.front();
    confirmAnswers.pop_front();
    return answer;
}

App::Answer FakePrompter::askYesNoCancel(const QString& caption, const QString& text) {
    questions << caption + QStringLiteral(": ") + text;
    if (saveAnswers.empty()) {
        unexpected << text;
        return App::Answer::Cancel;
    }
    const App::Answer answer = saveAnswers.front();
    saveAnswers.pop_front();
    return answer;
}

std::optional<QString> FakePrompter::openFile(const App::FileDialogSetup& setup) {
    fileDialogs.push_back(setup);
    if (openAnswers.empty()) {
        unexpected << QStringLiteral("open dialog");
        return std::nullopt;
    }
    const QString path = openAnswers.front().value_or(QString());
    const bool chosen = openAnswers.front().has_value();
    openAnswers.pop_front();
    return chosen ? std::optional<QString>(path) : std::nullopt;
}

std::optional<App::SaveChoice> FakePrompter::saveFile(const App::FileDialogSetup& setup) {
    fileDialogs.push_back(setup);
    if (saveChoices.empty()) {
        unexpected << QStringLiteral("save dialog ") + setup.title;
        return std::nullopt;
    }
    const App::SaveChoice choice = saveChoices.front().value_or(App::SaveChoice{});
    const bool chosen = saveChoices.front().has_value();
    saveChoices.pop_front();
    return chosen ? std::optional<App::SaveChoice>(choice) : std::nullopt;
}

int FakePrompter::exec(QDialog& dialog) {
    return onExec ? onExec(dialog) : int(QDialog::Rejected);
}

bool FakePrompter::shown(const QString& text) const {
    for (const Shown& m : messages) {
        if (m.text == text)
            return true;
    }
    return false;
}

QStringList FakePrompter::errors() const {
    QStringList out;
    for (const Shown& m : messages) {
        if (m.kind == Engine::MessageKind::Error)
            out << m.text;
    }
    return out;
}

MainFormFixture::MainFormFixture()
    : settings(std::make_shared<Store::MemorySettings>()),
      reg(Store::memorySettingsFactory(settings)) {
    TestSupport::qtApp();
    EXPECT_TRUE(siteA.listen());
    reg.riEnableAutosave.setText("false");
    reg.riShowTipOfTheDay.setText("false");
}

MainFormFixture::~MainFormFixture() {
    m_form.reset();
}

App::TMainForm& MainFormFixture::form() {
    if (!m_form) {
        m_form = std::make_unique<App::TMainForm>(App::MainFormServices{
            reg, prompter, mru, addresses, std::filesystem::path(dataDir.path()),
            std::filesystem::path(tempDir.path()),
            QStringLiteral(ORNITRAX_SOURCE_DIR) + QStringLiteral("/share/ornitrax/help/index.html"),
            [this](const QUrl& url) {
                openedUrls << url.toString();
                return true;
            },
            nullptr});
    }
    return *m_form;
}

void MainFormFixture::typeAddress(const QString& text) {
    QLineEdit* edit = form().addressBox()->lineEdit();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

void MainFormFixture::startAndWait() {
    bool ended = false;
    bool started = false;
    auto c = QObject::connect(&form(), &App::TMainForm::runningChanged, [&](bool running) {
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
    EXPECT_TRUE(run.Unfinished());
    const std::filesystem::path file = scratch(name);
    run.SaveJob(file);
    return file;
}

}  // namespace AppTest
