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
    return toPath(QDir::tempPath());
}

}  // namespace Platform
