#include "commandline.h"

namespace App {
namespace {

// The switch word of "-x", "--x" or "/x"; empty when the argument is not written so.
QString switchWord(const QString& arg) {
    if (arg.startsWith(QStringLiteral("--")))
        return arg.mid(2).toLower();
    if (arg.startsWith(QLatin1Char('-')) || arg.startsWith(QLatin1Char('/')))
        return arg.mid(1).toLower();
    return {};
}

}  // namespace

CommandLine parseCommandLine(const QStringList& args) {
    CommandLine line;
    for (const QString& arg : args) {
        const QString word = switchWord(arg);
        if (word == QLatin1String("regserver"))
            line.regServer = true;
        else if (word == QLatin1String("unregserver"))
            line.unregServer = true;
        else if (word == QLatin1String("automation"))
            line.automation = true;
        else if (word == QLatin1String("embedding"))
            line.embedding = true;
        else if (line.jobFile.isEmpty() && !arg.isEmpty())
            line.jobFile = arg;
    }
    return line;
}

}  // namespace App
