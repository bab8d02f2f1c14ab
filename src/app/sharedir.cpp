/*
 * Finds the shared data directory, trying the install location beside the program first and then a
 * build-time source path, and derives the help and script paths from it.
 */
#include "sharedir.h"

#include <QDir>
#include <QFileInfo>

namespace App {

QString findShareDir(const QString& applicationDir) {
    const QString installed =
        QDir(applicationDir).absoluteFilePath(QStringLiteral("../share/ornitrax"));
    if (QFileInfo(installed).isDir())
        return QDir::cleanPath(installed);
#ifdef ORNITRAX_SOURCE_SHARE_DIR
    if (QFileInfo(QStringLiteral(ORNITRAX_SOURCE_SHARE_DIR)).isDir())
        return QStringLiteral(ORNITRAX_SOURCE_SHARE_DIR);
#endif
    return {};
}

QString helpFile(const QString& shareDir) {
    return shareDir.isEmpty() ? QString() : shareDir + QStringLiteral("/help/index.html");
}

QString sampleScriptsDir(const QString& shareDir) {
    return shareDir.isEmpty() ? QString() : shareDir + QStringLiteral("/scripts");
}

}  // namespace App
