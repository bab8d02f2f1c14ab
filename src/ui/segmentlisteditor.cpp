/*
 * Edits a sorted, single-selection list of segments through one field and two buttons, using the
 * shared list helpers for loading and reading back. Add takes the field's first line in lower case
 * and trimmed, then either inserts it or beeps and selects the matching entry. Delete moves the
 * current selected entry back into the field and removes it from the list. The delete button
 * follows the selection, updated on clicks and on changes of the current row.
 */
#include "ui/segmentlisteditor.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "ui/patternlistspage.h"
#include "ui/prompter.h"

namespace Dialogs {

SegmentListEditor::SegmentListEditor(Prompter& prompter, QWidget* parent)
    : QWidget(parent), m_prompter(prompter) {
    auto* listLabel = new QLabel(QStringLiteral("&Remove these segments from E-mails:"), this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lbSegments"));
    m_list->setSortingEnabled(true);
    // Single selection, because delete moves exactly one entry into the one field.
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    listLabel->setBuddy(m_list);

    auto* fieldLabel = new QLabel(QStringLiteral("&Pattern:"), this);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("edSegments"));
    m_field->setMaxLength(255);
    fieldLabel->setBuddy(m_field);

    m_add = new QPushButton(QStringLiteral("<< &Add"), this);
    m_delete = new QPushButton(QStringLiteral(">> Dele&te"), this);
    m_add->setObjectName(QStringLiteral("btAddSegment"));
    m_delete->setObjectName(QStringLiteral("btDeleteSegment"));
    for (QPushButton* button : {m_add, m_delete}) {
        button->setAutoDefault(false);
        // Add waits for text in the field; delete waits for a selected entry.
        button->setEnabled(false);
    }

    // The list on the left; the field and the buttons that move entries between the two
    // on the right.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(listLabel, 0, 0);
    grid->addWidget(fieldLabel, 0, 1);
    // The list spans rows 1 to 3, and row 3 stretches, so the field and buttons stay at the top of
    // the right column.
    grid->addWidget(m_list, 1, 0, 3, 1);
    grid->addWidget(m_field, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_delete);
    buttons->addStretch();
    grid->addLayout(buttons, 2, 1);
    grid->setRowStretch(3, 1);
    // The list and the field column share the width 3 to 2.
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);

    connect(m_field, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_add->setEnabled(!text.isEmpty()); });
    connect(m_add, &QPushButton::clicked, this, &SegmentListEditor::add);
    connect(m_delete, &QPushButton::clicked, this, &SegmentListEditor::moveBackToField);
    connect(m_list, &QListWidget::itemClicked, this, &SegmentListEditor::listClicked);
    // currentRowChanged also catches keyboard moves and the setCurrentRow calls in add and
    // moveBackToField, keeping the delete button in step.
    connect(m_list, &QListWidget::currentRowChanged, this, &SegmentListEditor::listClicked);
}

void SegmentListEditor::setEntries(const Store::StringList& segments) {
    setListEntries(m_list, segments);
    // No current row after loading, so nothing is selected for delete.
    m_list->setCurrentRow(-1);
    m_delete->setEnabled(false);
}

Store::StringList SegmentListEditor::entries() const {
    return listEntries(m_list);
}

void SegmentListEditor::listClicked() {
    m_delete->setEnabled(!m_list->selectedItems().isEmpty());
}

void SegmentListEditor::add() {
    // "  Foo\r\nbar" gives "foo"; whitespace-only text gives an empty segment, and nothing is
    // added.
    const QString segment = firstLine(m_field->text()).toLower().trimmed();
    if (!segment.isEmpty()) {
        const QList<QListWidgetItem*> found =
            m_list->findItems(segment, Qt::MatchFixedString);  // letter case ignored
        if (found.isEmpty()) {
            auto* item = new QListWidgetItem(segment);
            m_list->addItem(item);
            m_list->setCurrentItem(item);
        } else {
            m_prompter.beep();
            // The existing entry becomes current, so it is shown and selected.
            m_list->setCurrentItem(found.first());
        }
    }
    // Selecting the field's text lets the next pattern replace it by typing; the text itself
    // stays.
    m_field->selectAll();
    m_field->setFocus();
    // Enabled here without checking the selection; moveBackToField checks again before moving
    // anything.
    m_delete->setEnabled(true);
}

void SegmentListEditor::moveBackToField() {
    const int row = m_list->currentRow();
    QListWidgetItem* item = row >= 0 ? m_list->item(row) : nullptr;
    // Only a current row that is also selected is moved; with no current row, nothing happens.
    if (item != nullptr && item->isSelected()) {
        m_field->setText(item->text());
        delete item;
        if (m_list->count() > 0)
            m_list->setCurrentRow(std::min(row, m_list->count() - 1));
    }
    m_delete->setEnabled(!m_list->selectedItems().isEmpty());
}

}  // namespace Dialogs
