/*
 * Implements the editor's prompts with Qt's standard dialogs and translates the script's MsgBox
 * arguments. The low four bits of `buttons` choose a button set and the bits under 0x70 choose an
 * icon. The clicked Qt button is mapped back to the engine's answer number. Each call runs a modal
 * dialog and returns once it closes; the file dialogs return an empty string when cancelled.
 */
#include "ui/macroeditorprompts.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <vector>

#include "script/host.h"

namespace MacroEditing {

namespace {

// MsgBox's button sets and icons, as VBA numbers them.
enum : int {
    // The masks split `buttons`. For example, 35 (32 + 3) gives Yes, No and Cancel with the
    // question icon.
    kButtonMask = 0x0f,
    kIconMask = 0x70,
    kOkOnly = 0,
    kOkCancel = 1,
    kAbortRetryIgnore = 2,
    kYesNoCancel = 3,
    kYesNo = 4,
    kRetryCancel = 5,
    kCritical = 16,
    kQuestion = 32,
    kExclamation = 48,
    kInformation = 64,
};

struct ButtonAnswer {
    QMessageBox::StandardButton button;
    int answer;  // the number MsgBox returns
};

// Buttons come in the order they are added to the box. Set values 6 to 15, like 0, fall back to a
// single OK.
std::vector<ButtonAnswer> buttonsOf(int buttons) {
    using B = QMessageBox;
    switch (buttons & kButtonMask) {
        case kOkCancel:
            return {{B::Ok, Script::kMsgOk}, {B::Cancel, Script::kMsgCancel}};
        case kAbortRetryIgnore:
            return {{B::Abort, Script::kMsgAbort},
                    {B::Retry, Script::kMsgRetry},
                    {B::Ignore, Script::kMsgIgnore}};
        case kYesNoCancel:
            return {{B::Yes, Script::kMsgYes},
                    {B::No, Script::kMsgNo},
                    {B::Cancel, Script::kMsgCancel}};
        case kYesNo:
            return {{B::Yes, Script::kMsgYes}, {B::No, Script::kMsgNo}};
        case kRetryCancel:
            return {{B::Retry, Script::kMsgRetry}, {B::Cancel, Script::kMsgCancel}};
        default:
            return {{B::Ok, Script::kMsgOk}};
    }
}

// Icon values other than the four listed, such as 80, 96 or 112, show no icon.
QMessageBox::Icon iconOf(int buttons) {
    switch (buttons & kIconMask) {
        case kCritical:
            return QMessageBox::Critical;
        case kQuestion:
            return QMessageBox::Question;
        case kExclamation:
            return QMessageBox::Warning;
        case kInformation:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

}  // namespace

QString DialogMacroEditorPrompts::openScriptName(QWidget* owner, const QString& startDir) {
    return QFileDialog::getOpenFileName(owner, QStringLiteral("Open"), startDir,
                                        QString::fromLatin1(kScriptFileFilter));
}

// A dialog object is used instead of the static helper so that a default suffix can be set: a name
// typed without a suffix gets "SBS" added.
QString DialogMacroEditorPrompts::saveScriptName(QWidget* owner, const QString& suggestion) {
    QFileDialog dialog(owner, QStringLiteral("Save As"), suggestion,
                       QString::fromLatin1(kScriptFileFilter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("SBS"));
    // A rejected dialog, or an accepted one with no file selected, counts as cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

SaveAnswer DialogMacroEditorPrompts::askSaveChanges(QWidget* owner, const QString& name) {
    const auto answer = QMessageBox::question(
        owner, QStringLiteral("ZavrikScript"), QStringLiteral("Save the changes to %1?").arg(name),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    // Any answer other than Yes or No keeps the text, as Cancel does.
    if (answer == QMessageBox::Yes)
        return SaveAnswer::Save;
    return answer == QMessageBox::No ? SaveAnswer::Discard : SaveAnswer::Cancel;
}

int DialogMacroEditorPrompts::scriptMessage(QWidget* owner, const QString& prompt, int buttons,
                                            const QString& title) {
    // An empty script title becomes "ZavrikScript". No buttons are given here because they are
    // added from the table below.
    QMessageBox box(iconOf(buttons), title.isEmpty() ? QStringLiteral("ZavrikScript") : title,
                    prompt, QMessageBox::NoButton, owner);
    const std::vector<ButtonAnswer> set = buttonsOf(buttons);
    for (const ButtonAnswer& b : set)
        box.addButton(b.button);
    box.exec();
    // A clicked button is looked up by its standard button to find its answer number.
    const auto clicked = box.standardButton(box.clickedButton());
    for (const ButtonAnswer& b : set) {
        if (b.button == clicked)
            return b.answer;
    }
    // Closed with Escape or the title bar: Cancel where there is one, else the first.
    for (const ButtonAnswer& b : set) {
        if (b.answer == Script::kMsgCancel)
            return b.answer;
    }
    // buttonsOf always returns at least one entry, so front() exists. For Yes/No with no matching
    // button, this returns the Yes answer.
    return set.front().answer;
}

std::optional<QString> DialogMacroEditorPrompts::scriptInput(QWidget* owner, const QString& prompt,
                                                             const QString& title,
                                                             const QString& defaultText) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(owner, title.isEmpty() ? QStringLiteral("ZavrikScript") : title,
                              prompt, QLineEdit::Normal, defaultText, &ok);
    // ok is false only when the dialog was cancelled, which keeps a cancel apart from an empty
    // answer.
    if (!ok)
        return std::nullopt;
    return text;
}

}  // namespace MacroEditing
