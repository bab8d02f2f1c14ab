#include "ui/prompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace Dialogs {

bool MessageBoxPrompter::confirm(QWidget* owner, const QString& text) {
    return QMessageBox::question(owner, QStringLiteral("Confirm"), text,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

void MessageBoxPrompter::error(QWidget* owner, const QString& text) {
    QMessageBox::critical(owner, QStringLiteral("Error"), text);
}

void MessageBoxPrompter::warning(QWidget* owner, const QString& text) {
    QMessageBox::warning(owner, QStringLiteral("Warning"), text);
}

void MessageBoxPrompter::information(QWidget* owner, const QString& text) {
    QMessageBox::information(owner, QStringLiteral("Information"), text);
}

void MessageBoxPrompter::beep() {
    QApplication::beep();
}

QString MessageBoxPrompter::chooseDirectory(QWidget* owner, const QString& title,
                                            const QString& startDir) {
    return QFileDialog::getExistingDirectory(owner, title, startDir, QFileDialog::ShowDirsOnly);
}

}  // namespace Dialogs
