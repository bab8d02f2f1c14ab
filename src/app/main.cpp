// ornitrax: the window program. Start-up in its order: the splash screen while the main
// window is built (a data directory in use elsewhere ends the program here, after an
// error box), the main window, then, once the message loop runs, the recovery question or
// the job of the command line, the tips of the day and the getting-started dialog.

#include <QApplication>
#include <QDBusConnection>
#include <QMetaObject>
#include <QTimer>
#include <memory>

#include "app/automationhosting.h"
#include "app/commandline.h"
#include "app/mainform.h"
#include "app/mrustore.h"
#include "app/sharedir.h"
#include "app/splash.h"
#include "automation/kernel.h"
#include "automation/kernelservice.h"
#include "automation/registration.h"
#include "platform/datadirectory.h"
#include "platform/localaddress.h"
#include "platform/qsettingsbackend.h"
#include "store/treg.h"
#include "ui/prompter.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QString::fromLatin1(Store::TReg::kMaker));
    QApplication::setApplicationName(QString::fromLatin1(Store::TReg::kProduct));
    QApplication::setDesktopFileName(QStringLiteral("ornitrax"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/ornitrax/ornitrax.svg")));
    // The automation switches are the automation object's business; a job file is ours.
    const App::CommandLine line = App::parseCommandLine(QApplication::arguments().mid(1));
    if (line.regServer || line.unregServer) {
        QString error;
        const bool done =
            line.regServer ? Automation::registerServer(QApplication::applicationFilePath(), &error)
                           : Automation::unregisterServer(&error);
        if (!done)
            qWarning("ornitrax: %s", qPrintable(error));
        return done ? 0 : 1;
    }
    {
        // Every start keeps the registration pointing at this program.
        QString error;
        if (!Automation::registerServer(QApplication::applicationFilePath(), &error))
            qWarning("ornitrax: the automation server is not registered: %s", qPrintable(error));
    }

    App::TfrmSplash splash;
    splash.showNow();

    Store::TReg reg(Platform::qsettingsFactory());
    Dialogs::MessageBoxPrompter prompter;
    App::QSettingsMruStore mruStore;
    Platform::SystemAddressSource addresses;
    const QString shareDir = App::findShareDir(QApplication::applicationDirPath());
    const std::unique_ptr<App::TMainForm> form = App::createMainForm(
        App::MainFormServices{reg,
                              prompter,
                              mruStore,
                              addresses,
                              Platform::dataDirectory(),
                              Platform::tempDirectory(),
                              App::helpFile(shareDir),
                              {},
                              nullptr,
                              App::sampleScriptsDir(shareDir),
                              nullptr},
        [&splash] { splash.close(); });  // the error box must not hide behind it
    if (!form)
        return 1;  // another window or search has the data directory; the box said so
    prompter.setDefaultOwner(form.get());

    App::AutomationHosting& automation = form->hostAutomation();
    QString busError;
    if (!automation.startService(QDBusConnection::sessionBus(), &busError)) {
        qWarning("ornitrax: running without the automation service: %s", qPrintable(busError));
    } else if (line.automation || line.embedding) {
        // Started for its clients: it ends when the last one has left the bus.
        // A search running then stops first: its loop would keep the program alive.
        QObject::connect(
            automation.service(), &Automation::KernelService::lastClientGone, &app,
            [window = form.get()] {
                window->StopCommand();
                QCoreApplication::quit();
            },
            Qt::QueuedConnection);
    }
    automation.kernel().Show();  // shows and enables the window
    splash.close();

    App::TMainForm* window = form.get();
    QMetaObject::invokeMethod(
        window, [window, &line] { window->startUpSequence(line.jobFile); }, Qt::QueuedConnection);
    return QApplication::exec();
}
