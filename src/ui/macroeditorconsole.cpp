/*
 * Routes the script engine's console calls to the editor window. Text from the engine arrives in
 * Windows-1252 and is converted to QString before it reaches the output pane or a prompt, and
 * InputBox answers are converted back. For an error message, errorLineOf also finds the line
 * number that showScriptError marks.
 */
#include "ui/macroeditorconsole.h"

#include <cctype>

#include "platform/windows1252.h"
#include "ui/macroeditor.h"
#include "ui/macroeditorprompts.h"

namespace MacroEditing {

namespace {

// The number in "(<digits>): " at `open`, or 0.
int lineAt(const std::string& message, std::size_t open) {
    // Anything but "(" at the offset means there is no number here, and so does an offset past the
    // end.
    if (open >= message.size() || message[open] != '(')
        return 0;
    std::size_t i = open + 1;
    long line = 0;
    // Digits stop being taken once the value reaches 100000000, so a long run of digits cannot
    // overflow. The "): " check then fails on the leftover digit and gives 0.
    while (i < message.size() && std::isdigit(static_cast<unsigned char>(message[i])) &&
           line < 100000000) {
        line = line * 10 + (message[i] - '0');
        ++i;
    }
    // At least one digit is needed, followed exactly by "): ". For "x.SBS(12): Bad" at offset 5
    // this gives 12, while "()" or "(3)x" gives 0.
    if (i == open + 1 || message.compare(i, 3, "): ") != 0)
        return 0;
    return int(line);
}

}  // namespace

int errorLineOf(const std::string& message, const std::string& fileName) {
    // The engine names the script by its file, so the number follows the file's name;
    // a file name with "(" in it is read past correctly that way.
    if (!fileName.empty() && message.compare(0, fileName.size(), fileName) == 0) {
        if (const int line = lineAt(message, fileName.size()))
            return line;
    }
    // Otherwise each "(" is tried in turn and the first match wins. For "f(1) g(7): x", "(1" fails
    // because ") g" follows it, so 7 is returned.
    for (std::size_t open = message.find('('); open != std::string::npos;
         open = message.find('(', open + 1)) {
        if (const int line = lineAt(message, open))
            return line;
    }
    return 0;
}

MacroEditorConsole::MacroEditorConsole(TFrmMacroEditor& editor, MacroEditorPrompts& prompts)
    : m_editor(editor), m_prompts(prompts) {}

void MacroEditorConsole::print(const std::string& line) {
    m_editor.appendOutput(Platform::fromWindows1252(line));
}

// defaultAnswer is not passed on; the prompts pick the answer when the box is closed without a
// button.
int MacroEditorConsole::message(const std::string& prompt, int buttons, const std::string& title,
                                int /*defaultAnswer*/) {
    return m_prompts.scriptMessage(&m_editor, Platform::fromWindows1252(prompt), buttons,
                                   Platform::fromWindows1252(title));
}

std::string MacroEditorConsole::input(const std::string& prompt, const std::string& title,
                                      const std::string& defaultText) {
    const std::optional<QString> answer = m_prompts.scriptInput(
        &m_editor, Platform::fromWindows1252(prompt), Platform::fromWindows1252(title),
        Platform::fromWindows1252(defaultText));
    // A cancelled InputBox reaches the engine as an empty string, the same as an empty answer.
    return answer ? Platform::toWindows1252(*answer) : std::string();
}

void MacroEditorConsole::error(const std::string& text) {
    // The line is searched for in the unconverted text, against the engine's file name in the same
    // encoding.
    m_editor.showScriptError(Platform::fromWindows1252(text),
                             errorLineOf(text, m_editor.scriptFileName()));
}

bool MacroEditorConsole::mayCloseText() {
    return m_editor.maySaveOrDiscard();
}

}  // namespace MacroEditing
