#pragma once
// ScriptHost: what the program (editor window, headless runner, tests) gives a running
// script. Every callback runs on the interpreter's thread, inside the statement that
// caused it. The defaults make a silent host: no output, default answers.

#include <string>

#include "script/value.h"

namespace Script {

// MsgBox buttons and answers, as VBA numbers them.
enum MsgBoxAnswer : int {
    kMsgOk = 1,
    kMsgCancel = 2,
    kMsgAbort = 3,
    kMsgRetry = 4,
    kMsgIgnore = 5,
    kMsgYes = 6,
    kMsgNo = 7,
};

class ScriptHost {
public:
    virtual ~ScriptHost() = default;

    // One finished line of Debug.Print output, without its line end.
    virtual void debugPrint(const std::string& /*line*/) {}
    // MsgBox: returns the button's number; the default is the first button's answer.
    virtual int msgBox(const std::string& prompt, int buttons, const std::string& title);
    // InputBox: returns the answer; cancelled gives "".
    virtual std::string inputBox(const std::string& /*prompt*/, const std::string& /*title*/,
                                 const std::string& defaultText) {
        return defaultText;
    }
    // Called every few thousand statements and by DoEvents and Wait: keep the window live.
    // The host may call Interpreter::requestPause or requestStop from here.
    virtual void doEvents() {}
    // The run is paused (Stop statement or a requested pause) at `line`: return when it
    // should go on. A host that returns at once makes Stop a no-op.
    virtual void paused(int /*line*/) {}
    // Wait: the default calls doEvents until `seconds` passed or a stop was requested.
    virtual bool waitsItself() const { return false; }
    virtual void wait(double /*seconds*/) {}
    // The automation object whose members are the script's global names (by name at
    // compile time, by DispID at run time); null when there is none.
    virtual ObjectBlock* globalObject() { return nullptr; }
};

}  // namespace Script
