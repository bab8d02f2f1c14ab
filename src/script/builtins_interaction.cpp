// Interaction with the host: MsgBox InputBox DoEvents Wait.
#include "script/builtins.h"
#include "script/convert.h"
#include "script/errors.h"
#include "script/host.h"
#include "script/vm.h"

namespace Script {

// Connects scripts to the host. The default ScriptHost::msgBox shows nothing and answers with the
// first button of the set chosen by the low three bits of buttons. The built-ins forward to
// vm.host(), or to the VM's doEventsNow and waitSeconds calls. MsgBox returns the host's answer as
// an Integer, and InputBox passes its prompt and next two arguments through as strings.
int ScriptHost::msgBox(const std::string&, int buttons, const std::string&) {
    switch (buttons & 7) {
        case 1:
            return kMsgOk;  // OK, Cancel
        case 2:
            return kMsgAbort;  // Abort, Retry, Ignore
        case 3:                // Yes, No, Cancel
        case 4:
            return kMsgYes;  // Yes, No
        case 5:
            return kMsgRetry;  // Retry, Cancel
        default:
            return kMsgOk;
    }
}

namespace {

Value fnMsgBox(Vm& vm, std::span<Value> a) {
    std::string prompt = toStr(a[0]);
    int buttons = argLong(a, 1, 0);
    std::string title = argString(a, 2);
    return Value::integer(int16_t(vm.host().msgBox(prompt, buttons, title)));
}

Value fnInputBox(Vm& vm, std::span<Value> a) {
    return Value::str(vm.host().inputBox(toStr(a[0]), argString(a, 1), argString(a, 2)));
}

Value fnDoEvents(Vm& vm, std::span<Value>) {
    vm.doEventsNow();
    return Value::integer(0);
}

Value fnWait(Vm& vm, std::span<Value> a) {
    double seconds = toDouble(a[0]);
    // The negated range test also rejects NaN, because NaN fails both comparisons. The upper limit
    // is one day in seconds.
    if (!(seconds >= 0 && seconds <= 86400))
        throw RuntimeError(kErrInvalidCall);
    vm.waitSeconds(seconds);
    return Value();
}

const Builtin kInteractionBuiltins[] = {
    {"msgbox", 1, 5, fnMsgBox},
    {"inputbox", 1, 5, fnInputBox},
    {"doevents", 0, 0, fnDoEvents},
    {"wait", 1, 1, fnWait},
};

}  // namespace

std::span<const Builtin> interactionBuiltins() {
    return kInteractionBuiltins;
}

}  // namespace Script
