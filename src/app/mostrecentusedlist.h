#pragma once
// TMostRecentUsedList: a list of recently used files shown as entries of a menu and kept
// in the settings under `RegistryKey` + "\MRU" (values "0".."n-1" and "Total"). Entries
// are most recent first; `MaxEntries` bounds the list when a file is added. The main
// window has three: recent jobs in the File menu, scripts to reopen and to rerun.
//
// Loading reads "Total" and then that many values; values from an earlier, longer list
// may remain in the store, "Total" bounds what is read. A damaged "Total" reads no
// further than the first missing value. The destructor saves. Without a
// menu, load() and add() throw std::logic_error("MenuToAttach have to be assigned
// before"). Choosing an entry calls onSelectFilename and then moves it to the top.

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QAction;
class QMenu;

namespace App {

class MruStore;

class TMostRecentUsedList : public QObject {
public:
    enum class FilenameStyle {
        dsShort,  // the file name without its directory
        dsFull,   // the whole path
    };
    static constexpr char kNoMenu[] = "MenuToAttach have to be assigned before";

    // `store` must outlive the list.
    TMostRecentUsedList(MruStore& store, QObject* parent = nullptr);
    ~TMostRecentUsedList() override;

    void setMenuToAttach(QMenu* menu) { m_menu = menu; }
    void setMenuIndex(int index) { m_menuIndex = index; }  // -1: append
    void setAddSeparator(bool on) { m_addSeparator = on; }
    void setMaxEntries(int count) { m_maxEntries = count; }
    void setFilenameStyle(FilenameStyle style) { m_style = style; }
    // Changes the key and reloads the list from it.
    void setRegistryKey(const QString& keyPath);
    const QString& registryKey() const { return m_registryKey; }

    void load();
    void save();
    void add(const QString& file);
    // Drops `file` from the list (a file that is gone); nothing when it is not listed.
    void remove(const QString& file);
    // The menu entry at `index` (0-based) was chosen.
    void select(int index);

    const QStringList& entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }
    // The menu items of the entries, in list order (for tests and enabling).
    const std::vector<QAction*>& items() const { return m_items; }

    std::function<void(const QString&)> onSelectFilename;                // OnSelectFilename
    std::function<void(int position, QString& caption)> onDrawFilename;  // OnDrawFilename

private:
    void requireMenu() const;
    void detach();
    void attach();
    QString captionFor(int index) const;

    MruStore& m_store;        // where the entries are kept
    QMenu* m_menu = nullptr;  // MenuToAttach
    QString m_registryKey = QStringLiteral("Software\\MyCompany\\MyApp");
    int m_menuIndex = -1;        // MenuIndex
    int m_maxEntries = 5;        // MaxEntries
    bool m_addSeparator = true;  // AddSeparator
    FilenameStyle m_style = FilenameStyle::dsShort;
    QStringList m_entries;           // most recent first
    std::vector<QAction*> m_items;   // one per entry while attached
    QAction* m_separator = nullptr;  // while attached with AddSeparator
};

}  // namespace App
