// The interpreter's contract with its host: hooks by declaration text with ByRef
// write-back, the automation object's members as global names, do-events, pause and stop,
// and the limits that keep a hostile script from hurting the program.

#include <gtest/gtest.h>

#include "recordinghost.h"
#include "script/interpreter.h"

namespace {

using Script::Interpreter;
using Script::RunResult;
using Script::Value;
using ScriptTest::RecordingHost;

}  // namespace
