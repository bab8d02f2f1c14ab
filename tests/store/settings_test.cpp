/*
 * Tests TReg, a set of named settings items grouped into sections, over an in-memory backend; the
 * fixture inspects the backend's values map, its openedKeys list and its writes log. Building a
 * TReg opens one key and reads at once the items that have defaults, while other items are read on
 * first use. Setters mark items changed, apply writes only the changed items in declaration order,
 * and revert restores the stored values. The file also exercises TINIArquivo, TINISecao and
 * TINILinha directly, checkOverride's parsing and validation of SECTION/KEY=VALUE texts, and
 * withOverrides, whose values replace stored ones for a run without ever being written back.
 */
#include <gtest/gtest.h>

#include "store/inifile.h"
#include "store/settingsbackend.h"
#include "store/treg.h"

namespace Store {
namespace {

class SettingsTest : public ::testing::Test {
protected:
    // The pointer is shared so the test can still inspect the backend after handing a factory for
    // it to each TReg.
    std::shared_ptr<MemorySettings> m_store = std::make_shared<MemorySettings>();

    void store(const std::string& section, const std::string& key, const std::string& value) {
        // This writes straight into the values map and bypasses the writes log, so the log only
        // records writes made by the code under test.
        m_store->values[{section, key}] = value;
    }
    std::string stored(const std::string& section, const std::string& key) const {
        const auto it = m_store->values.find({section, key});
        // A sentinel text tells a missing key apart from a stored empty value.
        return it == m_store->values.end() ? "<missing>" : it->second;
    }
};

TEST_F(SettingsTest, EmptyStoreGivesDefaultsAndWritesNothing) {
    TReg reg(memorySettingsFactory(m_store));
    // A whole TReg opens exactly one key.
    EXPECT_EQ(m_store->openedKeys, std::vector<std::string>{"Software\\Zavrik\\Ornitrax"});
    EXPECT_EQ(reg.riMaxThreads.asInteger(), 16);
    EXPECT_EQ(reg.riTimeOut.asInteger(), 10);
    EXPECT_TRUE(reg.riVisitForeignSites.asBoolean());
    EXPECT_FALSE(reg.riRestrictToLevels.asBoolean());
    EXPECT_EQ(reg.riAddressListLength.Text(), "30");
    EXPECT_EQ(reg.riProxyServerName.Text(), "");
    EXPECT_EQ(reg.riJobsDirectory.Text(), "");
    // Reading defaults must not write them back.
    EXPECT_TRUE(m_store->writes.empty());
}

TEST_F(SettingsTest, CreationReadsStoredValuesOfItemsWithDefaults) {
    store("Connections", "Threads", "4");
    store("Depth", "MaxLevel", "3");
    store("Connections", "ProxyServerName", "proxy.example");
    TReg reg(memorySettingsFactory(m_store));
    EXPECT_TRUE(reg.riMaxThreads.loaded());
    EXPECT_EQ(reg.riMaxThreads.asInteger(), 4);
    EXPECT_EQ(reg.riMaxLevel.asInteger(), 3);
    // Items without a default are read on first use.
    EXPECT_FALSE(reg.riProxyServerName.loaded());
    EXPECT_EQ(reg.riProxyServerName.Text(), "proxy.example");
    EXPECT_TRUE(reg.riProxyServerName.loaded());
}

TEST_F(SettingsTest, BooleansAreTrueOnlyForTrueInAnyCase) {
    // Only the exact word true, in any letter case, reads as true; yes, 1, an empty value and a
    // leading space all read as false.
    const std::pair<const char*, bool> cases[] = {
        {"true", true}, {"TRUE", true}, {"True", true}, {"false", false},
        {"yes", false}, {"1", false},   {"", false},    {" true", false},
    };
    for (const auto& [text, expected] : cases) {
        store("Auto", "ShowTipOfTheDay", text);
        // A fresh TReg is built for each case because values with defaults are read at
        // construction.
        TReg reg(memorySettingsFactory(m_store));
        EXPECT_EQ(reg.riShowTipOfTheDay.asBoolean(), expected) << '"' << text << '"';
    }
    TReg reg(memorySettingsFactory(m_store));
    reg.riShowTipOfTheDay.setAsBoolean(true);
    reg.apply();
    // Writing true stores the lower-case word.
    EXPECT_EQ(stored("Auto", "ShowTipOfTheDay"), "true");
}

TEST_F(SettingsTest, RevertBeforeApplyRestoresTheStoredValue) {
    store("Robot", "EmailsToStop", "250");
    TReg reg(memorySettingsFactory(m_store));
    // Changing the value to 7 and reverting brings back the stored 250, clears the changed mark
    // and writes nothing.
    reg.riEmailsToStop.setAsInteger(7);
    EXPECT_TRUE(reg.riEmailsToStop.changed());
    reg.revert();
    EXPECT_EQ(reg.riEmailsToStop.asInteger(), 250);
    EXPECT_FALSE(reg.riEmailsToStop.changed());
    EXPECT_TRUE(m_store->writes.empty());
}

TEST_F(SettingsTest, ApplyWritesOnlyChangedItemsInDeclarationOrder) {
    store("Connections", "Threads", "8");
    TReg reg(memorySettingsFactory(m_store));
    reg.riMaxThreads.setAsInteger(8);  // its current value: not a change
    EXPECT_FALSE(reg.riMaxThreads.changed());
    reg.riShowEmailList.setAsBoolean(false);
    reg.riExpression.setText("mail and not spam");
    reg.riStartJobImmeadiately.setAsBoolean(true);
    // Writes follow the order in which the items are declared in TReg, not the order of the
    // setters: StartJobImmeadiately was set last but is written first.
    reg.apply();
    const std::vector<SettingsKey> expected = {{"General", "StartJobImmeadiately"},
                                               {"MemorySaving", "ShowEmailList"},
                                               {"ExpressionFilter", "Expression"}};
    EXPECT_EQ(m_store->writes, expected);
    EXPECT_EQ(stored("ExpressionFilter", "Expression"), "mail and not spam");
    // A second apply with no new changes adds no writes, so apply must clear the changed marks.
    reg.apply();
    EXPECT_EQ(m_store->writes.size(), 3u) << "nothing changed since the last apply";
}

TEST_F(SettingsTest, ChangeBeforeFirstReadIsNotLostToTheRead) {
    store("Directories", "ListsDirectory", "/old");
    TReg reg(memorySettingsFactory(m_store));
    // The item has no default and is still unread. The set must count as its value, or a later
    // first read would replace /new with the stored /old.
    reg.riListsDirectory.setText("/new");
    EXPECT_EQ(reg.riListsDirectory.Text(), "/new");
    reg.apply();
    EXPECT_EQ(stored("Directories", "ListsDirectory"), "/new");
}

TEST_F(SettingsTest, TextsAreCutTo255Characters) {
    // Stored text over 255 characters is cut on read, and setText cuts at the same length.
    store("ExpressionFilter", "Expression", std::string(300, 'x'));
    TReg reg(memorySettingsFactory(m_store));
    EXPECT_EQ(reg.riExpression.Text(), std::string(255, 'x'));
    reg.riScriptsDirectory.setText(std::string(256, 'y'));
    EXPECT_EQ(reg.riScriptsDirectory.Text(), std::string(255, 'y'));
}

TEST_F(SettingsTest, IntegerThatIsNotANumberFallsBackToTheDefault) {
    // Surrounding spaces and a sign are accepted. Other characters, empty text, or a value too
    // large for int, such as 99999999999, fall back to the default of 16.
    const std::pair<const char*, int> cases[] = {{"abc", 16},  {"", 16},   {"12x", 16},
                                                 {" 12 ", 12}, {"-3", -3}, {"99999999999", 16}};
    for (const auto& [text, expected] : cases) {
        store("Connections", "Threads", text);
        TReg reg(memorySettingsFactory(m_store));
        EXPECT_EQ(reg.riMaxThreads.asInteger(), expected) << '"' << text << '"';
    }
}

TEST_F(SettingsTest, AutoApplyWritesEachChangeAtOnce) {
    TINIArquivo file(memorySettingsFactory(m_store));
    file.setFileName("Software\\Test");
    // With auto-apply on, each setText is written at once and leaves the item unchanged.
    file.setAutoApply(true);
    TINISecao section(&file, "S");
    TINILinha item(&section, "K", "d");
    item.setText("v");
    EXPECT_EQ(stored("S", "K"), "v");
    EXPECT_FALSE(item.changed());
}

TEST_F(SettingsTest, DestroyedAndMovedComponentsLeaveTheLists) {
    TINIArquivo file(memorySettingsFactory(m_store));
    file.setFileName("Software\\Test");
    TINISecao a(&file, "A");
    auto b = std::make_unique<TINISecao>(&file, "B");
    // Items and sections register with their owner when constructed and leave its list when
    // destroyed.
    TINILinha item(&a, "K", "v");
    {
        TINILinha temporary(&a, "T", "w");
        EXPECT_EQ(a.items().size(), 2u);
    }
    EXPECT_EQ(a.items(), std::vector<TINILinha*>{&item});
    // Moving the item to section b takes it off a's list. Destroying b then detaches the item, so
    // SecaoAssociada becomes null and the file lists only a.
    item.setSecaoAssociada(b.get());
    EXPECT_TRUE(a.items().empty());
    b.reset();
    EXPECT_EQ(item.SecaoAssociada(), nullptr);
    EXPECT_EQ(file.sections(), std::vector<TINISecao*>{&a});
    // An item without a section keeps its text, but apply writes nothing for it.
    item.setText("x");  // no section: kept in memory, nothing written
    file.apply();
    EXPECT_TRUE(m_store->writes.empty());
}

TEST_F(SettingsTest, EveryItemIsKnownByNameAndItsDefaultIsValid) {
    TReg reg(memorySettingsFactory(m_store));
    int items = 0;
    // Walks every item through the section lists, checking that its default passes checkValue and
    // that item() finds that same object.
    for (TINISecao* s : reg.rRegistryKey.sections()) {
        for (TINILinha* i : s->items()) {
            EXPECT_NO_THROW(TReg::checkValue(s->Caption(), i->Caption(), i->Default()))
                << s->Caption() << "/" << i->Caption();
            EXPECT_EQ(reg.item(s->Caption(), i->Caption()), i);
            ++items;
        }
    }
    EXPECT_GT(items, 0);
    // Lookup by name ignores letter case in both section and key, and an unknown key gives null.
    EXPECT_EQ(reg.item("connections", "THREADS"), &reg.riMaxThreads);
    EXPECT_EQ(reg.item("Connections", "Nope"), nullptr);
}

TEST(SettingOverrideTest, ValidatesSectionKeyAndValue) {
    const struct {
        const char* text;
        const char* error;  // part of the message; null when valid
    } cases[] = {
        {"Connections/Threads=4", nullptr},
        {"connections/threads=4", nullptr},
        {"Depth/VisitForeignSites=FALSE", nullptr},
        {"Connections/ProxyPort=", nullptr},
        {"Connections/ProxyPort=8080", nullptr},
        {"ExpressionFilter/Expression=a=b", nullptr},
        {"Threads=4", "expected SECTION/KEY=VALUE"},
        {"Connections/Threads", "expected SECTION/KEY=VALUE"},
        {"Network/Threads=4", "Unknown settings section \"Network\""},
        {"Connections/Thread=4", "Unknown setting \"Connections/Thread\""},
        {"Connections/Threads=0", "Invalid value \"0\" for Connections/Threads"},
        {"Connections/Threads=many", "Invalid value \"many\" for Connections/Threads"},
        {"Depth/MaxLevel=-1", "for Depth/MaxLevel"},
        {"Depth/VisitForeignSites=yes", "expected true or false"},
        {"Connections/ProxyPort=70000", "for Connections/ProxyPort"},
    };
    // Each case either must parse or must throw a message containing the expected text. Only the
    // first = splits key from value, so a value may hold further = signs, and ProxyPort accepts an
    // empty value.
    for (const auto& c : cases) {
        if (!c.error) {
            EXPECT_NO_THROW(TReg::checkOverride(c.text)) << c.text;
            continue;
        }
        try {
            TReg::checkOverride(c.text);
            ADD_FAILURE() << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
    // The returned key uses the canonical spelling of section and key, whatever case was typed.
    const auto [key, value] = TReg::checkOverride("connections/threads=4");
    EXPECT_EQ(key, (SettingsKey{"Connections", "Threads"}));
    EXPECT_EQ(value, "4");
}

TEST_F(SettingsTest, OverridesLastForTheRunAndNeverReachTheStore) {
    store("Connections", "Threads", "8");
    const auto [key, value] = TReg::checkOverride("connections/threads=2");
    // withOverrides wraps the factory, so the override 2 is read in place of the stored 8.
    TReg reg(withOverrides(memorySettingsFactory(m_store), {{key, value}}));
    EXPECT_EQ(reg.riMaxThreads.asInteger(), 2);
    reg.riMaxThreads.setAsInteger(3);
    reg.riTimeOut.setAsInteger(5);
    reg.apply();
    // Apply still writes changes to other items, but the overridden key keeps its stored 8 even
    // after being set to 3.
    EXPECT_EQ(stored("Connections", "Threads"), "8");
    EXPECT_EQ(stored("Connections", "TimeOut"), "5");
}

}  // namespace
}  // namespace Store
