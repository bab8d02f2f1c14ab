/*
 * Keeps the address list in two stages. addAddress puts new, unseen text into m_pending.
 * showPending moves the pending text into the widget in one repaint, then drops the oldest rows
 * above kMaxEntries and removes them from m_known so they may come back later. Coalescing decides
 * whether that move happens at once or when the single-shot timer fires.
 */
#include "emaillistbox.h"

#include "platform/windows1252.h"

namespace App {

EmailListBox::EmailListBox(QWidget* parent) : QListWidget(parent) {
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(kFlushMs);
    connect(&m_flushTimer, &QTimer::timeout, this, [this] { showPending(); });
}

void EmailListBox::addAddress(const std::string& address) {
    const QString text = Platform::fromWindows1252(address);
    if (m_known.contains(text))
        return;
    m_known.insert(text);
    m_pending << text;
    if (!m_coalescing)
        showPending();
    else if (!m_flushTimer.isActive())
        m_flushTimer.start();
}

void EmailListBox::fill(const std::vector<std::string>& addresses) {
    clearAddresses();
    // Only the last kMaxEntries addresses are fed in: with 250 addresses, i starts at 150.
    const std::size_t from = addresses.size() > kMaxEntries ? addresses.size() - kMaxEntries : 0;
    for (std::size_t i = from; i < addresses.size(); ++i)
        addAddress(addresses[i]);
    showPending();
}

void EmailListBox::clearAddresses() {
    m_flushTimer.stop();
    m_pending.clear();
    m_known.clear();
    clear();
}

void EmailListBox::setCoalescing(bool on) {
    m_coalescing = on;
    if (!on)
        showPending();
}

QStringList EmailListBox::addresses() const {
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << item(i)->text();
    out << m_pending;
    // Pending addresses can push the total over the limit, so only the last kMaxEntries are
    // returned, which matches what the list holds once they are shown.
    return out.mid(std::max<qsizetype>(0, out.size() - kMaxEntries));
}

void EmailListBox::showPending() {
    m_flushTimer.stop();
    if (m_pending.isEmpty())
        return;
    setUpdatesEnabled(false);
    addItems(m_pending);
    m_pending.clear();
    while (count() > kMaxEntries) {
        m_known.remove(item(0)->text());
        delete takeItem(0);
    }
    scrollToBottom();
    setUpdatesEnabled(true);
}

}  // namespace App
