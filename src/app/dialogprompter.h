#pragma once
// DialogPrompter: the real dialogs behind Prompter: QMessageBox with the program's
// captions and icons, QFileDialog with the program's filters, QDialog::exec.

#include <QStringList>

#include "app/prompter.h"

class QWidget;

namespace App {

class DialogPrompter : public Prompter {
public:
    // `parent` owns the boxes while they are shown; it may change (setParent).
    explicit DialogPrompter(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    void message(Engine::MessageKind kind, const QString& caption, const QString& text) override;
    bool confirm(const QString& caption, const QString& text) override;
    Answer askYesNoCancel(const QString& caption, const QString& text) override;
    std::optional<QString> openFile(const FileDialogSetup& setup) override;
    std::optional<SaveChoice> saveFile(const FileDialogSetup& setup) override;
    int exec(QDialog& dialog) override;

private:
    QWidget* m_parent;  // not owned
};

// "Jobs (*.swj)|*.swj|All (*.*)|*.*" as Qt's name filters: {"Jobs (*.swj)", "All (*.*)"}.
// A description without a pattern in brackets gets the pattern that follows it.
QStringList qtNameFilters(const QString& filter);

}  // namespace App
