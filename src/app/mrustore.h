#pragma once
// MruStore: where the recently-used file lists keep their entries: named text values in
// groups ("MRU", "Script/Open/MRU", ...). File names are kept as Unicode text, unlike the
// settings store's Windows-1252 values, so any path survives. QSettingsMruStore writes
// the program's settings file; MemoryMruStore is for tests.

#include <QHash>
#include <QString>
#include <memory>
#include <optional>

class QSettings;

namespace App {

class MruStore {
public:
    virtual ~MruStore() = default;
    // The value of `name` in `group`; nullopt when the group or the value is missing.
    virtual std::optional<QString> value(const QString& group, const QString& name) = 0;
    virtual void setValue(const QString& group, const QString& name, const QString& value) = 0;
};

// The program's settings file (QSettings of the maker and product), kept private (0600)
// because it also holds the proxy password.
class QSettingsMruStore : public MruStore {
public:
    QSettingsMruStore();
    ~QSettingsMruStore() override;
    std::optional<QString> value(const QString& group, const QString& name) override;
    void setValue(const QString& group, const QString& name, const QString& value) override;

private:
    std::unique_ptr<QSettings> m_settings;  // the open file
};

class MemoryMruStore : public MruStore {
public:
    std::optional<QString> value(const QString& group, const QString& name) override;
    void setValue(const QString& group, const QString& name, const QString& value) override;

    QHash<QString, QString> values;  // "group/name" -> value
};

// The settings group of a registry key path: "Software\Zavrik\Ornitrax" is the root
// (empty); "Software\Zavrik\Ornitrax\Script\Open" is "Script/Open". Other paths keep
// their components below the root.
QString groupOfRegistryKey(const QString& keyPath);

}  // namespace App
