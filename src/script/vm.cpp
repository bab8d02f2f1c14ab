/*
 * Runs compiled procedures on one value stack. call() is the entry from the host or a host member,
 * pushFrame lays out parameters and locals in place, and execute() dispatches instructions until
 * the boundary frame returns. Frames in m_frames point into the shared stack, and m_floor marks
 * where the innermost call() begins, so unwinding never crosses into an outer run. Steps counted
 * on back edges, calls and Resume bring execution to checkpoint(), which enforces the step limit,
 * pumps host events and acts on pause and stop requests. A run-time error goes to the innermost
 * frame with an On Error handler, else leaves call() as a ScriptFailure.
 */
#include "script/vm.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>
#include <thread>

#include "script/builtins.h"
#include "script/convert.h"
#include "script/errobject.h"
#include "script/operators.h"

namespace Script {

namespace {

// Installs a run's memory budget for the time a call is inside the VM.
class BudgetScope {
public:
    // Saves whatever budget was installed, including none, so that leaving a nested call restores
    // the outer one.
    explicit BudgetScope(MemoryBudget* budget) : m_saved(MemoryBudget::current()) {
        MemoryBudget::setCurrent(budget);
    }
    ~BudgetScope() { MemoryBudget::setCurrent(m_saved); }

private:
    MemoryBudget* m_saved;
};

// call() and pushFrame both demand this many free slots beyond arguments or locals, so pushes
// inside execute() are not bounds-checked.
constexpr size_t kTempSlots = 300;  // most operands one statement can push (255 args + a few)

bool isWholeNumber(const Value& v) {
    static_assert(int(Type::Long) == int(Type::Integer) + 1);
    // Subtracting Integer's tag in 8-bit unsigned arithmetic maps Integer to 0 and Long to 1, and
    // wraps every lower tag to a large value, so one comparison tests both types.
    return uint8_t(uint8_t(v.type()) - uint8_t(Type::Integer)) <= 1;
}

// Arithmetic and comparisons on two whole numbers (Integer or Long), the result in `out`
// (which may be one of the operands); false when the general route is needed: other
// types or operators, a result that leaves the operands' type, division by zero, or a
// result that is not of the type `out` is declared with (Empty: any). The results are
// those of binaryOp, so this is only a shortcut.
[[gnu::always_inline]] inline bool wholeNumberOp(BinaryOp op, const Value& a, const Value& b,
                                                 Value& out, Type declared = Type::Empty) {
    if (!isWholeNumber(a) || !isWholeNumber(b))
        return false;
    // Both operands widen to 64 bits, so a sum, difference or product of two 32-bit values cannot
    // overflow before the range checks below.
    int64_t x = a.asInt(), y = b.asInt();
    int64_t r;
    // A comparison yields a Boolean, so a destination declared with any other type is left to the
    // general route.
    if (op >= BinaryOp::Eq && op <= BinaryOp::Ge && declared != Type::Empty &&
        declared != Type::Boolean) {
        return false;
    }
    switch (op) {
        case BinaryOp::Lt:
            out.assignBoolean(x < y);
            return true;
        case BinaryOp::Le:
            out.assignBoolean(x <= y);
            return true;
        case BinaryOp::Gt:
            out.assignBoolean(x > y);
            return true;
        case BinaryOp::Ge:
            out.assignBoolean(x >= y);
            return true;
        case BinaryOp::Eq:
            out.assignBoolean(x == y);
            return true;
        case BinaryOp::Ne:
            out.assignBoolean(x != y);
            return true;
        case BinaryOp::Add:
            r = x + y;
            break;
        case BinaryOp::Sub:
            r = x - y;
            break;
        case BinaryOp::Mul:
            r = x * y;
            break;
        case BinaryOp::IntDiv:
            if (y == 0)
                return false;
            r = x / y;
            break;
        case BinaryOp::Mod:
            if (y == 0)
                return false;
            r = x % y;
            break;
        default:
            return false;
    }
    // Two Integers keep Integer only while the result fits 16 bits; 30000 + 10000 = 40000 is
    // refused here and left to binaryOp. Any Long operand gives a Long within 32 bits.
    const bool narrow = a.type() == Type::Integer && b.type() == Type::Integer;
    if (narrow) {
        if (r < -32768 || r > 32767 || (declared != Type::Empty && declared != Type::Integer))
            return false;
        out.assignInteger(int16_t(r));
        return true;
    }
    if (r < INT32_MIN || r > INT32_MAX || (declared != Type::Empty && declared != Type::Long))
        return false;
    out.assignLong(int32_t(r));
    return true;
}

Value numericForLoop(const Value& v) {
    if (v.isNumeric() && v.type() != Type::Boolean)
        return v;
    if (v.type() == Type::Boolean || v.isEmpty())
        return Value::integer(int16_t(toLong(v)));
    return Value::dbl(toDouble(v));
}

// Width order for widening a Variant counter: Integer 0, Long 1, anything else 2.
int rankForLoop(const Value& v) {
    switch (v.type()) {
        case Type::Integer:
            return 0;
        case Type::Long:
            return 1;
        default:
            return 2;
    }
}

}  // namespace

// m_zero holds one zero value per Type tag, indexed by the tag, so declared types copy their zero
// instead of building it; each global starts at its declared type's zero.
Vm::Vm(const Program& program, ScriptHost& host, const VmLimits& limits)
    : m_program(program), m_host(host), m_limits(limits), m_budget(limits.memoryBytes) {
    m_stack.reset(new Value[m_limits.stackSlots]);
    m_stackEnd = m_stack.get() + m_limits.stackSlots;
    m_sp = m_stack.get();
    m_err = new ErrObject;
    for (int t = 0; t <= int(Type::Missing); ++t)
        m_zero.push_back(zeroOf(Type(t)));
    m_globals.reserve(program.globalTypes.size());
    for (Type t : program.globalTypes)
        m_globals.push_back(m_zero[int(t)]);
    m_nextDoEvents = m_limits.doEventsEvery;
    // m_checkAt is the step count at which execute() next calls checkpoint(): the earlier of the
    // step limit and the next DoEvents, a step limit of 0 meaning none.
    m_checkAt = m_limits.stepLimit ? std::min(m_limits.stepLimit, m_nextDoEvents) : m_nextDoEvents;
}

// Globals and the stack are cleared first so script values holding Err release it; the VM's own
// reference goes last, and the block is deleted only when no other holder remains.
Vm::~Vm() {
    m_globals.clear();
    m_stack.reset();
    if (--m_err->refs == 0)
        delete m_err;
}

// The initialisation procedure, when the program has one, runs through the ordinary call() path
// with no arguments.
void Vm::initialise() {
    if (m_program.initProc >= 0)
        call(m_program.initProc, {});
}

// A zero m_checkAt makes the next counted step call checkpoint(), which acts on the flag; a
// request made while nothing runs is cleared by the next outermost call().
void Vm::requestStop() {
    m_stop = true;
    m_checkAt = 0;
}

void Vm::requestPause() {
    m_pause = true;
    m_checkAt = 0;
}

int Vm::currentLine() const {
    // Reports 0 when no frame is active.
    return m_frames.empty() ? 0 : lineOf(m_frames.back());
}

// Runs one procedure to completion. args must match the parameter count, and ByRef parameters are
// written back into args. Failures leave as ScriptFailure.
Value Vm::call(int procedure, std::span<Value> args) {
    const Procedure& proc = m_program.procedures.at(procedure);
    if (args.size() != proc.params.size())
        throw RuntimeError(kErrWrongArgs);
    // Each call from inside a host member costs machine stack, so their nesting is bounded
    // well below what the stack can take.
    if (m_depth > m_limits.hostNesting)
        throw ScriptFailure{kErrOutOfStack, errorText(kErrOutOfStack), currentLine()};
    // BudgetScope is declared before Restore, so Restore's pops run while this run's budget is
    // still installed and freed blocks are refunded to it.
    BudgetScope budget(&m_budget);
    if (m_depth == 0) {
        m_stop = false;  // requests made between runs are not for this one
        m_pause = false;
    }
    size_t savedFloor = m_floor;
    Value* savedSp = m_sp;
    // Frames already present belong to outer calls; handleError and Restore touch only frames
    // above this floor.
    m_floor = m_frames.size();
    ++m_depth;
    // Restore runs on every exit, normal or thrown: it drops this call's operands and frames and
    // restores the outer floor. When the outermost call ends, it also flushes an unfinished Print
    // line.
    struct Restore {
        Vm& vm;
        size_t floor;
        Value* sp;
        ~Restore() {
            vm.popTo(sp);
            vm.m_frames.resize(vm.m_floor);
            vm.m_floor = floor;
            if (--vm.m_depth == 0) {
                try {
                    vm.flushPrint(false);  // a line left open by a trailing ";"
                } catch (...) {
                    // the host failed to take the last line; the run is over anyway
                }
            }
        }
    } restore{*this, savedFloor, savedSp};
    // The arguments plus a statement's temporaries must fit before anything is pushed.
    if (size_t(m_stackEnd - m_sp) < args.size() + kTempSlots) {
        throw ScriptFailure{kErrOutOfStack, errorText(kErrOutOfStack), currentLine()};
    }
    Value* base = m_sp;
    for (const Value& a : args)
        *m_sp++ = a;
    try {
        // A parameter conversion that fails here is reported at the procedure's own line, since
        // none of its instructions has run.
        pushFrame(proc, base, true);
    } catch (const RuntimeError& e) {
        throw ScriptFailure{e.number(), e.description(), proc.line};
    }
    execute();
    // The stack holds the parameters' final values and the result.
    Value result = std::move(m_sp[-1]);
    // Only ByRef parameters are copied back; changes to a ByVal parameter stay inside the
    // procedure.
    for (size_t i = 0; i < args.size(); ++i) {
        if (proc.params[i].byRef)
            args[i] = base[i];
    }
    return result;
}

// Binds the values already on the stack at args as parameters, in place, then lays the locals
// above them. A boundary frame's Return ends execute() and hands control back to call().
void Vm::pushFrame(const Procedure& proc, Value* args, bool boundary) {
    // Fails when the frame limit is reached or when locals plus temporaries would pass the stack
    // end; the error is handled like any run-time error of the calling statement.
    if (m_frames.size() >= m_limits.callDepth ||
        size_t(m_stackEnd - args) < proc.localTypes.size() + kTempSlots) {
        throw RuntimeError(kErrOutOfStack);
    }
    for (size_t i = 0; i < proc.params.size(); ++i) {
        const ParamInfo& p = proc.params[i];
        Value& a = args[i];
        // A left-out argument takes its default constant, converted to the parameter's type. A
        // typed required parameter with no default gets the type's zero. An Optional one without a
        // default stays Missing.
        if (a.type() == Type::Missing) {
            if (p.defaultConst >= 0)
                a = m_program.constants[p.defaultConst];
            if (a.type() != Type::Missing && p.type != Type::Empty)
                a = convertTo(a, p.type);
            else if (p.type != Type::Empty && !p.optional)
                a = m_zero[int(p.type)];
        } else if (p.isArray) {
            // An array parameter takes the array itself, unconverted; anything else is a type
            // mismatch.
            if (!a.isArray())
                throw RuntimeError(kErrTypeMismatch);
        } else if (p.type != Type::Empty && a.type() != p.type) {
            a = convertTo(a, p.type);
        }
    }
    Value* top = args + proc.params.size();
    // Slots past the parameters are locals; those with a declared type start at its zero.
    for (size_t i = proc.params.size(); i < proc.localTypes.size(); ++i) {
        Type t = proc.localTypes[i];
        if (t != Type::Empty)
            args[i] = m_zero[int(t)];
    }
    m_sp = args + proc.localTypes.size();
    (void)top;
    Frame f;
    f.proc = &proc;
    f.pc = proc.code.data();
    f.base = args;
    f.boundary = boundary;
    m_frames.push_back(f);
}

Value& Vm::slot(bool global, int index) {
    // x chooses a global or a local of the current frame; the index is used as given.
    return global ? m_globals[index] : m_frames.back().base[index];
}

// For Each walks a multi-dimensional array as VBA does, the first index fastest; the
// items are stored with the last index fastest.
size_t Vm::forEachOrder(const ArrayBlock& arr, size_t position) {
    // One dimension needs no remapping.
    if (arr.bounds.size() < 2)
        return position;
    size_t flat = 0, stride = 1;
    // Peel the first index off `position`, then the second, ...; place each by its
    // row-major stride.
    std::vector<size_t> strides(arr.bounds.size());
    // For bounds (0 To 1, 0 To 2), the strides are 3 and 1. Position 1 becomes index (1,0) at flat
    // 3, and position 2 becomes (0,1) at flat 1.
    for (size_t i = arr.bounds.size(); i-- > 0;) {
        strides[i] = stride;
        stride *= arr.bounds[i].count();
    }
    for (size_t i = 0; i < arr.bounds.size(); ++i) {
        size_t count = arr.bounds[i].count();
        flat += (position % count) * strides[i];
        position /= count;
    }
    return flat;
}

int Vm::lineOf(const Frame& f) const {
    const Instr* code = f.proc->code.data();
    // pc points past the instruction being run, so the line is that of pc - 1; a frame that has
    // run nothing reports the procedure's line.
    if (f.pc <= code)
        return f.proc->line;
    return f.proc->lineAt(size_t(f.pc - code - 1));
}

// A run-time error: find the innermost frame (of this call) with an active handler.
bool Vm::handleError(int number, const std::string& description, const std::string& source) {
    // Err is filled first, so the handler, or the host on an unhandled error, sees this error.
    m_err->set(number, description, source);
    // Only frames from m_floor up are searched, so an error in a nested call() never jumps into an
    // outer run's handler. A frame already in its handler is skipped, passing the error to its
    // caller's handler.
    for (size_t i = m_frames.size(); i-- > m_floor;) {
        Frame& f = m_frames[i];
        if (f.onError == 0 || f.inHandler)
            continue;
        // Drop the frames above and the operands of the failing statement.
        while (m_frames.size() > i + 1)
            m_frames.pop_back();
        // Keeps that frame's locals and drops everything pushed above them.
        popTo(f.base + f.proc->localTypes.size());
        const Instr* code = f.proc->code.data();
        // In a caller frame, pc lies just past its Call instruction, so the error is placed at the
        // calling statement.
        int failing = int(f.pc - code) - 1;  // the instruction that failed (or the call)
        // onError 1 resumes at the next statement at once. Any other active value enters the
        // handler and records the failed statement and the statement after it for Resume.
        if (f.onError == 1) {
            f.pc = code + f.proc->statementAfter(failing);
        } else {
            f.inHandler = true;
            f.failedStatement = code + f.proc->statementOf(failing);
            f.failedNext = code + f.proc->statementAfter(failing);
            f.pc = f.handler;
        }
        return true;
    }
    return false;
}

// Stops the run once the step limit is reached and calls the host's doEvents every doEventsEvery
// steps. While a pause is pending, it calls paused(), from which the host may pause again or stop.
void Vm::checkpoint() {
    if (m_limits.stepLimit && m_steps >= m_limits.stepLimit)
        throw RunStopped{false};
    if (m_steps >= m_nextDoEvents) {
        m_nextDoEvents = m_steps + m_limits.doEventsEvery;
        m_host.doEvents();
    }
    while (m_pause && !m_stop) {
        // Cleared before the host call, so a pause requested again inside paused() repeats the
        // loop instead of being lost.
        m_pause = false;
        m_host.paused(currentLine());
    }
    if (m_stop)
        throw RunStopped{false};
    // The next check comes at the earlier of the next DoEvents and the step limit, or at once if a
    // request arrived during the host calls above.
    uint64_t next = m_nextDoEvents;
    if (m_limits.stepLimit && m_limits.stepLimit < next)
        next = m_limits.stepLimit;
    m_checkAt = next;
    if (m_stop || m_pause)
        m_checkAt = 0;
}

void Vm::doEventsNow() {
    m_host.doEvents();
    m_checkAt = 0;  // a pause or stop asked for inside is seen at the next statement
}

// A host that waits itself does the whole wait. Otherwise doEvents runs at least once and then
// every 10 ms until the time passes or a stop arrives; a zero or negative wait still pumps events
// once.
void Vm::waitSeconds(double seconds) {
    if (m_host.waitsItself()) {
        m_host.wait(seconds);
        m_checkAt = 0;
        return;
    }
    using Clock = std::chrono::steady_clock;
    auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(seconds > 0 ? seconds : 0));
    do {
        m_host.doEvents();
        if (m_stop)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (Clock::now() < until);
    m_checkAt = 0;
}

double Vm::nextRandom(double arg) {
    // An argument of 0 repeats the last number. A negative one reseeds from its bits first, so the
    // same negative argument always gives the same number.
    if (arg == 0)
        return m_lastRandom;
    if (arg < 0)
        randomize(arg);
    // xorshift64*: a fixed sequence for a fixed seed, as VBA's Rnd without Randomize.
    m_rngState ^= m_rngState >> 12;
    m_rngState ^= m_rngState << 25;
    m_rngState ^= m_rngState >> 27;
    uint64_t r = m_rngState * 2685821657736338717ULL;
    // The top 53 bits of the product are scaled to a fraction in [0, 1).
    m_lastRandom = double(r >> 11) / 9007199254740992.0;
    return m_lastRandom;
}

void Vm::randomize(double seed) {
    uint64_t bits;
    static_assert(sizeof bits == sizeof seed);
    std::memcpy(&bits, &seed, sizeof bits);
    // Forcing the state odd keeps it non-zero; from zero, xorshift would only ever yield zero.
    m_rngState = (bits ^ 0x9E3779B97F4A7C15ULL) | 1;
}

// Empty or Null raises a subscript error and any other non-array a type mismatch. The index count
// must equal the dimensions, and each index must lie within its bounds. With forWrite, a shared
// array is copied first.
Value& Vm::arrayElement(Value& var, Value* indices, int count, bool forWrite) {
    if (!var.isArray()) {
        throw RuntimeError(var.isEmpty() || var.isNull() ? kErrSubscript : kErrTypeMismatch);
    }
    ArrayBlock* arr = forWrite ? var.mutableArray() : var.asArray();
    if (size_t(count) != arr->bounds.size())
        throw RuntimeError(kErrSubscript);
    size_t flat = 0;
    for (int i = 0; i < count; ++i) {
        const ArrayBound& b = arr->bounds[i];
        int32_t idx = toLong(indices[i]);
        if (idx < b.lower || idx > b.upper)
            throw RuntimeError(kErrSubscript);
        // Row-major: for bounds (1 To 2, 0 To 3), indices (2, 1) give flat 1, then 1 * 4 + 1 = 5.
        flat = flat * b.count() + size_t(int64_t(idx) - b.lower);
    }
    return arr->items[flat];
}

void Vm::dimArray(const Instr& in, bool redim) {
    // The bounds lie on the stack as lower/upper pairs, 2 * dims values under the top. in.c holds
    // the element type in its low byte and Preserve in bit 0x100; in.x and in.a pick the variable.
    int dims = in.b;
    Type elem = Type(in.c & 0xFF);
    bool preserve = (in.c & 0x100) != 0;
    std::vector<ArrayBound> bounds(dims);
    Value* first = m_sp - 2 * dims;
    for (int i = 0; i < dims; ++i) {
        bounds[i].lower = toLong(first[2 * i]);
        bounds[i].upper = toLong(first[2 * i + 1]);
        if (bounds[i].upper < bounds[i].lower)
            throw RuntimeError(kErrSubscript);
    }
    Value& var = slot(in.x, in.a);
    if (!redim) {
        ArrayBlock* arr = newArray(std::move(bounds), elem);
        // Dim with bounds makes a fixed-size array, which ReDim and Erase then treat as fixed. Dim
        // without bounds gives an unallocated dynamic one.
        arr->fixedSize = dims > 0;
        var = Value::array(arr);
        popTo(first);
        return;
    }
    ArrayBlock* old = var.isArray() ? var.asArray() : nullptr;
    if (old && old->fixedSize)
        throw RuntimeError(kErrFixedArray);
    // ReDim without an element type keeps the old array's type.
    if (old && elem == Type::Empty)
        elem = old->elementType;
    ArrayBlock* arr = newArray(bounds, elem);
    Value fresh = Value::array(arr);
    // Preserve requires the same number of dimensions; an unallocated old array has nothing to
    // copy.
    if (preserve && old && !old->bounds.empty()) {
        if (old->bounds.size() != bounds.size()) {
            throw RuntimeError(kErrSubscript);
        }
        // Copy every element whose indices exist in both shapes.
        std::vector<int32_t> idx(dims);
        for (int i = 0; i < dims; ++i)
            idx[i] = bounds[i].lower;
        // idx steps like an odometer, last index fastest, so n is always the row-major position of
        // idx. From old 0 To 2 to new 0 To 4, elements 0 to 2 are copied and 3 and 4 keep their
        // zero.
        for (size_t n = 0; n < arr->items.size(); ++n) {
            bool inOld = true;
            size_t flatOld = 0;
            for (int i = 0; i < dims; ++i) {
                const ArrayBound& ob = old->bounds[i];
                if (idx[i] < ob.lower || idx[i] > ob.upper)
                    inOld = false;
                flatOld = flatOld * ob.count() + size_t(int64_t(idx[i]) - ob.lower);
            }
            if (inOld) {
                arr->items[n] = elem == Type::Empty ? old->items[flatOld]
                                                    : convertTo(old->items[flatOld], elem);
            }
            for (int i = dims - 1; i >= 0; --i) {
                if (++idx[i] <= bounds[i].upper)
                    break;
                idx[i] = bounds[i].lower;
            }
        }
    }
    // The variable changes only after the copy completes, so a failing conversion leaves the old
    // array in place.
    var = std::move(fresh);
    popTo(first);
}

// Spc appends n spaces. Tab moves forward to column n, counting from 1: on the line "ab", Tab(5)
// adds 5 - 1 - 2 = 2 spaces, and a column already passed adds nothing. Negative counts act as 0;
// counts above 4096 raise an invalid call.
void Vm::printPosition(int how, int32_t n) {
    if (n < 0)
        n = 0;
    if (n > 4096)
        throw RuntimeError(kErrInvalidCall);
    if (how == kPrintSpc) {
        m_printLine.append(size_t(n), ' ');
    } else if (size_t(n) > m_printLine.size() + 1) {
        m_printLine.append(size_t(n) - 1 - m_printLine.size(), ' ');
    }
}

void Vm::printValue(const Value& v, char separator, bool hasValue) {
    if (hasValue) {
        // Numbers other than Boolean and Date get a leading space unless negative, and a trailing
        // space before ';'.
        if (v.isNumeric() && v.type() != Type::Boolean && v.type() != Type::Date) {
            std::string s = toStr(v);
            if (s[0] != '-')
                m_printLine += ' ';
            m_printLine += s;
            if (separator == ';')
                m_printLine += ' ';
        } else if (v.isNull()) {
            m_printLine += "Null";
        } else if (v.isObject() || v.isArray()) {
            throw RuntimeError(kErrTypeMismatch);
        } else {
            m_printLine += toStr(v);
        }
    }
    if (separator == ',') {
        // A ',' pads to the next multiple of 14 columns: from column 5 it adds 9, and from column
        // 14 a full 14.
        size_t col = m_printLine.size() % 14;
        m_printLine.append(14 - col, ' ');
    }
    // A single line over 16 MiB is refused as out of memory.
    if (m_printLine.size() > (size_t(16) << 20))
        throw RuntimeError(kErrOutOfMemory);
}

void Vm::flushPrint(bool always) {
    // With always set, even an empty line goes to the host; otherwise an empty buffer prints
    // nothing.
    if (!always && m_printLine.empty())
        return;
    std::string line;
    // The buffer is emptied before debugPrint, so a host that throws does not get the same text
    // again.
    line.swap(m_printLine);
    m_host.debugPrint(line);
}

// Runs frames until a boundary frame returns. Each pass of the outer loop resumes wherever
// handleError left the frames after an error; an unhandled error leaves as ScriptFailure with the
// failing instruction's line.
void Vm::execute() {
    for (;;) {
        int number = 0;
        std::string description, source;
        try {
            // f is reloaded after anything that can call the host or push frames, because a
            // re-entered call() may grow m_frames and move its elements.
            Frame* f = &m_frames.back();
            const Instr* pc = f->pc;
            const Value* consts = m_program.constants.data();
            bool text = m_program.compareText;
            for (;;) {
                const Instr& in = *pc++;
                // Storing pc before the instruction runs lets lineOf and handleError find the
                // running instruction at pc - 1.
                f->pc = pc;
                switch (in.op) {
                    case Op::Nop:
                        break;
                    case Op::PushConst:
                        *m_sp++ = consts[in.a];
                        break;
                    case Op::LoadLocal:
                        *m_sp++ = f->base[in.a];
                        break;
                    case Op::StoreLocal: {
                        Value& dst = f->base[in.a];
                        // in.x is the declared type, 0 for Variant. A value of another type is
                        // converted while it still sits on the stack, so a failing convertTo
                        // leaves it there to be dropped with the other operands.
                        if (in.x == 0 || m_sp[-1].type() == Type(in.x))
                            dst = std::move(*--m_sp);
                        else {
                            dst = convertTo(m_sp[-1], Type(in.x));
                            *--m_sp = Value();
                        }
                        break;
                    }
                    case Op::LoadGlobal:
                        *m_sp++ = m_globals[in.a];
                        break;
                    case Op::StoreGlobal: {
                        Value& dst = m_globals[in.a];
                        if (in.x == 0 || m_sp[-1].type() == Type(in.x))
                            dst = std::move(*--m_sp);
                        else {
                            dst = convertTo(m_sp[-1], Type(in.x));
                            *--m_sp = Value();
                        }
                        break;
                    }
                    case Op::LoadElem: {
                        Value* idx = m_sp - in.b;
                        Value& var = slot(in.x, in.a);
                        // When fastElement declines, arrayElement does the full checks and raises
                        // the errors.
                        if (Value* e = fastElement(var, idx, in.b)) {
                            idx[0] = *e;  // the index's slot takes the element
                            break;
                        }
                        Value v = arrayElement(var, idx, in.b, false);
                        popTo(idx);
                        *m_sp++ = std::move(v);
                        break;
                    }
                    case Op::LoadIndex: {
                        Value* idx = m_sp - in.b;
                        // The array value sits just below the indices; the array and the indices
                        // are replaced by the element.
                        Value v = arrayElement(idx[-1], idx, in.b, false);
                        popTo(idx - 1);
                        *m_sp++ = std::move(v);
                        break;
                    }
                    case Op::StoreElem: {
                        Value* idx = m_sp - in.b;
                        Value& var = slot(in.x, in.a);
                        // The value to store sits just below the indices. Only an unshared array
                        // takes the fast route; a shared one must first be copied by
                        // arrayElement's write access.
                        Value* fast = var.isArray() && var.asArray()->refs == 1
                                          ? fastElement(var, idx, in.b)
                                          : nullptr;
                        Value& dst = fast ? *fast : arrayElement(var, idx, in.b, true);
                        Type et = var.asArray()->elementType;
                        if (et == Type::Empty || idx[-1].type() == et)
                            dst = std::move(idx[-1]);
                        else
                            dst = convertTo(idx[-1], et);
                        popTo(idx - 1);
                        break;
                    }
                    case Op::AppendLocal: {
                        Value& dst = f->base[in.a];
                        const Value& piece = m_sp[-1];
                        // An in-place append needs dst to be the sole holder of its string.
                        // Otherwise Concat builds a new value, converted to the declared type in.x
                        // when one is set.
                        if (dst.uniqueString() && (piece.isString() || piece.isNumeric())) {
                            if (piece.isString())
                                dst.appendToUniqueString(piece.asString());
                            else
                                dst.appendToUniqueString(toStr(piece));
                        } else {
                            Value joined = binaryOp(BinaryOp::Concat, dst, piece, text);
                            dst = in.x ? convertTo(joined, Type(in.x)) : std::move(joined);
                        }
                        *--m_sp = Value();
                        break;
                    }
                    case Op::Pop:
                        *--m_sp = Value();
                        break;
                    case Op::Peek: {
                        // Duplicates the value in.a slots below the top.
                        Value v = m_sp[-in.a];
                        *m_sp++ = std::move(v);
                        break;
                    }
                    case Op::Binary: {
                        int mode = in.x >> 5;
                        BinaryOp op = BinaryOp(in.x & kBinaryOpMask);
                        // The high bits of in.x say where the right operand comes from: the stack,
                        // constant in.d or local in.d. The result replaces the left operand's
                        // stack slot, and a right operand on the stack is then popped.
                        Value& a = m_sp[mode == kRightFromStack ? -2 : -1];
                        const Value& b = mode == kRightFromStack   ? m_sp[-1]
                                         : mode == kRightFromConst ? consts[in.d]
                                                                   : f->base[in.d];
                        // Whole-number fast paths; anything unusual takes the general route.
                        if (!wholeNumberOp(op, a, b, a)) {
                            Value r = binaryOp(op, a, b, text, in.b != 0);
                            a = std::move(r);
                        }
                        if (mode == kRightFromStack)
                            *--m_sp = Value();
                        break;
                    }
                    case Op::BinaryToLocal: {
                        int mode = in.x >> 5;
                        BinaryOp op = BinaryOp(in.x & kBinaryOpMask);
                        const Value& a = f->base[in.c];
                        const Value& b = mode == kRightFromConst ? consts[in.d] : f->base[in.d];
                        Value& dst = f->base[in.a];
                        // in.b carries the destination's declared type in its high byte and a flag
                        // for binaryOp in bit 0. The left operand is local in.c.
                        Type declared = Type(in.b >> 8);
                        if (wholeNumberOp(op, a, b, dst, declared))
                            break;
                        Value r = binaryOp(op, a, b, text, (in.b & 1) != 0);
                        if (declared == Type::Empty || r.type() == declared)
                            dst = std::move(r);
                        else
                            dst = convertTo(r, declared);
                        break;
                    }
                    case Op::Negate:
                        m_sp[-1] = negate(m_sp[-1], in.x != 0);
                        break;
                    case Op::Not:
                        m_sp[-1] = logicalNot(m_sp[-1]);
                        break;
                    case Op::Jump:
                        pc = f->proc->code.data() + in.a;
                        // in.x marks a back edge, which counts as a step.
                        if (in.x && ++m_steps >= m_checkAt) {
                            checkpoint();  // f->pc still names this back edge's line
                            f = &m_frames.back();
                        }
                        break;
                    case Op::JumpIfFalse:
                    case Op::JumpIfTrue: {
                        Value& c = m_sp[-1];
                        // Null counts as False; other non-Boolean values go through toBool.
                        bool truth = c.type() == Type::Boolean ? c.asBool()
                                     : c.isNull()              ? false
                                                               : toBool(c);
                        *--m_sp = Value();
                        if (truth == (in.op == Op::JumpIfTrue)) {
                            pc = f->proc->code.data() + in.a;
                            if (in.x && ++m_steps >= m_checkAt) {
                                checkpoint();  // f->pc still names this back edge's line
                                f = &m_frames.back();
                            }
                        }
                        break;
                    }
                    case Op::CompareJump: {
                        int mode = in.x >> 5;
                        BinaryOp op = BinaryOp(in.x & kBinaryOpMask);
                        const Value& a = m_sp[mode == kRightFromStack ? -2 : -1];
                        const Value& b = mode == kRightFromStack   ? m_sp[-1]
                                         : mode == kRightFromConst ? consts[in.d]
                                                                   : f->base[in.d];
                        bool truth;
                        // Two whole numbers compare directly. Anything else goes through binaryOp,
                        // where only a Boolean True counts as true.
                        if (isWholeNumber(a) && isWholeNumber(b)) {
                            int32_t x = a.asInt(), y = b.asInt();
                            switch (op) {
                                case BinaryOp::Eq:
                                    truth = x == y;
                                    break;
                                case BinaryOp::Ne:
                                    truth = x != y;
                                    break;
                                case BinaryOp::Lt:
                                    truth = x < y;
                                    break;
                                case BinaryOp::Gt:
                                    truth = x > y;
                                    break;
                                case BinaryOp::Le:
                                    truth = x <= y;
                                    break;
                                default:
                                    truth = x >= y;
                                    break;
                            }
                        } else {
                            Value r = binaryOp(op, a, b, text);
                            truth = r.type() == Type::Boolean && r.asBool();  // Null: not true
                        }
                        *--m_sp = Value();
                        if (mode == kRightFromStack)
                            *--m_sp = Value();
                        // The jump is taken when the comparison's truth equals in.c; in.b marks a
                        // back edge.
                        if (truth == (in.c != 0)) {
                            pc = f->proc->code.data() + in.a;
                            if (in.b && ++m_steps >= m_checkAt) {
                                checkpoint();  // f->pc still names this back edge's line
                                f = &m_frames.back();
                            }
                        }
                        break;
                    }
                    case Op::Call: {
                        const Procedure& p = m_program.procedures[in.a];
                        // The in.b arguments already on the stack become the callee's parameters
                        // in place.
                        pushFrame(p, m_sp - in.b, false);
                        f = &m_frames.back();
                        pc = f->pc;
                        // Calls count as steps, so recursion without loops stays stoppable.
                        if (++m_steps >= m_checkAt) {
                            checkpoint();
                            f = &m_frames.back();
                        }
                        break;
                    }
                    case Op::CallBuiltin: {
                        Value* args = m_sp - in.b;
                        // Builtins receive the VM and may call into the host, so f is reloaded
                        // before use.
                        Value r = builtinAt(in.a).fn(*this, std::span<Value>(args, in.b));
                        f = &m_frames.back();
                        popTo(args);
                        *m_sp++ = std::move(r);
                        break;
                    }
                    case Op::HostGet:
                    case Op::HostCall:
                    case Op::HostPut: {
                        // Goes to the host's global object with member id in.a. HostPut passes the
                        // assigned value as an extra last argument and pops everything, while Get
                        // and Call leave their arguments under the result.
                        ObjectBlock* g = m_host.globalObject();
                        if (!g)
                            throw RuntimeError(kErrNotDefined);
                        int n = in.b + (in.op == Op::HostPut ? 1 : 0);
                        Value* args = m_sp - n;
                        Access access = in.op == Op::HostGet   ? Access::Get
                                        : in.op == Op::HostPut ? Access::Put
                                                               : Access::Call;
                        Value r = g->invoke(in.a, access, std::span<Value>(args, n));
                        f = &m_frames.back();
                        if (in.op == Op::HostPut)
                            popTo(args);
                        else
                            *m_sp++ = std::move(r);
                        break;
                    }
                    case Op::MemberGet:
                    case Op::MemberCall:
                    case Op::MemberPut: {
                        int n = in.b + (in.op == Op::MemberPut ? 1 : 0);
                        Value* args = m_sp - n;
                        // The target sits below the arguments, and the copy keeps it alive while
                        // invoke runs. A non-object raises object required; Nothing raises object
                        // not set.
                        Value target = args[-1];
                        if (!target.isObject())
                            throw RuntimeError(kErrObjectRequired);
                        ObjectBlock* obj = target.asObject();
                        if (!obj)
                            throw RuntimeError(kErrObjectNotSet);
                        // The member id is looked up by its name constant on every execution.
                        int id = obj->memberId(consts[in.a].asString());
                        if (id < 0)
                            throw RuntimeError(kErrNoSuchMember);
                        Access access = in.op == Op::MemberGet   ? Access::Get
                                        : in.op == Op::MemberPut ? Access::Put
                                                                 : Access::Call;
                        Value r = obj->invoke(id, access, std::span<Value>(args, n));
                        f = &m_frames.back();
                        // Target and arguments are dropped together.
                        popTo(args - 1);
                        if (in.op != Op::MemberPut)
                            *m_sp++ = std::move(r);
                        break;
                    }
                    case Op::DropArgs: {
                        if (in.a > 0) {
                            // Keeps the top value and removes the in.a values beneath it, such as
                            // arguments left under a result.
                            Value r = std::move(m_sp[-1]);
                            popTo(m_sp - 1 - in.a);
                            *m_sp++ = std::move(r);
                        }
                        break;
                    }
                    case Op::Return: {
                        // The result comes from the result slot, or is Empty without one. Popping
                        // to base plus the parameters leaves them below the result, where call()
                        // reads ByRef values.
                        const Procedure& p = *f->proc;
                        Value result;
                        if (p.resultSlot >= 0)
                            result = std::move(f->base[p.resultSlot]);
                        popTo(f->base + p.params.size());
                        bool boundary = f->boundary;
                        // Returning from inside a handler clears Err.
                        bool clearErr = f->inHandler;
                        m_frames.pop_back();
                        if (clearErr)
                            m_err->clear();
                        *m_sp++ = std::move(result);
                        // A frame pushed by call() ends execute() here, leaving the parameters and
                        // result for call() to read.
                        if (boundary)
                            return;
                        f = &m_frames.back();
                        // The caller continues from the pc saved when it made the call.
                        pc = f->pc;
                        break;
                    }
                    case Op::ForPrep: {
                        // Limit and step sit in locals in.b and in.b + 1. in.a is the counter
                        // slot, or negative for the general form; in.c is the exit target and in.x
                        // the counter's declared type.
                        Value& limit = f->base[in.b];
                        Value& step = f->base[in.b + 1];
                        try {
                            limit = numericForLoop(limit);
                            step = numericForLoop(step);
                        } catch (const RuntimeError&) {
                            // A Resume Next after this leaves a loop that ends at once.
                            limit = Value::integer(0);
                            step = Value::integer(1);
                            if (in.a >= 0)
                                f->base[in.a] = Value::integer(1);
                            throw;
                        }
                        if (in.a < 0)
                            break;  // general form: ForTest decides
                        Value& counter = f->base[in.a];
                        counter = numericForLoop(counter);
                        if (in.x == 0) {
                            // A Variant counter takes the widest type of start, limit and step.
                            int rank = std::max(
                                {rankForLoop(counter), rankForLoop(limit), rankForLoop(step)});
                            if (rank == 1 && counter.type() == Type::Integer)
                                counter = Value::lng(counter.asInt());
                            if (rank == 2 && counter.type() != Type::Double)
                                counter = Value::dbl(toDouble(counter));
                        }
                        // A step of 0 counts as upward. A start already past the limit in the
                        // step's direction skips the body.
                        bool up = toDouble(step) >= 0;
                        int cmp = compareValues(counter, limit, false);
                        if (up ? cmp > 0 : cmp < 0)
                            pc = f->proc->code.data() + in.c;
                        break;
                    }
                    case Op::ForNext: {
                        Value& counter = f->base[in.a];
                        const Value& limit = f->base[in.b];
                        const Value& step = f->base[in.b + 1];
                        bool goOn;
                        if (isWholeNumber(counter) && isWholeNumber(step) && isWholeNumber(limit)) {
                            // The sum is taken in 64 bits. For an Integer counter at 32767 with
                            // step 1, r is 32768: a Variant or Long counter becomes Long, while an
                            // Integer-declared one goes through convertTo from Double.
                            int64_t r = int64_t(counter.asInt()) + step.asInt();
                            bool narrow =
                                counter.type() == Type::Integer && step.type() == Type::Integer;
                            if (narrow && r >= -32768 && r <= 32767)
                                counter.assignInteger(int16_t(r));
                            else if (r >= INT32_MIN && r <= INT32_MAX && in.x != int(Type::Integer))
                                counter.assignLong(int32_t(r));
                            else
                                counter = convertTo(Value::dbl(double(r)),
                                                    in.x ? Type(in.x) : Type::Double);
                            // The loop goes on while the new counter has not passed the limit in
                            // the step's direction; in.c is the body's start.
                            goOn = step.asInt() >= 0 ? r <= limit.asInt() : r >= limit.asInt();
                        } else {
                            Value next = binaryOp(BinaryOp::Add, counter, step, false);
                            counter = in.x ? convertTo(next, Type(in.x)) : std::move(next);
                            int cmp = compareValues(counter, limit, false);
                            goOn = toDouble(step) >= 0 ? cmp <= 0 : cmp >= 0;
                        }
                        if (goOn)
                            pc = f->proc->code.data() + in.c;
                        // Every iteration counts as a step, whether or not the loop continues.
                        if (++m_steps >= m_checkAt) {
                            checkpoint();  // f->pc still names this back edge's line
                            f = &m_frames.back();
                        }
                        break;
                    }
                    case Op::ForTest: {
                        const Value& limit = f->base[in.b];
                        const Value& step = f->base[in.b + 1];
                        // In the general form the counter value is on the stack; it is replaced by
                        // whether the loop goes on.
                        int cmp = compareValues(m_sp[-1], limit, false);
                        m_sp[-1] = Value::boolean(toDouble(step) >= 0 ? cmp <= 0 : cmp >= 0);
                        break;
                    }
                    case Op::ForEachPrep: {
                        Value& coll = f->base[in.a];
                        // The position slot holds a Long, which ForEachNext requires as its sign
                        // that the loop was prepared.
                        f->base[in.b] = Value::lng(0);
                        if (!coll.isArray()) {
                            // A Resume Next after this leaves a loop that ends at once.
                            int number = coll.isObject() ? kErrNoSuchMember : kErrTypeMismatch;
                            coll = Value::array(newArray({}, Type::Empty));
                            throw RuntimeError(number);
                        }
                        break;
                    }
                    case Op::ForEachNext: {
                        // Reached without its ForEachPrep (a GoTo or Resume Next into the
                        // loop): VBA's "For loop not initialized".
                        const Value& coll = f->base[in.a];
                        const Value& position = f->base[in.b];
                        if (!coll.isArray() || position.type() != Type::Long) {
                            throw RuntimeError(kErrForNotInit);
                        }
                        const ArrayBlock* arr = coll.asArray();
                        int32_t pos = position.asInt();
                        // Once the position reaches the item count, the loop exits to in.c;
                        // otherwise a copy of the element is pushed and the position advances.
                        if (size_t(pos) >= arr->items.size()) {
                            pc = f->proc->code.data() + in.c;
                            break;
                        }
                        f->base[in.b] = Value::lng(pos + 1);
                        *m_sp++ = arr->items[forEachOrder(*arr, size_t(pos))];
                        break;
                    }
                    case Op::DimArray:
                        dimArray(in, false);
                        break;
                    case Op::ReDim:
                        dimArray(in, true);
                        break;
                    case Op::Erase: {
                        Value& var = slot(in.x, in.a);
                        if (!var.isArray())
                            throw RuntimeError(kErrTypeMismatch);
                        ArrayBlock* arr = var.asArray();
                        // A fixed-size array keeps its shape and each element is reset to its
                        // zero, after copying a shared block so other holders keep their values. A
                        // dynamic array is replaced by an unallocated one of the same element
                        // type.
                        if (arr->fixedSize) {
                            arr = var.mutableArray();
                            for (Value& v : arr->items)
                                v = m_zero[int(arr->elementType)];
                        } else {
                            ArrayBlock* empty = newArray({}, arr->elementType);
                            var = Value::array(empty);
                        }
                        break;
                    }
                    case Op::OnError:
                        // An in.x of 0 turns handling off, 1 resumes at the next statement, and 2
                        // enters the handler at in.a. Err is cleared except by a GoTo form set
                        // inside an active handler.
                        f->onError = in.x;
                        f->handler = f->proc->code.data() + in.a;
                        if (in.x != 2 || !f->inHandler)
                            m_err->clear();
                        break;
                    case Op::Resume: {
                        // An in.x of 0 retries the failed statement, 1 continues after it, and
                        // anything else jumps to in.a. Leaving the handler lets a later error be
                        // handled again.
                        if (!f->inHandler)
                            throw RuntimeError(kErrResumeWithoutError);
                        f->inHandler = false;
                        m_err->clear();
                        pc = in.x == 0   ? f->failedStatement
                             : in.x == 1 ? f->failedNext
                                         : f->proc->code.data() + in.a;
                        // Failing, handling and resuming may loop without a back edge.
                        if (++m_steps >= m_checkAt) {
                            checkpoint();
                            f = &m_frames.back();
                        }
                        break;
                    }
                    case Op::PrintValue: {
                        // The low seven bits of in.x are the separator, and bit 0x80 means no
                        // value. For Spc or Tab the count on the stack is consumed, and only the
                        // separator is applied.
                        bool hasValue = (in.x & 0x80) == 0;
                        if (in.a != kPrintValue) {
                            printPosition(in.a, toLong(m_sp[-1]));
                            hasValue = true;  // the count is popped; nothing else prints
                            printValue(Value(), char(in.x & 0x7F), false);
                        } else {
                            printValue(hasValue ? m_sp[-1] : Value(), char(in.x & 0x7F), hasValue);
                        }
                        if (hasValue)
                            *--m_sp = Value();
                        break;
                    }
                    case Op::PrintEnd:
                        // A set in.x ends the line, printing it even when empty; otherwise the
                        // line stays open for the next Print.
                        if (in.x)
                            flushPrint(true);
                        break;
                    case Op::Stop:
                        // Pauses at once: checkpoint() runs now and calls the host's paused().
                        m_pause = true;
                        m_checkAt = 0;
                        checkpoint();
                        f = &m_frames.back();
                        break;
                    case Op::End:
                        // True marks a stop by End, while checkpoint() stops with false.
                        throw RunStopped{true};
                    case Op::LoadErr:
                        // Value::object takes a reference without adding one, so one is added here
                        // because the VM keeps its own.
                        ++m_err->refs;
                        *m_sp++ = Value::object(m_err);
                        break;
                    case Op::CheckObject:
                        if (!m_sp[-1].isObject())
                            throw RuntimeError(kErrObjectRequired);
                        break;
                    case Op::CopyArray:
                        // Makes the top array unshared, so later writes through it do not reach
                        // the value it came from.
                        if (m_sp[-1].isArray())
                            m_sp[-1].mutableArray();
                        break;
                }
            }
        } catch (const RuntimeError& e) {
            number = e.number();
            description = e.description();
            source = e.source();
        } catch (const std::bad_alloc&) {
            // Allocation and length failures become out of memory, which the script's handler can
            // catch like any run-time error.
            number = kErrOutOfMemory;
            description = errorText(kErrOutOfMemory);
        } catch (const std::length_error&) {
            number = kErrOutOfMemory;
            description = errorText(kErrOutOfMemory);
        } catch (const std::exception& e) {
            // A host member failed with its own exception: its message is the error text.
            number = kErrHostFailure;
            description = e.what();
        }
        // The line is read first, because handleError moves pc and may pop frames.
        int line = currentLine();
        if (!handleError(number, description, source)) {
            throw ScriptFailure{number, description, line};
        }
    }
}

}  // namespace Script
