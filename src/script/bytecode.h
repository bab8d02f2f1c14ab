#pragma once
// The compiled form of a script: one instruction vector per procedure, a constant pool
// and the module's variable slots. Made by the compiler, read-only for the VM.
//
// Stack discipline: between statements a frame's operand stack is empty; loop counters,
// Select subjects and With objects live in hidden local slots, so a run-time error can
// resume at any statement by cutting the stack back to the frame's locals. Lines and
// statement starts are tables beside the code, so running costs no instruction for them.

#include <cstdint>
#include <string>
#include <vector>

#include "script/value.h"

namespace Script {

enum class Op : uint8_t {
    Nop,
    PushConst,   // a: constant index
    LoadLocal,   // a: slot
    StoreLocal,  // a: slot; x: declared Type (Empty: Variant)
    LoadGlobal,
    StoreGlobal,
    LoadElem,     // a: slot; x: 1 global; b: index count. Stack: indices -> element
    StoreElem,    // a, x, b as LoadElem. Stack: value, indices
    LoadIndex,    // b: index count. Stack: array value, indices -> element
    AppendLocal,  // a: slot. Stack: text; "s = s & text" on a string only this slot holds
    Pop,
    Peek,           // a: distance from the top (1 = top)
    Binary,         // x: BinaryOp | operand mode << 5 (see kRightFrom*); b: 1 strict
    BinaryToLocal,  // local a = local c <op> right operand: x and d as Binary (never from the
                    // stack); b: 1 strict | declared Type of slot a << 8
    Negate,
    Not,
    Jump,         // a: target
    JumpIfFalse,  // a: target; pops; Null counts as False
    JumpIfTrue,
    CompareJump,  // x: comparison BinaryOp | operand mode << 5; a: target; c: 1 jump when true, 0
                  // when not true; b: 1 for a back edge. Stack: left, right -> (nothing)
    Call,         // a: procedure; b: argument count. Stack: args -> args, result
    CallBuiltin,  // a: builtin; b: argument count. Stack: args -> result
    HostGet,      // a: DispID; b: argument count. Stack: args -> args, result
    HostPut,      // a: DispID; b: argument count. Stack: args, value -> (nothing)
    HostCall,     // as HostGet
    MemberGet,    // a: name constant; b: argument count. Stack: object, args -> result
    MemberPut,    // Stack: object, args, value -> (nothing)
    MemberCall,   // as MemberGet
    DropArgs,     // a: argument count. Stack: args, result -> result
    Return,
    ForPrep,      // a: counter slot; b: limit slot (step in b+1); c: exit. Stack: empty
    ForNext,      // a, b as ForPrep; c: loop body start
    ForTest,      // b: limit slot. Stack: counter value -> Boolean "go on"
    ForEachPrep,  // a: collection slot; b: position slot
    ForEachNext,  // a, b as ForEachPrep; c: exit. Pushes the next item
    DimArray,     // a: slot; x: 1 global; b: dimensions; c: element Type. Stack: lower, upper pairs
    ReDim,        // as DimArray; c bit 8: Preserve
    Erase,        // a: slot; x: 1 global
    OnError,      // x: 0 off, 1 resume next, 2 go to a
    Resume,       // x: 0 the failing statement, 1 the next one, 2 the label at a
    PrintValue,   // Debug.Print item; x: separator after it (';', ',' or ' '), | 0x80 when
                  // there is no value; a: kPrintValue, kPrintSpc or kPrintTab
    PrintEnd,     // x: 1 when the line ends here
    Stop,
    End,
    LoadErr,
    CheckObject,  // Set: the value on top must be an object or Nothing (error 424)
    CopyArray,    // the value on top becomes an unshared copy (ByVal array)
};

struct Instr {
    Op op;
    uint8_t x = 0;
    int32_t a = 0;
    int32_t b = 0;
    int32_t c = 0;
    int32_t d = 0;  // Binary, CompareJump: the right operand's constant or local slot
};

// What a PrintValue does with the value on the stack.
constexpr int kPrintValue = 0;
constexpr int kPrintSpc = 1;  // that many spaces
constexpr int kPrintTab = 2;  // move to that 1-based column

// Where Binary and CompareJump find their right operand (x >> 5): on the stack, or
// folded in from the PushConst or LoadLocal that would have pushed it.
constexpr uint8_t kRightFromStack = 0;
constexpr uint8_t kRightFromConst = 1;
constexpr uint8_t kRightFromLocal = 2;
constexpr uint8_t kBinaryOpMask = 31;

struct ParamInfo {
    std::string name;  // lower case, for named arguments
    bool byRef = true;
    bool optional = false;
    bool isArray = false;
    Type type = Type::Empty;
    int defaultConst = -1;  // constant index of the default; -1: Missing
};

struct Procedure {
    std::string name;     // lower case
    std::string spelled;  // as declared
    bool isFunction = false;
    bool isPrivate = false;
    int line = 0;
    std::vector<ParamInfo> params;
    int resultSlot = -1;  // functions: the local holding the return value
    Type returnType = Type::Empty;
    std::vector<Type> localTypes;  // every local slot, parameters first
    std::vector<Instr> code;
    std::vector<int> lines;            // source line of each instruction
    std::vector<int> statementStarts;  // ascending indices where statements begin
    int lineAt(size_t index) const { return index < lines.size() ? lines[index] : line; }
    // The start of the statement holding `index`, and of the one after it (the final
    // Return when there is none).
    int statementOf(int index) const;
    int statementAfter(int index) const;
};

struct Program {
    std::string fileName;
    bool compareText = false;
    int optionBase = 0;
    std::vector<Value> constants;
    std::vector<Type> globalTypes;  // module variables and Static locals
    std::vector<std::string> globalNames;
    std::vector<Procedure> procedures;
    int initProc = -1;  // module-level array allocations, run once before anything else
    int findProcedure(const std::string& lowerName) const;
};

}  // namespace Script
