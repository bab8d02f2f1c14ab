/*
 * Sorts each argument by the automation switch it names. Switches set their flags, and a repeated
 * switch only sets its flag again. The first non-empty other word becomes the job file, and later
 * ones are ignored.
 */
#include "commandline.h"

#include "automation/registration.h"

namespace App {

CommandLine parseCommandLine(const QStringList& args) {
    CommandLine line;
    for (const QString& arg : args) {
        switch (Automation::serverSwitch(arg)) {
            case Automation::ServerSwitch::RegServer:
                line.regServer = true;
                break;
            case Automation::ServerSwitch::UnregServer:
                line.unregServer = true;
                break;
            case Automation::ServerSwitch::Automation:
                line.automation = true;
                break;
            case Automation::ServerSwitch::Embedding:
                line.embedding = true;
                break;
            case Automation::ServerSwitch::None:
                // Empty words are skipped, so an empty argument never blocks a later job file.
                if (line.jobFile.isEmpty() && !arg.isEmpty())
                    line.jobFile = arg;
                break;
        }
    }
    return line;
}

}  // namespace App
