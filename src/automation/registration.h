#pragma once
// The server's registration with the desktop: "-regserver" writes a D-Bus activation
// file, so that a client's call to "zavrik.kernel" starts the program with "-automation",
// and a desktop entry for the server; "-unregserver" removes both. Every other start
// registers anew. Both files live under $XDG_DATA_HOME (default ~/.local/share):
//   dbus-1/services/zavrik.kernel.service
//   applications/zavrik.kernel.desktop
//
// The program's command line reads its switches with serverSwitch: "-", "--" or "/"
// followed by one of the four words, without regard to case.

#include <QString>

namespace Automation {

enum class ServerSwitch {
    None,         // not a switch of the server: a job file, or another option
    RegServer,    // register and end
    UnregServer,  // remove the registration and end
    Automation,   // started by D-Bus activation
    Embedding,    // the same as Automation
};

ServerSwitch serverSwitch(const QString& argument);

struct RegistrationFiles {
    QString serviceFile;  // the D-Bus activation file
    QString desktopFile;  // the desktop entry
};
// Where the files go, from the environment at the time of the call.
RegistrationFiles registrationFiles();

// The Exec value that starts `executable` as the server, quoted when it needs it.
QString serverExecLine(const QString& executable);

// Write or remove both files. False with the reason when a file cannot be written or
// removed; a file that is already missing is no failure.
bool registerServer(const QString& executable, QString* error = nullptr);
bool unregisterServer(QString* error = nullptr);

}  // namespace Automation
