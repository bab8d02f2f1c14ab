/*
 * Turns the Prompter calls into modal Qt boxes and file dialogs parented to m_parent. Each method
 * builds its box on the stack, runs exec and maps the button or the selection to the Prompter's
 * result. Both file dialogs share prepare, which converts the pipe-separated filter with
 * qtNameFilters. Cancelling a file dialog gives an empty optional.
 */
#include "dialogprompter.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace App {

// Information is handled after the switch, so any value outside the three named kinds also gets
// the Information caption.
QString captionOf(Engine::MessageKind kind) {
    switch (kind) {
        case Engine::MessageKind::Error:
            return QStringLiteral("Error");
        case Engine::MessageKind::Warning:
            return QStringLiteral("Warning");
        case Engine::MessageKind::Information:
            break;
    }
    return QStringLiteral("Information");
}

QStringList qtNameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList names;
    // Parts are taken in pairs, a description followed by its pattern. With an odd count the last
    // description stands alone, and an empty filter gives one empty name.
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        const QString pattern = i + 1 < parts.size() ? parts[i + 1].trimmed() : QString();
        // A description that already holds a bracket is kept as it is, so "Jobs (*.swj)" does not
        // get its pattern twice.
        if (description.contains(QLatin1Char('(')) || pattern.isEmpty())
            names << description;
        else
            names << description + QStringLiteral(" (") + pattern + QLatin1Char(')');
    }
    return names;
}

void DialogPrompter::message(Engine::MessageKind kind, const QString& caption,
                             const QString& text) {
    QMessageBox::Icon icon = QMessageBox::Information;
    if (kind == Engine::MessageKind::Error)
        icon = QMessageBox::Critical;
    else if (kind == Engine::MessageKind::Warning)
        icon = QMessageBox::Warning;
    QMessageBox box(icon, caption, text, QMessageBox::Ok, m_parent);
    box.exec();
}

bool DialogPrompter::confirm(const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    m_parent);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

Answer DialogPrompter::askYesNoCancel(const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Question, caption, text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, m_parent);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    // Anything other than Yes or No counts as Cancel, including Esc, which is mapped to Cancel
    // above.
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
    if (!setup.title.isEmpty())
        dialog.setWindowTitle(setup.title);
    // The default suffix is set even when it is empty, and then a typed name gets no suffix added.
    dialog.setDefaultSuffix(setup.defaultSuffix);
    dialog.setNameFilters(qtNameFilters(setup.filter));
    if (!setup.directory.isEmpty())
        dialog.setDirectory(setup.directory);
}

}  // namespace

std::optional<QString> DialogPrompter::openFile(const FileDialogSetup& setup) {
    QFileDialog dialog(m_parent);
    prepare(dialog, setup);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<SaveChoice> DialogPrompter::saveFile(const FileDialogSetup& setup) {
    QFileDialog dialog(m_parent);
    prepare(dialog, setup);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // The chosen filter becomes a 1-based index. A filter that is not found gives 1, as if the
    // first had been chosen. With {"Jobs (*.swj)", "All (*.*)"} and "All (*.*)" selected, indexOf
    // gives 1 and the choice carries 2.
    const qsizetype index = dialog.nameFilters().indexOf(dialog.selectedNameFilter());
    return SaveChoice{dialog.selectedFiles().constFirst(), index < 0 ? 1 : int(index) + 1};
}

int DialogPrompter::exec(QDialog& dialog) {
    return dialog.exec();
}

}  // namespace App
