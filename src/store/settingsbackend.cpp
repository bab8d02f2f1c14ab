/*
 * Implements two backends. The in-memory backend sends reads and writes to one MemorySettings
 * shared by every backend its factory opens. The overlay answers overridden keys from its own map
 * and passes all other keys to the base backend.
 */
#include "store/settingsbackend.h"

namespace Store {
namespace {

// Keys compare exactly, so "general" and "General" are different entries here.
SettingsKey keyOf(std::string_view section, std::string_view key) {
    return {std::string(section), std::string(key)};
}

}  // namespace

std::string MemorySettingsBackend::readString(std::string_view section, std::string_view key,
                                              std::string_view def) {
    const auto it = m_data->values.find(keyOf(section, key));
    return it == m_data->values.end() ? std::string(def) : it->second;
}

void MemorySettingsBackend::writeString(std::string_view section, std::string_view key,
                                        std::string_view value) {
    m_data->values[keyOf(section, key)] = std::string(value);
    // Every write is logged, even one that stores the same value again.
    m_data->writes.push_back(keyOf(section, key));
}

SettingsBackendFactory memorySettingsFactory(std::shared_ptr<MemorySettings> data) {
    return [data](const std::string& keyPath) {
        data->openedKeys.push_back(keyPath);
        // Each opened backend holds the same data, so values persist from one opening to the next.
        return std::make_unique<MemorySettingsBackend>(data);
    };
}

std::string OverlaySettingsBackend::readString(std::string_view section, std::string_view key,
                                               std::string_view def) {
    const auto it = m_overrides.find(keyOf(section, key));
    return it == m_overrides.end() ? m_base->readString(section, key, def) : it->second;
}

void OverlaySettingsBackend::writeString(std::string_view section, std::string_view key,
                                         std::string_view value) {
    const auto it = m_overrides.find(keyOf(section, key));
    if (it != m_overrides.end()) {
        it->second = std::string(value);
        return;
    }
    m_base->writeString(section, key, value);
}

SettingsBackendFactory withOverrides(SettingsBackendFactory base,
                                     std::map<SettingsKey, std::string> overrides) {
    return [base = std::move(base), overrides = std::move(overrides)](const std::string& keyPath) {
        // Each opening gets its own copy of the override map, so a write to an overridden key
        // lasts only as long as that one backend.
        return std::make_unique<OverlaySettingsBackend>(base(keyPath), overrides);
    };
}

}  // namespace Store
