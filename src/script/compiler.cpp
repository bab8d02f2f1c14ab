/*
 * Compiles one parsed Module into a Program of bytecode. run declares every procedure first, so a
 * body may call one declared after it. It then compiles module-level declarations into an optional
 * init procedure, then each procedure body. resolve looks names up in a fixed order and feeds all
 * code generation. emit writes instructions and lines in step. The peephole folds in emitBinary,
 * emitBranch and fuseBinaryToLocal only rewrite the last instructions and never reach past a
 * recorded statement start. GoTo, On Error GoTo and Resume targets are patched once a body ends.
 * Errors become Diagnostics, at most 100, and compilation goes on past them.
 */
#include "script/compiler.h"

#include <algorithm>
#include <map>
#include <string>
#include <unordered_map>

#include "script/builtins.h"
#include "script/convert.h"

namespace Script {

// upper_bound finds the first start greater than index, and the start before it is the statement
// holding index. With starts {0, 4, 9}, index 6 gives 4. An index before the first start, or an
// empty table, gives 0.
int Procedure::statementOf(int index) const {
    auto it = std::upper_bound(statementStarts.begin(), statementStarts.end(), index);
    return it == statementStarts.begin() ? 0 : *(it - 1);
}

// Same search, but the start found is returned as the next statement. With starts {0, 4, 9}, index
// 6 gives 9. Index 10 has no later start and gives the last instruction, which compileProcedure
// always makes a Return.
int Procedure::statementAfter(int index) const {
    auto it = std::upper_bound(statementStarts.begin(), statementStarts.end(), index);
    return it == statementStarts.end() ? int(code.size()) - 1 : *it;
}

// Linear search by the lower-case name; -1 when absent. declareProcedures also relies on it to
// spot a second procedure with a name already taken.
int Program::findProcedure(const std::string& lowerName) const {
    for (size_t i = 0; i < procedures.size(); ++i) {
        if (procedures[i].name == lowerName)
            return int(i);
    }
    return -1;
}

namespace {

// What a name stands for where it is used.
enum class NameKind {
    // None is also what resolve returns for an unknown name when it does not declare an implicit
    // local; callers turn it into a "not defined" error.
    None,
    Local,
    Global,
    Constant,
    Procedure,
    Builtin,
    Host,
    Err,
};

struct Resolved {
    NameKind kind = NameKind::None;
    int index = 0;            // slot, constant, procedure, builtin or DispID
    Type type = Type::Empty;  // declared type of a variable
};

// Locals and globals alike are described by this; isGlobal marks module variables and Static
// locals, which live in global slots even when found through m_locals.
struct VarInfo {
    int slot;
    Type type;
    bool isGlobal;
};

// One instance compiles one module. The m_proc group of fields holds the state of the procedure
// being compiled and is reset by compileProcedure.
class ModuleCompiler {
public:
    ModuleCompiler(const Module& m, ObjectBlock* host, std::vector<Diagnostic>& errors)
        : m_module(m), m_host(host), m_errors(errors) {}

    // The order is needed: procedures are declared before module variables so a variable named
    // like a procedure is caught. Module variables and constants exist before any body resolves
    // names.
    Program run() {
        m_program.compareText = m_module.compareText;
        m_program.optionBase = m_module.optionBase;
        declareProcedures();
        compileModuleDeclarations();
        for (size_t i = 0; i < m_module.procedures.size(); ++i)
            compileProcedure(int(i));
        // m_program is moved out, so run is meant to be called once per instance.
        return std::move(m_program);
    }

private:
    // ---- diagnostics
    void error(int line, const std::string& text) {
        // Past 100 diagnostics further errors are dropped, but compilation continues.
        if (m_errors.size() >= 100)
            return;
        Diagnostic d;
        d.line = line;
        d.text = text;
        m_errors.push_back(std::move(d));
    }

    // ---- constants
    int constant(const Value& v) {
        // Every call appends, with no sharing, so the same literal compiled twice takes two pool
        // entries.
        m_program.constants.push_back(v);
        return int(m_program.constants.size() - 1);
    }

    // A constant expression's value: literals, other constants and operators on them.
    bool evalConstant(const Expr& e, Value& out) {
        // A run-time error while folding, such as a division by zero, becomes a diagnostic at the
        // expression's line. The function then returns true with Empty, so the caller does not
        // also report "Constant expression required".
        try {
            switch (e.kind) {
                case ExprKind::Literal:
                    out = e.literal;
                    return true;
                case ExprKind::Name: {
                    // declareImplicit is false so an unknown name is rejected rather than turned
                    // into a variable.
                    Resolved r = resolve(e.name, false);
                    if (r.kind != NameKind::Constant)
                        return false;
                    out = m_program.constants[r.index];
                    return true;
                }
                case ExprKind::Paren:
                    return evalConstant(*e.object, out);
                case ExprKind::Negate: {
                    Value v;
                    if (!evalConstant(*e.object, v))
                        return false;
                    out = negate(v);
                    return true;
                }
                case ExprKind::Not: {
                    Value v;
                    if (!evalConstant(*e.object, v))
                        return false;
                    out = logicalNot(v);
                    return true;
                }
                case ExprKind::Binary: {
                    Value a, b;
                    if (!evalConstant(*e.object, a) || !evalConstant(*e.right, b))
                        return false;
                    // Uses the module's Option Compare, so a constant string comparison folds the
                    // way it would compare when run.
                    out = binaryOp(e.op, a, b, m_module.compareText);
                    return true;
                }
                default:
                    return false;
            }
        } catch (const RuntimeError& err) {
            error(e.line, err.description());
            out = Value();
            return true;
        }
    }

    // ---- declarations
    void declareProcedures() {
        // A duplicate name is reported and skipped, so only the first declaration gets a
        // Procedure. Program indices can therefore differ from declaration indices.
        for (const ProcDecl& d : m_module.procedures) {
            if (m_program.findProcedure(d.name) >= 0) {
                error(d.line, "Duplicate definition of '" + d.spelled + "'");
                continue;
            }
            Procedure p;
            p.name = d.name;
            p.spelled = d.spelled;
            p.isFunction = d.isFunction;
            p.isPrivate = d.isPrivate;
            p.line = d.line;
            p.returnType = d.returnType;
            for (const Param& prm : d.params) {
                ParamInfo info;
                info.name = prm.name;
                info.byRef = prm.byRef;
                info.optional = prm.optional;
                info.isArray = prm.isArray;
                info.type = prm.type;
                p.params.push_back(info);
            }
            m_program.procedures.push_back(std::move(p));
        }
        // m_procIndex maps each declaration to its program index. A duplicate maps to the first
        // declaration's entry; compileProcedure tells them apart by line.
        m_procIndex.resize(m_module.procedures.size(), -1);
        for (size_t i = 0; i < m_module.procedures.size(); ++i) {
            m_procIndex[i] = m_program.findProcedure(m_module.procedures[i].name);
        }
    }

    void compileModuleDeclarations() {
        // The init procedure is a local object that m_proc points at while emitting.
        // m_inModuleInit keeps resolve away from m_locals and from declaring implicit locals.
        Procedure init;
        init.name = "(init)";
        m_proc = &init;
        m_inModuleInit = true;
        for (const StmtPtr& s : m_module.declarations) {
            if (s->kind == StmtKind::Const) {
                declareConstants(*s, m_moduleConsts);
                continue;
            }
            for (const VarDecl& d : s->decls) {
                // A module variable clashes with another module variable, a module constant or any
                // procedure of the same name.
                if (m_globals.count(d.name) || m_moduleConsts.count(d.name) ||
                    m_program.findProcedure(d.name) >= 0) {
                    error(d.line, "Duplicate declaration of '" + d.spelled + "'");
                    continue;
                }
                int slot = addGlobal(d.spelled, d.type);
                // An array variable is recorded with type Empty, so stores never convert it; its
                // element type goes to DimArray's c operand instead.
                m_globals[d.name] = VarInfo{slot, d.isArray ? Type::Empty : d.type, true};
                if (d.isArray)
                    allocateArray(d, VarInfo{slot, Type::Empty, true});
            }
        }
        emit(Op::Return);
        m_inModuleInit = false;
        m_proc = nullptr;
        // More than the final Return means an array allocation was emitted. Otherwise there is no
        // init procedure and initProc stays -1.
        if (init.code.size() > 1) {
            m_program.procedures.push_back(std::move(init));
            m_program.initProc = int(m_program.procedures.size() - 1);
        }
    }

    int addGlobal(const std::string& spelled, Type type) {
        m_program.globalTypes.push_back(type);
        m_program.globalNames.push_back(spelled);
        return int(m_program.globalTypes.size() - 1);
    }

    void declareConstants(const Stmt& s, std::unordered_map<std::string, int>& into) {
        for (const VarDecl& d : s.decls) {
            Value v;
            // The value is evaluated before the duplicate check, so a bad expression is reported
            // even for a repeated name.
            if (!evalConstant(*d.init, v)) {
                error(d.line, "Constant expression required");
                continue;
            }
            if (into.count(d.name) || (m_proc && m_locals.count(d.name))) {
                error(d.line, "Duplicate declaration of '" + d.spelled + "'");
                continue;
            }
            try {
                // A typed Const is converted at compile time. If conversion fails, the error is
                // reported and the unconverted value is still stored.
                if (d.type != Type::Empty)
                    v = convertTo(v, d.type);
            } catch (const RuntimeError& e) {
                error(d.line, e.description());
            }
            into[d.name] = constant(v);
        }
    }

    void allocateArray(const VarDecl& d, const VarInfo& var) {
        // A dynamic array starts unallocated (UBound is error 9 until ReDim).
        for (const Bound& b : d.bounds) {
            // Each dimension pushes its lower then its upper bound, the pairs DimArray reads. A
            // missing lower bound is Option Base as a Long.
            if (b.lower)
                compileExpr(*b.lower);
            else
                emit(Op::PushConst, 0, constant(Value::lng(m_module.optionBase)));
            compileExpr(*b.upper);
        }
        emit(Op::DimArray, var.isGlobal, var.slot, int(d.bounds.size()), int(d.type));
    }

    // ---- procedures
    void compileProcedure(int declIndex) {
        const ProcDecl& d = m_module.procedures[declIndex];
        int index = m_procIndex[declIndex];
        // Skips a declaration whose program entry belongs to an earlier declaration of the same
        // name, detected by a different line.
        if (index < 0 || m_program.procedures[index].line != d.line)
            return;  // duplicate
        Procedure& p = m_program.procedures[index];
        m_proc = &p;
        m_decl = &d;
        m_line = d.line;
        m_locals.clear();
        m_localConsts.clear();
        m_labels.clear();
        m_gotos.clear();
        m_loopExits.clear();
        m_withSlots.clear();
        // Parameters take the first local slots in declaration order, matching localTypes'
        // parameters-first layout. An array parameter's slot is untyped.
        for (size_t i = 0; i < d.params.size(); ++i) {
            const Param& prm = d.params[i];
            if (prm.defaultValue) {
                Value v;
                // A default must fold to a constant; its pool index goes to defaultConst, which
                // stays -1 otherwise.
                if (evalConstant(*prm.defaultValue, v))
                    p.params[i].defaultConst = constant(v);
                else
                    error(d.line, "Constant expression required");
            }
            m_locals[prm.name] =
                VarInfo{addLocal(prm.isArray ? Type::Empty : prm.type), Type::Empty, false};
            m_locals[prm.name].type = prm.isArray ? Type::Empty : prm.type;
        }
        // The result slot comes right after the parameters, and the function's own name maps to
        // it, so assigning the name sets the return value. resolveCall turns name(...) into
        // recursion.
        if (d.isFunction) {
            p.resultSlot = addLocal(d.returnType);
            m_locals[d.name] = VarInfo{p.resultSlot, d.returnType, false};
        }
        compileBlock(d.body);
        // The closing line gets its own statement start holding the final Return. That Return is
        // what statementAfter falls back to, and it reports the End line.
        statementMark(d.endLine);
        emit(Op::Return);
        // Jumps are patched only now, so a GoTo may name a label further down. Each pending
        // instruction's a operand becomes the label's address.
        for (const auto& [pc, label, line] : m_gotos) {
            auto it = m_labels.find(label);
            if (it == m_labels.end()) {
                error(line, "Label not defined");
                continue;
            }
            p.code[pc].a = it->second;
        }
        m_proc = nullptr;
    }

    // Hidden locals come from here too, so slots run: parameters, result, then declared, implicit
    // and hidden locals in order of appearance.
    int addLocal(Type type) {
        m_proc->localTypes.push_back(type);
        return int(m_proc->localTypes.size() - 1);
    }
    int hiddenLocal() { return addLocal(Type::Empty); }

    // ---- emitting
    int emit(Op op, int x = 0, int a = 0, int b = 0, int c = 0) {
        // Each instruction records m_line, keeping lines index-parallel to code; anything that
        // pops code must pop lines too.
        Instr in;
        in.op = op;
        in.x = uint8_t(x);
        in.a = a;
        in.b = b;
        in.c = c;
        m_proc->code.push_back(in);
        m_proc->lines.push_back(m_line);
        return int(m_proc->code.size() - 1);
    }
    // The index the next instruction will take: used for labels, jump targets and statement
    // starts.
    int here() const { return int(m_proc->code.size()); }

    // A binary operator; a constant or local pushed just before it as its right operand
    // is folded into it. Safe because nothing jumps into the middle of an expression.
    void emitBinary(BinaryOp op, bool strict = false) {
        // Folding is skipped when the previous instruction is a statement's first instruction;
        // removing it would leave a recorded start pointing at another instruction. For example,
        // "x = a + 1" emits LoadLocal a, PushConst 1, Binary; that becomes LoadLocal a, then
        // Binary with x = Add | 1 << 5 and d = the constant's index.
        std::vector<Instr>& code = m_proc->code;
        int mode = kRightFromStack;
        int operand = 0;
        if (!code.empty() && (code.back().op == Op::PushConst || code.back().op == Op::LoadLocal) &&
            int(code.size()) - 1 != lastStatementStart()) {
            mode = code.back().op == Op::PushConst ? kRightFromConst : kRightFromLocal;
            operand = code.back().a;
            code.pop_back();
            m_proc->lines.pop_back();
        }
        // b carries the strict flag; d is set after emit because emit has no parameter for it.
        int pc = emit(Op::Binary, int(op) | (mode << 5), 0, strict);
        code[pc].d = operand;
    }
    int lastStatementStart() const {
        return m_proc->statementStarts.empty() ? -1 : m_proc->statementStarts.back();
    }

    // A conditional jump; a comparison just before it becomes part of it, so the usual
    // loop and If tests take one instruction instead of two.
    int emitBranch(bool whenTrue, int target = 0, bool backEdge = false) {
        std::vector<Instr>& code = m_proc->code;
        // Only operators from Eq through Ge are fused, which relies on their order in BinaryOp.
        // For example "If i < n Then" becomes LoadLocal i, then CompareJump with x = Lt from local
        // n and c = 0. The Binary's x and d, including a folded right operand, are kept.
        if (!code.empty() && code.back().op == Op::Binary) {
            BinaryOp op = BinaryOp(code.back().x & kBinaryOpMask);
            if (op >= BinaryOp::Eq && op <= BinaryOp::Ge) {
                Instr& in = code.back();
                in.op = Op::CompareJump;
                in.a = target;
                in.b = backEdge;
                in.c = whenTrue;
                return int(code.size() - 1);
            }
        }
        // Anything else, such as a logical And or a built-in's result, gets a plain conditional
        // jump; x marks a back edge.
        return emit(whenTrue ? Op::JumpIfTrue : Op::JumpIfFalse, backEdge, target);
    }
    // Every patched instruction keeps its target in a: jumps, CompareJump, ForPrep's exit
    // excepted, OnError and Resume.
    void patch(int pc, int target) { m_proc->code[pc].a = target; }
    void emitLoop(int target) { emit(Op::Jump, 1, target); }  // x=1: a back edge, counts a step

    // The type an expression has whatever runs (typed variables, literals and whole-number
    // arithmetic on them); Empty when only the run knows (a Variant).
    Type staticType(const Expr& e) {
        // An Empty literal reports Null, so it is never mistaken for the Empty answer that means
        // "a Variant".
        switch (e.kind) {
            case ExprKind::Literal:
                return e.literal.type() == Type::Empty ? Type::Null : e.literal.type();
            case ExprKind::Paren:
                return staticType(*e.object);
            case ExprKind::Name: {
                Resolved r = resolve(e.name, false);
                if (r.kind == NameKind::Constant)
                    return m_program.constants[r.index].type();
                if (r.kind == NameKind::Local || r.kind == NameKind::Global)
                    return r.type;
                return Type::Empty;
            }
            case ExprKind::Negate:
                return staticType(*e.object);
            case ExprKind::Binary: {
                if (e.op != BinaryOp::Add && e.op != BinaryOp::Sub && e.op != BinaryOp::Mul &&
                    e.op != BinaryOp::IntDiv && e.op != BinaryOp::Mod)
                    return Type::Empty;
                Type a = staticType(*e.object), b = staticType(*e.right);
                if (!isWhole(a) || !isWhole(b))
                    return Type::Empty;
                return a == Type::Long || b == Type::Long ? Type::Long : Type::Integer;
            }
            default:
                return Type::Empty;
        }
    }
    static bool isWhole(Type t) {
        return t == Type::Integer || t == Type::Long || t == Type::Boolean;
    }

    // ---- names
    Resolved resolve(const std::string& name, bool declareImplicit, int line = 0) {
        // Lookup order: the procedure's locals (including Static ones and the result name), its
        // constants, module variables, module constants, procedures, Err, named constants,
        // built-ins, host members, and last an implicit local. A local therefore hides a built-in
        // of the same name.
        Resolved r;
        // At module level no local is consulted and none is declared.
        if (m_proc && !m_inModuleInit) {
            auto it = m_locals.find(name);
            if (it != m_locals.end()) {
                r.kind = it->second.isGlobal ? NameKind::Global : NameKind::Local;
                r.index = it->second.slot;
                r.type = it->second.type;
                return r;
            }
            auto c = m_localConsts.find(name);
            if (c != m_localConsts.end())
                return Resolved{NameKind::Constant, c->second, Type::Empty};
        }
        auto g = m_globals.find(name);
        if (g != m_globals.end())
            return Resolved{NameKind::Global, g->second.slot, g->second.type};
        auto mc = m_moduleConsts.find(name);
        if (mc != m_moduleConsts.end())
            return Resolved{NameKind::Constant, mc->second, Type::Empty};
        int proc = m_program.findProcedure(name);
        if (proc >= 0)
            return Resolved{NameKind::Procedure, proc, Type::Empty};
        if (name == "err")
            return Resolved{NameKind::Err, 0, Type::Empty};
        Value k;
        // A named constant is added to the pool on every resolution.
        if (findConstant(name, k))
            return Resolved{NameKind::Constant, constant(k), Type::Empty};
        int b = findBuiltin(name);
        if (b >= 0)
            return Resolved{NameKind::Builtin, b, Type::Empty};
        if (m_host) {
            int id = m_host->memberId(name);
            if (id >= 0)
                return Resolved{NameKind::Host, id, Type::Empty};
        }
        // Implicit declaration happens only when the caller asks for it. Under Option Explicit the
        // error is reported, but the local is still made, so later uses of the name are not
        // reported again.
        if (declareImplicit && m_proc && !m_inModuleInit) {
            if (m_module.optionExplicit) {
                error(line, "Variable not defined");
            }
            int slot = addLocal(Type::Empty);
            m_locals[name] = VarInfo{slot, Type::Empty, false};
            return Resolved{NameKind::Local, slot, Type::Empty};
        }
        return r;
    }

    // Anything not Global loads as a local; callers pass only Local or Global.
    void load(const Resolved& r) {
        emit(r.kind == NameKind::Global ? Op::LoadGlobal : Op::LoadLocal, 0, r.index);
    }
    // Only locals can fuse. The store carries the declared type in x, Empty for a Variant.
    void store(const Resolved& r) {
        if (r.kind != NameKind::Global && fuseBinaryToLocal(r))
            return;
        emit(r.kind == NameKind::Global ? Op::StoreGlobal : Op::StoreLocal, int(r.type), r.index);
    }
    // "local = local <op> constant or local", all on one line, becomes one instruction
    // instead of a load, the operator and a store; the operator's errors report the same
    // line. Safe for the reason emitBinary is.
    bool fuseBinaryToLocal(const Resolved& r) {
        // Needs exactly LoadLocal c followed by a Binary whose right operand was folded, so those
        // two instructions are the whole right side. Both must be on the current line, and the
        // Binary must not start a statement. "i = i + 1" becomes BinaryToLocal with a = i, c = i
        // and d = the constant's index.
        std::vector<Instr>& code = m_proc->code;
        std::vector<int>& lines = m_proc->lines;
        size_t n = code.size();
        if (n < 2 || code[n - 1].op != Op::Binary || code[n - 2].op != Op::LoadLocal)
            return false;
        Instr& bin = code[n - 1];
        if ((bin.x >> 5) == kRightFromStack || lines[n - 1] != m_line || lines[n - 2] != m_line ||
            int(n) - 1 == lastStatementStart()) {
            return false;
        }
        Instr fused = bin;
        fused.op = Op::BinaryToLocal;
        fused.a = r.index;
        // The strict bit stays in bit 0 and the target slot's type moves to bits 8 and up.
        fused.b = (bin.b & 1) | (int(r.type) << 8);
        fused.c = code[n - 2].a;
        code.pop_back();
        lines.pop_back();
        // The fused instruction takes the LoadLocal's place, so a statement start at that index
        // still points at it.
        code.back() = fused;
        return true;
    }

    // ---- expressions
    void compileExpr(const Expr& e) {
        switch (e.kind) {
            case ExprKind::Literal:
                emit(Op::PushConst, 0, constant(e.literal));
                return;
            case ExprKind::Omitted:
                emit(Op::PushConst, 0, constant(Value::missing()));
                return;
            case ExprKind::Paren:
                compileExpr(*e.object);
                return;
            case ExprKind::Negate:
                compileExpr(*e.object);
                // x = 1 when the operand is statically a whole number.
                emit(Op::Negate, isWhole(staticType(*e.object)));
                return;
            case ExprKind::Not:
                compileExpr(*e.object);
                emit(Op::Not);
                return;
            case ExprKind::Binary:
                if (e.op == BinaryOp::Is) {
                    // Is compares objects, so a bare Err operand stays the Err object instead of
                    // becoming Err.Number.
                    compileObject(*e.object);
                    compileObject(*e.right);
                } else {
                    compileExpr(*e.object);
                    compileExpr(*e.right);
                }
                // strict (b = 1) only when both sides are statically whole numbers.
                emitBinary(e.op, isWhole(staticType(*e.object)) && isWhole(staticType(*e.right)));
                return;
            case ExprKind::Name:
                // A name read as a value may declare an implicit local; the statement form in
                // compileCallStatement may not.
                compileName(e, true);
                return;
            case ExprKind::Call:
                compileCall(e, true);
                return;
            case ExprKind::Member:
            case ExprKind::WithMember:
                compileMember(e, Op::MemberGet);
                return;
            case ExprKind::Index:
                // Indexes the value of an expression rather than a named variable: the value, then
                // the indices, then LoadIndex with b = index count.
                compileExpr(*e.object);
                for (const ExprPtr& arg : e.args)
                    compileExpr(*arg);
                emit(Op::LoadIndex, 0, 0, int(e.args.size()));
                return;
        }
    }

    void compileName(const Expr& e, bool wantValue) {
        // wantValue false is the statement form, which neither declares implicitly nor accepts a
        // variable or constant.
        Resolved r = resolve(e.name, wantValue, e.line);
        switch (r.kind) {
            case NameKind::Local:
            case NameKind::Global:
                if (!wantValue) {
                    error(e.line, "Expected a procedure, not a variable");
                    return;
                }
                load(r);
                return;
            case NameKind::Constant:
                if (!wantValue)
                    error(e.line, "Expected a procedure, not a constant");
                emit(Op::PushConst, 0, r.index);
                return;
            case NameKind::Err:
                // Err alone is Err.Number, its default member.
                emit(Op::LoadErr);
                emit(Op::MemberGet, 0, constant(Value::str(std::string("Number"))), 0);
                // In statement form the Number just read is popped, leaving the stack as it was.
                if (!wantValue)
                    emit(Op::Pop);
                return;
            default:
                // Procedures, built-ins, host members and unknown names all go through
                // callWithArgs, which reports the unknown ones.
                callWithArgs(e, r, e.args, wantValue);
        }
    }

    // A name followed by "(": inside a Function its own name with arguments is a
    // recursive call, not the result variable.
    Resolved resolveCall(const std::string& name, int line = 0) {
        Resolved r = resolve(name, false, line);
        // For example, inside Function Fact, "Fact = n * Fact(n - 1)" stores to the result slot on
        // the left and calls Fact on the right.
        if (r.kind == NameKind::Local && m_proc && r.index == m_proc->resultSlot) {
            return Resolved{NameKind::Procedure, m_program.findProcedure(name), Type::Empty};
        }
        return r;
    }

    void compileCall(const Expr& e, bool wantValue) {
        Resolved r = resolveCall(e.name, e.line);
        if (r.kind == NameKind::None) {
            error(e.line, "Sub or Function not defined");
            return;
        }
        // A variable followed by parentheses is an element read: the indices, then LoadElem.
        if (r.kind == NameKind::Local || r.kind == NameKind::Global) {
            if (!wantValue) {
                error(e.line, "Expected a procedure, not a variable");
                return;
            }
            for (const ExprPtr& arg : e.args)
                compileExpr(*arg);
            emit(Op::LoadElem, r.kind == NameKind::Global, r.index, int(e.args.size()));
            return;
        }
        if (r.kind == NameKind::Constant || r.kind == NameKind::Err) {
            error(e.line, "Expected a procedure or an array");
            return;
        }
        callWithArgs(e, r, e.args, wantValue);
    }

    // Calls a procedure, built-in or host member, writes back ByRef arguments, and
    // leaves the result on the stack (wantValue) or nothing.
    void callWithArgs(const Expr& e, const Resolved& r, const std::vector<ExprPtr>& args,
                      bool wantValue) {
        int argc = int(args.size());
        switch (r.kind) {
            case NameKind::Procedure: {
                const Procedure& p = m_program.procedures[r.index];
                // Calling a Function as a statement is allowed; its result is popped at the end.
                // Using a Sub's value is not.
                if (wantValue && !p.isFunction) {
                    error(e.line, "Expected a Function, not a Sub");
                    return;
                }
                std::vector<const Expr*> slots;
                if (!argumentSlots(e, p, args, slots))
                    return;
                // Arguments are pushed in parameter order, not source order, and every parameter
                // gets one, so Call's b always equals the parameter count. An omitted optional
                // parameter gets the Missing value.
                for (int i = 0; i < int(p.params.size()); ++i) {
                    if (slots[i] && slots[i]->kind != ExprKind::Omitted) {
                        compileExpr(*slots[i]);
                    } else if (!p.params[i].optional) {
                        error(e.line, "Argument not optional");
                        return;
                    } else {
                        emit(Op::PushConst, 0, constant(Value::missing()));
                    }
                }
                int n = int(p.params.size());
                emit(Op::Call, 0, r.index, n);
                for (int i = 0; i < n; ++i) {
                    // After Call the stack is the n arguments then the result. Argument i sits at
                    // distance n - i + 1: with n = 2, argument 0 is at 3, argument 1 at 2, the
                    // result at 1. Each write-back pushes with Peek and pops with a store, so the
                    // distances do not shift. An Omitted argument is neither a Name nor a Call, so
                    // nothing is written back.
                    if (p.params[i].byRef && slots[i])
                        writeBack(*slots[i], n - i + 1);
                }
                emit(Op::DropArgs, 0, n);
                break;
            }
            case NameKind::Builtin: {
                // A built-in's count is checked against its table row; Weekday accepts 1 or 2.
                // Arguments keep their source order.
                if (hasNamedArgument(args)) {
                    error(e.line, "Named arguments go only to the script's own procedures");
                    return;
                }
                const Builtin& b = builtinAt(r.index);
                if (argc < b.minArgs || argc > b.maxArgs) {
                    error(e.line, "Wrong number of arguments");
                    return;
                }
                for (const ExprPtr& arg : args)
                    compileExpr(*arg);
                // CallBuiltin consumes its arguments and leaves only the result, so it needs no
                // DropArgs.
                emit(Op::CallBuiltin, 0, r.index, argc);
                break;
            }
            case NameKind::Host: {
                if (hasNamedArgument(args)) {
                    error(e.line, "Named arguments go only to the script's own procedures");
                    return;
                }
                for (const ExprPtr& arg : args)
                    compileExpr(*arg);
                // HostGet when a value is wanted, HostCall otherwise; both leave the arguments
                // under the result, which DropArgs removes.
                emit(wantValue ? Op::HostGet : Op::HostCall, 0, r.index, argc);
                emit(Op::DropArgs, 0, argc);
                break;
            }
            default:
                error(e.line, "Sub or Function not defined");
                return;
        }
        // Each successful path leaves exactly one result, which the statement form discards.
        if (!wantValue)
            emit(Op::Pop);
    }

    static bool hasNamedArgument(const std::vector<ExprPtr>& args) {
        for (const ExprPtr& a : args) {
            if (!a->argName.empty())
                return true;
        }
        return false;
    }

    // Puts each argument in its parameter's place: positional ones first, then
    // name:=value ones by the parameter's name. Null where nothing was given.
    bool argumentSlots(const Expr& call, const Procedure& p, const std::vector<ExprPtr>& args,
                       std::vector<const Expr*>& slots) {
        // A positional argument i fills slot i. A named one fills the parameter whose lower-case
        // name matches argName. For Sub S(a, b, c), "S 1, c:=3" gives slots {1, null, 3}. The
        // missing b is reported later unless it is optional.
        slots.assign(p.params.size(), nullptr);
        bool named = false;
        for (size_t i = 0; i < args.size(); ++i) {
            const Expr& a = *args[i];
            if (a.argName.empty()) {
                if (named) {
                    error(call.line, "A positional argument after a named one");
                    return false;
                }
                if (i >= p.params.size()) {
                    error(call.line, "Wrong number of arguments");
                    return false;
                }
                slots[i] = &a;
                continue;
            }
            named = true;
            size_t k = 0;
            while (k < p.params.size() && p.params[k].name != a.argName)
                ++k;
            if (k == p.params.size() || slots[k]) {
                error(call.line,
                      k == p.params.size() ? "Named argument not found" : "Argument given twice");
                return false;
            }
            slots[k] = &a;
        }
        return true;
    }

    // After a call the stack holds the arguments and the result; an argument that names
    // a variable or an array element gets its final value back.
    void writeBack(const Expr& arg, int distance) {
        // Only arguments naming a variable or array element are written back; constants,
        // procedures and expressions are not. The Peek/store pair copies the argument's final
        // value from the stack. The last instruction is then a Peek, so the store never fuses.
        if (arg.kind == ExprKind::Name) {
            Resolved r = resolve(arg.name, false);
            if (r.kind != NameKind::Local && r.kind != NameKind::Global)
                return;
            emit(Op::Peek, 0, distance);
            store(r);
        } else if (arg.kind == ExprKind::Call) {
            Resolved r = resolveCall(arg.name);
            if (r.kind != NameKind::Local && r.kind != NameKind::Global)
                return;
            // The indices are compiled again after the call, so for "Swap a(i), a(j)" the
            // write-back is Peek, LoadLocal i, StoreElem. Only indices that cannot change anything
            // may be evaluated twice.
            if (!isPure(arg))
                return;  // indices with side effects are not evaluated twice
            emit(Op::Peek, 0, distance);
            for (const ExprPtr& index : arg.args)
                compileExpr(*index);
            emit(Op::StoreElem, r.kind == NameKind::Global, r.index, int(arg.args.size()));
        }
    }

    // True when evaluating the expression cannot change any variable.
    bool isPure(const Expr& e) {
        // A plain variable or constant is pure; a name that is a procedure is not, since reading
        // it runs a call.
        switch (e.kind) {
            case ExprKind::Literal:
                return true;
            case ExprKind::Name: {
                Resolved r = resolve(e.name, false);
                return r.kind == NameKind::Local || r.kind == NameKind::Global ||
                       r.kind == NameKind::Constant;
            }
            case ExprKind::Paren:
            case ExprKind::Negate:
            case ExprKind::Not:
                return isPure(*e.object);
            case ExprKind::Binary:
                return isPure(*e.object) && isPure(*e.right);
            case ExprKind::Call: {
                Resolved r = resolveCall(e.name);
                if (r.kind != NameKind::Local && r.kind != NameKind::Global &&
                    r.kind != NameKind::Builtin)
                    return false;
                // A built-in call is pure unless it is one of these names, which the code treats
                // as having effects; its arguments must be pure too. Script procedures, members
                // and anything unlisted are never pure.
                if (r.kind == NameKind::Builtin) {
                    const std::string n = e.name;
                    if (n == "msgbox" || n == "inputbox" || n == "doevents" || n == "wait" ||
                        n == "rnd" || n == "randomize")
                        return false;
                }
                for (const ExprPtr& a : e.args) {
                    if (!isPure(*a))
                        return false;
                }
                return true;
            }
            default:
                return false;
        }
    }

    void compileMember(const Expr& e, Op op) {
        if (!compileMemberObjectAndArgs(e))
            return;
        // The member name is passed as a string constant as spelled, with b = argument count. The
        // stack holds the object, then the arguments.
        emit(op, 0, constant(Value::str(e.spelled)), int(e.args.size()));
    }

    // What a member access works on: the With block's object for ".Name", else the
    // expression before the dot; then its arguments. False after an error.
    bool compileMemberObjectAndArgs(const Expr& e) {
        if (e.kind == ExprKind::WithMember) {
            if (m_withSlots.empty()) {
                error(e.line, "'." + e.spelled + "' outside a With block");
                return false;
            }
            // A nested With is found last in m_withSlots, so ".Name" always means the innermost
            // With object.
            emit(Op::LoadLocal, 0, m_withSlots.back());
        } else {
            compileObject(*e.object);
        }
        for (const ExprPtr& arg : e.args)
            compileExpr(*arg);
        return true;
    }

    // The object before a ".": Err is the object itself here, not its Number.
    void compileObject(const Expr& e) {
        // A bare Err here is the object itself, loaded without the Number read that compileName
        // adds. "Debug" alone is rejected because Debug.Print is its own statement.
        if (e.kind == ExprKind::Name && resolve(e.name, false).kind == NameKind::Err) {
            emit(Op::LoadErr);
            return;
        }
        if (e.kind == ExprKind::Name && e.name == "debug") {
            error(e.line, "Debug has only Print");
            return;
        }
        compileExpr(e);
    }

    // ---- statements
    void compileBlock(const Block& b) {
        for (const StmtPtr& s : b)
            compileStatement(*s);
    }

    void statementMark(int line) {
        m_line = line;
        std::vector<int>& starts = m_proc->statementStarts;
        // Marks at the same instruction collapse into one, keeping starts strictly ascending for
        // the upper_bound searches and giving no start to a statement that emitted nothing.
        if (starts.empty() || starts.back() != here())
            starts.push_back(here());
    }

    void compileStatement(const Stmt& s) {
        switch (s.kind) {
            // A label is only an address, not a statement start. A duplicate is reported, and the
            // later address wins.
            case StmtKind::Label: {
                if (m_labels.count(s.label))
                    error(s.line, "Duplicate label");
                m_labels[s.label] = here();
                return;
            }
            // Declarations are not statement starts themselves; declareLocals marks the array
            // allocations it emits.
            case StmtKind::Dim:
            case StmtKind::Static:
                declareLocals(s);
                return;
            case StmtKind::Const:
                declareConstants(s, m_localConsts);
                return;
            default:
                break;
        }
        // Every other statement starts a new statement here. That is where an error-resume lands,
        // and it stops folding from reaching into the previous statement.
        statementMark(s.line);
        switch (s.kind) {
            case StmtKind::Assign:
                compileAssign(s, false);
                break;
            case StmtKind::SetAssign:
                compileAssign(s, true);
                break;
            case StmtKind::Call:
                compileCallStatement(*s.target);
                break;
            case StmtKind::If:
                compileIf(s);
                break;
            case StmtKind::Select:
                compileSelect(s);
                break;
            case StmtKind::For:
                compileFor(s);
                break;
            case StmtKind::ForEach:
                compileForEach(s);
                break;
            case StmtKind::Do:
                compileDo(s);
                break;
            case StmtKind::With:
                compileWith(s);
                break;
            case StmtKind::GoTo:
                // A GoTo may close a loop, so it counts a step like any back edge.
                m_gotos.push_back({emit(Op::Jump, 1), s.label, s.line});
                break;
            case StmtKind::OnErrorResumeNext:
                emit(Op::OnError, 1);
                break;
            case StmtKind::OnErrorGoTo0:
                emit(Op::OnError, 0);
                break;
            case StmtKind::OnErrorGoTo:
                m_gotos.push_back({emit(Op::OnError, 2), s.label, s.line});
                break;
            case StmtKind::Resume:
                if (s.label.empty())
                    emit(Op::Resume, 0);
                else
                    m_gotos.push_back({emit(Op::Resume, 2), s.label, s.line});
                break;
            case StmtKind::ResumeNext:
                emit(Op::Resume, 1);
                break;
            case StmtKind::ExitSub:
            case StmtKind::ExitFunction:
                // The wrong Exit kind is reported, but a Return is still emitted.
                if ((s.kind == StmtKind::ExitFunction) != m_decl->isFunction) {
                    error(s.line, s.kind == StmtKind::ExitSub ? "'Exit Sub' in a Function"
                                                              : "'Exit Function' in a Sub");
                }
                emit(Op::Return);
                break;
            case StmtKind::ExitFor:
            case StmtKind::ExitDo:
                compileExitLoop(s);
                break;
            case StmtKind::DebugPrint:
                compileDebugPrint(s);
                break;
            case StmtKind::Stop:
                emit(Op::Stop);
                break;
            case StmtKind::End:
                emit(Op::End);
                break;
            case StmtKind::ReDim:
                compileReDim(s);
                break;
            case StmtKind::Erase:
                compileErase(s);
                break;
            case StmtKind::MidAssign:
                compileMidAssign(s);
                break;
            default:
                break;
        }
    }

    void declareLocals(const Stmt& s) {
        // A Static statement, or any Dim in a procedure declared Static, gets a global slot named
        // "procedure.variable" instead of a local. It stays in m_locals, so only this procedure
        // resolves it.
        bool isStatic = s.kind == StmtKind::Static || m_decl->isStatic;
        for (const VarDecl& d : s.decls) {
            if (m_locals.count(d.name) || m_localConsts.count(d.name)) {
                error(d.line, "Duplicate declaration of '" + d.spelled + "'");
                continue;
            }
            Type type = d.isArray ? Type::Empty : d.type;
            VarInfo var;
            if (isStatic) {
                var = VarInfo{addGlobal(m_proc->name + "." + d.spelled, type), type, true};
            } else {
                var = VarInfo{addLocal(type), type, false};
            }
            m_locals[d.name] = var;
            if (d.isArray) {
                if (isStatic) {
                    // Allocated once, the first time the declaration runs.
                    emit(Op::LoadGlobal, 0, var.slot);
                    // A Static array is allocated only while its slot is not yet an array:
                    // IsArray, then JumpIfTrue over the allocation. CallBuiltin is not a Binary,
                    // so emitBranch emits a plain jump. The allocation gets its own statement
                    // start.
                    emit(Op::CallBuiltin, 0, findBuiltin("isarray"), 1);
                    int skip = emitBranch(true);
                    statementMark(d.line);
                    allocateArray(d, var);
                    patch(skip, here());
                } else {
                    // An ordinary local array is allocated each time the Dim is reached.
                    statementMark(d.line);
                    allocateArray(d, var);
                }
            }
        }
    }

    // The right side of "=": after Set it is an object, so Err stays the object.
    void compileValue(const Expr& e, bool isSet) {
        if (isSet)
            compileObject(e);
        else
            compileExpr(e);
    }

    void compileAssign(const Stmt& s, bool isSet) {
        const Expr& t = *s.target;
        switch (t.kind) {
            case ExprKind::Name: {
                Resolved r = resolve(t.name, true, t.line);
                // A host property set without arguments: the value, a CheckObject for Set, then
                // HostPut with b = 0.
                if (r.kind == NameKind::Host) {
                    compileValue(*s.value, isSet);
                    if (isSet)
                        emit(Op::CheckObject);
                    emit(Op::HostPut, 0, r.index, 0);
                    return;
                }
                if (r.kind != NameKind::Local && r.kind != NameKind::Global) {
                    error(t.line, "Cannot assign to '" + t.spelled + "'");
                    return;
                }
                // For example "s = s & "x"" compiles to PushConst "x" then AppendLocal. It needs a
                // local, not a Set, and a right side that isPure proves cannot touch s.
                if (!isSet && r.kind == NameKind::Local && isAppend(*s.value, t.name)) {
                    compileExpr(*s.value->right);
                    emit(Op::AppendLocal, int(r.type), r.index);
                    return;
                }
                compileValue(*s.value, isSet);
                if (isSet)
                    emit(Op::CheckObject);
                store(r);
                return;
            }
            case ExprKind::Call: {
                // With arguments, a host property gets its arguments then the value. An array
                // element gets the value then its indices, the order StoreElem expects.
                Resolved r = resolve(t.name, false, t.line);
                if (r.kind == NameKind::Host) {
                    for (const ExprPtr& a : t.args)
                        compileExpr(*a);
                    compileExpr(*s.value);
                    emit(Op::HostPut, 0, r.index, int(t.args.size()));
                    return;
                }
                if (r.kind != NameKind::Local && r.kind != NameKind::Global) {
                    error(t.line, "Cannot assign to '" + t.spelled + "(...)'");
                    return;
                }
                compileValue(*s.value, isSet);
                if (isSet)
                    emit(Op::CheckObject);
                for (const ExprPtr& a : t.args)
                    compileExpr(*a);
                emit(Op::StoreElem, r.kind == NameKind::Global, r.index, int(t.args.size()));
                return;
            }
            case ExprKind::Member:
            case ExprKind::WithMember: {
                // Member assignment pushes the object, the arguments and then the value, which
                // MemberPut consumes.
                if (!compileMemberObjectAndArgs(t))
                    return;
                compileExpr(*s.value);
                emit(Op::MemberPut, 0, constant(Value::str(t.spelled)), int(t.args.size()));
                return;
            }
            default:
                error(t.line, "Cannot assign to an expression");
        }
    }

    // "s = s & x" where x cannot touch s: appended in place.
    bool isAppend(const Expr& value, const std::string& name) {
        return value.kind == ExprKind::Binary && value.op == BinaryOp::Concat &&
               value.object->kind == ExprKind::Name && value.object->name == name &&
               isPure(*value.right);
    }

    void compileCallStatement(const Expr& t) {
        switch (t.kind) {
            case ExprKind::Name:
                compileName(t, false);
                return;
            case ExprKind::Call:
                compileCall(t, false);
                return;
            case ExprKind::Member:
            case ExprKind::WithMember:
                compileMember(t, Op::MemberCall);
                // A member call leaves a result that a statement does not want; named calls pop
                // theirs inside callWithArgs.
                emit(Op::Pop);
                return;
            default:
                error(t.line, "Expected a statement");
        }
    }

    // Blocks beyond the conditions form the Else. For If/ElseIf/Else: cond0, a jump on false to
    // L1, block0, Jump end; L1: cond1, a jump on false to L2, block1, Jump end; L2: block2; end.
    // Each ElseIf condition gets its own statement start.
    void compileIf(const Stmt& s) {
        std::vector<int> toEnd;
        for (size_t i = 0; i < s.blocks.size(); ++i) {
            if (i < s.conds.size()) {
                if (i > 0)
                    statementMark(s.conds[i]->line);
                compileExpr(*s.conds[i]);
                int skip = emitBranch(false);
                compileBlock(s.blocks[i]);
                if (i + 1 < s.blocks.size())
                    toEnd.push_back(emit(Op::Jump));
                patch(skip, here());
            } else {
                compileBlock(s.blocks[i]);
            }
        }
        for (int pc : toEnd)
            patch(pc, here());
    }

    void compileSelect(const Stmt& s) {
        // The subject is evaluated once into a hidden local, since the stack is empty between
        // statements. It is reset to Empty after the whole Select, where every Case body jumps.
        int subject = hiddenLocal();
        compileExpr(*s.value);
        emit(Op::StoreLocal, 0, subject);
        std::vector<int> toEnd;
        for (size_t i = 0; i < s.cases.size(); ++i) {
            // Case Else is the last case, and only when hasElse; it has no tests and always runs
            // when reached.
            bool isElse = s.hasElse && i + 1 == s.cases.size();
            int next = -1;
            if (!isElse) {
                std::vector<int> toBody;
                // Any matching item jumps to the body; when none matches, the Jump emitted next
                // goes to the following case.
                for (const CaseItem& item : s.cases[i]) {
                    caseTest(item, subject);
                    toBody.push_back(emitBranch(true));
                }
                next = emit(Op::Jump);
                for (int pc : toBody)
                    patch(pc, here());
            }
            compileBlock(s.blocks[i]);
            toEnd.push_back(emit(Op::Jump));
            if (next >= 0)
                patch(next, here());
        }
        for (int pc : toEnd)
            patch(pc, here());
        emit(Op::PushConst, 0, constant(Value()));
        emit(Op::StoreLocal, 0, subject);
    }

    void caseTest(const CaseItem& item, int subject) {
        // Equal and Is become one Binary each; a comparison is then fused by emitBranch into a
        // CompareJump. "Case 1 To 5" emits subject >= 1, subject <= 5 and And, with both
        // comparisons always evaluated. And is not a comparison, so it gets a plain JumpIfTrue.
        emit(Op::LoadLocal, 0, subject);
        compileExpr(*item.value);
        switch (item.test) {
            case CaseTest::Equal:
                emitBinary(BinaryOp::Eq);
                return;
            case CaseTest::Is:
                emitBinary(item.op);
                return;
            case CaseTest::Range:
                emitBinary(BinaryOp::Ge);
                emit(Op::LoadLocal, 0, subject);
                compileExpr(*item.upper);
                emitBinary(BinaryOp::Le);
                emitBinary(BinaryOp::And);
                return;
        }
    }

    // isFor is true for both For and For Each, so Exit For skips any Do loops nested inside them.
    struct LoopExits {
        bool isFor;
        std::vector<int> jumps;
    };

    void compileExitLoop(const Stmt& s) {
        bool wantFor = s.kind == StmtKind::ExitFor;
        // The search runs from the innermost loop outward. An Exit Do inside a For that sits in a
        // Do jumps to the Do's exit.
        for (auto it = m_loopExits.rbegin(); it != m_loopExits.rend(); ++it) {
            if (it->isFor == wantFor) {
                it->jumps.push_back(emit(Op::Jump));
                return;
            }
        }
        error(s.line, wantFor ? "'Exit For' outside a For loop" : "'Exit Do' outside a Do loop");
    }

    void closeLoop(int exitPc) {
        for (int pc : m_loopExits.back().jumps)
            patch(pc, exitPc);
        m_loopExits.pop_back();
    }

    void compileFor(const Stmt& s) {
        // The counter gets its start value first. Then the limit and step are evaluated once, in
        // that order, into two adjacent hidden slots. A missing step is the Integer 1.
        Resolved var = resolve(s.target->name, true, s.line);
        if (var.kind != NameKind::Local && var.kind != NameKind::Global) {
            error(s.line, "A For counter must be a variable");
            return;
        }
        int limit = hiddenLocal();
        hiddenLocal();  // step, at limit + 1
        compileExpr(*s.value);
        store(var);
        compileExpr(*s.limit);
        emit(Op::StoreLocal, 0, limit);
        if (s.step)
            compileExpr(*s.step);
        else
            emit(Op::PushConst, 0, constant(Value::integer(1)));
        emit(Op::StoreLocal, 0, limit + 1);
        m_loopExits.push_back({true, {}});
        // Any local counter uses the paired ForPrep/ForNext with the counter's type in x.
        // ForPrep's c is patched to the exit and ForNext's c is the body start.
        if (var.kind == NameKind::Local) {
            int prep = emit(Op::ForPrep, int(var.type), var.index, limit);
            int body = here();
            compileBlock(s.blocks[0]);
            emit(Op::ForNext, int(var.type), var.index, limit, body);
            m_proc->code[prep].c = here();
            closeLoop(here());
            return;
        }
        // A typed or module-level counter: the general sequence, converting on store.
        emit(Op::ForPrep, 0, -1, limit);
        int top = here();
        load(var);
        emit(Op::ForTest, 0, 0, limit);
        // ForTest is not a Binary, so this is a plain JumpIfFalse.
        int exit = emitBranch(false);
        compileBlock(s.blocks[0]);
        load(var);
        emit(Op::LoadLocal, 0, limit + 1);
        emitBinary(BinaryOp::Add);
        store(var);
        emitLoop(top);
        patch(exit, here());
        closeLoop(here());
    }

    void compileForEach(const Stmt& s) {
        Resolved var = resolve(s.target->name, true, s.line);
        if (var.kind != NameKind::Local && var.kind != NameKind::Global) {
            error(s.line, "A For Each variable must be a variable");
            return;
        }
        // The collection and the position sit in two adjacent hidden slots. ForEachNext pushes the
        // next item for the store, or jumps to its c target once the items run out.
        int coll = hiddenLocal();
        hiddenLocal();  // position, at coll + 1
        compileExpr(*s.value);
        emit(Op::StoreLocal, 0, coll);
        emit(Op::ForEachPrep, 0, coll, coll + 1);
        m_loopExits.push_back({true, {}});
        int top = here();
        int next = emit(Op::ForEachNext, 0, coll, coll + 1);
        store(var);
        compileBlock(s.blocks[0]);
        emitLoop(top);
        m_proc->code[next].c = here();
        // The exit is placed before the collection slot is cleared, so Exit For clears it too.
        closeLoop(here());
        emit(Op::PushConst, 0, constant(Value()));
        emit(Op::StoreLocal, 0, coll);
    }

    void compileDo(const Stmt& s) {
        m_loopExits.push_back({false, {}});
        int top = here();
        int exit = -1;
        // Do While c jumps out when c is false, and Do Until c when it is true, hence
        // emitBranch(s.until).
        if (s.value && !s.testAtEnd) {
            compileExpr(*s.value);
            exit = emitBranch(s.until);
        }
        compileBlock(s.blocks[0]);
        if (s.value && s.testAtEnd) {
            // The end test is its own statement. Loop While jumps back when true, Loop Until when
            // false, as a counted back edge. A Do with no condition loops back unconditionally.
            statementMark(s.value->line);
            compileExpr(*s.value);
            int again = emitBranch(!s.until, top, true);
            (void)again;
        } else {
            emitLoop(top);
        }
        if (exit >= 0)
            patch(exit, here());
        closeLoop(here());
    }

    void compileWith(const Stmt& s) {
        // The object is compiled as an object, so "With Err" keeps the Err object. It is kept in a
        // hidden slot for the block and cleared to Empty afterwards.
        int slot = hiddenLocal();
        compileObject(*s.value);
        emit(Op::StoreLocal, 0, slot);
        m_withSlots.push_back(slot);
        compileBlock(s.blocks[0]);
        m_withSlots.pop_back();
        emit(Op::PushConst, 0, constant(Value()));
        emit(Op::StoreLocal, 0, slot);
    }

    void compileDebugPrint(const Stmt& s) {
        for (size_t i = 0; i < s.exprs.size(); ++i) {
            // Each item has one separator after it. Spc(n) and Tab(n) are only taken as
            // positioning when the name resolves to nothing else, so a script procedure or
            // variable of that name still prints its value. A missing item sets bit 0x80 of x.
            char sep = s.separators[i];
            const Expr* item = s.exprs[i].get();
            // Spc(n) and Tab(n) position the output instead of printing a value.
            if (item && item->kind == ExprKind::Call && item->args.size() == 1 &&
                (item->name == "spc" || item->name == "tab") &&
                resolve(item->name, false).kind == NameKind::None) {
                compileExpr(*item->args[0]);
                emit(Op::PrintValue, sep, item->name == "spc" ? kPrintSpc : kPrintTab);
            } else if (item) {
                compileExpr(*item);
                emit(Op::PrintValue, sep);
            } else {
                emit(Op::PrintValue, sep | 0x80);
            }
        }
        // The line stays open only when the last separator is ';' or ','. For example "Debug.Print
        // a; b;" ends with ';', so PrintEnd gets 0.
        bool open = !s.separators.empty() && s.separators.back() != ' ';
        emit(Op::PrintEnd, open ? 0 : 1);
    }

    void compileReDim(const Stmt& s) {
        for (const VarDecl& d : s.decls) {
            Resolved r = resolve(d.name, false, d.line);
            // An unknown name becomes a new local Variant here, with no Option Explicit check.
            if (r.kind == NameKind::None) {
                int slot = addLocal(Type::Empty);
                m_locals[d.name] = VarInfo{slot, Type::Empty, false};
                r = Resolved{NameKind::Local, slot, Type::Empty};
            }
            if (r.kind != NameKind::Local && r.kind != NameKind::Global) {
                error(d.line, "ReDim needs an array variable");
                continue;
            }
            for (const Bound& b : d.bounds) {
                if (b.lower)
                    compileExpr(*b.lower);
                else
                    emit(Op::PushConst, 0, constant(Value::lng(m_module.optionBase)));
                compileExpr(*b.upper);
            }
            // Bounds are pushed as for Dim; c holds the element type, with 0x100 added for
            // Preserve.
            emit(Op::ReDim, r.kind == NameKind::Global, r.index, int(d.bounds.size()),
                 int(d.type) | (s.preserve ? 0x100 : 0));
        }
    }

    void compileErase(const Stmt& s) {
        for (const ExprPtr& e : s.exprs) {
            // Only a plain variable name is accepted; anything else is reported and skipped.
            Resolved r = e->kind == ExprKind::Name ? resolve(e->name, false) : Resolved{};
            if (r.kind != NameKind::Local && r.kind != NameKind::Global) {
                error(s.line, "Erase needs an array variable");
                continue;
            }
            emit(Op::Erase, r.kind == NameKind::Global, r.index);
        }
    }

    void compileMidAssign(const Stmt& s) {
        const Expr& t = *s.target;
        if (t.args.size() < 2 || t.args.size() > 3 || t.args[0]->kind != ExprKind::Name) {
            error(s.line, "Mid statement needs a string variable, a start and a length");
            return;
        }
        // The target is resolved with implicit declaration allowed. Stack for the helper: current
        // string, start, length (Missing when omitted), new text. The returned string is stored
        // back into the variable.
        Resolved r = resolve(t.args[0]->name, true, s.line);
        if (r.kind != NameKind::Local && r.kind != NameKind::Global) {
            error(s.line, "Mid statement needs a string variable");
            return;
        }
        load(r);
        compileExpr(*t.args[1]);
        if (t.args.size() == 3)
            compileExpr(*t.args[2]);
        else
            emit(Op::PushConst, 0, constant(Value::missing()));
        compileExpr(*s.value);
        emit(Op::CallBuiltin, 0, midAssignBuiltin(), 4);
        store(r);
    }

    const Module& m_module;
    ObjectBlock* m_host;
    std::vector<Diagnostic>& m_errors;
    Program m_program;
    // Declaration index to program index, or to the first declaration's entry for a duplicate.
    std::vector<int> m_procIndex;
    // Module-level variables only; Static locals are in m_locals even though their slots are
    // global.
    std::unordered_map<std::string, VarInfo> m_globals;
    // Lower-case name to constant-pool index, like m_localConsts for the current procedure.
    std::unordered_map<std::string, int> m_moduleConsts;

    Procedure* m_proc = nullptr;
    const ProcDecl* m_decl = nullptr;
    int m_line = 0;  // line of the statement being compiled
    bool m_inModuleInit = false;
    std::unordered_map<std::string, VarInfo> m_locals;
    std::unordered_map<std::string, int> m_localConsts;
    // Label name to the instruction index where it stands.
    std::map<std::string, int> m_labels;
    struct PendingJump {
        int pc;
        std::string label;
        int line;
    };
    // GoTo, On Error GoTo and Resume instructions waiting for their label's address, with the line
    // to report if it is missing.
    std::vector<PendingJump> m_gotos;
    // One entry per open loop, innermost last, holding its Exit jumps until closeLoop patches
    // them.
    std::vector<LoopExits> m_loopExits;
    // Hidden slots of the open With blocks, innermost last.
    std::vector<int> m_withSlots;
};

}  // namespace

// The globals object is only asked for member IDs of names nothing else defines. Errors are
// appended to the caller's vector, and a Program is returned even when some were found.
Program compileModule(const Module& module, ObjectBlock* globals, std::vector<Diagnostic>& errors) {
    return ModuleCompiler(module, globals, errors).run();
}

}  // namespace Script
