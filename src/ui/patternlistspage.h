#pragma once
// PatternListsPage: the page that edits two pattern lists side by side with one pattern
// field, used for the URL lists (visit / don't visit) and the e-mail lists (get / don't
// get). An add button is enabled while the field holds text; it adds the text in lower
// case to its own list unless that list already holds it (letter case ignored), which is
// reported as "Already included.". Selecting in one list clears the other's selection;
// "D&elete selected" removes the selected entries. The page edits its own copies: the
// owner reads them back with entries() when it applies.

#include <QWidget>

#include "store/listfiles.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace Dialogs {

class Prompter;

struct PatternPageTexts {
    const char* firstName;   // object name of the first list, e.g. "lbVisit"
    QString firstLabel;      // its label, with its accelerator
    const char* secondName;  // object name of the second list
    QString secondLabel;
    const char* patternName;  // object name of the pattern field
    QString firstButton;      // caption of the button that adds to the first list
    QString secondButton;     // ... to the second list
};

class PatternListsPage : public QWidget {
    Q_OBJECT
public:
    PatternListsPage(const PatternPageTexts& texts, Prompter& prompter, QWidget* parent = nullptr);

    void setEntries(const Store::StringList& first, const Store::StringList& second);
    Store::StringList firstEntries() const;
    Store::StringList secondEntries() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addTo(QListWidget* list);
    void listSelectionChanged(QListWidget* clicked, QListWidget* other);
    void deleteSelected();
    void patternEdited();

    Prompter& m_prompter;
    QListWidget* m_first;           // e.g. lbVisit
    QListWidget* m_second;          // e.g. lbDontVisit
    QLineEdit* m_pattern;           // e.g. edPattern
    QPushButton* m_addFirst;        // e.g. "Vi&sit"
    QPushButton* m_addSecond;       // e.g. "D&on't visit"
    QPushButton* m_deleteSelected;  // "D&elete selected"
};

// A list entry is one line of its file: pasted text counts up to its first line break, as a
// single-line field on the platform the lists came from would have kept it.
QString firstLine(const QString& text);

// The entries of a list box, in its order, as Windows-1252 text; and the reverse.
Store::StringList listEntries(const QListWidget* list);
void setListEntries(QListWidget* list, const Store::StringList& entries);

}  // namespace Dialogs
