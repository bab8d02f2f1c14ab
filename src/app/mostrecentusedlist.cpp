/*
 * Keeps recent files newest first, mirrors them as numbered actions in a menu, and stores them in
 * an MruStore as values "0", "1", … plus a "Total" count. Every change follows one pattern: detach
 * removes the list's own actions from the menu, m_entries is edited, and attach builds new actions
 * at m_menuIndex. load and add throw through requireMenu when no menu is set; remove and select
 * work without one. The destructor writes the list back through save.
 */
#include "mostrecentusedlist.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <stdexcept>

#include "app/mrustore.h"

namespace App {
namespace {

const QString kGroup = QStringLiteral("MRU");
const QString kTotal = QStringLiteral("Total");
// Example: a "Total" of 5000 reads at most 1000 values.
constexpr int kMostEntriesRead = 1000;  // a damaged "Total" must not build a huge menu

// With an empty key group the values go under "MRU"; with a base group X they go under "X/MRU".
QString mruGroup(const QString& keyPath) {
    const QString base = groupOfRegistryKey(keyPath);
    return base.isEmpty() ? kGroup : base + QLatin1Char('/') + kGroup;
}

}  // namespace

TMostRecentUsedList::TMostRecentUsedList(MruStore& store, QObject* parent)
    : QObject(parent), m_store(store) {}

TMostRecentUsedList::~TMostRecentUsedList() {
    try {
        save();
    } catch (const std::exception&) {
        // a settings file that cannot be written loses the list, not the program
    }
}

void TMostRecentUsedList::setRegistryKey(const QString& keyPath) {
    m_registryKey = keyPath;
    load();
}

void TMostRecentUsedList::load() {
    requireMenu();
    detach();
    m_entries.clear();
    const QString group = mruGroup(m_registryKey);
    if (auto total = m_store.value(group, kTotal)) {
        // A hand-edited "Total" larger than the values stored ends at the first gap.
        const int n = std::min(total->trimmed().toInt(), kMostEntriesRead);
        for (int i = 0; i < n; ++i) {
            const auto entry = m_store.value(group, QString::number(i));
            if (!entry || entry->isEmpty())
                break;
            m_entries << *entry;
        }
    }
    attach();
}

void TMostRecentUsedList::save() {
    const QString group = mruGroup(m_registryKey);
    // Values numbered at or above the new Total stay in the store, but load never reads past
    // Total.
    for (int i = 0; i < m_entries.size(); ++i)
        m_store.setValue(group, QString::number(i), m_entries[i]);
    m_store.setValue(group, kTotal, QString::number(m_entries.size()));
}

void TMostRecentUsedList::add(const QString& file) {
    requireMenu();
    detach();
    // A known file moves to the top without trimming; a new one is put first and the oldest are
    // cut. Example: with m_maxEntries 4, adding E to A B C D gives E A B C.
    const qsizetype at = m_entries.indexOf(file);
    if (at >= 0) {
        m_entries.move(at, 0);
    } else {
        m_entries.prepend(file);
        while (m_entries.size() > m_maxEntries)
            m_entries.removeLast();
    }
    attach();
}

void TMostRecentUsedList::remove(const QString& file) {
    const qsizetype at = m_entries.indexOf(file);
    if (at < 0)
        return;
    detach();
    m_entries.removeAt(at);
    attach();
}

void TMostRecentUsedList::select(int index) {
    if (index < 0 || index >= m_entries.size())
        return;
    // Copied before the handler runs, because the handler may change m_entries and the reference
    // would no longer hold this file.
    const QString file = m_entries[index];
    if (onSelectFilename)
        onSelectFilename(file);
    // The handler may have changed the list (it adds the file itself, or reloads).
    const qsizetype now = m_entries.indexOf(file);
    // Nothing moves when the handler already put the file first (now 0) or removed it (now -1).
    if (now > 0 && m_menu) {
        detach();
        m_entries.move(now, 0);
        attach();
    }
}

void TMostRecentUsedList::requireMenu() const {
    if (!m_menu)
        throw std::logic_error(kNoMenu);
}

void TMostRecentUsedList::detach() {
    // An entry's own triggered() may be what got us here: leave the menu now, go later.
    for (QAction* item : m_items) {
        if (m_menu)
            m_menu->removeAction(item);
        item->deleteLater();
    }
    m_items.clear();
    if (m_separator) {
        if (m_menu)
            m_menu->removeAction(m_separator);
        m_separator->deleteLater();
        m_separator = nullptr;
    }
}

void TMostRecentUsedList::attach() {
    if (!m_menu)
        return;
    const QList<QAction*> actions = m_menu->actions();
    // An index outside the menu's actions gives a null anchor, and insertAction then appends at
    // the end.
    QAction* before =
        m_menuIndex >= 0 && m_menuIndex < actions.size() ? actions[m_menuIndex] : nullptr;
    if (m_addSeparator && !m_entries.isEmpty()) {
        m_separator = new QAction(m_menu);
        m_separator->setSeparator(true);
        m_menu->insertAction(before, m_separator);
    }
    for (int i = 0; i < m_entries.size(); ++i) {
        auto* item = new QAction(captionFor(i), m_menu);
        item->setToolTip(m_entries[i]);
        // The action captures the index, not the file: select reads whatever entry sits at i when
        // it fires.
        connect(item, &QAction::triggered, this, [this, i] { select(i); });
        m_menu->insertAction(before, item);
        m_items.push_back(item);
    }
}

QString TMostRecentUsedList::captionFor(int index) const {
    const QString& file = m_entries[index];
    if (onDrawFilename) {
        QString caption = file;
        // The handler gets the 1-based number and a copy of the full path, and whatever it leaves
        // in caption is shown.
        onDrawFilename(index + 1, caption);
        return caption;
    }
    const QString shown = m_style == FilenameStyle::dsShort ? QFileInfo(file).fileName() : file;
    QString escaped = shown;
    escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));  // no accelerator from the name
    // Example: "C:/a&b.sbs" with dsShort becomes "&1 a&&b.sbs", so 1 is the accelerator and the
    // name shows a literal "&".
    return QStringLiteral("&%1 %2").arg(index + 1).arg(escaped);
}

}  // namespace App
