// Any text through the lexer, parser and compiler: it compiles or yields diagnostics,
// never crashes, and a second load of the same text gives the same answer.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "script/interpreter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    Script::ScriptHost host;
    Script::Interpreter interp(host);
    const bool first = interp.load(source, "fuzz.SBS");
    const size_t errors = interp.errors().size();
    if (first == errors > 0)
        std::abort();  // compiled exactly when it reported nothing
    if (interp.load(source, "fuzz.SBS") != first || interp.errors().size() != errors)
        std::abort();
    return 0;
}
