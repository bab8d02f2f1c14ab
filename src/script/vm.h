#pragma once
// Vm: runs a compiled Program. One Vm per loaded script; it owns the module variables,
// the value stack, the Err object and the memory budget. Calls may nest (a host member
// called by the script may call back into a procedure of the same script), and every
// call that leaves the Vm either returns normally or throws one of:
//   ScriptFailure: a run-time error that no On Error handled, with its line;
//   RunStopped: the host stopped the run, the step limit was reached, or End ran.
// Neither is a RuntimeError, so a script's On Error never swallows them.

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "script/bytecode.h"
#include "script/errors.h"
#include "script/host.h"
#include "script/value.h"

namespace Script {

struct ScriptFailure {
    int number;
    std::string description;
    int line;
};

struct RunStopped {
    bool byEnd;  // the script's own End statement (not a failure)
};

struct VmLimits {
    size_t memoryBytes = size_t(256) << 20;  // strings and arrays of one script
    size_t stackSlots = size_t(1) << 18;     // values on the stack, all frames together
    size_t callDepth = 4000;                 // nested procedure calls
    uint64_t doEventsEvery = 4096;           // statements between host doEvents calls
    uint64_t stepLimit = 0;                  // 0: none; else stop after this many steps
};

class ErrObject;

class Vm {
public:
    Vm(const Program& program, ScriptHost& host, const VmLimits& limits = {});
    ~Vm();
    Vm(const Vm&) = delete;
    Vm& operator=(const Vm&) = delete;

    // Runs the module's initialisation (array allocations) once.
    void initialise();
    // Calls a procedure with `args` (one per parameter, Missing for omitted ones); ByRef
    // parameters' final values are written back into `args`. Returns the function value.
    Value call(int procedure, std::span<Value> args);

    void requestStop();
    void requestPause();
    bool running() const { return m_depth > 0; }
    int currentLine() const;

    // For the built-ins.
    ScriptHost& host() { return m_host; }
    const Program& program() const { return m_program; }
    bool compareText() const { return m_program.compareText; }
    double nextRandom(double arg);
    void randomize(double seed);
    void waitSeconds(double seconds);
    void doEventsNow();
    ErrObject& err() { return *m_err; }

private:
    struct Frame {
        const Procedure* proc;
        const Instr* pc;
        Value* base;          // first parameter
        uint8_t onError = 0;  // 0 off, 1 resume next, 2 go to handler
        const Instr* handler = nullptr;
        bool inHandler = false;
        const Instr* failedStatement = nullptr;  // for Resume
        const Instr* failedNext = nullptr;       // for Resume Next
        bool boundary = false;                   // entered from call(): returns to C++
    };

    void execute();
    bool handleError(int number, const std::string& description, const std::string& source);
    void pushFrame(const Procedure& proc, Value* args, bool boundary);
    void popTo(Value* newTop);
    void checkpoint();
    int lineOf(const Frame& f) const;

    Value& slot(bool global, int index);
    Value& arrayElement(Value& var, Value* indices, int count, bool forWrite);
    void dimArray(const Instr& in, bool redim);
    void printValue(const Value& v, char separator, bool hasValue);
    void flushPrint(bool always);

    const Program& m_program;
    ScriptHost& m_host;
    VmLimits m_limits;
    MemoryBudget m_budget;
    std::vector<Value> m_globals;
    std::unique_ptr<Value[]> m_stack;
    Value* m_stackEnd = nullptr;
    Value* m_sp = nullptr;
    std::vector<Frame> m_frames;
    size_t m_floor = 0;  // frames below belong to an outer call()
    int m_depth = 0;     // nested call()s
    ErrObject* m_err = nullptr;
    std::vector<Value> m_zero;  // zero value of each Type, shared

    uint64_t m_steps = 0;
    std::atomic<uint64_t> m_checkAt{0};
    uint64_t m_nextDoEvents = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_pause{false};

    std::string m_printLine;
    uint64_t m_rngState = 0x2545F4914F6CDD1DULL;
    double m_lastRandom = 0;
};

}  // namespace Script
