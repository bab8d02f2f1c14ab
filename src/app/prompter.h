#pragma once
// Prompter: every question, message box, file dialog and modal dialog the main window
// shows goes through this interface, so the window's commands can be driven by tests
// that answer through a fake instead of real modal boxes. DialogPrompter
// (dialogprompter.h) shows the real Qt dialogs.
//
// Filters are given in the program's own "Description (*.ext)|*.ext|..." form; a save
// dialog reports which filter (1-based) was chosen, because that, not the typed
// extension, decides the format of a saved list.

#include <QString>
#include <optional>

#include "engine/crawlowner.h"

class QDialog;

namespace App {

// The answers of a Yes/No/Cancel box.
enum class Answer {
    Yes,
    No,
    Cancel,
};

// What a file dialog shows.
struct FileDialogSetup {
    QString title;          // caption; empty: the toolkit's default ("Open", "Save As")
    QString defaultSuffix;  // added when the typed name has none
    QString filter;         // "Ornitrax Jobs (*.swj)|*.swj"
    QString directory;      // initial directory; empty: the current one
};

// The outcome of a save dialog.
struct SaveChoice {
    QString path;         // the chosen file
    int filterIndex = 1;  // 1-based position of the chosen filter
};

class Prompter {
public:
    virtual ~Prompter() = default;

    // A message box with one OK button and the kind's icon.
    virtual void message(Engine::MessageKind kind, const QString& caption, const QString& text) = 0;
    // Yes and No buttons, question icon; true for Yes.
    virtual bool confirm(const QString& caption, const QString& text) = 0;
    // Yes, No and Cancel buttons, question icon.
    virtual Answer askYesNoCancel(const QString& caption, const QString& text) = 0;
    // nullopt when the user cancelled.
    virtual std::optional<QString> openFile(const FileDialogSetup& setup) = 0;
    // Asks before replacing an existing file; nullopt when the user cancelled.
    virtual std::optional<SaveChoice> saveFile(const FileDialogSetup& setup) = 0;
    // Runs a dialog modally and returns its result code (QDialog::Accepted, ...).
    virtual int exec(QDialog& dialog) = 0;
};

// The caption of a message box of this kind: "Information", "Error" or "Warning".
QString captionOf(Engine::MessageKind kind);

}  // namespace App
