#include "platform/datadirectory.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace Platform {
namespace {

std::filesystem::path toPath(const QString& name) {
    return std::filesystem::path(QFile::encodeName(name).toStdString());
}

}  // namespace

std::filesystem::path dataDirectory() {
    QString dir = qEnvironmentVariable("ORNITRAX_HOME");
    if (dir.isEmpty()) {
        // The generic location plus our names equals AppDataLocation for the
        // application "Zavrik/Ornitrax", without depending on QCoreApplication's names.
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
              QStringLiteral("/Zavrik/Ornitrax");
    }
    QDir().mkpath(dir);
    return toPath(QDir::cleanPath(dir));
}

std::filesystem::path tempDirectory() {
    // QDir::tempPath() resolves TMPDIR to its canonical path, which is empty when the
    // directory does not exist yet; the work directory code creates it, so it needs the
    // name itself.
    const QString tmpdir = qEnvironmentVariable("TMPDIR");
    if (!tmpdir.isEmpty())
        return toPath(QDir::cleanPath(QDir(tmpdir).absolutePath()));
    return toPath(QDir::tempPath());
}

}  // namespace Platform
