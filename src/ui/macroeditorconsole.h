#pragma once
// MacroEditorConsole: the script engine's console while the editor window hosts it.
// Debug.Print lines and error messages go to the editor's output pane (an error also marks
// its line), MsgBox and InputBox to the editor's prompts, and the question whether the text
// may be closed to the editor's save question. The editor owns it; it keeps a reference.

#include <string>

#include "scripthost/scriptconsole.h"

namespace MacroEditing {

class MacroEditorPrompts;
class TFrmMacroEditor;

class MacroEditorConsole : public Scripting::ScriptConsole {
public:
    MacroEditorConsole(TFrmMacroEditor& editor, MacroEditorPrompts& prompts);

    void print(const std::string& line) override;
    int message(const std::string& prompt, int buttons, const std::string& title,
                int defaultAnswer) override;
    std::string input(const std::string& prompt, const std::string& title,
                      const std::string& defaultText) override;
    void error(const std::string& text) override;
    bool mayCloseText() override;

private:
    TFrmMacroEditor& m_editor;
    MacroEditorPrompts& m_prompts;
};

// The 1-based line of an error message "<file>(<line>): <text>" of the script `fileName`
// ("" for one without a file); 0 when the message names no line.
int errorLineOf(const std::string& message, const std::string& fileName);

}  // namespace MacroEditing
