#pragma once
// Prompter: every question, message box, file dialog, folder browser and modal dialog the
// program shows goes through this one interface, so the main window's commands and the
// dialogs can be driven by tests that answer through a fake instead of real modal boxes.
// MessageBoxPrompter shows the real ones. Every call blocks until the user has answered.
//
// `owner` is the window a box belongs to; nullptr means the prompter's default owner.
// Filters are given in the program's own "Description (*.ext)|*.ext|..." form; a save
// dialog reports which filter (1-based) was chosen, because that, not the typed
// extension, decides the format of a saved list.

#include <QString>
#include <QStringList>
#include <optional>

class QDialog;
class QWidget;

namespace Dialogs {

// The icon of a message box with one OK button.
enum class MessageKind {
    Information,
    Warning,
    Error,
};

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
    virtual void message(QWidget* owner, MessageKind kind, const QString& caption,
                         const QString& text) = 0;
    // "Confirm" with Yes and No buttons and the question icon; true for Yes.
    virtual bool confirm(QWidget* owner, const QString& text) = 0;
    // Yes, No and Cancel buttons, question icon.
    virtual Answer askYesNoCancel(QWidget* owner, const QString& caption, const QString& text) = 0;
    // nullopt when the user cancelled.
    virtual std::optional<QString> openFile(QWidget* owner, const FileDialogSetup& setup) = 0;
    // Asks before replacing an existing file; nullopt when the user cancelled.
    virtual std::optional<SaveChoice> saveFile(QWidget* owner, const FileDialogSetup& setup) = 0;
    // A folder chosen in the folder browser (folders only), or empty when cancelled.
    virtual QString chooseDirectory(QWidget* owner, const QString& title,
                                    const QString& startDir) = 0;
    // The error beep.
    virtual void beep() = 0;
    // Runs a dialog modally and returns its result code (QDialog::Accepted, ...).
    virtual int exec(QDialog& dialog) = 0;

    // The three message boxes with their standard captions.
    void error(QWidget* owner, const QString& text);
    void warning(QWidget* owner, const QString& text);
    void information(QWidget* owner, const QString& text);
};

// The caption of a message box of this kind: "Information", "Error" or "Warning".
QString captionOf(MessageKind kind);

// "Jobs (*.swj)|*.swj|All (*.*)|*.*" as Qt's name filters: {"Jobs (*.swj)", "All (*.*)"}.
// A description without a pattern in brackets gets the pattern that follows it.
QStringList qtNameFilters(const QString& filter);

// The real boxes: QMessageBox, QFileDialog, QDialog::exec.
class MessageBoxPrompter : public Prompter {
public:
    // Boxes without an owner of their own belong to `defaultOwner` (may change later).
    explicit MessageBoxPrompter(QWidget* defaultOwner = nullptr) : m_defaultOwner(defaultOwner) {}
    void setDefaultOwner(QWidget* owner) { m_defaultOwner = owner; }

    void message(QWidget* owner, MessageKind kind, const QString& caption,
                 const QString& text) override;
    bool confirm(QWidget* owner, const QString& text) override;
    Answer askYesNoCancel(QWidget* owner, const QString& caption, const QString& text) override;
    std::optional<QString> openFile(QWidget* owner, const FileDialogSetup& setup) override;
    std::optional<SaveChoice> saveFile(QWidget* owner, const FileDialogSetup& setup) override;
    QString chooseDirectory(QWidget* owner, const QString& title, const QString& startDir) override;
    void beep() override;
    int exec(QDialog& dialog) override;

private:
    QWidget* ownerOr(QWidget* owner) const { return owner != nullptr ? owner : m_defaultOwner; }

    QWidget* m_defaultOwner;  // not owned
};

}  // namespace Dialogs
