#pragma once
// SegmentListEditor: the sorted list of name segments removed from addresses, with the
// field "&Pattern:" and the buttons "<< &Add" (field to list) and ">> Dele&te" (list entry
// back into the field for editing). A segment already listed is not added twice: the
// error beep sounds and the existing entry is selected. Edits a copy; the owner reads it
// back with entries() when it applies.

#include <QWidget>

#include "store/listfiles.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace Dialogs {

class Prompter;

class SegmentListEditor : public QWidget {
    Q_OBJECT
public:
    explicit SegmentListEditor(Prompter& prompter, QWidget* parent = nullptr);

    void setEntries(const Store::StringList& segments);
    Store::StringList entries() const;

private:
    void add();
    void moveBackToField();
    void listClicked();

    Prompter& m_prompter;
    QListWidget* m_list;    // lbSegments
    QLineEdit* m_field;     // edSegments
    QPushButton* m_add;     // "<< &Add"
    QPushButton* m_delete;  // ">> Dele&te"
};

}  // namespace Dialogs
