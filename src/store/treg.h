#pragma once
// TReg: every persistent option of the program, declared once with its default. Created
// at start-up and kept for the whole run; every other part reads and writes options
// through its items, e.g. reg.riMaxThreads.asInteger() or
// reg.item("Connections", "Threads")->asInteger(). Reading an item is a member access
// after the first read, so callers may read at each use.
//
// On creation the file gets the key "Software\Zavrik\Ornitrax" and is reverted: every
// item with a default is read from the store, falling back to the default; items without
// one are read on first use. Nothing is written until apply(). Per-run values (the
// command line's --set SECTION/KEY=VALUE) go through checkOverride() and an overlay
// backend (settingsbackend.h withOverrides), so they never reach the store.

#include <map>
#include <string>
#include <string_view>

#include "store/inifile.h"

namespace Store {

// What values a key accepts from outside (the command line, the automation object).
enum class SettingKind {
    Text,      // any text of at most 255 characters
    Boolean,   // "true" or "false", any letter case
    Count,     // a whole number, 0 or more
    Positive,  // a whole number, 1 or more
    Port,      // empty, or 1 to 65535
};

class TReg {
public:
    static constexpr char kMaker[] = "Zavrik";
    static constexpr char kProduct[] = "Ornitrax";

    explicit TReg(SettingsBackendFactory factory);
    TReg(const TReg&) = delete;
    TReg& operator=(const TReg&) = delete;

    // The key path "Software\<maker>\<product>".
    static std::string registryKey();

    void apply() { rRegistryKey.apply(); }
    void revert() { rRegistryKey.revert(); }

    // The item of a section and key, compared without regard to case; null when unknown.
    TINILinha* item(std::string_view section, std::string_view key);
    static SettingKind kindOf(const TINILinha& item);

    // Validates "SECTION/KEY=VALUE" and returns the exact section and key with the value.
    // Throws std::runtime_error naming the setting when the text is malformed, the section
    // or key is unknown, or the key cannot take the value.
    static std::pair<SettingsKey, std::string> checkOverride(std::string_view assignment);
    // The same check for a section, key and value given apart.
    static SettingsKey checkValue(std::string_view section, std::string_view key,
                                  std::string_view value);

    TINIArquivo rRegistryKey;

    TINISecao rsGeneral{&rRegistryKey, "General"};
    TINILinha riStartJobImmeadiately{&rsGeneral, "StartJobImmeadiately", "false"};
    TINILinha riReloadFailedURLs{&rsGeneral, "ReloadFailedURLs", "false"};
    TINILinha riOnlyPreceededByMailto{&rsGeneral, "OnlyPreceededByMailto", "false"};

    TINISecao rsLastUsed{&rRegistryKey, "LastUsed"};
    TINILinha riAddressListLength{&rsLastUsed, "AddressListLength", "30"};

    TINISecao rsDepth{&rRegistryKey, "Depth"};
    TINILinha riVisitForeignSites{&rsDepth, "VisitForeignSites", "true"};
    TINILinha riRestrictToLevels{&rsDepth, "RestrictToLevels", "false"};
    TINILinha riMaxLevel{&rsDepth, "MaxLevel", "0"};
    TINILinha riRestrictToLevelsForeign{&rsDepth, "RestrictToLevelsForeign", "false"};
    TINILinha riMaxLevelForeign{&rsDepth, "MaxLevelForeign", "1"};

    TINISecao rsConnections{&rRegistryKey, "Connections"};
    TINILinha riMaxThreads{&rsConnections, "Threads", "16"};
    TINILinha riTimeOut{&rsConnections, "TimeOut", "10"};
    TINILinha riAutoHangup{&rsConnections, "AutoHangup", "false"};
    TINILinha riUseProxy{&rsConnections, "UseProxy", "false"};
    TINILinha riProxyServerName{&rsConnections, "ProxyServerName"};
    TINILinha riProxyPort{&rsConnections, "ProxyPort"};
    TINILinha riProxyUsername{&rsConnections, "ProxyUsername"};
    TINILinha riProxyPassword{&rsConnections, "ProxyPassword"};

    TINISecao rsEmailFixing{&rRegistryKey, "EmailFixing"};
    TINILinha riEnableSmartFixer{&rsEmailFixing, "EnableSmartFixer", "true"};
    TINILinha riKeepOriginalSegment{&rsEmailFixing, "KeepOriginalSegment", "false"};
    TINILinha riDiscardInvalidEmails{&rsEmailFixing, "DiscardInvalidEmails", "true"};

    TINISecao riMemorySaving{&rRegistryKey, "MemorySaving"};
    TINILinha riShowVisitedUrls{&riMemorySaving, "ShowVisitedUrls", "true"};
    TINILinha riShowEmailList{&riMemorySaving, "ShowEmailList", "true"};

    TINISecao rsAutosave{&rRegistryKey, "Autosave"};
    TINILinha riEnableAutosave{&rsAutosave, "EnableAutosave", "true"};
    TINILinha riAutosaveInterval{&rsAutosave, "AutosaveInterval", "60"};

    TINISecao rgRobot{&rRegistryKey, "Robot"};
    TINILinha riStopByEmails{&rgRobot, "StopByEmails", "false"};
    TINILinha riEmailsToStop{&rgRobot, "EmailsToStop", "100"};
    TINILinha riStopByTimer{&rgRobot, "StopByTimer", "false"};
    TINILinha riTimeToStop{&rgRobot, "TimeToStop", "60"};

    TINISecao rgDirectories{&rRegistryKey, "Directories"};
    TINILinha riJobsDirectory{&rgDirectories, "JobsDirectory"};
    TINILinha riListsDirectory{&rgDirectories, "ListsDirectory"};
    TINILinha riScriptsDirectory{&rgDirectories, "ScriptsDirectory"};

    TINISecao rgExpressionFilter{&rRegistryKey, "ExpressionFilter"};
    TINILinha riExpression{&rgExpressionFilter, "Expression"};
    TINILinha riIgnoreEmailsWhenExpressionIsFalse{&rgExpressionFilter,
                                                  "IgnoreEmailsWhenExpressionIsFalse", "true"};

    TINISecao rsAuto{&rRegistryKey, "Auto"};
    TINILinha riShowTipOfTheDay{&rsAuto, "ShowTipOfTheDay", "true"};
    TINILinha riShowGettingStartedDialog{&rsAuto, "ShowGettingStartedDialog", "true"};
};

}  // namespace Store
