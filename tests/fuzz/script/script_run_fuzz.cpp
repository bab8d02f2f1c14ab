// Any text compiled and, when it compiles, run: Sub Main, then the AddUrlQuery hook with
// by-reference arguments. A step limit and a small memory cap bound every run, so each
// input ends in a result (completed, failed or stopped) and never in a crash or a hang.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "script/interpreter.h"

namespace {

class QuietHost : public Script::ScriptHost {
public:
    bool waitsItself() const override { return true; }  // Wait must not sleep here
    void wait(double) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    QuietHost host;
    Script::VmLimits limits;
    limits.memoryBytes = 16u << 20;
    limits.stackSlots = 1u << 14;
    limits.callDepth = 200;
    limits.stepLimit = 20000;
    Script::Interpreter interp(host, limits);
    if (!interp.load(source, "fuzz.SBS"))
        return 0;
    interp.runMain();
    auto hook = interp.procedure(
        "Sub AddUrlQuery (Url as String , ForeignLevel as Integer, Level as Integer, "
        "MatchLevel as Integer, AddUrl as Boolean)");
    if (hook.Exists()) {
        std::vector<Script::Value> args = {Script::Value::str("http://example.org/"),
                                           Script::Value::lng(0), Script::Value::lng(1),
                                           Script::Value::lng(0), Script::Value::boolean(true)};
        hook.Call(args);
    }
    return 0;
}
