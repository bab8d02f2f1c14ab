#pragma once
// The accessor behind the settings store: string values by section and key. The program
// uses the platform's settings file (src/platform/qsettingsbackend.h); tests use
// MemorySettingsBackend, so they never touch the user's real settings. A run may lay
// per-run values over any backend with withOverrides().

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Store {

class SettingsBackend {
public:
    virtual ~SettingsBackend() = default;
    // The stored value, or `def` when there is none.
    virtual std::string readString(std::string_view section, std::string_view key,
                                   std::string_view def) = 0;
    // Stores the value, creating the section when needed; failure throws.
    virtual void writeString(std::string_view section, std::string_view key,
                             std::string_view value) = 0;
};

// Opens the accessor for a key path such as "Software\Zavrik\Ornitrax".
using SettingsBackendFactory =
    std::function<std::unique_ptr<SettingsBackend>(const std::string& keyPath)>;

using SettingsKey = std::pair<std::string, std::string>;  // section, key

// Values held in memory. The data live in a shared MemorySettings so a test can look at
// what was written after the store has taken ownership of the backend.
struct MemorySettings {
    std::map<SettingsKey, std::string> values;  // what is stored
    std::vector<SettingsKey> writes;            // every write, in order
    std::vector<std::string> openedKeys;        // key paths opened by the factory
};

class MemorySettingsBackend : public SettingsBackend {
public:
    explicit MemorySettingsBackend(std::shared_ptr<MemorySettings> data)
        : m_data(std::move(data)) {}
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view def) override;
    void writeString(std::string_view section, std::string_view key,
                     std::string_view value) override;

private:
    std::shared_ptr<MemorySettings> m_data;  // shared with the test
};

SettingsBackendFactory memorySettingsFactory(std::shared_ptr<MemorySettings> data);

// Per-run values laid over another backend: reads of an overridden key give the run's
// value; writes to it change only the run's value, never the store. Keys use the exact
// section and key names (TReg::checkOverride gives them).
class OverlaySettingsBackend : public SettingsBackend {
public:
    OverlaySettingsBackend(std::unique_ptr<SettingsBackend> base,
                           std::map<SettingsKey, std::string> overrides)
        : m_base(std::move(base)), m_overrides(std::move(overrides)) {}
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view def) override;
    void writeString(std::string_view section, std::string_view key,
                     std::string_view value) override;

private:
    std::unique_ptr<SettingsBackend> m_base;         // the real store
    std::map<SettingsKey, std::string> m_overrides;  // the run's values
};

SettingsBackendFactory withOverrides(SettingsBackendFactory base,
                                     std::map<SettingsKey, std::string> overrides);

}  // namespace Store
