#pragma once
// The syntax tree the parser builds and the compiler walks once. Nodes are plain structs
// with owning pointers; the parser bounds their nesting, so walking them recursively is
// safe for any source.

#include <memory>
#include <string>
#include <vector>

#include "script/operators.h"
#include "script/value.h"

namespace Script {

struct Expr;
struct Stmt;
using ExprPtr = std::unique_ptr<Expr>;
using StmtPtr = std::unique_ptr<Stmt>;
using Block = std::vector<StmtPtr>;

enum class ExprKind : uint8_t {
    Literal,     // literal
    Name,        // name
    Call,        // name(args): a call or an array element, decided by the compiler
    Member,      // object.name or object.name(args); object in `object`
    WithMember,  // .name or .name(args) inside With
    Binary,      // left op right
    Negate,      // -left
    Not,         // Not left
    Paren,       // (left): a value, never written back
    Omitted,     // an argument left out: f(1, , 3)
    Index,       // object(args) on a value that is not a name: Split(s)(0)
};

struct Expr {
    ExprKind kind = ExprKind::Literal;
    int line = 0;
    Value literal;
    std::string name;  // lower case
    std::string spelled;
    BinaryOp op = BinaryOp::Add;
    ExprPtr object;  // Member: the object; Binary/Negate/Not/Paren: left
    ExprPtr right;   // Binary
    std::vector<ExprPtr> args;
    bool hasArgs = false;  // written with parentheses (even empty)
    int depth = 1;         // height of the tree below, bounded by the parser
};

struct Bound {
    ExprPtr lower;  // null: Option Base
    ExprPtr upper;
};

struct VarDecl {
    std::string name;  // lower case
    std::string spelled;
    int line = 0;
    bool isArray = false;       // declared with "()" or bounds
    std::vector<Bound> bounds;  // empty for a dynamic array
    Type type = Type::Empty;    // Empty: Variant
    ExprPtr init;               // Const value
};

enum class CaseTest : uint8_t {
    Equal,  // Case x
    Range,  // Case a To b
    Is,     // Case Is > x
};

struct CaseItem {
    CaseTest test = CaseTest::Equal;
    BinaryOp op = BinaryOp::Eq;  // for Is
    ExprPtr value;
    ExprPtr upper;  // Range
};

enum class StmtKind : uint8_t {
    Assign,     // target = value
    SetAssign,  // Set target = value
    Call,       // target is the call (Name, Call or Member)
    If,         // conds[i] with blocks[i]; a trailing block without cond is Else
    Select,     // value; cases[i] with blocks[i]; caseElse at the end when hasElse
    For,        // target = value To limit Step step; blocks[0]
    ForEach,    // target In value; blocks[0]
    Do,         // value: condition (may be null); testAtEnd; until; blocks[0]
    With,       // value; blocks[0]
    GoTo,       // label
    Label,      // label
    OnErrorResumeNext,
    OnErrorGoTo,  // label
    OnErrorGoTo0,
    Resume,  // label empty: retry the failing statement
    ResumeNext,
    ExitSub,
    ExitFunction,
    ExitFor,
    ExitDo,
    DebugPrint,  // exprs with separators
    Stop,
    End,
    Dim,        // decls (local or module)
    Static,     // decls
    Const,      // decls
    ReDim,      // decls with bounds; preserve
    Erase,      // exprs
    MidAssign,  // target is Mid(...) call; value
};

struct Stmt {
    StmtKind kind = StmtKind::Call;
    int line = 0;
    ExprPtr target;
    ExprPtr value;
    ExprPtr limit;
    ExprPtr step;
    std::vector<ExprPtr> conds;
    std::vector<Block> blocks;
    std::vector<std::vector<CaseItem>> cases;
    std::vector<ExprPtr> exprs;
    std::vector<char> separators;  // DebugPrint: ';', ',' or ' ' after each expr
    std::vector<VarDecl> decls;
    std::string label;  // lower case
    bool testAtEnd = false;
    bool until = false;
    bool preserve = false;
    bool hasElse = false;
};

struct Param {
    std::string name;  // lower case
    std::string spelled;
    bool byRef = true;
    bool optional = false;
    bool isArray = false;
    Type type = Type::Empty;
    ExprPtr defaultValue;
};

struct ProcDecl {
    std::string name;  // lower case
    std::string spelled;
    int line = 0;
    int endLine = 0;
    bool isFunction = false;
    bool isPrivate = false;
    bool isStatic = false;  // every local is Static
    Type returnType = Type::Empty;
    std::vector<Param> params;
    Block body;
};

struct Module {
    bool optionExplicit = false;
    int optionBase = 0;
    bool compareText = false;
    std::vector<StmtPtr> declarations;  // Dim, Const at module level
    std::vector<ProcDecl> procedures;
};

}  // namespace Script
