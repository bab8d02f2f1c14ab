// ornitrax: the window program. Start-up in its order: the splash screen while the main
// window is built, the main window, the tips of the day, then the recovery question or
// the job of the command line once the message loop runs.

#include <QApplication>
#include <QMetaObject>
#include <QTimer>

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
    App::TMainForm form(
        App::MainFormServices{reg,
                              prompter,
                              mruStore,
                              addresses,
                              Platform::dataDirectory(),
                              Platform::tempDirectory(),
                              App::helpFile(App::findShareDir(QApplication::applicationDirPath())),
                              {},
                              nullptr});
    prompter.setDefaultOwner(&form);
    form.show();
    splash.close();

    form.showTipsAtStartUp();
    QMetaObject::invokeMethod(
        &form, [&form, &line] { form.startUp(line.jobFile); }, Qt::QueuedConnection);
    return QApplication::exec();
}
