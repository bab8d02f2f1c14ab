#pragma once
// The script editor's questions answered by the test: no file dialog or message box ever
// opens. A script's MsgBox runs `onMessage` (inside the running script) and answers 1.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "ui/macroeditorprompts.h"

namespace AppTest {

class FakeEditorPrompts : public MacroEditing::MacroEditorPrompts {
public:
    QString openScriptName(QWidget*, const QString&) override { return {}; }
    QString saveScriptName(QWidget*, const QString&) override { return {}; }
    MacroEditing::SaveAnswer askSaveChanges(QWidget*, const QString& name) override {
        saveQuestions << name;
        return saveAnswer;
    }
    int scriptMessage(QWidget*, const QString& prompt, int, const QString&) override {
        messages << prompt;
        if (onMessage)
            onMessage(prompt);
        return 1;
    }
    std::optional<QString> scriptInput(QWidget*, const QString&, const QString&,
                                       const QString& defaultText) override {
        return defaultText;
    }

    MacroEditing::SaveAnswer saveAnswer = MacroEditing::SaveAnswer::Discard;
    QStringList saveQuestions;                      // the scripts asked about
    QStringList messages;                           // MsgBox prompts, in order
    std::function<void(const QString&)> onMessage;  // runs inside the script's MsgBox
};

}  // namespace AppTest
