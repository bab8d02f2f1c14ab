// The automation object hosted by the main window: its members act on the window (the
// address box and Start, enabling, the pattern lists, the download dialog), a script run
// from the window reaches it by its global names, and closing the window while bus
// clients hold the object asks first.

#include <QAction>
#include <QComboBox>
#include <QDBusMessage>
#include <QMessageBox>
#include <QPushButton>
#include <fstream>
#include <memory>

#include "app/automationhosting.h"
#include "automation/automationerror.h"
#include "automation/kernel.h"
#include "automation/kernelservice.h"
#include "automation/privatebus.h"
#include "engine/crawlrun.h"
#include "mainformfixture.h"
#include "scripthost/scriptengine.h"
#include "ui/tfrmprogressretrieving.h"

namespace {

using AppTest::MainFormFixture;
using TestSupport::Reply;

class MainFormAutomationTest : public MainFormFixture {
protected:
    Automation::Tkernel& kernel() { return form().hostAutomation().kernel(); }
    bool requested(const std::string& path) const {
        for (const QByteArray& r : siteA.requests()) {
            if (r.startsWith(QByteArray::fromStdString("GET " + path + " ")))
                return true;
        }
        return false;
    }
};

TEST_F(MainFormAutomationTest, RootUrlFillsTheAddressBoxAndEnablesStart) {
    App::TMainForm& f = form();
    f.show();
    ASSERT_FALSE(f.actions().start->isEnabled());
    kernel().setRootUrl("http://alpha.example/caf\xe9");
    EXPECT_EQ(f.addressBox()->currentText(), QStringLiteral("http://alpha.example/caf\u00e9"));
    EXPECT_EQ(kernel().RootUrl(), "http://alpha.example/caf\xe9");
    EXPECT_EQ(f.run().address(), "http://alpha.example/caf\xe9");
    EXPECT_TRUE(f.actions().start->isEnabled());
    kernel().setRootUrl("");
    EXPECT_FALSE(f.actions().start->isEnabled());
}

TEST_F(MainFormAutomationTest, MainEnabledTakesTheAddressBoxAlongAndShowEnablesAgain) {
    App::TMainForm& f = form();
    kernel().setOptionsMainEnabled(false);
    EXPECT_FALSE(f.isEnabled());
    EXPECT_FALSE(f.addressBox()->isEnabled());
    EXPECT_FALSE(kernel().OptionsMainEnabled());
    kernel().Show();
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.isEnabled());
    EXPECT_TRUE(kernel().OptionsMainEnabled());
    kernel().setOptionsMainEnabled(true);
    EXPECT_TRUE(f.addressBox()->isEnabled());
}

TEST_F(MainFormAutomationTest, ListAddsReachTheListsTheWindowSearchesWith) {
    App::TMainForm& f = form();
    const Automation::KernelMember* add = Automation::findMember("OptionsDontVisitListAdd");
    ASSERT_NE(add, nullptr);
    const Automation::KernelValue args[] = {std::string("*/LOGOUT*")};
    kernel().call(*add, args);
    ASSERT_EQ(f.patternLists().excUrl.size(), 1u);
    EXPECT_EQ(f.patternLists().excUrl[0], "*/logout*");
}

TEST_F(MainFormAutomationTest, GetUrlFetchesThroughTheDownloadDialogAndFreesIt) {
    siteA.on("/doc", Reply::ok(QByteArray("bytes\0and more", 14), "application/octet-stream"));
    siteA.on("/gone", Reply::status(404, "Not Found"));
    App::TMainForm& f = form();
    f.show();
    EXPECT_EQ(kernel().GetUrl(siteA.url("/doc") + "|a=1"), std::string("bytes\0and more", 14));
    EXPECT_TRUE(requested("/doc")) << "a GET, the form data stays behind";
    try {
        kernel().GetUrl(siteA.url("/gone"));
        ADD_FAILURE() << "a 404 fails the call";
    } catch (const Automation::AutomationError& e) {
        EXPECT_NE(std::string(e.what()).find("Not Found"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(f.findChildren<Dialogs::TfrmProgressRetrieving*>().isEmpty());
}

TEST_F(MainFormAutomationTest, AScriptRunFromTheWindowDrivesTheRealObject) {
    siteA.on("/", Reply::ok("<a href=\"/skip/a\">a</a> root@alpha.example"));
    siteA.on("/seed", Reply::ok("seed@alpha.example"));
    const std::filesystem::path file = scratch("drive.SBS");
    std::ofstream(file, std::ios::binary)
        << "Sub OnStart (byval Restart as Boolean, Abort as Boolean)\n"
           "  RootUrl = \""
        << siteA.url("/")
        << "\"\n"
           "  OptionsDontVisitListAdd \"*/skip/*\"\n"
           "  AddUrlToPending \""
        << siteA.url("/seed")
        << "\", 0, 1, 0\n"
           "End Sub\n";
    prompter.saveChoices.push_back(std::nullopt);  // the list export offered at the end
    App::TMainForm& f = form();
    f.hostAutomation();
    f.show();
    f.RunScript(QString::fromStdString(file.string()));  // returns once its search ended
    ASSERT_TRUE(prompter.errors().isEmpty())
        << prompter.errors().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(requested("/") && requested("/seed"));
    EXPECT_FALSE(requested("/skip/a")) << "the script's pattern kept the link out";
    ASSERT_NE(f.run().tables(), nullptr);
    EXPECT_EQ(kernel().EmailCount(), 2);
    waitFor([&f] { return !f.scriptEngine().Run(); });
}

// The close rule needs a client on a bus: a private one.
class AutomationCloseTest : public MainFormAutomationTest {
protected:
    const QString kWindow = QStringLiteral("window");
    const QString kClient = QStringLiteral("client");

    void SetUp() override {
        const QString why = bus.start();
        if (!why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        QString error;
        ASSERT_TRUE(form().hostAutomation().startService(bus.connect(kWindow), &error))
            << error.toStdString();
    }
    // Connections are kept by name: the next test's bus needs new ones.
    void TearDown() override {
        dropForm();
        client.reset();
        QDBusConnection::disconnectFromBus(kWindow);
        QDBusConnection::disconnectFromBus(kClient);
    }
    void becomeClient() {
        client = std::make_unique<QDBusConnection>(bus.connect(kClient));
        const QDBusMessage reply = AutomationTest::callAndWait(
            *client, QDBusMessage::createMethodCall(
                         QStringLiteral("zavrik.kernel"), QStringLiteral("/kernel"),
                         QStringLiteral("zavrik.Ikernel"), QStringLiteral("GetOptionsMaxThreads")));
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        ASSERT_TRUE(form().automation()->hasClients());
    }

    AutomationTest::PrivateBus bus;
    std::unique_ptr<QDBusConnection> client;
};

TEST_F(AutomationCloseTest, WithoutClientsTheWindowClosesWithoutTheWarning) {
    form().show();
    EXPECT_TRUE(form().close());
    EXPECT_EQ(prompter.execCount, 0);
}

TEST_F(AutomationCloseTest, WithClientsOnlyYesInTheWarningCloses) {
    becomeClient();
    App::TMainForm& f = form();
    f.show();
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        QString caption;
        QString text;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        QMessageBox::StandardButtons buttons;
        prompter.onExec = [&](QDialog& dialog) {
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            if (!box)
                return int(QDialog::Rejected);
            caption = box->windowTitle();
            text = box->text();
            buttons = box->standardButtons();
            defaultButton = box->standardButton(box->defaultButton());
            return int(yes ? QMessageBox::Yes : QMessageBox::No);
        };
        EXPECT_EQ(f.close(), yes);
        EXPECT_EQ(caption, QStringLiteral("Automation Warning"));
        EXPECT_EQ(text,
                  QStringLiteral("This application has been launched via Automation, and one or "
                                 "more clients currently have references to this application.  "
                                 "This application should be closed from a client, and manually "
                                 "closing this application will likely cause your client "
                                 "application(s) to fail.\n\nAre you sure you want to close this "
                                 "application?"));
        EXPECT_EQ(buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(defaultButton, QMessageBox::No);
        EXPECT_EQ(f.isVisible(), !yes);
    }
}

}  // namespace
