#pragma once
// The built-in functions and constants, found by name at compile time and called by
// index at run time. Each family lives in its own file (builtins_string.cpp, ...); this
// header is the registry the compiler and the VM share.

#include <span>
#include <string_view>

#include "script/value.h"

namespace Script {

class Vm;

using BuiltinFn = Value (*)(Vm& vm, std::span<Value> args);

struct Builtin {
    const char* name;  // lower case
    int minArgs;
    int maxArgs;
    BuiltinFn fn;
};

// -1 when no built-in function has that name.
int findBuiltin(std::string_view lowerName);
const Builtin& builtinAt(int index);
// The vb* constants; false when the name is not one.
bool findConstant(std::string_view lowerName, Value& out);

// Internal helper the compiler calls for "Mid(s, start[, length]) = text".
int midAssignBuiltin();

// The families, each a static table.
std::span<const Builtin> stringBuiltins();
std::span<const Builtin> conversionBuiltins();
std::span<const Builtin> mathBuiltins();
std::span<const Builtin> timeBuiltins();
std::span<const Builtin> arrayBuiltins();
std::span<const Builtin> interactionBuiltins();

// Argument helpers shared by the families.
bool isMissing(const Value& v);
int32_t argLong(std::span<Value> args, size_t i, int32_t fallback);
std::string argString(std::span<Value> args, size_t i);

}  // namespace Script
