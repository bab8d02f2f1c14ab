// Start-up and closing: recovery of the autosave, the command line's job, the tips,
// the close question.

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QPushButton>

#include "app/tipform.h"
#include "engine/crawlrun.h"
#include "mainformfixture.h"

namespace {

using AppTest::MainFormFixture;

class MainFormStartUpTest : public MainFormFixture {};

// makeStoppedJob returns the path of a saved job that was stopped before it finished, and that
// path is what the recovered run must report as its job file.
TEST_F(MainFormStartUpTest, RecoveredAutosaveShowsMarkerAndKeepsJobName) {
    const auto job = makeStoppedJob("named.swj");
    // A job saved under its own name, then autosaved: the autosave keeps the name.
    std::filesystem::copy_file(job, dataPath("autosaved.swj"));
    // Exactly one yes is queued, and the next check requires the recovery question to be the only
    // question asked.
    prompter.confirmAnswers.push_back(true);
    form().startUp({});
    EXPECT_EQ(prompter.questions,
              QStringList({QStringLiteral(
                  "Confirm: Ornitrax has detected a recoverable search.  Recover?")}));
    // The title carries the job's own name plus the recovered marker, and the trailing spaces are
    // part of the expected text.
    EXPECT_EQ(form().windowTitle(), QStringLiteral("Ornitrax - [named.swj] (RECOVERED)    "));
    EXPECT_EQ(form().run().JobFileName(), job.string());
    // Recovery loads the unfinished job but leaves it stopped; it is not resumed by itself.
    EXPECT_TRUE(form().run().Unfinished());
    EXPECT_FALSE(form().run().running());
}

TEST_F(MainFormStartUpTest, DeclinedRecoveryGivesEmptyJobAndExitDeletesAutosave) {
    makeStoppedJob("named.swj");
    std::filesystem::copy_file(scratch("named.swj"), dataPath("autosaved.swj"));
    prompter.confirmAnswers.push_back(false);
    form().startUp({});
    // Declining leaves no tables loaded, so the form starts with an empty, unnamed job.
    EXPECT_EQ(form().run().tables(), nullptr);
    EXPECT_EQ(form().windowTitle(), QStringLiteral("Ornitrax - [Unnamed Job]     "));
    // Destroying the form runs its exit path, which removes the autosave even though the recovery
    // was declined.
    dropForm();
    EXPECT_FALSE(std::filesystem::exists(dataPath("autosaved.swj")));
}

// Runs once with each setting of riStartJobImmeadiately; in both cases a job named on the command
// line must start exactly once and finish.
TEST_F(MainFormStartUpTest, CommandLineJobResumesOnce) {
    for (const char* immediately : {"false", "true"}) {
        SCOPED_TRACE(immediately);
        const auto job = makeStoppedJob(std::string("cmd-") + immediately + ".swj");
        reg.riStartJobImmeadiately.setText(immediately);
        // The nullopt answers the save dialog for the list export at the end of the job as if
        // cancelled.
        prompter.saveChoices.push_back(std::nullopt);  // the list export at the end
        int runs = 0;
        // Counts only changes to running, so one start gives runs == 1 whatever stops follow.
        QObject::connect(&form(), &App::TMainForm::runningChanged,
                         [&runs](bool running) { runs += running ? 1 : 0; });
        form().startUp(QString::fromStdString(job.string()));
        EXPECT_EQ(runs, 1);
        EXPECT_TRUE(prompter.shown(QStringLiteral("Finished!")));
        EXPECT_FALSE(form().run().Unfinished());
        EXPECT_TRUE(prompter.errors().isEmpty()) << prompter.errors().join('|').toStdString();
        // A fresh form is built on the next pass, and the message list is cleared so the Finished!
        // check cannot see the earlier pass's message.
        dropForm();
        prompter.messages.clear();
    }
}

TEST_F(MainFormStartUpTest, MissingCommandLineJobGivesErrorAndEmptyJob) {
    const QString missing = QString::fromStdString(scratch("missing.swj").string());
    form().startUp(missing);
    ASSERT_EQ(prompter.messages.size(), 1u);
    // The message quotes the full path it was given between double quotes.
    EXPECT_EQ(prompter.messages[0].text, QStringLiteral("File not found \"") + missing + '"');
    EXPECT_EQ(prompter.messages[0].caption, QStringLiteral("Ornitrax"));
    EXPECT_EQ(form().run().tables(), nullptr);
    EXPECT_FALSE(form().run().running());
    EXPECT_EQ(form().windowTitle(), QStringLiteral("Ornitrax - [Unnamed Job]     "));
}

TEST_F(MainFormStartUpTest, TipsSwitchedOffAreSavedAtOnce) {
    reg.riShowTipOfTheDay.setText("true");
    reg.apply();
    int shown = 0;
    // The hook stands in for the modal exec: it ticks the don't-show box, presses OK and hands
    // back the dialog's result.
    prompter.onExec = [&shown](QDialog& dialog) {
        ++shown;
        auto& tips = dynamic_cast<App::TTipForm&>(dialog);
        // The box starts unticked because ShowTipOfTheDay was set to true above.
        EXPECT_FALSE(tips.notShowAtStart());
        tips.notShowCheckBox()->setChecked(true);
        tips.okButton()->click();
        return tips.result();
    };
    form().showTipsAtStartUp();
    EXPECT_EQ(shown, 1);
    // Stored already, not only at exit.
    const Store::SettingsKey key{"Auto", "ShowTipOfTheDay"};
    // The setting store already holds false right after the dialog closes, with no exit needed.
    EXPECT_EQ(settings->values[key], "false");
    form().showTipsAtStartUp();
    // The second call finds the setting false and opens no dialog, so the count stays at 1.
    EXPECT_EQ(shown, 1) << "the next start skips the tips";
}

TEST_F(MainFormStartUpTest, CloseAsksToSaveAndCancelKeepsWindow) {
    serveHangingSite();
    App::TMainForm& f = form();
    // The search is stopped while unfinished, which is what makes closing ask whether to save.
    stopEachSearchAtOnce();
    typeAddress(QString::fromStdString(siteA.url("/")));
    startAndWait();
    prompter.saveAnswers.push_back(Dialogs::Answer::Cancel);
    QCloseEvent cancelled;
    QCoreApplication::sendEvent(&f, &cancelled);
    // Cancel leaves the close event ignored, so the window stays open.
    EXPECT_FALSE(cancelled.isAccepted());
    prompter.saveAnswers.push_back(Dialogs::Answer::No);
    QCloseEvent closing;
    QCoreApplication::sendEvent(&f, &closing);
    // No closes without saving, and the event is accepted.
    EXPECT_TRUE(closing.isAccepted());
    // No prompt appeared beyond the two scripted save answers.
    EXPECT_TRUE(prompter.unexpected.isEmpty());
}

}  // namespace
