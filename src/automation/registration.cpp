#include "automation/registration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include "automation/kernelbusobject.h"

namespace Automation {

namespace {

bool fail(QString* error, const QString& why) {
    if (error)
        *error = why;
    return false;
}

bool writeFile(const QString& path, const QString& text, QString* error) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return fail(error, QStringLiteral("Cannot create the folder of %1").arg(path));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        return fail(error, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    return true;
}

bool removeFile(const QString& path, QString* error) {
    QFile file(path);
    if (file.exists() && !file.remove())
        return fail(error, QStringLiteral("Cannot remove %1: %2").arg(path, file.errorString()));
    return true;
}

// A desktop entry reads string escapes before the Exec rules, and "%" starts a field
// code there.
QString desktopExec(QString exec) {
    return exec.replace(QLatin1String("\\"), QLatin1String("\\\\"))
        .replace(QLatin1String("%"), QLatin1String("%%"));
}

}  // namespace

ServerSwitch serverSwitch(const QString& argument) {
    QString word;
    if (argument.startsWith(QLatin1String("--")))
        word = argument.mid(2);
    else if (argument.startsWith(QLatin1Char('-')) || argument.startsWith(QLatin1Char('/')))
        word = argument.mid(1);
    else
        return ServerSwitch::None;
    word = word.toLower();
    if (word == QLatin1String("regserver"))
        return ServerSwitch::RegServer;
    if (word == QLatin1String("unregserver"))
        return ServerSwitch::UnregServer;
    if (word == QLatin1String("automation"))
        return ServerSwitch::Automation;
    if (word == QLatin1String("embedding"))
        return ServerSwitch::Embedding;
    return ServerSwitch::None;
}

RegistrationFiles registrationFiles() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString name = QLatin1String(kBusService);
    return {data + QStringLiteral("/dbus-1/services/") + name + QStringLiteral(".service"),
            data + QStringLiteral("/applications/") + name + QStringLiteral(".desktop")};
}

// Both readers (dbus-daemon and the desktop-entry rules) take a double-quoted argument
// with backslash escapes for '"', '`', '$' and '\'.
QString serverExecLine(const QString& executable) {
    static const QString kSpecial = QStringLiteral(" \t\"'`$\\;&|<>()*?#~=%");
    bool quote = executable.isEmpty();
    for (const QChar c : executable)
        quote = quote || kSpecial.contains(c);
    QString program = executable;
    if (quote) {
        QString escaped;
        for (const QChar c : executable) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                c == QLatin1Char('\\'))
                escaped += QLatin1Char('\\');
            escaped += c;
        }
        program = QLatin1Char('"') + escaped + QLatin1Char('"');
    }
    return program + QStringLiteral(" -automation");
}

bool registerServer(const QString& executable, QString* error) {
    const RegistrationFiles files = registrationFiles();
    const QString exec = serverExecLine(QFileInfo(executable).absoluteFilePath());
    const QString service =
        QStringLiteral("[D-BUS Service]\nName=%1\nExec=%2\n").arg(QLatin1String(kBusService), exec);
    const QString desktop = QStringLiteral(
                                "[Desktop Entry]\n"
                                "Type=Application\n"
                                "Name=Ornitrax automation server\n"
                                "Comment=The zavrik.kernel object of Ornitrax on the session bus\n"
                                "Exec=%1\n"
                                "Icon=ornitrax\n"
                                "Terminal=false\n"
                                "NoDisplay=true\n")
                                .arg(desktopExec(exec));
    return writeFile(files.serviceFile, service, error) &&
           writeFile(files.desktopFile, desktop, error);
}

bool unregisterServer(QString* error) {
    const RegistrationFiles files = registrationFiles();
    const bool service = removeFile(files.serviceFile, error);
    return removeFile(files.desktopFile, error) && service;
}

}  // namespace Automation
