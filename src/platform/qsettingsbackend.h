#pragma once
// The settings store on Linux: a QSettings file in Qt's native format, by default
// $XDG_CONFIG_HOME/Zavrik/Ornitrax.conf, one group per section, string values. The file
// holds the proxy password, so it is created readable by the user only (0600) and kept
// so. Values cross as Windows-1252 text.
//
// Writes are synced at once; a file that cannot be written throws std::runtime_error
// naming it. Tests pass an explicit file, never the user's real settings.

#include <QSettings>
#include <memory>

#include "store/settingsbackend.h"

namespace Platform {

class QSettingsBackend : public Store::SettingsBackend {
public:
    // The user's settings of this maker and product; a non-empty `group` (e.g. "MRU")
    // keeps every section below that group of the same file.
    QSettingsBackend(const QString& organization, const QString& application,
                     const QString& group = {});
    // A settings file at an explicit path.
    explicit QSettingsBackend(const QString& fileName);

    std::string readString(std::string_view section, std::string_view key,
                           std::string_view def) override;
    void writeString(std::string_view section, std::string_view key,
                     std::string_view value) override;

    QString fileName() const { return m_settings->fileName(); }

private:
    void createPrivately();
    void keepPrivate();
    QString settingsKey(std::string_view section, std::string_view key) const;

    std::unique_ptr<QSettings> m_settings;  // the open file
    QString m_group;                        // prefix of every section; empty for the root
};

// Opens "Software\<maker>\<product>" as QSettings(maker, product); deeper key paths
// become groups below it.
Store::SettingsBackendFactory qsettingsFactory();
// Every key path opens this one file (tests, or a --settings option).
Store::SettingsBackendFactory qsettingsFileFactory(const QString& fileName);

}  // namespace Platform
