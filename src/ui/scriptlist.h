#pragma once
// The search scripts offered by the getting-started dialog: the files "*.SBS" of the
// scripts directory (the extension in any letter case, as on the file system the scripts
// came from), each named by its file name up to the first ".". "b.test.SBS" is listed as
// "b", and choosing "b" runs "b.SBS", not "b.test.SBS".

#include <QString>
#include <QStringList>

namespace Dialogs {

// The sorted, distinct script names in `directory`; empty when it is empty or unreadable.
QStringList scriptNames(const QString& directory);

// The file that runs the script `name`: "<directory>/<name>.SBS", or the file of that name
// whose extension differs only in letter case when that is the one that exists.
QString scriptFile(const QString& directory, const QString& name);

}  // namespace Dialogs
