/*
 * Keeps the recently-used lists' values either in the program's settings file or in a hash, both
 * addressed by a group and a name, and turns a registry-style key path into the group used for
 * those lookups.
 */
#include "mrustore.h"

#include <QFile>
#include <QSettings>

#include "store/treg.h"

namespace App {

QSettingsMruStore::QSettingsMruStore()
    : m_settings(std::make_unique<QSettings>(QString::fromLatin1(Store::TReg::kMaker),
                                             QString::fromLatin1(Store::TReg::kProduct))) {}

QSettingsMruStore::~QSettingsMruStore() = default;

std::optional<QString> QSettingsMruStore::value(const QString& group, const QString& name) {
    // An empty group addresses the top level, so no leading slash is put before the name.
    const QString key = group.isEmpty() ? name : group + QLatin1Char('/') + name;
    const QVariant v = m_settings->value(key);
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

void QSettingsMruStore::setValue(const QString& group, const QString& name, const QString& value) {
    m_settings->setValue(group.isEmpty() ? name : group + QLatin1Char('/') + name, value);
    // Syncing first writes the file, so the owner-only permissions are applied to a file that
    // exists and already holds the new value.
    m_settings->sync();
    QFile::setPermissions(m_settings->fileName(), QFile::ReadOwner | QFile::WriteOwner);
}

std::optional<QString> MemoryMruStore::value(const QString& group, const QString& name) {
    auto it = values.constFind(group + QLatin1Char('/') + name);
    if (it == values.constEnd())
        return std::nullopt;
    return *it;
}

void MemoryMruStore::setValue(const QString& group, const QString& name, const QString& value) {
    values.insert(group + QLatin1Char('/') + name, value);
}

QString groupOfRegistryKey(const QString& keyPath) {
    const QString root = QString::fromStdString(Store::TReg::registryKey());
    QString rest = keyPath;
    if (rest.startsWith(root, Qt::CaseInsensitive))
        rest = rest.mid(root.size());
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Example: the root followed by "\Script\Open" is cut to "\Script\Open", turned into
    // "/Script/Open", and becomes "Script/Open" here; a path outside the root only has its
    // backslashes turned.
    while (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    return rest;
}

}  // namespace App
