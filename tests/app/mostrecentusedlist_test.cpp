// The recently-used file lists: order, the bound, the stored form, the menu entries.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "app/mostrecentusedlist.h"
#include "app/mrustore.h"

namespace {

// The base key maps to an empty group (see RegistryKeyToGroup), so lists under it store their
// values in the plain "MRU" group.
const QString kKey = QStringLiteral("Software\\Zavrik\\Ornitrax");

// Collects the menu captions in list order, newest entry first.
QStringList captions(const App::TMostRecentUsedList& list) {
    QStringList out;
    for (QAction* item : list.items())
        out << item->text();
    return out;
}

TEST(MostRecentUsedList, SixthFilePushesOldestOutAndReopenMovesToTop) {
    App::MemoryMruStore store;
    QMenu menu;
    App::TMostRecentUsedList list(store);
    list.setMenuToAttach(&menu);
    list.setRegistryKey(kKey);
    for (int i = 1; i <= 6; ++i)
        list.add(QStringLiteral("/jobs/job%1.swj").arg(i));
    // The list keeps five entries at most, so the sixth add drops job1, the oldest.
    ASSERT_EQ(list.entries().size(), 5);
    EXPECT_EQ(list.entries().front(), QStringLiteral("/jobs/job6.swj"));
    EXPECT_FALSE(list.entries().contains(QStringLiteral("/jobs/job1.swj")));

    QString selected;
    list.onSelectFilename = [&selected](const QString& file) { selected = file; };
    // After the adds the order is job6, job5, job4, job3, job2, so index 3 is job3; triggering it
    // reports the file and moves it to the front.
    list.items()[3]->trigger();  // job3
    EXPECT_EQ(selected, QStringLiteral("/jobs/job3.swj"));
    EXPECT_EQ(list.entries().front(), QStringLiteral("/jobs/job3.swj"));
    // The default caption is an &-numbered position followed by the file name without its folder.
    EXPECT_EQ(captions(list).front(), QStringLiteral("&1 job3.swj"));
    // Reopening moves the entry rather than adding a second copy, so the count stays 5.
    EXPECT_EQ(list.entries().size(), 5);
}

TEST(MostRecentUsedList, StaleTotalBoundsWhatIsRead) {
    App::MemoryMruStore store;
    for (int i = 0; i < 5; ++i)
        store.setValue(QStringLiteral("MRU"), QString::number(i),
                       QStringLiteral("/j/%1.swj").arg(i));
    // Five positions are stored, but Total says 3, so only positions 0 to 2 are read.
    store.setValue(QStringLiteral("MRU"), QStringLiteral("Total"), QStringLiteral("3"));
    QMenu menu;
    App::TMostRecentUsedList list(store);
    list.setMenuToAttach(&menu);
    list.setRegistryKey(kKey);
    EXPECT_EQ(list.entries(), QStringList({QStringLiteral("/j/0.swj"), QStringLiteral("/j/1.swj"),
                                           QStringLiteral("/j/2.swj")}));
    // separator + three entries
    EXPECT_EQ(menu.actions().size(), 4);
    // The entries are placed after a separator at the top of an otherwise empty menu.
    EXPECT_TRUE(menu.actions().front()->isSeparator());
}

TEST(MostRecentUsedList, DamagedTotalReadsOnlyWhatIsStored) {
    for (const char* total : {"1000000000", "-4", "x", ""}) {
        App::MemoryMruStore store;
        store.setValue(QStringLiteral("MRU"), QStringLiteral("0"), QStringLiteral("/j/a.swj"));
        store.setValue(QStringLiteral("MRU"), QStringLiteral("1"), QStringLiteral("/j/b.swj"));
        store.setValue(QStringLiteral("MRU"), QStringLiteral("Total"), QString::fromLatin1(total));
        QMenu menu;
        App::TMostRecentUsedList list(store);
        list.setMenuToAttach(&menu);
        list.setRegistryKey(kKey);
        // Totals that parse above zero read only the values actually stored: 1000000000 still
        // gives 2 entries, while "-4" parses to -4 and "x" and "" parse to 0, giving none.
        const bool large = QByteArray(total).toInt() > 0;
        EXPECT_EQ(list.entries().size(), large ? 2 : 0) << total;
    }
}

TEST(MostRecentUsedList, SaveWritesPositionsThenTotalAndLeavesOlderValues) {
    App::MemoryMruStore store;
    // Position 4 holds a value from an earlier save; it lies beyond the new Total and must survive
    // untouched.
    store.setValue(QStringLiteral("Script/Open/MRU"), QStringLiteral("4"), QStringLiteral("old"));
    {
        QMenu menu;
        App::TMostRecentUsedList list(store);
        list.setMenuToAttach(&menu);
        list.setRegistryKey(kKey + QStringLiteral("\\Script\\Open"));
        list.add(QStringLiteral("/s/a.SBS"));
        list.add(QStringLiteral("/s/b.SBS"));
    }  // saved when destroyed
    EXPECT_EQ(store.value(QStringLiteral("Script/Open/MRU"), QStringLiteral("Total")),
              QStringLiteral("2"));
    // b.SBS was added last, so it is stored at position 0.
    EXPECT_EQ(store.value(QStringLiteral("Script/Open/MRU"), QStringLiteral("0")),
              QStringLiteral("/s/b.SBS"));
    EXPECT_EQ(store.value(QStringLiteral("Script/Open/MRU"), QStringLiteral("4")),
              QStringLiteral("old"));
}

TEST(MostRecentUsedList, WithoutMenuRefuses) {
    App::MemoryMruStore store;
    App::TMostRecentUsedList list(store);
    try {
        list.add(QStringLiteral("x"));
        // Reaching this line means add accepted a list with no menu attached.
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        // add throws std::logic_error with this exact text when no menu has been set.
        EXPECT_STREQ(e.what(), "MenuToAttach have to be assigned before");
    }
}

TEST(MostRecentUsedList, InsertsAtMenuIndexWithCaptionsAndDrawHook) {
    App::MemoryMruStore store;
    QMenu menu;
    QAction* first = menu.addAction(QStringLiteral("first"));
    QAction* last = menu.addAction(QStringLiteral("last"));
    App::TMostRecentUsedList list(store);
    list.setMenuToAttach(&menu);
    // Index 1 places the separator and the entries between first and last.
    list.setMenuIndex(1);
    list.setRegistryKey(kKey);
    list.add(QStringLiteral("/a/R&D.swj"));
    ASSERT_EQ(menu.actions().size(), 4);
    EXPECT_EQ(menu.actions()[0], first);
    EXPECT_TRUE(menu.actions()[1]->isSeparator());
    // The ampersand in the file name is doubled so the menu does not treat it as a shortcut
    // marker, while &1 remains the position's shortcut.
    EXPECT_EQ(menu.actions()[2]->text(), QStringLiteral("&1 R&&D.swj"));
    EXPECT_EQ(menu.actions()[3], last);

    list.setFilenameStyle(App::TMostRecentUsedList::FilenameStyle::dsFull);
    // With the hook set, the hook receives the 1-based position and the bare path, and whatever it
    // leaves in caption becomes the whole menu text: no &n prefix and no doubled ampersand are
    // added, as the R&D entry shows.
    list.onDrawFilename = [](int position, QString& caption) {
        caption = QStringLiteral("#%1 %2").arg(position).arg(caption);
    };
    list.add(QStringLiteral("/b/x.swj"));
    EXPECT_EQ(captions(list),
              QStringList({QStringLiteral("#1 /b/x.swj"), QStringLiteral("#2 /a/R&D.swj")}));
}

TEST(MruStore, RegistryKeyToGroup) {
    // Removing the base key and turning backslashes into slashes gives the group, so the base key
    // alone gives an empty group.
    EXPECT_EQ(App::groupOfRegistryKey(kKey), QString());
    EXPECT_EQ(App::groupOfRegistryKey(kKey + QStringLiteral("\\Script\\Run")),
              QStringLiteral("Script/Run"));
}

}  // namespace
