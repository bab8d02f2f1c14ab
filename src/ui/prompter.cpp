/*
 * Supplies the caption and filter helpers for the Prompter interface, and MessageBoxPrompter,
 * which shows real Qt boxes and dialogs. error, warning and information all go through the virtual
 * message with the caption from captionOf, so a fake prompter sees the same kind and caption.
 * Every MessageBoxPrompter call uses the default owner when given nullptr and blocks until
 * answered. File dialogs are configured by prepare, which turns the pipe-separated filter string
 * into Qt name filters.
 */
#include "ui/prompter.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace Dialogs {

void Prompter::error(QWidget* owner, const QString& text) {
    message(owner, MessageKind::Error, captionOf(MessageKind::Error), text);
}

void Prompter::warning(QWidget* owner, const QString& text) {
    message(owner, MessageKind::Warning, captionOf(MessageKind::Warning), text);
}

void Prompter::information(QWidget* owner, const QString& text) {
    message(owner, MessageKind::Information, captionOf(MessageKind::Information), text);
}

// Information falls out of the switch to the final return, which also covers any value outside the
// enum.
QString captionOf(MessageKind kind) {
    switch (kind) {
        case MessageKind::Error:
            return QStringLiteral("Error");
        case MessageKind::Warning:
            return QStringLiteral("Warning");
        case MessageKind::Information:
            break;
    }
    return QStringLiteral("Information");
}

QStringList qtNameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList names;
    // Parts come in description/pattern pairs, so i steps by two; an odd trailing part is a
    // description with no pattern.
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        const QString pattern = i + 1 < parts.size() ? parts[i + 1].trimmed() : QString();
        // A description that already has "(" is kept as it is, so "Jobs (*.swj)|*.swj" gives "Jobs
        // (*.swj)" and "Text|*.txt" gives "Text (*.txt)".
        if (description.contains(QLatin1Char('(')) || pattern.isEmpty())
            names << description;
        else
            names << description + QStringLiteral(" (") + pattern + QLatin1Char(')');
    }
    return names;
}

void MessageBoxPrompter::message(QWidget* owner, MessageKind kind, const QString& caption,
                                 const QString& text) {
    // Information is the starting icon, kept for MessageKind::Information and any other value.
    QMessageBox::Icon icon = QMessageBox::Information;
    if (kind == MessageKind::Error)
        icon = QMessageBox::Critical;
    else if (kind == MessageKind::Warning)
        icon = QMessageBox::Warning;
    // The box lives on the stack; exec blocks until it is closed, and its result is not used.
    QMessageBox box(icon, caption, text, QMessageBox::Ok, ownerOr(owner));
    box.exec();
}

bool MessageBoxPrompter::confirm(QWidget* owner, const QString& text) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), text,
                    QMessageBox::Yes | QMessageBox::No, ownerOr(owner));
    // Yes is the default, so Enter confirms; closing the box any other way returns false.
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

Answer MessageBoxPrompter::askYesNoCancel(QWidget* owner, const QString& caption,
                                          const QString& text) {
    QMessageBox box(QMessageBox::Question, caption, text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, ownerOr(owner));
    box.setDefaultButton(QMessageBox::Yes);
    // Escape gives Cancel, and any result other than Yes or No also maps to Cancel.
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        default:
            return Answer::Cancel;
    }
}

namespace {

void prepare(QFileDialog& dialog, const FileDialogSetup& setup) {
    // An empty title keeps the dialog's own caption, and an empty directory keeps its starting
    // directory.
    if (!setup.title.isEmpty())
        dialog.setWindowTitle(setup.title);
    dialog.setDefaultSuffix(setup.defaultSuffix);
    dialog.setNameFilters(qtNameFilters(setup.filter));
    if (!setup.directory.isEmpty())
        dialog.setDirectory(setup.directory);
}

}  // namespace

std::optional<QString> MessageBoxPrompter::openFile(QWidget* owner, const FileDialogSetup& setup) {
    QFileDialog dialog(ownerOr(owner));
    prepare(dialog, setup);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Cancelling, or accepting with no file selected, both give nullopt.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<SaveChoice> MessageBoxPrompter::saveFile(QWidget* owner,
                                                       const FileDialogSetup& setup) {
    QFileDialog dialog(ownerOr(owner));
    prepare(dialog, setup);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // Turns the chosen filter's 0-based position into a 1-based index, and reports 1 when it is
    // not found. For "Jobs|*.swj|All|*.*" with "All (*.*)" chosen, index 1 gives filterIndex 2.
    const qsizetype index = dialog.nameFilters().indexOf(dialog.selectedNameFilter());
    return SaveChoice{dialog.selectedFiles().constFirst(), index < 0 ? 1 : int(index) + 1};
}

QString MessageBoxPrompter::chooseDirectory(QWidget* owner, const QString& title,
                                            const QString& startDir) {
    // An empty string from a cancelled browser is passed through as it is.
    return QFileDialog::getExistingDirectory(ownerOr(owner), title, startDir,
                                             QFileDialog::ShowDirsOnly);
}

void MessageBoxPrompter::beep() {
    QApplication::beep();
}

int MessageBoxPrompter::exec(QDialog& dialog) {
    return dialog.exec();
}

}  // namespace Dialogs
