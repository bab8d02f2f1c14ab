#pragma once
// Where the read-only files that ship with the program lie (help, icons, sample scripts): beside
// the installed program as <prefix>/share/ornitrax, else in the source tree the program was built
// from, so a program run from the build tree finds them too.

#include <QString>

namespace App {

QString findShareDir(const QString& applicationDir);
// share/ornitrax/help/index.html; empty when there is no share directory.
QString helpFile(const QString& shareDir);
// share/ornitrax/scripts, the sample scripts; empty when there is no share directory.
QString sampleScriptsDir(const QString& shareDir);

}  // namespace App
