#pragma once
// Parser: tokens to a Module. It reads the whole file and collects every syntax error,
// one per statement (after an error it skips to the next statement), so the user sees
// them all before anything runs. Nesting of blocks and expressions is bounded
// (kMaxNesting) so that hostile text cannot exhaust the stack.

#include <string_view>
#include <vector>

#include "script/ast.h"
#include "script/errors.h"
#include "script/lexer.h"

namespace Script {

constexpr int kMaxNesting = 200;
constexpr int kMaxExpressionDepth = 1000;

struct ParseResult {
    Module module;
    std::vector<Diagnostic> errors;  // file left empty; the caller fills it
};

ParseResult parseModule(std::string_view source);

// Parses a procedure header such as "OnStart (byval Restart as Boolean, Abort as Boolean)"
// (optionally starting with "Sub " or "Function "). False when it is not one.
bool parseDeclaration(std::string_view text, ProcDecl& out);

// True for VBA's reserved words, which cannot name a variable or procedure.
bool isReservedWord(std::string_view lower);

}  // namespace Script
