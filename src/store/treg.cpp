/*
 * Lists every setting the program accepts by section, key and kind, and checks values against that
 * list. TReg loads the settings from the key path built from kMaker and kProduct when it is
 * constructed. item() and kindOf() look items up without regard to case. checkValue() and
 * checkOverride() turn a SECTION/KEY=VALUE text into the exact key and value that withOverrides()
 * expects, and throw a message naming what is wrong.
 */
#include "store/treg.h"

#include <stdexcept>

#include "text/ansi.h"

namespace Store {
namespace {

struct KeyInfo {
    const char* section;  // section caption
    const char* key;      // item caption
    SettingKind kind;     // values it accepts
};

using K = SettingKind;
// Keep these spellings as they stand: checkValue returns them, and they are the names the backend
// stores under.
constexpr KeyInfo kKeys[] = {
    {"General", "StartJobImmeadiately", K::Boolean},
    {"General", "ReloadFailedURLs", K::Boolean},
    {"General", "OnlyPreceededByMailto", K::Boolean},
    {"LastUsed", "AddressListLength", K::Count},
    {"Depth", "VisitForeignSites", K::Boolean},
    {"Depth", "RestrictToLevels", K::Boolean},
    {"Depth", "MaxLevel", K::Count},
    {"Depth", "RestrictToLevelsForeign", K::Boolean},
    {"Depth", "MaxLevelForeign", K::Count},
    {"Connections", "Threads", K::Positive},
    {"Connections", "TimeOut", K::Positive},
    {"Connections", "AutoHangup", K::Boolean},
    {"Connections", "UseProxy", K::Boolean},
    {"Connections", "ProxyServerName", K::Text},
    {"Connections", "ProxyPort", K::Port},
    {"Connections", "ProxyUsername", K::Text},
    {"Connections", "ProxyPassword", K::Text},
    {"EmailFixing", "EnableSmartFixer", K::Boolean},
    {"EmailFixing", "KeepOriginalSegment", K::Boolean},
    {"EmailFixing", "DiscardInvalidEmails", K::Boolean},
    {"MemorySaving", "ShowVisitedUrls", K::Boolean},
    {"MemorySaving", "ShowEmailList", K::Boolean},
    {"Autosave", "EnableAutosave", K::Boolean},
    {"Autosave", "AutosaveInterval", K::Positive},
    {"Robot", "StopByEmails", K::Boolean},
    {"Robot", "EmailsToStop", K::Count},
    {"Robot", "StopByTimer", K::Boolean},
    {"Robot", "TimeToStop", K::Count},
    {"Directories", "JobsDirectory", K::Text},
    {"Directories", "ListsDirectory", K::Text},
    {"Directories", "ScriptsDirectory", K::Text},
    {"ExpressionFilter", "Expression", K::Text},
    {"ExpressionFilter", "IgnoreEmailsWhenExpressionIsFalse", K::Boolean},
    {"Auto", "ShowTipOfTheDay", K::Boolean},
    {"Auto", "ShowGettingStartedDialog", K::Boolean},
};

// Linear search over the table; the first match wins.
const KeyInfo* findKey(std::string_view section, std::string_view key) {
    for (const KeyInfo& k : kKeys) {
        if (Text::sameTextAnsi(k.section, section) && Text::sameTextAnsi(k.key, key))
            return &k;
    }
    return nullptr;
}

// Lets checkValue tell an unknown section from an unknown key in a known section.
bool knownSection(std::string_view section) {
    for (const KeyInfo& k : kKeys) {
        if (Text::sameTextAnsi(k.section, section))
            return true;
    }
    return false;
}

// Empty when the value fits the kind, else what the kind expects.
std::string expectation(SettingKind kind, std::string_view value) {
    int n = 0;
    switch (kind) {
        case K::Text:
            // The length is counted in bytes of the value.
            return value.size() <= kMaxSettingLength ? "" : "at most 255 characters";
        case K::Boolean:
            return Text::sameTextAnsi(value, "true") || Text::sameTextAnsi(value, "false")
                       ? ""
                       : "true or false";
        case K::Count:
            // A value that does not parse fails the kind; "0" passes Count but fails Positive.
            return parseSettingInteger(value, n) && n >= 0 ? "" : "a whole number of 0 or more";
        case K::Positive:
            return parseSettingInteger(value, n) && n >= 1 ? "" : "a whole number of 1 or more";
        case K::Port:
            // An empty port is accepted; "65536" is not.
            return value.empty() || (parseSettingInteger(value, n) && n >= 1 && n <= 65535)
                       ? ""
                       : "empty or a port number from 1 to 65535";
    }
    // Reached only for a kind outside the enumerators, which is then accepted.
    return "";
}

}  // namespace

TReg::TReg(SettingsBackendFactory factory) : rRegistryKey(std::move(factory)) {
    rRegistryKey.setFileName(registryKey());
    rRegistryKey.revert();
}

std::string TReg::registryKey() {
    return std::string("Software\\") + kMaker + "\\" + kProduct;
}

TINILinha* TReg::item(std::string_view section, std::string_view key) {
    // Returns the first item whose section and key captions match without regard to case, or
    // nullptr when the section or the item is absent.
    for (TINISecao* s : rRegistryKey.sections()) {
        if (!Text::sameTextAnsi(s->Caption(), section))
            continue;
        for (TINILinha* i : s->items()) {
            if (Text::sameTextAnsi(i->Caption(), key))
                return i;
        }
    }
    return nullptr;
}

SettingKind TReg::kindOf(const TINILinha& item) {
    // An item with no section, or one not listed in kKeys, is treated as Text.
    const KeyInfo* k =
        item.SecaoAssociada() ? findKey(item.SecaoAssociada()->Caption(), item.Caption()) : nullptr;
    return k ? k->kind : K::Text;
}

SettingsKey TReg::checkValue(std::string_view section, std::string_view key,
                             std::string_view value) {
    const std::string name = std::string(section) + "/" + std::string(key);
    // The section is checked first so that the message can say which part is unknown.
    if (!knownSection(section))
        throw std::runtime_error("Unknown settings section \"" + std::string(section) + "\"");
    const KeyInfo* k = findKey(section, key);
    if (!k)
        throw std::runtime_error("Unknown setting \"" + name + "\"");
    const std::string expected = expectation(k->kind, value);
    if (!expected.empty())
        throw std::runtime_error("Invalid value \"" + std::string(value) + "\" for " + k->section +
                                 "/" + k->key + ": expected " + expected);
    // Returns the table's spelling, so "general/threads=4" gives ("General", "Threads") as an
    // exact key for the overlay.
    return {k->section, k->key};
}

std::pair<SettingsKey, std::string> TReg::checkOverride(std::string_view assignment) {
    const std::size_t slash = assignment.find('/');
    const std::size_t eq = assignment.find('=');
    // The first '/' must come before the first '=', so "A=b/c" fails. "A/B=x=y" gives the value
    // "x=y", and "A/B/C=1" yields the key "B/C", which then fails as unknown.
    if (slash == std::string_view::npos || eq == std::string_view::npos || eq < slash)
        throw std::runtime_error("Invalid setting \"" + std::string(assignment) +
                                 "\": expected SECTION/KEY=VALUE");
    const std::string_view value = assignment.substr(eq + 1);
    SettingsKey key = checkValue(assignment.substr(0, slash),
                                 assignment.substr(slash + 1, eq - slash - 1), value);
    return {std::move(key), std::string(value)};
}

}  // namespace Store
