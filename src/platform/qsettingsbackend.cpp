/*
 * Adapts QSettings to Store::SettingsBackend and converts section names, key names and values
 * between Windows-1252 bytes and QString. Both constructors create the file owner-only before
 * QSettings writes it. Each write syncs at once, reapplies owner-only permissions and throws when
 * QSettings reports a failed status. The factories turn a registry-style key path into a maker, a
 * product and a group, or always open one given file.
 */
#include "platform/qsettingsbackend.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <stdexcept>

#include "platform/windows1252.h"

namespace Platform {
QSettingsBackend::QSettingsBackend(const QString& organization, const QString& application,
                                   const QString& group)
    : m_settings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                             organization, application)),
      m_group(group) {
    createPrivately();
}

QSettingsBackend::QSettingsBackend(const QString& fileName)
    : m_settings(std::make_unique<QSettings>(fileName, QSettings::NativeFormat)) {
    createPrivately();
}

// Creating the file ourselves, empty and 0600, before QSettings first writes it means
// the password is never readable by others, even for a moment.
void QSettingsBackend::createPrivately() {
    const QString name = m_settings->fileName();
    // The parent directory is created first so that the open below can succeed on a first run.
    QDir().mkpath(QFileInfo(name).absolutePath());
    const QByteArray path = QFile::encodeName(name);
    // With O_EXCL the open fails when the file already exists, so an existing file is never
    // truncated. That failure is ignored, and keepPrivate still narrows its mode.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    keepPrivate();
}

void QSettingsBackend::keepPrivate() {
    // This is called after every sync as well, so the mode stays owner-only even if writing
    // produced a new file.
    QFile::setPermissions(m_settings->fileName(), QFile::ReadOwner | QFile::WriteOwner);
}

QString QSettingsBackend::settingsKey(std::string_view section, std::string_view key) const {
    const QString name = fromWindows1252(section) + QLatin1Char('/') + fromWindows1252(key);
    // For example, group "MRU", section "List" and key "Url1" give "MRU/List/Url1"; without a
    // group the key is "List/Url1".
    return m_group.isEmpty() ? name : m_group + QLatin1Char('/') + name;
}

std::string QSettingsBackend::readString(std::string_view section, std::string_view key,
                                         std::string_view def) {
    const QVariant value = m_settings->value(settingsKey(section, key));
    // Only an absent key gives an invalid QVariant. A key stored as an empty string returns ""
    // rather than def.
    return value.isValid() ? toWindows1252(value.toString()) : std::string(def);
}

void QSettingsBackend::writeString(std::string_view section, std::string_view key,
                                   std::string_view value) {
    m_settings->setValue(settingsKey(section, key), fromWindows1252(value));
    m_settings->sync();
    keepPrivate();
    // The status is read after sync and keepPrivate, so a failed write is reported only once the
    // permissions have been reapplied.
    if (m_settings->status() != QSettings::NoError)
        throw std::runtime_error("Unable to save the settings to " +
                                 m_settings->fileName().toStdString());
}

Store::SettingsBackendFactory qsettingsFactory() {
    return [](const std::string& keyPath) -> std::unique_ptr<Store::SettingsBackend> {
        // For example, "Software\Zavrik\Ornitrax\MRU" gives maker Zavrik, product Ornitrax and
        // group "MRU". Empty pieces from doubled or trailing backslashes are dropped, and a
        // missing maker or product falls back to the defaults below.
        QStringList parts =
            QString::fromStdString(keyPath).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
        if (!parts.isEmpty() &&
            parts.front().compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0)
            parts.removeFirst();
        const QString maker = parts.value(0, QStringLiteral("Zavrik"));
        const QString product = parts.value(1, QStringLiteral("Ornitrax"));
        const QString group = parts.mid(2).join(QLatin1Char('/'));
        return std::make_unique<QSettingsBackend>(maker, product, group);
    };
}

Store::SettingsBackendFactory qsettingsFileFactory(const QString& fileName) {
    // The key path is ignored, and each call builds a new backend on the same file.
    return [fileName](const std::string&) -> std::unique_ptr<Store::SettingsBackend> {
        return std::make_unique<QSettingsBackend>(fileName);
    };
}

}  // namespace Platform
