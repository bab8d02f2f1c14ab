// ornitrax: the window program. Start-up in its order: the splash screen while the main
// window is built (a data directory in use elsewhere ends the program here, after an
// error box), the main window, then, once the message loop runs, the recovery question or
// the job of the command line, the tips of the day and the getting-started dialog.

#include <QApplication>
#include <QMetaObject>
#include <QTimer>
#include <memory>

#include "app/commandline.h"
#include "app/mainform.h"
#include "app/mrustore.h"
#include "app/sharedir.h"
#include "app/splash.h"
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
    form->show();
    splash.close();

    App::TMainForm* window = form.get();
    QMetaObject::invokeMethod(
        window, [window, &line] { window->startUpSequence(line.jobFile); }, Qt::QueuedConnection);
    return QApplication::exec();
}
