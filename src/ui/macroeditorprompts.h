#pragma once
// MacroEditorPrompts: the questions the script editor puts to the user besides the
// message boxes of Dialogs::Prompter: the script file dialogs, the three-way question
// whether to save a changed script, and the script's own MsgBox and InputBox. Behind an
// interface so tests answer without a modal window. Every call blocks until answered.

#include <QString>
#include <optional>

class QWidget;

namespace MacroEditing {

// The answer to "save the changes?".
enum class SaveAnswer {
    Save,     // save, then go on
    Discard,  // go on without saving
    Cancel,   // keep the text and do not go on
};

class MacroEditorPrompts {
public:
    virtual ~MacroEditorPrompts() = default;
    // A script file to open, or empty when cancelled.
    virtual QString openScriptName(QWidget* owner, const QString& startDir) = 0;
    // A file name to save the script as, or empty when cancelled.
    virtual QString saveScriptName(QWidget* owner, const QString& suggestion) = 0;
    // The script `name` has unsaved changes.
    virtual SaveAnswer askSaveChanges(QWidget* owner, const QString& name) = 0;
    // MsgBox: VBA's `buttons` (button set + icon); returns the number of the button chosen.
    virtual int scriptMessage(QWidget* owner, const QString& prompt, int buttons,
                              const QString& title) = 0;
    // InputBox: the answer, or nothing when cancelled.
    virtual std::optional<QString> scriptInput(QWidget* owner, const QString& prompt,
                                               const QString& title,
                                               const QString& defaultText) = 0;
};

// The program's prompts: QFileDialog and QMessageBox.
class DialogMacroEditorPrompts : public MacroEditorPrompts {
public:
    QString openScriptName(QWidget* owner, const QString& startDir) override;
    QString saveScriptName(QWidget* owner, const QString& suggestion) override;
    SaveAnswer askSaveChanges(QWidget* owner, const QString& name) override;
    int scriptMessage(QWidget* owner, const QString& prompt, int buttons,
                      const QString& title) override;
    std::optional<QString> scriptInput(QWidget* owner, const QString& prompt, const QString& title,
                                       const QString& defaultText) override;
};

// The filter of the editor's file dialogs.
inline constexpr char kScriptFileFilter[] = "ZavrikScript files (*.SBS)";

}  // namespace MacroEditing
