/*
 * Drives one loaded script. load parses and compiles the source, builds a Vm over the resulting
 * Program and runs its initialization procedure. After that, call, runMain and ProcedureRef run
 * procedures through callIndex, which turns each failure into a RunResult. m_generation grows on
 * each load, so references taken from an earlier program stop working. The Vm refers to the
 * Program, so the Vm is always discarded first.
 */
#include "script/interpreter.h"

#include <algorithm>
#include <cctype>

#include "script/compiler.h"
#include "script/parser.h"

namespace Script {

namespace {
std::string lowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
}  // namespace

Interpreter::Interpreter(ScriptHost& host, const VmLimits& limits)
    : m_host(host), m_limits(limits) {}

Interpreter::~Interpreter() = default;

Diagnostic Interpreter::diagnostic(int line, int number, const std::string& text) const {
    Diagnostic d;
    d.file = m_fileName;
    d.line = line;
    d.number = number;
    d.text = text;
    return d;
}

bool Interpreter::load(std::string_view source, const std::string& fileName) {
    if (running()) {
        m_errors = {diagnostic(0, 0, "A script is running")};
        return false;
    }
    // The generation is bumped before anything can fail, so even a failed load invalidates older
    // ProcedureRefs.
    ++m_generation;
    m_vm.reset();
    m_program.reset();
    m_errors.clear();
    m_fileName = fileName;
    ParseResult parsed = parseModule(source);
    std::vector<Diagnostic> errors = std::move(parsed.errors);
    // The compiler also runs over what parsed, so the user sees every error at once.
    Program program = compileModule(parsed.module, m_host.globalObject(), errors);
    // Parse errors are listed first, so the stable sort keeps a line's parse errors ahead of its
    // compile errors.
    std::stable_sort(errors.begin(), errors.end(),
                     [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
    if (!errors.empty()) {
        for (Diagnostic& d : errors) {
            d.file = fileName;
            m_errors.push_back(d);
        }
        return false;
    }
    program.fileName = fileName;
    m_program = std::make_unique<Program>(std::move(program));
    m_vm = std::make_unique<Vm>(*m_program, m_host, m_limits);
    std::vector<Value> none;
    // A failing initialization discards the new program, so a later call reports the procedure as
    // not found.
    if (m_program->initProc >= 0) {
        RunResult r = callIndex(m_program->initProc, none);
        if (!r.ok()) {
            m_errors.push_back(r.error);
            m_vm.reset();
            m_program.reset();
            return false;
        }
    }
    return true;
}

RunResult Interpreter::runMain() {
    std::vector<Value> none;
    return call("main", none);
}

RunResult Interpreter::call(std::string_view name, std::vector<Value>& args) {
    // With no program loaded, the result is the same not-found failure.
    int index = m_program ? m_program->findProcedure(lowerCase(name)) : -1;
    if (index < 0) {
        RunResult r;
        r.status = RunResult::Status::Failed;
        r.error = diagnostic(0, kErrNotDefined, "Sub " + std::string(name) + " not found");
        return r;
    }
    return callIndex(index, args);
}

// Needs a Vm, which both callers ensure by checking for a program first. args is padded in place
// with Missing values, so the caller's vector grows; surplus arguments fail with 450 before the Vm
// runs.
RunResult Interpreter::callIndex(int index, std::vector<Value>& args) {
    RunResult r;
    const Procedure& proc = m_program->procedures[index];
    // Missing trailing arguments are left out, as a caller in the script would.
    while (args.size() < proc.params.size())
        args.push_back(Value::missing());
    if (args.size() > proc.params.size()) {
        r.status = RunResult::Status::Failed;
        r.error = diagnostic(proc.line, kErrWrongArgs, errorText(kErrWrongArgs));
        return r;
    }
    // A ScriptFailure carries its own line. An End stop counts as Completed, any other stop as
    // Stopped, and a RuntimeError escaping the Vm is placed at the procedure's line.
    try {
        r.value = m_vm->call(index, args);
    } catch (const ScriptFailure& f) {
        r.status = RunResult::Status::Failed;
        r.error = diagnostic(f.line, f.number, f.description);
    } catch (const RunStopped& s) {
        r.ended = s.byEnd;
        r.status = s.byEnd ? RunResult::Status::Completed : RunResult::Status::Stopped;
    } catch (const RuntimeError& e) {
        r.status = RunResult::Status::Failed;
        r.error = diagnostic(proc.line, e.number(), e.description());
    }
    return r;
}

// The index is set only for a Sub, not a Function, whose name and parameter count match the parsed
// declaration; otherwise it stays -1.
ProcedureRef Interpreter::procedure(std::string_view declaration) {
    ProcedureRef ref;
    ref.m_interpreter = this;
    ref.m_generation = m_generation;
    ProcDecl decl;
    if (!m_program || !parseDeclaration(declaration, decl) || decl.isFunction)
        return ref;
    int index = m_program->findProcedure(decl.name);
    if (index < 0)
        return ref;
    const Procedure& p = m_program->procedures[index];
    if (p.isFunction || p.params.size() != decl.params.size())
        return ref;
    ref.m_index = index;
    return ref;
}

// A reference taken before the latest load reports false even if the same procedure exists again.
bool ProcedureRef::Exists() const {
    return m_interpreter && m_index >= 0 && m_interpreter->m_program &&
           m_interpreter->m_generation == m_generation;
}

// A stale or empty reference fails with 35, and its diagnostic has no file or line.
RunResult ProcedureRef::Call(std::vector<Value>& args) const {
    if (!Exists()) {
        RunResult r;
        r.status = RunResult::Status::Failed;
        r.error.text = errorText(kErrNotDefined);
        r.error.number = kErrNotDefined;
        return r;
    }
    return m_interpreter->callIndex(m_index, args);
}

// Does nothing while no program is loaded.
void Interpreter::requestStop() {
    if (m_vm)
        m_vm->requestStop();
}

void Interpreter::requestPause() {
    if (m_vm)
        m_vm->requestPause();
}

}  // namespace Script
