// The Script menu of the main window with a real script engine, editor and loopback
// sites: a script run from the menu drives a search, the recent-script lists keep their
// order and lose files that are gone, the commands wait while a script runs, closing the
// window ends a script, and a resumed job gets its script back.

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QMenu>
#include <fstream>
#include <functional>
#include <span>
#include <string_view>

#include "app/mostrecentusedlist.h"
#include "engine/crawlrun.h"
#include "engine/dmdbf.h"
#include "mainformfixture.h"
#include "script/convert.h"
#include "script/errors.h"
#include "script/value.h"
#include "scripthost/scriptedsearch.h"
#include "scripthost/scriptengine.h"
#include "ui/macroeditor.h"

namespace {

using AppTest::MainFormFixture;
using TestSupport::Reply;

constexpr char kOnStart[] = "Sub OnStart (byval Restart as Boolean, Abort as Boolean)\n";
constexpr char kAddUrlQuery[] =
    "Sub AddUrlQuery (Url as String , ForeignLevel as Integer, Level as Integer, MatchLevel "
    "as Integer, AddUrl as Boolean)\n";
constexpr char kOnEnd[] = "Sub OnEnd (byval Aborted as Boolean)\n";

// Two members of the automation object, enough for OnStart to set the start URL and seed
// the job: RootUrl and AddUrlToPending, on the window's run.
class SeedingKernel final : public Script::ObjectBlock {
public:
    explicit SeedingKernel(Engine::CrawlRun& run) : m_run(run) {}
    std::string typeName() const override { return "kernel"; }
    int memberId(std::string_view name) const override {
        std::string lower(name);
        for (char& c : lower)
            c = char(Script::lowerAnsi(static_cast<unsigned char>(c)));
        return lower == "rooturl" ? 0 : lower == "addurltopending" ? 1 : -1;
    }
    Script::Value invoke(int member, Script::Access access,
                         std::span<Script::Value> args) override {
        if (member == 0) {
            if (access == Script::Access::Put) {
                m_run.setAddress(Script::toStr(args.back()));
                if (m_run.tables())
                    m_run.setJobUrl(m_run.address());
            }
            return Script::Value::str(m_run.address());
        }
        if (args.size() != 4 || !m_run.tables())
            throw Script::RuntimeError(Script::kErrHostFailure, "no job");
        m_run.tables()->AddToVisit(Script::toStr(args[0]), Script::toLong(args[1]),
                                   Script::toLong(args[2]), Script::toLong(args[3]), true);
        return {};
    }

private:
    Engine::CrawlRun& m_run;
};

// Closes the watched window (as its close button would) each time it is shown, after
// `before` (the user's work in it) has run.
class CloseWhenShown : public QObject {
public:
    explicit CloseWhenShown(QWidget& window, std::function<void()> before = {})
        : m_window(window), m_before(std::move(before)) {
        window.installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            ++shown;
            QMetaObject::invokeMethod(
                &m_window,
                [this] {
                    if (m_before)
                        m_before();
                    m_window.close();
                },
                Qt::QueuedConnection);
        }
        return false;
    }
    int shown = 0;

private:
    QWidget& m_window;
    std::function<void()> m_before;
};

// Counts the watched window's showings.
class ShowCounter : public QObject {
public:
    explicit ShowCounter(QWidget& window) { window.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show)
            ++shown;
        return false;
    }
    int shown = 0;
};

class MainFormScriptsTest : public MainFormFixture {
protected:
    MainFormScriptsTest() {
        // A script's search reads the settings back from the store afterwards.
        reg.apply();
        std::filesystem::create_directories(scripts());
    }
    ~MainFormScriptsTest() override {
        if (hasForm() && engine().Run())
            engine().setRun(false);
    }

    std::filesystem::path scripts() const { return scratch("scripts"); }
    QString writeScript(const std::string& name, const std::string& text) {
        const std::filesystem::path file = scripts() / name;
        std::ofstream(file, std::ios::binary) << text;
        return QString::fromStdString(file.string());
    }
    // A script that only says its name and then keeps the search from starting.
    QString abortingScript(const std::string& name) {
        return writeScript(name, std::string(kOnStart) + "  Debug.Print \"" + name +
                                     "\"\n  Abort = True\nEnd Sub\n");
    }
    Scripting::TScriptEngine& engine() { return form().scriptEngine(); }
    MacroEditing::TFrmMacroEditor& editor() { return form().macroEditor(); }
    // The stand-in automation object, given to the engine as the window's is.
    void useSeedingKernel() {
        engine().setObjectProvider("-", [this] {
            if (!m_kernel.isObject())
                m_kernel = Script::Value::object(new SeedingKernel(form().run()));
            return m_kernel.asObject();
        });
    }
    // The run ends a moment after its search (the script-driven search's own timer).
    bool waitForScriptEnd() {
        return waitFor([this] { return !engine().Run(); });
    }
    bool requested(const std::string& path) const {
        for (const QByteArray& r : siteA.requests()) {
            if (r.startsWith(QByteArray::fromStdString("GET " + path + " ")))
                return true;
        }
        return false;
    }
    QStringList outputLines() { return editor().outputText().split(QLatin1Char('\n')); }

private:
    Script::Value m_kernel;
};

TEST_F(MainFormScriptsTest, RunFromTheMenuSeedsVetoesLinksAndFinishes) {
    siteA.on("/", Reply::ok("<a href=\"/a\">a</a> <a href=\"/b\">b</a> root@alpha.example"));
    siteA.on("/seed", Reply::ok("<a href=\"/c\">c</a> seed@alpha.example"));
    const QString file =
        writeScript("seed.SBS", std::string(kOnStart) + "  RootUrl = \"" + siteA.url("/") +
                                    "\"\n"
                                    "  AddUrlToPending \"" +
                                    siteA.url("/seed") +
                                    "\", 0, 1, 0\n"
                                    "End Sub\n" +
                                    kAddUrlQuery + "  AddUrl = False\nEnd Sub\n" + kOnEnd +
                                    "  Debug.Print \"ended \" & Aborted\nEnd Sub\n");
    useSeedingKernel();
    prompter.openAnswers.push_back(file);
    prompter.saveChoices.push_back(std::nullopt);  // the list export offered at the end
    App::TMainForm& f = form();
    f.show();
    bool windowShownDuringSearch = false;
    bool editorShownDuringSearch = true;
    QObject::connect(&f, &App::TMainForm::runningChanged, &f, [&](bool running) {
        if (running) {
            windowShownDuringSearch = f.isVisible();
            editorShownDuringSearch = editor().isVisible();
        }
    });
    f.actions().scriptRun->trigger();  // returns once the script's search has ended
    EXPECT_TRUE(windowShownDuringSearch);
    EXPECT_FALSE(editorShownDuringSearch);

    ASSERT_TRUE(prompter.errors().isEmpty())
        << prompter.errors().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(prompter.shown(QStringLiteral("Finished!")));
    EXPECT_TRUE(requested("/") && requested("/seed"));
    EXPECT_FALSE(requested("/a") || requested("/b") || requested("/c")) << "links were vetoed";
    ASSERT_NE(f.run().tables(), nullptr);
    EXPECT_EQ(f.run().tables()->emailCount(), 2);
    EXPECT_TRUE(outputLines().contains(QStringLiteral("ended False")));
    // The dialog: "Run", the script filter, the samples while ScriptsDirectory is empty.
    ASSERT_EQ(prompter.fileDialogs.size(), 2u);
    EXPECT_EQ(prompter.fileDialogs[0].title, QStringLiteral("Run"));
    EXPECT_EQ(prompter.fileDialogs[0].defaultSuffix, QStringLiteral("SBS"));
    EXPECT_EQ(prompter.fileDialogs[0].filter, QStringLiteral("ZavrikScript files (*.SBS)|*.SBS"));
    EXPECT_EQ(f.recentScriptsRun().entries(), QStringList{file});

    ASSERT_TRUE(waitForScriptEnd());
    EXPECT_TRUE(f.isVisible()) << "the search ran in the main window";
    EXPECT_FALSE(editor().isVisible()) << "the editor goes once the run has ended";
}

TEST_F(MainFormScriptsTest, ScriptDialogsStartInTheScriptsDirectoryOrAtTheSamples) {
    sampleScripts = QStringLiteral("/usr/share/ornitrax/scripts");
    form().actions().scriptOpen->trigger();  // the dialog is cancelled
    reg.riScriptsDirectory.setText(scripts().string());
    form().actions().scriptRun->trigger();
    ASSERT_EQ(prompter.fileDialogs.size(), 2u);
    EXPECT_EQ(prompter.fileDialogs[0].title, QString());
    EXPECT_EQ(prompter.fileDialogs[0].directory, sampleScripts);
    EXPECT_EQ(prompter.fileDialogs[1].title, QStringLiteral("Run"));
    EXPECT_EQ(prompter.fileDialogs[1].directory, QString::fromStdString(scripts().string()));
    EXPECT_EQ(engine().FileName(), "") << "a cancelled dialog opens nothing";
}

// The two recent lists behave alike: most recent first, a chosen entry goes to the top,
// an entry whose file is gone says so and leaves the list; the lists are kept in their
// settings groups.
struct RecentCase {
    const char* name;
    QAction* App::MainActions::*command;
    App::TMostRecentUsedList& (App::TMainForm::*list)();
    QMenu* App::MainActions::*submenu;
    const char* group;
};

void PrintTo(const RecentCase& c, std::ostream* out) {
    *out << c.name;
}

class RecentScriptsTest : public MainFormScriptsTest,
                          public ::testing::WithParamInterface<RecentCase> {
protected:
    // Opens or runs a script through the command's file dialog, and sees it through.
    void choose(const QString& file) {
        prompter.openAnswers.push_back(file);
        (form().actions().*GetParam().command)->trigger();
        ASSERT_TRUE(waitForScriptEnd());
    }
    App::TMostRecentUsedList& list() { return (form().*GetParam().list)(); }
};

TEST_P(RecentScriptsTest, OrderAndFilesThatAreGone) {
    const QString a = abortingScript("a.SBS");
    const QString b = abortingScript("b.SBS");
    const QString c = abortingScript("c.SBS");
    const CloseWhenShown closer(editor());  // Open waits while the editor is shown
    QMenu* submenu = form().actions().*GetParam().submenu;

    Q_EMIT form().actions().scriptMenu->aboutToShow();
    EXPECT_FALSE(submenu->menuAction()->isEnabled()) << "an empty list";
    choose(a);
    choose(b);
    choose(a);
    EXPECT_EQ(list().entries(), (QStringList{a, b}));
    choose(c);
    ASSERT_EQ(list().items().size(), 3u);
    EXPECT_EQ(list().items()[2]->text(), QStringLiteral("&3 b.SBS"));
    Q_EMIT form().actions().scriptMenu->aboutToShow();
    EXPECT_TRUE(submenu->menuAction()->isEnabled());

    list().items()[2]->trigger();  // b again, from the list
    ASSERT_TRUE(waitForScriptEnd());
    EXPECT_EQ(engine().FileName(), b.toStdString());
    EXPECT_EQ(list().entries(), (QStringList{b, c, a}));

    std::filesystem::remove(a.toStdString());
    list().items()[2]->trigger();
    EXPECT_EQ(prompter.errors(), QStringList{QStringLiteral("File was deleted")});
    EXPECT_EQ(list().entries(), (QStringList{b, c}));
    EXPECT_EQ(engine().FileName(), b.toStdString()) << "nothing else happened";

    dropForm();
    const QString group = QString::fromLatin1(GetParam().group);
    EXPECT_EQ(mru.value(group, QStringLiteral("Total")), QStringLiteral("2"));
    EXPECT_EQ(mru.value(group, QStringLiteral("0")), b);
    EXPECT_EQ(mru.value(group, QStringLiteral("1")), c);
    EXPECT_EQ(list().entries(), (QStringList{b, c})) << "a new window reads them back";
}

INSTANTIATE_TEST_SUITE_P(
    BothLists, RecentScriptsTest,
    ::testing::Values(RecentCase{"Open", &App::MainActions::scriptOpen,
                                 &App::TMainForm::recentScriptsOpened,
                                 &App::MainActions::scriptReopen, "Script/Open/MRU"},
                      RecentCase{"Run", &App::MainActions::scriptRun,
                                 &App::TMainForm::recentScriptsRun, &App::MainActions::scriptRerun,
                                 "Script/Run/MRU"}),
    [](const ::testing::TestParamInfo<RecentCase>& info) { return std::string(info.param.name); });

TEST_F(MainFormScriptsTest, OpenShowsTheScriptInTheEditorInsteadOfTheWindow) {
    const QString file = abortingScript("shown.SBS");
    typeAddress(QStringLiteral("http://x.example/"));
    App::TMainForm& f = form();
    f.show();
    bool windowHidden = false;
    const CloseWhenShown closer(editor());
    prompter.openAnswers.push_back(file);
    // Inside the wait: the editor holds the script and the main window has stepped aside.
    QObject::connect(&engine(), &Scripting::TScriptEngine::changed, &f, [&] {
        QMetaObject::invokeMethod(
            &f, [&] { windowHidden = !f.isVisible(); }, Qt::QueuedConnection);
    });
    f.actions().scriptOpen->trigger();  // returns once the editor is hidden again
    EXPECT_EQ(closer.shown, 1);
    EXPECT_TRUE(windowHidden);
    EXPECT_TRUE(f.isVisible()) << "closing the editor brings the window back";
    EXPECT_EQ(engine().FileName(), file.toStdString());
    EXPECT_FALSE(engine().Run()) << "Open does not run";
    EXPECT_EQ(f.addressBox()->currentText(), QString()) << "the address box is emptied";
}

TEST_F(MainFormScriptsTest, ScriptCommandsAndStartWaitWhileAScriptRuns) {
    const QString file = writeScript("ask.SBS", std::string(kOnStart) +
                                                    "  MsgBox \"running\"\n"
                                                    "  Abort = True\nEnd Sub\n");
    abortingScript("other.SBS");
    App::TMainForm& f = form();
    const App::MainActions& a = f.actions();
    f.recentScriptsOpened().add(file);
    f.recentScriptsRun().add(file);
    struct Seen {
        bool edit, open, run, reopen, rerun, start;
    };
    auto look = [&] {
        Q_EMIT a.scriptMenu->aboutToShow();
        return Seen{a.scriptEdit->isEnabled(),
                    a.scriptOpen->isEnabled(),
                    a.scriptRun->isEnabled(),
                    a.scriptReopen->menuAction()->isEnabled(),
                    a.scriptRerun->menuAction()->isEnabled(),
                    a.refreshBtn->isEnabled()};
    };
    std::optional<Seen> during;
    editorPrompts.onMessage = [&](const QString&) {
        f.addressBox()->setEditText(QStringLiteral("http://x.example/"));
        during = look();
    };
    prompter.openAnswers.push_back(file);
    a.scriptRun->trigger();
    ASSERT_TRUE(during.has_value()) << "the script's MsgBox was not shown";
    EXPECT_FALSE(during->edit || during->open || during->run || during->reopen || during->rerun ||
                 during->start);
    ASSERT_TRUE(waitForScriptEnd());
    const Seen after = look();
    EXPECT_TRUE(after.edit && after.open && after.run && after.reopen && after.rerun &&
                after.start);

    // A named job keeps scripts away.
    prompter.saveAnswers.push_back(Dialogs::Answer::No);
    f.OpenRecentJob(QString::fromStdString(makeStoppedJob("named.swj").string()));
    ASSERT_FALSE(f.run().JobFileName().empty());
    const Seen named = look();
    EXPECT_FALSE(named.edit || named.open || named.run || named.reopen || named.rerun);
    EXPECT_TRUE(named.start);
}

TEST_F(MainFormScriptsTest, ClosingTheWindowEndsTheScriptWithoutShowingTheEditor) {
    serveSmallSite();
    const QString file = writeScript(
        "close.SBS", std::string(kOnStart) + "  RootUrl = \"" + siteA.url("/") + "\"\nEnd Sub\n");
    useSeedingKernel();
    prompter.openAnswers.push_back(file);
    prompter.saveChoices.push_back(std::nullopt);
    App::TMainForm& f = form();
    f.show();
    f.actions().scriptRun->trigger();
    ASSERT_TRUE(prompter.shown(QStringLiteral("Finished!")));
    ASSERT_TRUE(engine().Run()) << "the run ends a moment after its search";

    const ShowCounter editorShown(editor());
    bool endedWhileClosing = false;
    QObject::connect(&engine(), &Scripting::TScriptEngine::end, &f,
                     [&] { endedWhileClosing = f.run().ClosingScript(); });
    EXPECT_TRUE(f.close());
    EXPECT_TRUE(endedWhileClosing);
    EXPECT_FALSE(engine().Run());
    EXPECT_FALSE(f.run().ClosingScript());
    EXPECT_EQ(editorShown.shown, 0);
    EXPECT_FALSE(f.isVisible());

    // The scripted search's own end of the run comes later and finds nothing to do.
    bool scriptEnded = false;
    QObject::connect(&f.scriptedSearch(), &Scripting::ScriptedSearch::scriptEnded, &f,
                     [&] { scriptEnded = true; });
    ASSERT_TRUE(waitFor([&] { return scriptEnded; }));
    EXPECT_EQ(editorShown.shown, 0);
    EXPECT_FALSE(editor().isVisible());
}

// Closed from inside the script's own MsgBox: the script is told to end at once, and the
// window goes once the script's procedure has returned.
TEST_F(MainFormScriptsTest, ClosingFromInsideAScriptWaitsForItsProcedureToReturn) {
    const QString file = writeScript("inside.SBS", std::string(kOnStart) +
                                                       "  MsgBox \"close now\"\n"
                                                       "End Sub\n");
    App::TMainForm& f = form();
    f.show();
    std::optional<bool> closedInside;
    editorPrompts.onMessage = [&](const QString&) { closedInside = f.close(); };
    prompter.openAnswers.push_back(file);
    f.actions().scriptRun->trigger();
    ASSERT_TRUE(closedInside.has_value());
    EXPECT_FALSE(*closedInside) << "the script's procedure is still on the stack";
    EXPECT_FALSE(engine().Run());
    ASSERT_TRUE(waitFor([&f] { return !f.isVisible(); }));
    EXPECT_FALSE(editor().isVisible());
}

TEST_F(MainFormScriptsTest, TheEditorsUnsavedTextCanKeepTheWindowOpen) {
    App::TMainForm& f = form();
    f.show();
    const CloseWhenShown typeAndClose(
        editor(), [this] { editor().textEditor()->append(QStringLiteral("' a note\r\n")); });
    f.actions().scriptEdit->trigger();  // back once the editor has been closed by hand
    ASSERT_TRUE(f.isVisible());
    EXPECT_TRUE(editorPrompts.saveQuestions.isEmpty()) << "closing by hand only hides it";

    editorPrompts.saveAnswer = MacroEditing::SaveAnswer::Cancel;
    EXPECT_FALSE(f.close());
    EXPECT_EQ(editorPrompts.saveQuestions, QStringList{QStringLiteral("Unnamed")});
    EXPECT_TRUE(f.isVisible());
    editorPrompts.saveAnswer = MacroEditing::SaveAnswer::Discard;
    EXPECT_TRUE(f.close());
    EXPECT_EQ(editorPrompts.saveQuestions.size(), 2);
}

TEST_F(MainFormScriptsTest, AResumedJobGetsItsScriptBack) {
    serveSmallSite();
    const QString file = writeScript(
        "resume.SBS", std::string(kOnStart) + "  Debug.Print \"Restart \" & Restart\n" +
                          "  If Not Restart Then RootUrl = \"" + siteA.url("/") + "\"\nEnd Sub\n");
    useSeedingKernel();
    App::TMainForm& f = form();
    f.show();
    // The first search stops as soon as it runs.
    auto stopper = stopEachSearchAtOnce();
    prompter.openAnswers.push_back(file);
    f.actions().scriptRun->trigger();
    QObject::disconnect(stopper);
    ASSERT_TRUE(f.run().Unfinished());
    ASSERT_TRUE(waitForScriptEnd());

    // Start resumes, and the job's script comes back with Restart = True.
    prompter.confirmAnswers.push_back(true);       // resume the unfinished search
    prompter.saveChoices.push_back(std::nullopt);  // the list export offered at the end
    startAndWait();
    EXPECT_TRUE(prompter.shown(QStringLiteral("Finished!")));
    EXPECT_EQ(outputLines().filter(QStringLiteral("Restart")),
              (QStringList{QStringLiteral("Restart False"), QStringLiteral("Restart True")}));
    EXPECT_EQ(engine().FileName(), file.toStdString());
    EXPECT_TRUE(requested("/c.html")) << "the resumed search went on to the end";
    ASSERT_TRUE(waitForScriptEnd());
}

}  // namespace
