// Jobs from the window: new, open, save, save as, recent jobs, the save question, and
// what a damaged file leaves behind.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QTest>
#include <chrono>
#include <fstream>

#include "app/emaillistbox.h"
#include "app/mostrecentusedlist.h"
#include "app/visitedpagesmodel.h"
#include "engine/crawlrun.h"
#include "engine/dmdbf.h"
#include "mainformfixture.h"

namespace {

using AppTest::MainFormFixture;

// Adds a helper that leaves the window holding a stopped, unsaved search, and the exact texts of
// the two questions that Start can ask about such a job.
class MainFormJobsTest : public MainFormFixture {
protected:
    // A search of the small site stopped as soon as it started: JobUnsaved and
    // Unfinished, in the window under test.
    void stoppedSearch() {
        serveSmallSite();
        App::TMainForm& f = form();
        // The stopping connection outlives this helper; a test that starts again must disconnect
        // the window's runningChanged slots first.
        stopEachSearchAtOnce();
        typeAddress(QString::fromStdString(siteA.url("/")));
        startAndWait();
        ASSERT_TRUE(f.run().JobUnsaved());
        ASSERT_TRUE(f.run().Unfinished());
    }
    const QString kSaveQuestion =
        QStringLiteral("Save Current Job: Would you like to save the current job to resume later?");
    const QString kResumeQuestion =
        QStringLiteral("Confirm: Would you like to resume the unfinished search?");
};

TEST_F(MainFormJobsTest, TypingAfterStopStartsNewSearchAskingToSaveFirst) {
    stoppedSearch();
    App::TMainForm& f = form();
    // The stopper's context object is the window, so disconnecting every slot with that receiver
    // removes it, and this second search runs to the end.
    QObject::disconnect(&f, &App::TMainForm::runningChanged, &f, nullptr);
    typeAddress(QString::fromStdString(siteA.url("/a.html")));
    // Only the questions asked from here on are checked.
    prompter.questions.clear();
    // No to saving the stopped job before the new search replaces it.
    prompter.saveAnswers.push_back(Dialogs::Answer::No);
    prompter.saveChoices.push_back(std::nullopt);  // the list export at the end
    startAndWait();
    ASSERT_FALSE(prompter.questions.isEmpty());
    EXPECT_EQ(prompter.questions.front(), kSaveQuestion);
    // A newly typed address means a new search, so the resume offer must not appear.
    EXPECT_FALSE(prompter.questions.contains(kResumeQuestion));
    EXPECT_TRUE(prompter.unexpected.isEmpty()) << prompter.unexpected.join('|').toStdString();
    // The new search finished on the typed address instead of resuming the old job.
    EXPECT_FALSE(f.run().Unfinished());
    EXPECT_EQ(f.run().address(), siteA.url("/a.html"));
}

TEST_F(MainFormJobsTest, StartWithoutTypingOffersToResume) {
    stoppedSearch();
    App::TMainForm& f = form();
    QObject::disconnect(&f, &App::TMainForm::runningChanged, &f, nullptr);
    prompter.questions.clear();
    // Yes to resuming. With the address untouched, this is the only question Start asks.
    prompter.confirmAnswers.push_back(true);
    prompter.saveChoices.push_back(std::nullopt);
    startAndWait();
    EXPECT_EQ(prompter.questions, QStringList({kResumeQuestion}));
    EXPECT_TRUE(prompter.shown(QStringLiteral("Finished!")));
}

TEST_F(MainFormJobsTest, CancelledSaveAsAbandonsNewJob) {
    stoppedSearch();
    App::TMainForm& f = form();
    // Yes to saving, then Cancel in the save-as dialog: the new job is abandoned, and the old job
    // and its address stay.
    prompter.saveAnswers.push_back(Dialogs::Answer::Yes);
    prompter.saveChoices.push_back(std::nullopt);  // Cancel in the save-as dialog
    f.actions().newJob->trigger();
    EXPECT_NE(f.run().tables(), nullptr) << "the current job stays";
    EXPECT_TRUE(f.run().JobUnsaved());
    EXPECT_EQ(f.addressBox()->currentText(), QString::fromStdString(siteA.url("/")));
    EXPECT_TRUE(prompter.errors().isEmpty());

    // This time No: the job is dropped unsaved, and the window falls back to an empty address and
    // an unnamed job.
    prompter.saveAnswers.push_back(Dialogs::Answer::No);
    f.actions().newJob->trigger();
    EXPECT_EQ(f.run().tables(), nullptr);
    EXPECT_EQ(f.addressBox()->currentText(), QString());
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Ornitrax - [Unnamed Job]     "));
}

TEST_F(MainFormJobsTest, SaveAsThenOpenFromRecentList) {
    stoppedSearch();
    App::TMainForm& f = form();
    const QString file = QString::fromStdString(scratch("first.swj").string());
    prompter.saveAnswers.push_back(Dialogs::Answer::Yes);
    // Filter index 1 is the job filter; the file then appears both on disk and as the sole
    // recent-jobs entry.
    prompter.saveChoices.push_back(Dialogs::SaveChoice{file, 1});
    f.actions().newJob->trigger();  // Yes: save as, then the new job
    EXPECT_TRUE(std::filesystem::exists(scratch("first.swj")));
    EXPECT_EQ(f.run().tables(), nullptr);
    ASSERT_EQ(f.recentJobs().entries(), QStringList({file}));
    const Dialogs::FileDialogSetup& setup = prompter.fileDialogs.back();
    EXPECT_EQ(setup.defaultSuffix, QStringLiteral("swj"));
    EXPECT_EQ(setup.filter, QStringLiteral("Ornitrax Jobs (*.swj)|*.swj"));

    // The recent entry sits after "S&top" in the File menu and opens the job.
    const QList<QAction*> items = f.actions().fileMenu->actions();
    // At least 11 items are needed, because the first recent entry is expected at index 10.
    ASSERT_GT(items.size(), 10);
    EXPECT_EQ(items[8], f.actions().stop);
    EXPECT_TRUE(items[9]->isSeparator());
    // Recent entries are numbered from 1 with an accelerator and show only the file name, not its
    // directory.
    EXPECT_EQ(items[10]->text(), QStringLiteral("&1 first.swj"));
    items[10]->trigger();
    ASSERT_NE(f.run().tables(), nullptr);
    // Opening the saved file restores the interrupted job, its name in the title and its start
    // address.
    EXPECT_TRUE(f.run().Unfinished());
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Ornitrax - [first.swj]     "));
    EXPECT_EQ(f.addressBox()->currentText(), QString::fromStdString(siteA.url("/")));
    EXPECT_TRUE(prompter.errors().isEmpty()) << prompter.errors().join('|').toStdString();
}

TEST_F(MainFormJobsTest, MissingRecentJobSaysFileNotFound) {
    App::TMainForm& f = form();
    const QString gone = QString::fromStdString(scratch("gone.swj").string());
    // The entry points at a file that was never written.
    f.recentJobs().add(gone);
    f.recentJobs().items()[0]->trigger();
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].caption, QStringLiteral("Ornitrax"));
    EXPECT_EQ(prompter.messages[0].text, QStringLiteral("File not found: ") + gone);
}

TEST_F(MainFormJobsTest, DamagedJobFromMenuLeavesConsistentIdleWindow) {
    stoppedSearch();
    App::TMainForm& f = form();
    {
        std::ofstream out(scratch("damaged.swj"), std::ios::binary);
        // Content that is not a job file, written in binary so it is stored byte for byte.
        out << "this is not a job file at all";
    }
    // No to saving the stopped job, then the damaged file is chosen in the open dialog.
    prompter.saveAnswers.push_back(Dialogs::Answer::No);
    prompter.openAnswers.push_back(QString::fromStdString(scratch("damaged.swj").string()));
    f.actions().openJob->trigger();
    ASSERT_EQ(prompter.errors().size(), 1);
    EXPECT_EQ(prompter.messages.back().caption, QStringLiteral("Ornitrax"));
    // Counting the exact question shows that the window's save prompt is not repeated when the
    // engine drops the job.
    EXPECT_EQ(prompter.questions.count(
                  QStringLiteral("Save Current Job: Would you like to save the current job to "
                                 "resume later?")),
              1)
        << "asked once, not again by the engine";
    // After the failed open the window must be fully reset: no tables, nothing running, empty
    // lists and counters, Stop disabled and the address box usable.
    EXPECT_EQ(f.run().tables(), nullptr);
    EXPECT_FALSE(f.run().running());
    EXPECT_EQ(f.visitedPages().rowCount(), 0);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Ornitrax - [Unnamed Job]     "));
    EXPECT_EQ(f.statusText(1), QStringLiteral("URLs Visited: 0"));
    EXPECT_EQ(f.statusText(3), QStringLiteral("E-mails: 0"));
    EXPECT_FALSE(f.actions().stopBtn->isEnabled());
    EXPECT_TRUE(f.addressBox()->isEnabled());
    // The File menu updates its actions only as it is about to show, so this signal is emitted
    // before checking Save.
    Q_EMIT f.actions().fileMenu->aboutToShow();
    EXPECT_FALSE(f.actions().saveJob->isEnabled());
}

TEST_F(MainFormJobsTest, OpenedJobListsLastHundredAddressesAndTruncatedRows) {
    App::TMainForm& f = form();
    // A job with 150 addresses and one visited URL of 150 characters.
    const std::string longUrl = "http://h.example/" + std::string(133, 'p');
    f.run().setAddress("http://h.example/");
    // Creates the job's tables without the window's save question, so the test can fill them
    // directly.
    ASSERT_TRUE(f.run().PrepareNewSearch(false));
    f.run().tables()->AddVisited(longUrl, Engine::FetchStatus::Done, 2, 1);
    f.run().tables()->CloseTables();
    for (int i = 1; i <= 150; ++i)
        ASSERT_TRUE(f.run().AddEmail("m" + std::to_string(i) + "@h.example"));
    f.run().SaveJob(scratch("many.swj"));
    prompter.openAnswers.push_back(QString::fromStdString(scratch("many.swj").string()));
    f.actions().openJob->trigger();
    ASSERT_TRUE(prompter.errors().isEmpty()) << prompter.errors().join('|').toStdString();
    // Of the 150 addresses only the last 100 are listed: m1 through m50 are left out, so the list
    // begins at m51.
    ASSERT_EQ(f.emailList()->count(), 100);
    EXPECT_EQ(f.emailList()->addresses().front(), QStringLiteral("m51@h.example"));
    EXPECT_EQ(f.statusText(3), QStringLiteral("E-mails: 150"));
    // The last address in the table's address order, not the last one stored.
    EXPECT_EQ(f.statusText(4), QStringLiteral("Last E-mail: m9@h.example"));
    ASSERT_EQ(f.visitedPages().rowCount(), 1);
    // The visited row shows only the first 100 of the URL's 150 characters.
    EXPECT_EQ(f.visitedPages().urlAt(0), QString::fromStdString(longUrl.substr(0, 100)));
    EXPECT_TRUE(f.actions().saveAsBtn->isEnabled());
    // The 101st new address pushes the top one out.
    f.emailFound("late@h.example");
    EXPECT_EQ(f.emailList()->count(), 100);
    EXPECT_EQ(f.emailList()->addresses().front(), QStringLiteral("m52@h.example"));
}

// The chosen filter index decides the format, and the file name's extension does not.
TEST_F(MainFormJobsTest, SaveListFilterDecidesFormat) {
    App::TMainForm& f = form();
    f.run().setAddress("http://h.example/");
    ASSERT_TRUE(f.run().PrepareNewSearch(false));
    f.run().tables()->CloseTables();
    ASSERT_TRUE(f.run().AddEmail("a@h.example"));
    ASSERT_TRUE(f.run().AddEmail("b@h.example"));
    struct Case {
        int filter;
        const char* name;
        std::string expected;
    } cases[] = {
        {2, "typed.csv", "a@h.example\r\nb@h.example\r\n"},
        {3, "list.txt", "Email\r\n\"a@h.example\"\r\n\"b@h.example\"\r\n"},
    };
    for (const Case& c : cases) {
        prompter.saveChoices.push_back(
            Dialogs::SaveChoice{QString::fromStdString(scratch(c.name).string()), c.filter});
        f.actions().saveAsBtn->trigger();
        EXPECT_EQ(DbfTest::readFile(scratch(c.name).string()), c.expected) << c.name;
    }
    // The dialog setup is the same for each export: title, default suffix dbf, and three filters
    // in the order DBF, Text, CSV.
    const Dialogs::FileDialogSetup& setup = prompter.fileDialogs.back();
    EXPECT_EQ(setup.title, QStringLiteral("Save list as"));
    EXPECT_EQ(setup.defaultSuffix, QStringLiteral("dbf"));
    EXPECT_EQ(setup.filter, QStringLiteral("DBF list (*.dbf)|*.dbf|Text list (*.txt)|*.txt|Comma "
                                           "Separated Variables (*.csv)|*.csv"));
    // Cancel does nothing.
    prompter.saveChoices.push_back(std::nullopt);
    f.actions().saveList->trigger();
    EXPECT_TRUE(prompter.errors().isEmpty());
}

}  // namespace

namespace {

class MainFormSaveTest : public AppTest::MainFormFixture {};

// A named job saves to its own file without a dialog and drops the autosave.
TEST_F(MainFormSaveTest, SaveJobWritesTheJobsOwnFile) {
    // The job is saved by a separate engine run before the window exists, so the window only opens
    // it.
    const auto job = makeStoppedJob("own.swj");
    const auto before = std::filesystem::last_write_time(job);
    App::TMainForm& f = form();
    f.OpenRecentJob(QString::fromStdString(job.string()));
    ASSERT_EQ(f.run().JobFileName(), job.string());
    { std::ofstream(dataPath("autosaved.swj")) << "stale"; }
    // The file's time is set back an hour, so the rewrite can be detected even with coarse
    // file-system timestamps.
    std::filesystem::last_write_time(job, before - std::chrono::hours(1));
    f.actions().saveJob->trigger();
    EXPECT_TRUE(prompter.fileDialogs.empty()) << "no dialog for a named job";
    // The job's own file was rewritten in place, with no dialog.
    EXPECT_GT(std::filesystem::last_write_time(job), before - std::chrono::hours(1));
    EXPECT_FALSE(std::filesystem::exists(dataPath("autosaved.swj")));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Ornitrax - [own.swj]     "));
    EXPECT_TRUE(prompter.errors().isEmpty()) << prompter.errors().join('|').toStdString();
}

TEST_F(MainFormSaveTest, CtrlSSavesTheList) {
    App::TMainForm& f = form();
    // The window is shown and made active so that the Ctrl+S shortcut reaches it.
    f.show();
    QApplication::setActiveWindow(&f);
    f.run().setAddress("http://h.example/");
    ASSERT_TRUE(f.run().PrepareNewSearch(false));
    f.run().tables()->CloseTables();
    ASSERT_TRUE(f.run().AddEmail("a@h.example"));
    prompter.saveChoices.push_back(
        Dialogs::SaveChoice{QString::fromStdString(scratch("keys.txt").string()), 2});
    QTest::keyClick(&f, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(DbfTest::readFile(scratch("keys.txt").string()), "a@h.example\r\n");
}

}  // namespace

namespace {

class MainFormNewSearchTest : public AppTest::MainFormFixture {};

// A new search replaces the opened job: the title says so while it runs.
TEST_F(MainFormNewSearchTest, NewSearchFromNamedJobRunsAsUnnamed) {
    // Opening a named job first makes the title show its file name, which the new search must then
    // replace.
    const auto job = makeStoppedJob("named.swj");
    App::TMainForm& f = form();
    f.OpenRecentJob(QString::fromStdString(job.string()));
    ASSERT_EQ(f.windowTitle(), QStringLiteral("Ornitrax - [named.swj]     "));
    typeAddress(QString::fromStdString(siteA.url("/b.html")));
    QString titleWhileRunning;
    // The title is captured when running turns true, while the new search is in progress.
    QObject::connect(&f, &App::TMainForm::runningChanged, &f, [&](bool running) {
        if (running)
            titleWhileRunning = f.windowTitle();
    });
    // Cancels the list export the window offers once the search has finished.
    prompter.saveChoices.push_back(std::nullopt);  // the list export at the end
    startAndWait();
    EXPECT_EQ(titleWhileRunning, QStringLiteral("Ornitrax - [Unnamed Job]     "));
    EXPECT_TRUE(prompter.unexpected.isEmpty()) << prompter.unexpected.join('|').toStdString();
}

}  // namespace
