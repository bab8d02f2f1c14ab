/*
 * Builds the text that the settings command prints: a header row, then one row per key of every
 * section in the store, giving its kind, unit, default and current value. Values are turned from
 * Windows-1252 into UTF-8 and quoted when empty or padded, and the proxy password's current value
 * is masked once it is set. Each column is then padded to its widest cell plus two spaces, and the
 * last column is left unpadded.
 */
#include "settingslist.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "platform/windows1252.h"
#include "store/treg.h"

namespace Cli {
namespace {

struct Unit {
    std::string_view key;   // the key (unique across sections)
    std::string_view unit;  // what its number counts
};

// Units are found by key caption alone, with the section ignored, so each listed key must be
// unique across sections.
constexpr std::array<Unit, 8> kUnits = {{
    {"AddressListLength", "entries"},
    {"MaxLevel", "levels"},
    {"MaxLevelForeign", "levels"},
    {"Threads", "connections"},
    {"TimeOut", "minutes"},
    {"AutosaveInterval", "minutes"},
    {"EmailsToStop", "e-mails"},
    {"TimeToStop", "minutes"},
}};

std::string unitOf(const std::string& key) {
    for (const Unit& u : kUnits)
        if (u.key == key)
            return std::string(u.unit);
    // Keys that have no unit show "-", so the UNIT column never has an empty cell.
    return "-";
}

std::string kindName(Store::SettingKind kind) {
    switch (kind) {
        case Store::SettingKind::Boolean:
            return "boolean";
        case Store::SettingKind::Count:
            return "number>=0";
        case Store::SettingKind::Positive:
            return "number>=1";
        case Store::SettingKind::Port:
            return "port";
        case Store::SettingKind::Text:
            // Text falls out of the switch to the shared return below, as does any value the
            // switch does not name.
            break;
    }
    return "text";
}

// A value as shown: quoted when empty or padded, so that blanks are visible.
std::string shown(const std::string& value) {
    const std::string text = Platform::fromWindows1252(value).toStdString();
    if (text.empty() || text.front() == ' ' || text.back() == ' ')
        return "\"" + text + "\"";
    return text;
}

}  // namespace

std::string settingsTable(Store::TReg& reg) {
    std::vector<std::array<std::string, 5>> rows = {
        {"SECTION/KEY", "TYPE", "UNIT", "DEFAULT", "CURRENT"}};
    for (const Store::TINISecao* section : reg.rRegistryKey.sections()) {
        for (Store::TINILinha* item : section->items()) {
            std::string current = shown(item->Text());
            // The password is stored in plain text; the terminal need not show it.
            if (item == &reg.riProxyPassword && !item->Text().empty())
                current = "(set)";
            rows.push_back({section->Caption() + "/" + item->Caption(),
                            kindName(Store::TReg::kindOf(*item)), unitOf(item->Caption()),
                            shown(item->Default()), current});
        }
    }
    // Each width is the longest cell in that column, header included: "TYPE" (4) next to
    // "number>=0" (9) gives 9.
    std::array<std::size_t, 5> width{};
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c)
            width[c] = std::max(width[c], row[c].size());
    std::string table;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            line += row[c];
            // Only the columns before the last are padded, so lines have no trailing blanks:
            // "boolean" (7) in a 9-wide column is followed by 9 - 7 + 2 = 4 spaces.
            if (c + 1 < row.size())
                line += std::string(width[c] - row[c].size() + 2, ' ');
        }
        table += line + "\n";
    }
    return table;
}

}  // namespace Cli
