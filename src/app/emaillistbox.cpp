#include "emaillistbox.h"

#include "platform/windows1252.h"

namespace App {

EmailListBox::EmailListBox(QWidget* parent) : QListWidget(parent) {
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void EmailListBox::addAddress(const std::string& address) {
    const QString text = Platform::fromWindows1252(address);
    if (!findItems(text, Qt::MatchFixedString | Qt::MatchCaseSensitive).isEmpty())
        return;
    addItem(text);
    while (count() > kMaxEntries)
        delete takeItem(0);
    scrollToBottom();
}

void EmailListBox::fill(const std::vector<std::string>& addresses) {
    clear();
    const std::size_t from = addresses.size() > kMaxEntries ? addresses.size() - kMaxEntries : 0;
    for (std::size_t i = from; i < addresses.size(); ++i)
        addItem(Platform::fromWindows1252(addresses[i]));
    scrollToBottom();
}

QStringList EmailListBox::addresses() const {
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << item(i)->text();
    return out;
}

}  // namespace App
