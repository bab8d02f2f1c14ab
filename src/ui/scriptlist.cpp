/*
 * Lists the script names found as "*.sbs" files in a directory and maps a chosen name back to its
 * file, trying the upper-case extension first.
 */
#include "ui/scriptlist.h"

#include <QDir>
#include <QFileInfo>

namespace Dialogs {
namespace {

QDir scriptsDir(const QString& directory) {
    QDir dir(directory);
    dir.setNameFilters({QStringLiteral("*.sbs")});
    dir.setFilter(QDir::Files | QDir::Readable);  // name filters ignore letter case here
    return dir;
}

}  // namespace

QStringList scriptNames(const QString& directory) {
    if (directory.isEmpty())
        return {};
    QStringList names;
    for (const QString& file : scriptsDir(directory).entryList()) {
        // Takes everything before the first dot, so "b.test.SBS" and "b.SBS" both give "b", listed
        // once. A file name starting with "." gives an empty name and is skipped.
        const QString name = file.section(QLatin1Char('.'), 0, 0);
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    names.sort();
    return names;
}

QString scriptFile(const QString& directory, const QString& name) {
    // If no file matches in any letter case, this upper-case path is returned even though it does
    // not exist.
    const QString exact = QDir(directory).filePath(name + QStringLiteral(".SBS"));
    if (QFileInfo::exists(exact))
        return exact;
    const QString wanted = name + QStringLiteral(".sbs");
    for (const QString& file : scriptsDir(directory).entryList()) {
        if (file.compare(wanted, Qt::CaseInsensitive) == 0)
            return QDir(directory).filePath(file);
    }
    return exact;
}

}  // namespace Dialogs
