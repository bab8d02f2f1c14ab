#pragma once
// Compiler: a parsed Module to a Program. Resolves every name once (local, module
// variable, constant, procedure, built-in, member of the host's global object, or an
// implicit local when Option Explicit is off) and reports every fault it finds, so a file
// either compiles whole or not at all.

#include <vector>

#include "script/ast.h"
#include "script/bytecode.h"
#include "script/errors.h"

namespace Script {

// `globals` may be null (no automation object). Errors are appended to `errors`; the
// Program is usable only when none were added.
Program compileModule(const Module& module, ObjectBlock* globals, std::vector<Diagnostic>& errors);

}  // namespace Script
