// Interaction with the host: MsgBox InputBox DoEvents Wait.
#include <vector>

#include "script/builtins.h"
#include "script/convert.h"
#include "script/errors.h"
#include "script/host.h"
#include "script/vm.h"

namespace Script {

// The default button's answer: buttons & 7 picks the set, bits 8-9 the default button.
int ScriptHost::msgBox(const std::string&, int buttons, const std::string&) {
    static const std::vector<std::vector<int>> kSets = {
        {kMsgOk},
        {kMsgOk, kMsgCancel},
        {kMsgAbort, kMsgRetry, kMsgIgnore},
        {kMsgYes, kMsgNo, kMsgCancel},
        {kMsgYes, kMsgNo},
        {kMsgRetry, kMsgCancel},
    };
    size_t set = size_t(buttons & 7);
    const std::vector<int>& answers = kSets[set < kSets.size() ? set : 0];
    size_t button = size_t((buttons >> 8) & 3);
    return answers[button < answers.size() ? button : 0];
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
