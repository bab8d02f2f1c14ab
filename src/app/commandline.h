#pragma once
// The window program's command line: one optional job file to open and resume, and the
// automation server's switches REGSERVER, UNREGSERVER, AUTOMATION and EMBEDDING, written
// after "-", "--" or "/" in any letter case. Any other word is a job file; the first
// one counts. The switches are recognised so they are never taken for a job file.

#include <QStringList>

namespace App {

struct CommandLine {
    QString jobFile;           // empty: none given
    bool regServer = false;    // -regserver
    bool unregServer = false;  // -unregserver
    bool automation = false;   // -automation
    bool embedding = false;    // -embedding
};

// `args` are the words after the program's name.
CommandLine parseCommandLine(const QStringList& args);

}  // namespace App
