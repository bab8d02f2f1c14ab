#pragma once
// Interpreter: the one class the program, the headless runner and the tests use. It loads
// a script (compiling all of it; a script with a compile error never runs), keeps its
// module variables between calls, and calls its procedures: Sub Main, or the hooks found
// by their declaration text.
//
// Nothing a script does escapes as an exception: every call answers with a RunResult.
// Calls may nest (a host member may call back into the script while it runs).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/bytecode.h"
#include "script/errors.h"
#include "script/host.h"
#include "script/value.h"
#include "script/vm.h"

namespace Script {

struct RunResult {
    enum class Status {
        Completed,  // returned normally (or ran End)
        Failed,     // a run-time error no On Error handled; see error
        Stopped,    // the host stopped it, or the step limit was reached
    };
    Status status = Status::Completed;
    bool ended = false;  // the script ran End
    Diagnostic error;    // for Failed: "<file>(<line>): <text>" through error.full()
    Value value;         // a Function's result
    bool ok() const { return status == Status::Completed; }
};

class Interpreter;

// A procedure looked up by its declaration, e.g.
// "Sub AddMailQuery (Mail as String , AddMail as Boolean)". It exists when the script
// defines a Sub of that name with as many parameters; the script's own declaration says
// which parameters are ByRef. Valid while the Interpreter keeps the same script.
class ProcedureRef {
public:
    ProcedureRef() = default;
    bool Exists() const;
    // `args` holds one value per parameter; ByRef ones get the script's final values.
    RunResult Call(std::vector<Value>& args) const;

private:
    friend class Interpreter;
    Interpreter* m_interpreter = nullptr;
    int m_index = -1;
    uint64_t m_generation = 0;  // the load it was found in; a later load makes it absent
};

class Interpreter {
public:
    explicit Interpreter(ScriptHost& host, const VmLimits& limits = {});
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    // Compiles `source` and prepares its module variables. False with errors() filled
    // when the text does not compile (or its module set-up fails); the previous script is
    // dropped either way. Refused (false) while a call of the current script runs.
    bool load(std::string_view source, const std::string& fileName);
    bool loaded() const { return m_vm != nullptr; }
    const std::vector<Diagnostic>& errors() const { return m_errors; }
    const std::string& fileName() const { return m_fileName; }

    // Runs "Sub Main" (a compile-time "Sub Main not found" failure when there is none).
    RunResult runMain();
    // Calls a procedure by name.
    RunResult call(std::string_view name, std::vector<Value>& args);
    ProcedureRef procedure(std::string_view declaration);

    // Host control, valid while a call runs (from the host's callbacks or another thread).
    void requestStop();
    void requestPause();
    bool running() const { return m_vm && m_vm->running(); }
    int currentLine() const { return m_vm ? m_vm->currentLine() : 0; }

private:
    friend class ProcedureRef;
    RunResult callIndex(int index, std::vector<Value>& args);
    Diagnostic diagnostic(int line, int number, const std::string& text) const;

    ScriptHost& m_host;
    VmLimits m_limits;
    std::string m_fileName;
    std::vector<Diagnostic> m_errors;
    std::unique_ptr<Program> m_program;
    std::unique_ptr<Vm> m_vm;
    uint64_t m_generation = 0;  // counts loads
};

}  // namespace Script
