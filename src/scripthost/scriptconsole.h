#pragma once
// ScriptConsole: where a running script's conversation with the user goes. The editor
// window shows Debug.Print in its output pane and MsgBox / InputBox as dialogs; the
// command line writes them to its streams; tests record them. TScriptEngine is given one
// (or none: a silent console with the default answers).
//
// Text is Windows-1252, as the script holds it. Every member is called on the thread of
// Qt's event loop, inside the statement that caused it, and must not throw.

#include <string>

namespace Scripting {

class ScriptConsole {
public:
    virtual ~ScriptConsole() = default;

    // One finished line of Debug.Print output, without its line end.
    virtual void print(const std::string& /*line*/) {}
    // MsgBox: the number of the button chosen; `defaultAnswer` is the first button's.
    virtual int message(const std::string& /*prompt*/, int /*buttons*/,
                        const std::string& /*title*/, int defaultAnswer) {
        return defaultAnswer;
    }
    // InputBox: the answer; "" when cancelled.
    virtual std::string input(const std::string& /*prompt*/, const std::string& /*title*/,
                              const std::string& defaultText) {
        return defaultText;
    }
    // A script failed to load or to run: "<file>(<line>): <text>", one per error.
    virtual void error(const std::string& /*text*/) {}
    // The script's text is about to be closed; true when it may go (the editor saves or
    // discards its changes), false when the user keeps it open.
    virtual bool mayCloseText() { return true; }
};

}  // namespace Scripting
