/*
 * Builds a page of two sorted, multi-select list boxes that share one pattern field and three
 * buttons, and converts list entries to and from Windows-1252 strings for the store. Typing
 * enables both add buttons. Each add button puts the field's first line, in lower case, into its
 * own list, and a case-insensitive duplicate in that list is refused with a warning through the
 * prompter. A selection in one list clears the other's, and a mouse press in the field clears
 * both. setEntries loads both lists with their signals blocked, and firstEntries and secondEntries
 * read them back in row order.
 */
#include "ui/patternlistspage.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>

#include "platform/windows1252.h"
#include "ui/prompter.h"

namespace Dialogs {

QString firstLine(const QString& text) {
    // Cuts at the first CR or LF, so "a\r\nb" gives "a"; text with no line break is returned
    // whole.
    const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]")));
    return end < 0 ? text : text.left(end);
}

Store::StringList listEntries(const QListWidget* list) {
    Store::StringList entries;
    entries.reserve(static_cast<size_t>(list->count()));
    for (int i = 0; i < list->count(); ++i)
        entries.push_back(Platform::toWindows1252(list->item(i)->text()));
    return entries;
}

void setListEntries(QListWidget* list, const Store::StringList& entries) {
    // Clears first, so earlier items are replaced rather than appended; duplicates in entries are
    // added as they come.
    list->clear();
    for (const std::string& entry : entries)
        list->addItem(Platform::fromWindows1252(entry));
}

namespace {

QListWidget* makePatternList(const char* name, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    // With sorting on, new items land in alphabetical order instead of at the end, and entries
    // read back come out sorted.
    list->setSortingEnabled(true);
    // Extended selection lets several entries be deleted with one click.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return list;
}

bool holdsIgnoringCase(const QListWidget* list, const QString& text) {
    for (int i = 0; i < list->count(); ++i) {
        // Linear scan compared without letter case, matching the lower-casing done in addTo.
        if (list->item(i)->text().compare(text, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

}  // namespace

PatternListsPage::PatternListsPage(const PatternPageTexts& texts, Prompter& prompter,
                                   QWidget* parent)
    : QWidget(parent), m_prompter(prompter) {
    // Created in reading order, so the tab order follows the page.
    auto* firstLabel = new QLabel(texts.firstLabel, this);
    m_first = makePatternList(texts.firstName, this);
    auto* secondLabel = new QLabel(texts.secondLabel, this);
    m_second = makePatternList(texts.secondName, this);
    firstLabel->setBuddy(m_first);
    secondLabel->setBuddy(m_second);

    m_pattern = new QLineEdit(this);
    m_pattern->setObjectName(QLatin1String(texts.patternName));
    // Caps typed or pasted text at 255 characters before firstLine cuts it.
    m_pattern->setMaxLength(255);
    // The page sees the field's mouse presses in eventFilter and clears the list selections there.
    m_pattern->installEventFilter(this);
    m_addFirst = new QPushButton(texts.firstButton, this);
    m_addSecond = new QPushButton(texts.secondButton, this);
    m_deleteSelected = new QPushButton(QStringLiteral("D&elete selected"), this);
    // Named after the list or field they serve, as both pattern pages have the same buttons.
    m_addFirst->setObjectName(QLatin1String(texts.firstName) + QLatin1String("Add"));
    m_addSecond->setObjectName(QLatin1String(texts.secondName) + QLatin1String("Add"));
    m_deleteSelected->setObjectName(QLatin1String(texts.patternName) + QLatin1String("Delete"));
    for (QPushButton* button : {m_addFirst, m_addSecond, m_deleteSelected}) {
        // Not auto-default, so a focused button does not take Enter away from the enclosing
        // dialog's default button.
        button->setAutoDefault(false);
        // All start disabled: the add buttons wait for text in the field, and delete waits for a
        // selection.
        button->setEnabled(false);
    }

    auto* grid = new QGridLayout(this);
    grid->addWidget(firstLabel, 0, 0);
    grid->addWidget(secondLabel, 0, 1);
    grid->addWidget(m_first, 1, 0);
    grid->addWidget(m_second, 1, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(m_pattern, 1);
    row->addWidget(m_addFirst);
    row->addWidget(m_addSecond);
    row->addWidget(m_deleteSelected);
    // The field-and-buttons row spans both columns under the two lists.
    grid->addLayout(row, 2, 0, 1, 2);

    // patternEdited ignores the new text passed by the signal and reads the field again.
    connect(m_pattern, &QLineEdit::textChanged, this, &PatternListsPage::patternEdited);
    connect(m_addFirst, &QPushButton::clicked, this, [this] { addTo(m_first); });
    connect(m_addSecond, &QPushButton::clicked, this, [this] { addTo(m_second); });
    connect(m_deleteSelected, &QPushButton::clicked, this, &PatternListsPage::deleteSelected);
    // Each lambda passes the list that changed first, so listSelectionChanged clears the other
    // one.
    connect(m_first, &QListWidget::itemSelectionChanged, this,
            [this] { listSelectionChanged(m_first, m_second); });
    connect(m_second, &QListWidget::itemSelectionChanged, this,
            [this] { listSelectionChanged(m_second, m_first); });
}

void PatternListsPage::setEntries(const Store::StringList& first, const Store::StringList& second) {
    // Blocked so that refilling the lists does not call listSelectionChanged; the delete button is
    // reset by hand instead.
    const QSignalBlocker blockFirst(m_first);
    const QSignalBlocker blockSecond(m_second);
    setListEntries(m_first, first);
    setListEntries(m_second, second);
    m_deleteSelected->setEnabled(false);
}

Store::StringList PatternListsPage::firstEntries() const {
    return listEntries(m_first);
}

Store::StringList PatternListsPage::secondEntries() const {
    return listEntries(m_second);
}

bool PatternListsPage::eventFilter(QObject* watched, QEvent* event) {
    // Acts only on mouse presses in the pattern field. Signals are blocked because the button is
    // disabled directly below.
    if (watched == m_pattern && event->type() == QEvent::MouseButtonPress) {
        const QSignalBlocker blockFirst(m_first);
        const QSignalBlocker blockSecond(m_second);
        m_first->clearSelection();
        m_second->clearSelection();
        m_deleteSelected->setEnabled(false);
    }
    // Returns the base result, so the press still reaches the field and places the cursor.
    return QWidget::eventFilter(watched, event);
}

void PatternListsPage::patternEdited() {
    // Any non-empty text enables both buttons, whitespace included; addTo does not trim.
    const bool any = !m_pattern->text().isEmpty();
    m_addFirst->setEnabled(any);
    m_addSecond->setEnabled(any);
}

void PatternListsPage::addTo(QListWidget* list) {
    // The duplicate check and the insert both use the same first line.
    const QString text = firstLine(m_pattern->text());
    if (holdsIgnoringCase(list, text)) {
        // Duplicates are checked in this list only, so the same pattern may sit in the other list.
        // The field keeps its text for editing.
        m_prompter.warning(window(), QStringLiteral("Already included."));
    } else {
        // Stored in lower case. Clearing the field also disables both add buttons through
        // patternEdited.
        list->addItem(text.toLower());
        m_pattern->clear();
    }
    // Focus returns to the field in both cases, since clicking the button took it.
    m_pattern->setFocus();
}

void PatternListsPage::listSelectionChanged(QListWidget* clicked, QListWidget* other) {
    // Only a non-empty selection clears the other list. The block stops that clearing from calling
    // back here with the lists swapped.
    if (!clicked->selectedItems().isEmpty()) {
        const QSignalBlocker block(other);
        other->clearSelection();
    }
    // Follows the list that changed; the other list's selection was just cleared whenever this one
    // holds any.
    m_deleteSelected->setEnabled(!clicked->selectedItems().isEmpty());
}

void PatternListsPage::deleteSelected() {
    for (QListWidget* list : {m_first, m_second}) {
        const QSignalBlocker block(list);
        // Deleting an item removes it from its list. Blocking stops a selection-changed call for
        // each deletion.
        qDeleteAll(list->selectedItems());
    }
    // Nothing remains selected after deleting, so the button is disabled directly.
    m_deleteSelected->setEnabled(false);
}

}  // namespace Dialogs
