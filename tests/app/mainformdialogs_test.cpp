// The window's dialogs: the options pages from the menu and what OK applies, the Search
// Wizard and its start-now, the getting-started dialog at start-up and its choices, and
// the data directory the window keeps to itself. Each modal dialog is driven inside the
// fake prompter's exec, the way a user would click through it.

#include <unistd.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <fstream>

#include "app/emaillistbox.h"
#include "app/mostrecentusedlist.h"
#include "app/tipform.h"
#include "app/visitedpagesmodel.h"
#include "cli/clirunner.h"
#include "engine/crawlrun.h"
#include "mainformfixture.h"
#include "platform/datadirlock.h"
#include "platform/rasconnection.h"
#include "scripthost/scriptengine.h"
#include "store/listfiles.h"
#include "ui/macroeditor.h"
#include "ui/tformgetstarted.h"
#include "ui/tformwizard.h"
#include "ui/tfrmopcoes.h"

namespace {

using AppTest::MainFormFixture;

template <typename T = QWidget>
T* child(QDialog& dialog, const char* name) {
    T* found = dialog.findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Presses the dialog's OK or Cancel and hands back how it ended.
int press(QDialog& dialog, QDialogButtonBox::StandardButton which) {
    auto* box = dialog.findChild<QDialogButtonBox*>();
    EXPECT_NE(box, nullptr);
    if (box != nullptr && box->button(which) != nullptr)
        box->button(which)->click();
    return dialog.result();
}

class MainFormDialogsTest : public MainFormFixture {
protected:
    // The next modal dialog must be of type T; `drive` clicks through it and returns how
    // it ended. Any further dialog is rejected unseen and counted as unexpected.
    template <typename T>
    void expectDialog(std::function<int(T&)> drive) {
        prompter.onExec = [this, drive](QDialog& dialog) {
            // Copies first: replacing onExec ends this closure and its captures.
            const std::function<int(T&)> run = drive;
            MainFormDialogsTest* self = this;
            self->prompter.onExec = [self](QDialog& more) {
                self->unexpectedDialogs << more.metaObject()->className();
                return int(QDialog::Rejected);
            };
            auto* typed = dynamic_cast<T*>(&dialog);
            EXPECT_NE(typed, nullptr) << dialog.metaObject()->className();
            if (typed == nullptr)
                return int(QDialog::Rejected);
            dialog.show();
            return run(*typed);
        };
    }

    // A finished search of the small site: a job with four visited pages and five
    // addresses, listed in the window.
    void finishedSearch() {
        serveSmallSite();
        typeAddress(QString::fromStdString(siteA.url("/")));
        prompter.saveChoices.push_back(std::nullopt);  // the list export offered at the end
        startAndWait();
        ASSERT_NE(form().run().tables(), nullptr);
        ASSERT_EQ(form().visitedPages().rowCount(), 4);
    }

    // Drives the wizard: the URL, then Next to the end, then "&Finish!".
    static int finishWizard(Dialogs::TFormWizard& wizard, const QString& url, bool startNow) {
        auto* next = child<QPushButton>(wizard, "btNext");
        next->click();  // Welcome -> URL
        child<QLineEdit>(wizard, "edURL")->setText(url);
        while (wizard.currentPage() < Dialogs::kWizardPageCount - 1)
            next->click();
        child<QCheckBox>(wizard, "cbRun")->setChecked(startNow);
        next->click();
        return wizard.result();
    }

    QStringList unexpectedDialogs;  // class names of dialogs nobody expected
};

TEST_F(MainFormDialogsTest, EachOptionsItemOpensItsPage) {
    const App::MainActions& a = form().actions();
    for (int i = 0; i < Dialogs::kOptionsPageCount; ++i) {
        int shownPage = -1;
        bool hangupEnabled = false;
        expectDialog<Dialogs::TfrmOpcoes>([&](Dialogs::TfrmOpcoes& dialog) {
            shownPage = dialog.currentPage();
            hangupEnabled = child<QCheckBox>(dialog, "chAutoHangup")->isEnabled();
            return press(dialog, QDialogButtonBox::Cancel);
        });
        a.options[i]->trigger();
        EXPECT_EQ(shownPage, i) << a.options[i]->text().toStdString();
        EXPECT_EQ(hangupEnabled, Platform::RasAvailable());
    }
    EXPECT_TRUE(unexpectedDialogs.isEmpty());
    EXPECT_TRUE(prompter.errors().isEmpty()) << prompter.errors().join('|').toStdString();
}

TEST_F(MainFormDialogsTest, OkReplacesTheWindowsListsAndCancelKeepsThem) {
    Store::saveListFile(dataPath("incURL.dat"), {"*.old.example*"});
    App::TMainForm& f = form();
    ASSERT_EQ(f.patternLists().incUrl, Store::StringList{"*.old.example*"});
    auto addVisitPattern = [](Dialogs::TfrmOpcoes& dialog, const char* pattern) {
        child<QLineEdit>(dialog, "edPattern")->setText(QLatin1String(pattern));
        child<QPushButton>(dialog, "lbVisitAdd")->click();
    };

    expectDialog<Dialogs::TfrmOpcoes>([&](Dialogs::TfrmOpcoes& dialog) {
        addVisitPattern(dialog, "*.cancelled.example*");
        return press(dialog, QDialogButtonBox::Cancel);
    });
    f.actions().options[10]->trigger();  // "&URL Selection..."
    EXPECT_EQ(f.patternLists().incUrl, Store::StringList{"*.old.example*"});
    EXPECT_EQ(Store::loadListFile(dataPath("incURL.dat")), Store::StringList{"*.old.example*"});

    expectDialog<Dialogs::TfrmOpcoes>([&](Dialogs::TfrmOpcoes& dialog) {
        addVisitPattern(dialog, "*.new.example*");
        return press(dialog, QDialogButtonBox::Ok);
    });
    f.actions().options[10]->trigger();
    const Store::StringList both = {"*.new.example*", "*.old.example*"};
    EXPECT_EQ(f.patternLists().incUrl, both) << "the list the next search filters with";
    EXPECT_EQ(Store::loadListFile(dataPath("incURL.dat")), both);
    EXPECT_TRUE(prompter.errors().isEmpty()) << prompter.errors().join('|').toStdString();
}

// The Screen page: a clicked box is applied on OK (the e-mail list hidden and emptied,
// then shown and filled from the job; the job's pages unlisted, then listed again from
// its table) and not at all on Cancel.
TEST_F(MainFormDialogsTest, ScreenOptionsApplyOnOkOnly) {
    finishedSearch();
    App::TMainForm& f = form();
    ASSERT_TRUE(f.emailPanel()->isVisibleTo(&f));
    ASSERT_EQ(f.emailList()->count(), 5);
    auto clickBoth = [](QDialogButtonBox::StandardButton which) {
        return std::function<int(Dialogs::TfrmOpcoes&)>([which](Dialogs::TfrmOpcoes& dialog) {
            child<QCheckBox>(dialog, "chShowEmailsList")->click();
            child<QCheckBox>(dialog, "chShowVisitedUrls")->click();
            return press(dialog, which);
        });
    };
    QAction* screen = f.actions().options[9];  // "Sc&reen..."

    expectDialog<Dialogs::TfrmOpcoes>(clickBoth(QDialogButtonBox::Cancel));
    screen->trigger();
    EXPECT_TRUE(f.emailPanel()->isVisibleTo(&f));
    EXPECT_EQ(f.emailList()->count(), 5);
    EXPECT_EQ(f.visitedPages().rowCount(), 4);
    EXPECT_TRUE(reg.riShowEmailList.asBoolean());
    EXPECT_TRUE(reg.riShowVisitedUrls.asBoolean());

    expectDialog<Dialogs::TfrmOpcoes>(clickBoth(QDialogButtonBox::Ok));
    screen->trigger();
    EXPECT_FALSE(reg.riShowEmailList.asBoolean());
    EXPECT_FALSE(reg.riShowVisitedUrls.asBoolean());
    EXPECT_FALSE(f.emailPanel()->isVisibleTo(&f));
    EXPECT_EQ(f.emailList()->count(), 0);
    EXPECT_EQ(f.visitedPages().rowCount(), 0);

    expectDialog<Dialogs::TfrmOpcoes>(clickBoth(QDialogButtonBox::Ok));
    screen->trigger();
    EXPECT_TRUE(f.emailPanel()->isVisibleTo(&f));
    EXPECT_EQ(f.emailList()->count(), 5) << "filled from the job's table";
    ASSERT_EQ(f.visitedPages().rowCount(), 4) << "listed again from the visited table";
    EXPECT_EQ(f.visitedPages().urlAt(0), QString::fromStdString(siteA.url("/")));
    EXPECT_TRUE(unexpectedDialogs.isEmpty());
    EXPECT_TRUE(prompter.errors().isEmpty()) << prompter.errors().join('|').toStdString();
}

// "&Clear Address List" empties the box's history at once, Cancel or not, and the empty
// history is what the window leaves in "mruurl.dat".
TEST_F(MainFormDialogsTest, ClearAddressListActsAtOnce) {
    Store::saveListFile(dataPath("mruurl.dat"), {"http://one.example/", "http://two.example/"});
    App::TMainForm& f = form();
    ASSERT_EQ(f.addressBox()->count(), 2);
    expectDialog<Dialogs::TfrmOpcoes>([&f](Dialogs::TfrmOpcoes& dialog) {
        child<QPushButton>(dialog, "btClearAddressList")->click();
        EXPECT_EQ(f.addressBox()->count(), 0) << "before the dialog closes";
        return press(dialog, QDialogButtonBox::Cancel);
    });
    f.actions().options[8]->trigger();  // "&General..."
    EXPECT_TRUE(f.addressHistory().empty());
    dropForm();
    EXPECT_TRUE(Store::loadListFile(dataPath("mruurl.dat")).empty());
}

// The window's history is the store's: the same rules as ornitrax-cli's (trimmed, a case
// variant moves up keeping its spelling, AddressListLength bounds it).
TEST_F(MainFormDialogsTest, AddressHistoryFollowsTheStoresRules) {
    Store::saveListFile(dataPath("mruurl.dat"), {"http://a.example/", "HTTP://B.example/"});
    reg.riAddressListLength.setAsInteger(2);
    App::TMainForm& f = form();
    f.startUrlAccepted("  http://b.example/ ");
    EXPECT_EQ(f.addressHistory(),
              (std::vector<std::string>{"HTTP://B.example/", "http://a.example/"}));
    f.startUrlAccepted("http://c.example/");
    EXPECT_EQ(f.addressHistory(),
              (std::vector<std::string>{"http://c.example/", "HTTP://B.example/"}));
    EXPECT_EQ(f.addressBox()->count(), 2);
    dropForm();
    EXPECT_EQ(Store::loadListFile(dataPath("mruurl.dat")),
              (Store::StringList{"http://c.example/", "HTTP://B.example/"}));
}

// Finished with "&Start searching now": the wizard's settings hold, and the search runs
// on its URL as Start runs one, the save question first.
TEST_F(MainFormDialogsTest, WizardStartNowStartsANewSearchOnItsUrl) {
    serveSmallSite();
    App::TMainForm& f = form();
    // An interrupted, unsaved search of another address.
    stopEachSearchAtOnce();
    typeAddress(QString::fromStdString(siteA.url("/b.html")));
    startAndWait();
    ASSERT_TRUE(f.run().JobUnsaved());
    QObject::disconnect(&f, &App::TMainForm::runningChanged, &f, nullptr);

    const QString url = QString::fromStdString(siteA.url("/"));
    expectDialog<Dialogs::TFormWizard>(
        [&url](Dialogs::TFormWizard& wizard) { return finishWizard(wizard, url, true); });
    prompter.questions.clear();
    prompter.saveAnswers.push_back(Dialogs::Answer::No);
    prompter.saveChoices.push_back(std::nullopt);  // the list export at the end
    bool ran = false;
    QObject::connect(&f, &App::TMainForm::runningChanged, [&ran](bool running) { ran |= running; });
    f.actions().searchWizard->trigger();  // returns when the search has ended

    EXPECT_TRUE(ran);
    ASSERT_FALSE(prompter.questions.isEmpty());
    EXPECT_EQ(prompter.questions.front(),
              QStringLiteral("Save Current Job: Would you like to save the current job to "
                             "resume later?"));
    EXPECT_TRUE(prompter.shown(QStringLiteral("Finished!")));
    EXPECT_EQ(f.run().address(), url.toStdString());
    EXPECT_EQ(f.addressHistory().front(), url.toStdString());
    // The wizard's defaults: .edu, .gov, .org, .mil, .net and *spam* kept out.
    EXPECT_EQ(f.patternLists().exclude,
              (Store::StringList{"*.edu", "*.gov", "*.org", "*.mil", "*.net", "*spam*"}));
    EXPECT_TRUE(f.patternLists().segments.empty());
    EXPECT_FALSE(reg.riRestrictToLevels.asBoolean());
    EXPECT_TRUE(prompter.unexpected.isEmpty()) << prompter.unexpected.join('|').toStdString();
    EXPECT_TRUE(unexpectedDialogs.isEmpty());
}

TEST_F(MainFormDialogsTest, WizardWithoutStartNowOnlyFillsTheAddressBox) {
    App::TMainForm& f = form();
    expectDialog<Dialogs::TFormWizard>([](Dialogs::TFormWizard& wizard) {
        return finishWizard(wizard, QStringLiteral("http://wizard.example/"), false);
    });
    f.actions().searchWizard->trigger();
    EXPECT_EQ(f.addressBox()->currentText(), QStringLiteral("http://wizard.example/"));
    EXPECT_TRUE(f.actions().refreshBtn->isEnabled());
    EXPECT_EQ(f.run().tables(), nullptr) << "no search ran";

    // Leaving the wizard changes nothing.
    prompter.confirmAnswers.push_back(true);  // "Do you really want to leave...?"
    expectDialog<Dialogs::TFormWizard>([](Dialogs::TFormWizard& wizard) {
        wizard.reject();
        return wizard.result();
    });
    f.actions().searchWizard->trigger();
    EXPECT_EQ(f.addressBox()->currentText(), QStringLiteral("http://wizard.example/"));
    EXPECT_TRUE(prompter.unexpected.isEmpty()) << prompter.unexpected.join('|').toStdString();
}

// Start-up after the window is shown: the recovery question, the tips, then the
// getting-started dialog, each only when due. The question comes first, so a search the
// wizard starts cannot overwrite the autosave before the user has decided on it.
TEST_F(MainFormDialogsTest, StartUpShowsTipsThenGettingStarted) {
    reg.riShowTipOfTheDay.setAsBoolean(true);
    std::ofstream(dataPath("autosaved.swj")) << "left by a crash";
    prompter.confirmAnswers.push_back(false);  // not recovered
    QStringList shown;
    prompter.onCall = [&shown](const Dialogs::Testing::PromptCall& call) {
        if (call.kind == QLatin1String("confirm"))
            shown << call.text;
    };
    prompter.onExec = [&shown](QDialog& dialog) {
        if (dynamic_cast<App::TTipForm*>(&dialog) != nullptr)
            shown << QStringLiteral("tips");
        else if (dynamic_cast<Dialogs::TFormGetStarted*>(&dialog) != nullptr)
            shown << QStringLiteral("getting started");
        return int(QDialog::Rejected);
    };
    form().startUpSequence(QString());
    EXPECT_EQ(shown, QStringList({QString::fromLatin1(App::TMainForm::kAutosaveQuestion),
                                  QStringLiteral("tips"), QStringLiteral("getting started")}));

    shown.clear();
    std::filesystem::remove(dataPath("autosaved.swj"));
    reg.riShowTipOfTheDay.setAsBoolean(false);
    reg.riShowGettingStartedDialog.setAsBoolean(false);
    dropForm();
    form().startUpSequence(QString());
    EXPECT_TRUE(shown.isEmpty());
}

// The wizard choice opens the wizard; the check box decides the next start-up and is
// stored at once.
TEST_F(MainFormDialogsTest, GettingStartedWizardChoiceAndDontShowAgain) {
    App::TMainForm& f = form();
    bool wizardShown = false;
    prompter.onExec = [&](QDialog& dialog) {
        auto* start = dynamic_cast<Dialogs::TFormGetStarted*>(&dialog);
        if (start == nullptr) {
            wizardShown = dynamic_cast<Dialogs::TFormWizard*>(&dialog) != nullptr;
            return int(QDialog::Rejected);
        }
        dialog.show();
        child<QRadioButton>(dialog, "rbWizard")->click();
        child<QCheckBox>(dialog, "chDontShowAgain")->setChecked(true);
        return press(dialog, QDialogButtonBox::Ok);
    };
    f.showGettingStartedAtStartUp();
    EXPECT_TRUE(wizardShown);
    const Store::SettingsKey key{"Auto", "ShowGettingStartedDialog"};
    EXPECT_EQ(settings->values[key], "false");
    wizardShown = false;
    f.showGettingStartedAtStartUp();
    EXPECT_FALSE(wizardShown) << "not shown again at start-up";
    f.actions().gettingStarted->trigger();
    EXPECT_TRUE(wizardShown) << "the menu item shows it whatever the setting";
}

// The script chosen in the getting-started dialog runs: "b" is "b.SBS" of the scripts
// directory, not "b.test.SBS"; "&Find Script..." is Script > Run.
TEST_F(MainFormDialogsTest, GettingStartedScriptChoiceRunsTheScript) {
    const std::filesystem::path scripts = scratch("scripts");
    std::filesystem::create_directories(scripts);
    for (const char* name : {"a", "b", "b.test"})
        std::ofstream(scripts / (std::string(name) + ".SBS"))
            << "Sub OnStart (byval Restart as Boolean, Abort as Boolean)\n"
               "  Debug.Print \""
            << name << "\"\n  Abort = True\nEnd Sub\n";
    reg.riScriptsDirectory.setText(scripts.string() + "/");
    reg.apply();  // a script's search reads the settings back afterwards

    expectDialog<Dialogs::TFormGetStarted>([](Dialogs::TFormGetStarted& dialog) {
        auto* list = child<QListWidget>(dialog, "Scripts");
        const auto items = list->findItems(QStringLiteral("b"), Qt::MatchExactly);
        EXPECT_EQ(items.size(), 1);
        if (!items.isEmpty())
            list->setCurrentItem(items.first());
        EXPECT_TRUE(child<QRadioButton>(dialog, "rdScript")->isChecked());
        return press(dialog, QDialogButtonBox::Ok);
    });
    App::TMainForm& f = form();
    f.actions().gettingStarted->trigger();
    EXPECT_EQ(f.macroEditor().outputText(), QStringLiteral("b"));
    ASSERT_EQ(f.recentScriptsRun().entries().size(), 1);
    EXPECT_EQ(
        std::filesystem::path(f.recentScriptsRun().entries()[0].toStdString()).lexically_normal(),
        (scripts / "b.SBS").lexically_normal());
    ASSERT_TRUE(waitFor([&f] { return !f.scriptEngine().Run(); }));

    expectDialog<Dialogs::TFormGetStarted>([](Dialogs::TFormGetStarted& dialog) {
        child<QPushButton>(dialog, "btFindScript")->click();
        return dialog.result();
    });
    f.actions().gettingStarted->trigger();
    ASSERT_EQ(prompter.fileDialogs.size(), 1u);
    EXPECT_EQ(prompter.fileDialogs[0].title, QStringLiteral("Run"));
    EXPECT_EQ(prompter.fileDialogs[0].directory, QString::fromStdString(scripts.string() + "/"));
}

// The data directory is the window's for as long as it exists.
TEST_F(MainFormDialogsTest, WindowHoldsTheDataDirectory) {
    App::TMainForm& f = form();
    (void)f;
    const std::filesystem::path dir(dataDir.path());
    try {
        Platform::DataDirLock second(dir);
        ADD_FAILURE() << "a second lock was granted";
    } catch (const Platform::DataDirLockError& e) {
        EXPECT_EQ(e.reason(), Platform::DataDirLockError::Reason::Busy);
    }
    // A headless search there is refused, naming the directory and this process.
    CliTest::Sandbox box;
    box.setHome(dir);
    const CliTest::CliResult cli = box.run({"crawl", "http://127.0.0.1:9/", "--quiet"});
    EXPECT_NE(cli.exitCode, 0);
    EXPECT_NE(cli.err.find(dir.string()), std::string::npos) << cli.err;
    EXPECT_NE(cli.err.find(std::to_string(::getpid())), std::string::npos) << cli.err;

    dropForm();
    EXPECT_NO_THROW(Platform::DataDirLock again(dir)) << "released with the window";
}

// Another process's window or search holds the directory at start-up: no window, one
// error box naming the directory and that process; the program then ends.
TEST_F(MainFormDialogsTest, SecondWindowIsRefusedWithAClearMessage) {
    const std::filesystem::path dir(dataDir.path());
    const Platform::DataDirLock held(dir);
    bool beforeBox = false;
    const std::unique_ptr<App::TMainForm> second =
        App::createMainForm(services(), [&] { beforeBox = prompter.messages.empty(); });
    EXPECT_EQ(second, nullptr);
    EXPECT_TRUE(beforeBox);
    ASSERT_EQ(prompter.messages.size(), 1u);
    const auto& box = prompter.messages[0];
    EXPECT_EQ(box.kind, Dialogs::MessageKind::Error);
    EXPECT_EQ(box.caption, QStringLiteral("Ornitrax"));
    EXPECT_TRUE(box.text.contains(QString::fromStdString(dir.string()))) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QStringLiteral("process %1").arg(::getpid())))
        << box.text.toStdString();
    EXPECT_FALSE(std::filesystem::exists(dir / "mruurl.dat")) << "nothing written";
}

}  // namespace
