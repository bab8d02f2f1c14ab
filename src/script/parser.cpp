/*
 * Builds a module's syntax tree from the lexer's tokens by recursive descent. run() parses module
 * items (Option lines, declarations and procedures) until EndOfFile. A procedure parses its body
 * as a block of statements, and statements call the expression functions, which descend from Imp
 * to primary in precedence order. Errors are collected instead of escaping: a CompileError or
 * Abandon is reported and the parser resynchronizes at the next line end, so one run can list many
 * errors. m_depth and finish() bound the recursion and the tree height, and m_open lists the open
 * constructs so a closing word ends only a block it belongs to.
 */
#include "script/parser.h"

#include <algorithm>
#include <array>

namespace Script {

namespace {

// Lower-case words that cannot be used as names. name() refuses them, and primary() rejects most
// of them as expressions. Lookup is a linear search.
constexpr std::array kReserved = {
    "and",    "as",       "boolean", "byref",    "byval",   "call",     "case",  "const",
    "dim",    "do",       "double",  "each",     "else",    "elseif",   "empty", "end",
    "eqv",    "erase",    "exit",    "false",    "for",     "function", "goto",  "if",
    "imp",    "in",       "integer", "is",       "let",     "like",     "long",  "loop",
    "me",     "mod",      "new",     "next",     "not",     "nothing",  "null",  "on",
    "option", "optional", "or",      "preserve", "private", "public",   "redim", "rem",
    "resume", "select",   "set",     "single",   "static",  "step",     "stop",  "string",
    "sub",    "then",     "to",      "true",     "until",   "variant",  "wend",  "while",
    "with",   "xor",      "object",  "wend",     "endif"};

// A statement that failed; the parser skips to the next statement and goes on.
struct Abandon {};

// The token vector always ends with EndOfFile, and advance() never moves past it, so cur() and
// ahead() always refer to a real token.
class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : m_tokens(std::move(tokens)) {}

    // procSeen makes Option lines legal only before the first procedure. After an error,
    // synchronize() skips to the next line end, so the rest of a broken line is dropped.
    ParseResult run() {
        ParseResult result;
        Module& m = result.module;
        bool procSeen = false;
        skipEnds();
        while (!atEnd()) {
            try {
                moduleItem(m, procSeen);
            } catch (const CompileError& e) {
                report(e.line(), e.what());
                synchronize();
            } catch (const Abandon&) {
                synchronize();
            }
            skipEnds();
        }
        result.errors = std::move(m_errors);
        return result;
    }

    // Reads declaration text such as "Sub Foo (a As String)". The leading Sub or Function is
    // optional, and nothing but statement ends may follow the header. Any exception, including a
    // parse error, just gives false.
    bool declarationOnly(ProcDecl& out) {
        try {
            if (isWord("sub") || isWord("function")) {
                out.isFunction = isWord("function");
                advance();
            }
            procHeader(out);
            skipEnds();
            return atEnd();
        } catch (...) {
            return false;
        }
    }

private:
    // ---- token helpers
    const Token& cur() const { return m_tokens[m_pos]; }
    // Clamps to the last token (EndOfFile), so lookahead past the end is always in bounds.
    const Token& ahead(size_t n = 1) const {
        return m_tokens[std::min(m_pos + n, m_tokens.size() - 1)];
    }
    bool atEnd() const { return cur().kind == TokenKind::EndOfFile; }
    bool atStatementEnd() const {
        return cur().kind == TokenKind::EndOfStatement || cur().kind == TokenKind::EndOfFile;
    }
    // Returns the token that was current; at EndOfFile the position stays put.
    const Token& advance() {
        const Token& t = m_tokens[m_pos];
        if (m_pos + 1 < m_tokens.size())
            ++m_pos;
        return t;
    }
    bool isWord(std::string_view lower) const {
        return cur().kind == TokenKind::Word && cur().lower == lower;
    }
    bool isWordAt(size_t n, std::string_view lower) const {
        return ahead(n).kind == TokenKind::Word && ahead(n).lower == lower;
    }
    bool isSymbol(std::string_view s) const {
        return cur().kind == TokenKind::Symbol && cur().text == s;
    }
    bool acceptWord(std::string_view lower) {
        if (!isWord(lower))
            return false;
        advance();
        return true;
    }
    bool acceptSymbol(std::string_view s) {
        if (!isSymbol(s))
            return false;
        advance();
        return true;
    }
    [[noreturn]] void fail(const std::string& text) const { throw CompileError(cur().line, text); }
    // Builds messages such as "Expected ')' but found end of statement".
    [[noreturn]] void expected(const std::string& what) const {
        std::string got = cur().kind == TokenKind::EndOfStatement ? "end of statement"
                          : cur().kind == TokenKind::EndOfFile    ? "end of file"
                                                                  : "'" + cur().text + "'";
        fail("Expected " + what + " but found " + got);
    }
    // Capitalises the keyword for the message, so expectWord("then") reports 'Then'.
    void expectWord(std::string_view lower) {
        if (!acceptWord(lower)) {
            std::string w(lower);
            if (!w.empty())
                w[0] = char(std::toupper(static_cast<unsigned char>(w[0])));
            expected("'" + w + "'");
        }
    }
    void expectSymbol(std::string_view s) {
        if (!acceptSymbol(s))
            expected("'" + std::string(s) + "'");
    }
    // Consumes the statement end, but leaves EndOfFile in place so the callers' atEnd() checks
    // still see it.
    void expectStatementEnd() {
        if (!atStatementEnd())
            expected("end of statement");
        if (!atEnd())
            advance();
    }
    void skipEnds() {
        while (cur().kind == TokenKind::EndOfStatement)
            advance();
    }
    // Skips to just past the next line-end statement end. Colon ends are skipped over, so the
    // remaining statements on a broken line are dropped with it.
    void synchronize() {
        while (!atEnd() && !(cur().kind == TokenKind::EndOfStatement && !cur().colon))
            advance();
        if (!atEnd())
            advance();
    }
    // Keeps at most 100 diagnostics; later errors are still recovered from but not recorded.
    void report(int line, const std::string& text) {
        if (m_errors.size() >= 100)
            return;
        Diagnostic d;
        d.line = line;
        d.text = text;
        m_errors.push_back(std::move(d));
    }
    // RAII counter for nesting depth. Past kMaxNesting the constructor undoes its own increment
    // before throwing, because the destructor never runs for an object whose constructor threw.
    struct DepthGuard {
        Parser& p;
        explicit DepthGuard(Parser& parser) : p(parser) {
            if (++p.m_depth > kMaxNesting) {
                --p.m_depth;
                p.fail("Nesting too deep");
            }
        }
        ~DepthGuard() { --p.m_depth; }
    };

    // Returns the lower-case spelling. Reserved words are refused, so 'Dim If' fails with
    // "Expected a variable name but found 'If'".
    std::string name(const char* what) {
        if (cur().kind != TokenKind::Word || isReservedWord(cur().lower))
            expected(what);
        return advance().lower;
    }

    // ---- module level
    // moduleItem -> option | declaration | procedure
    void moduleItem(Module& m, bool& procSeen) {
        if (isWord("option")) {
            if (procSeen)
                fail("Option must come before any procedure");
            advance();
            optionStatement(m);
            return;
        }
        // Private or Public before Sub or Function sets the procedure's scope. Before a plain name
        // it declares module variables like Dim ('Private x As Long'). Before Dim or Const the
        // keyword is consumed and the statement is parsed as usual.
        bool isPrivate = false;
        bool scoped = false;
        if (isWord("private") || isWord("public")) {
            isPrivate = isWord("private");
            scoped = true;
            advance();
        }
        // Static at module level is allowed only before Sub or Function.
        bool isStatic = acceptWord("static");
        if (isWord("sub") || isWord("function")) {
            procSeen = true;
            procedure(m, isPrivate, isStatic);
            return;
        }
        if (isStatic)
            expected("'Sub' or 'Function'");
        if (scoped && !isWord("const") && !isWord("dim")) {
            auto s = std::make_unique<Stmt>();
            s->kind = StmtKind::Dim;
            s->line = cur().line;
            declList(*s, false);
            expectStatementEnd();
            m.declarations.push_back(std::move(s));
            return;
        }
        if (isWord("dim") || isWord("const")) {
            StmtPtr s = statement();
            m.declarations.push_back(std::move(s));
            return;
        }
        // Any other statement at module level, such as an assignment, is reported here and skipped
        // to the next line.
        fail("Only declarations and procedures may stand outside a procedure");
    }

    // Option Base accepts only a Number token whose value is 0 or 1; Option Compare takes Text or
    // Binary.
    void optionStatement(Module& m) {
        if (acceptWord("explicit")) {
            m.optionExplicit = true;
        } else if (acceptWord("base")) {
            if (cur().kind != TokenKind::Number)
                expected("0 or 1");
            int base = advance().literal.asInt();
            if (base != 0 && base != 1)
                fail("Option Base must be 0 or 1");
            m.optionBase = base;
        } else if (acceptWord("compare")) {
            if (acceptWord("text"))
                m.compareText = true;
            else if (acceptWord("binary"))
                m.compareText = false;
            else
                expected("'Binary' or 'Text'");
        } else {
            expected("'Explicit', 'Base' or 'Compare'");
        }
        expectStatementEnd();
    }

    // Maps type keywords onto the runtime's types: Single and Currency become Double, Byte becomes
    // Integer, and Variant is Type::Empty. Any other word is an error.
    Type typeName() {
        static const std::pair<const char*, Type> kTypes[] = {
            {"boolean", Type::Boolean}, {"integer", Type::Integer}, {"long", Type::Long},
            {"single", Type::Double},   {"double", Type::Double},   {"string", Type::String},
            {"date", Type::Date},       {"variant", Type::Empty},   {"object", Type::Object},
            {"byte", Type::Integer},    {"currency", Type::Double}};
        if (cur().kind == TokenKind::Word) {
            for (const auto& [word, type] : kTypes) {
                if (cur().lower == word) {
                    advance();
                    return type;
                }
            }
        }
        expected("a type name");
    }

    // procHeader -> name ["(" [param {"," param}] ")"] ["As" type]
    void procHeader(ProcDecl& p) {
        // spelled keeps the user's spelling; name holds the lower-case form that every comparison
        // uses.
        p.line = cur().line;
        p.spelled = cur().text;
        p.name = name("a procedure name");
        if (acceptSymbol("(")) {
            if (!isSymbol(")")) {
                do {
                    p.params.push_back(param());
                } while (acceptSymbol(","));
            }
            expectSymbol(")");
        }
        if (acceptWord("as")) {
            if (!p.isFunction)
                fail("A Sub has no type");
            p.returnType = typeName();
        }
        // These checks run after the whole list is read. Names compare in lower case, so (a, A) is
        // a duplicate, and once a parameter is Optional every later one must be too.
        for (size_t i = 0; i < p.params.size(); ++i) {
            for (size_t j = 0; j < i; ++j) {
                if (p.params[i].name == p.params[j].name)
                    fail("Duplicate parameter name");
            }
            if (i > 0 && p.params[i - 1].optional && !p.params[i].optional) {
                fail("A parameter after an Optional one must be Optional too");
            }
        }
    }

    // param -> ["Optional"] ["ByVal"|"ByRef"] name ["()"] ["As" type] ["=" expr]
    Param param() {
        // Only ByVal changes byRef; a written ByRef is accepted and leaves the value Param starts
        // with. A default value is accepted only after Optional.
        Param prm;
        prm.optional = acceptWord("optional");
        if (acceptWord("byval"))
            prm.byRef = false;
        else
            acceptWord("byref");
        prm.spelled = cur().text;
        prm.name = name("a parameter name");
        if (acceptSymbol("(")) {
            expectSymbol(")");
            prm.isArray = true;
        }
        if (acceptWord("as"))
            prm.type = typeName();
        if (acceptSymbol("=")) {
            if (!prm.optional)
                fail("Only an Optional parameter has a default");
            prm.defaultValue = expression();
        }
        return prm;
    }

    // procedure -> ("Sub"|"Function") procHeader EOS block "End" ("Sub"|"Function")
    void procedure(Module& m, bool isPrivate, bool isStatic) {
        ProcDecl p;
        p.isFunction = isWord("function");
        p.isPrivate = isPrivate;
        p.isStatic = isStatic;
        advance();
        procHeader(p);
        expectStatementEnd();
        // The marker stays pushed while the body is parsed; atBlockEnd() stops at End Sub and End
        // Function without consulting it.
        OpenGuard open(*this, "sub");
        const char* closer = p.isFunction ? "function" : "sub";
        p.body = block();
        // The body stops at End Sub, End Function or the start of another procedure. The closer
        // must match the header, so a Function ending in 'End Sub' is reported on that line.
        if (!(isWord("end") && isWordAt(1, closer))) {
            fail(std::string("Expected 'End ") + (p.isFunction ? "Function'" : "Sub'"));
        }
        // endLine is the line of the End statement; the two advances consume 'End' and the Sub or
        // Function word.
        p.endLine = cur().line;
        advance();
        advance();
        expectStatementEnd();
        m.procedures.push_back(std::move(p));
    }

    // ---- blocks and statements
    // True at a word that closes a construct that is open (so "Next" outside any For is
    // an error of its own statement instead of the end of the enclosing block).
    bool isOpen(std::string_view construct) const {
        return std::find(m_open.begin(), m_open.end(), construct) != m_open.end();
    }
    // Decides where block() stops: at end of file, at a closing word whose construct is in m_open,
    // at End Sub or End Function, or at the start of another procedure. Because any open If
    // counts, an Else inside a For that sits inside an If ends the loop body too, and the For then
    // reports a missing 'Next'.
    bool atBlockEnd() const {
        if (atEnd())
            return true;
        if (cur().kind != TokenKind::Word)
            return false;
        const std::string& w = cur().lower;
        if (w == "end") {
            const Token& n = ahead();
            return n.kind == TokenKind::Word && ((n.lower == "if" && isOpen("if")) ||
                                                 (n.lower == "select" && isOpen("select")) ||
                                                 (n.lower == "with" && isOpen("with")) ||
                                                 n.lower == "sub" || n.lower == "function");
        }
        if (w == "else" || w == "elseif" || w == "endif")
            return isOpen("if");
        if (w == "loop")
            return isOpen("do");
        if (w == "next")
            return isOpen("for");
        if (w == "wend")
            return isOpen("while");
        if (w == "case")
            return isOpen("select");
        // A new procedure ends a body whose "End Sub" is missing.
        return w == "sub" || w == "function" ||
               ((w == "private" || w == "public" || w == "static") &&
                (isWordAt(1, "sub") || isWordAt(1, "function")));
    }
    // Checks the previous token, so it is true right after a statement end has been consumed.
    bool atStatementStart() const {
        return m_pos == 0 || m_tokens[m_pos - 1].kind == TokenKind::EndOfStatement;
    }
    // RAII marker for m_open: the construct name stays pushed exactly while its body is parsed,
    // even when a CompileError unwinds out of it.
    struct OpenGuard {
        Parser& p;
        OpenGuard(Parser& parser, const char* construct) : p(parser) {
            p.m_open.push_back(construct);
        }
        ~OpenGuard() { p.m_open.pop_back(); }
    };

    // Parses statements until atBlockEnd(). A failed statement is reported and skipped to the next
    // line, unless the error left the parser on a statement's first word that closes an open
    // construct; that word is kept for the enclosing parser.
    Block block() {
        DepthGuard guard(*this);
        Block b;
        skipEnds();
        while (!atBlockEnd()) {
            size_t before = m_pos;
            try {
                b.push_back(statement());
            } catch (const CompileError& e) {
                report(e.line(), e.what());
                // Stay on a word that closes an open construct, so that one missing
                // "End If" does not swallow the rest of the procedure.
                if (!(atStatementStart() && atBlockEnd()))
                    synchronize();
            } catch (const Abandon&) {
                synchronize();
            }
            // Guarantees progress: if a statement consumed nothing and the current token does not
            // end the block, one token is skipped so the loop cannot repeat forever.
            if (m_pos == before && !atBlockEnd())
                advance();
            skipEnds();
        }
        return b;
    }

    StmtPtr make(StmtKind kind, int line) {
        auto s = std::make_unique<Stmt>();
        s->kind = kind;
        s->line = line;
        return s;
    }

    // Dispatches on the first word: labels, declarations and compound statements first, then
    // one-line keyword statements, and finally assignment or call. Inside With, a statement may
    // begin with '.', as in '.Name = 1'.
    StmtPtr statement() {
        int line = cur().line;
        if (cur().kind != TokenKind::Word) {
            if (isSymbol("."))
                return simpleStatement(line);
            expected("a statement");
        }
        const std::string w = cur().lower;
        // label: a name followed by ":" at the start of a statement
        if (ahead().kind == TokenKind::EndOfStatement && ahead().colon && !isReservedWord(w) &&
            w != "debug") {
            auto s = make(StmtKind::Label, line);
            s->label = w;
            advance();
            advance();
            return s;
        }
        // Static here is the statement form inside a procedure. ReDim requires parentheses on each
        // name and may carry Preserve.
        if (w == "dim" || w == "const" || w == "static" || w == "redim") {
            advance();
            auto s = make(w == "dim"      ? StmtKind::Dim
                          : w == "const"  ? StmtKind::Const
                          : w == "static" ? StmtKind::Static
                                          : StmtKind::ReDim,
                          line);
            if (s->kind == StmtKind::ReDim)
                s->preserve = acceptWord("preserve");
            declList(*s, s->kind == StmtKind::ReDim);
            expectStatementEnd();
            return s;
        }
        if (w == "if")
            return ifStatement();
        if (w == "select")
            return selectStatement();
        if (w == "for")
            return forStatement();
        if (w == "do")
            return doStatement();
        if (w == "while")
            return whileStatement();
        if (w == "with")
            return withStatement();
        StmtPtr s = simpleStatementOrNull(w, line);
        if (s) {
            expectStatementEnd();
            return s;
        }
        s = simpleStatement(line);
        expectStatementEnd();
        return s;
    }

    // The statements that fit on one line (the only kinds a single-line If holds).
    StmtPtr simpleStatementOrNull(const std::string& w, int line) {
        // Returns nullptr when the word starts no keyword statement, leaving assignment or call to
        // simpleStatement().
        if (w == "goto") {
            advance();
            auto s = make(StmtKind::GoTo, line);
            s->label = labelName();
            return s;
        }
        if (w == "on") {
            advance();
            expectWord("error");
            if (acceptWord("resume")) {
                expectWord("next");
                return make(StmtKind::OnErrorResumeNext, line);
            }
            expectWord("goto");
            // 'On Error GoTo 0' is recognised by a numeric literal 0; any other number goes
            // through labelName() and becomes a line label.
            if (cur().kind == TokenKind::Number && cur().literal.asInt() == 0) {
                advance();
                return make(StmtKind::OnErrorGoTo0, line);
            }
            auto s = make(StmtKind::OnErrorGoTo, line);
            s->label = labelName();
            return s;
        }
        // Accepts 'Resume Next', 'Resume', 'Resume 0' (which, like the bare form, leaves the label
        // empty) and 'Resume label'. Else is checked so that 'If x Then Resume Else y' still
        // parses.
        if (w == "resume") {
            advance();
            if (acceptWord("next"))
                return make(StmtKind::ResumeNext, line);
            auto s = make(StmtKind::Resume, line);
            if (cur().kind == TokenKind::Number && cur().literal.asInt() == 0)
                advance();
            else if (!atStatementEnd() && !isWord("else"))
                s->label = labelName();
            return s;
        }
        if (w == "exit") {
            advance();
            if (acceptWord("sub"))
                return make(StmtKind::ExitSub, line);
            if (acceptWord("function"))
                return make(StmtKind::ExitFunction, line);
            if (acceptWord("for"))
                return make(StmtKind::ExitFor, line);
            if (acceptWord("do"))
                return make(StmtKind::ExitDo, line);
            expected("'Sub', 'Function', 'For' or 'Do'");
        }
        if (w == "stop") {
            advance();
            return make(StmtKind::Stop, line);
        }
        // A bare End stops the program. That means End followed by a statement end, the end of the
        // file, or a single-line Else.
        if (w == "end" && (ahead().kind == TokenKind::EndOfStatement ||
                           ahead().kind == TokenKind::EndOfFile || isWordAt(1, "else"))) {
            advance();
            return make(StmtKind::End, line);
        }
        // Any other word after End belongs to a construct that is not open here, because
        // atBlockEnd() would otherwise have stopped before it.
        if (w == "end") {
            advance();
            fail("'End " + cur().text + "' without its block");
        }
        // Closing words reach this point only when their construct is not open, so they are
        // reported as orphans, for example "'Next' without 'For'".
        if (w == "next" || w == "loop" || w == "wend" || w == "else" || w == "elseif" ||
            w == "case" || w == "endif") {
            std::string opener = w == "next"   ? "For"
                                 : w == "loop" ? "Do"
                                 : w == "wend" ? "While"
                                 : w == "case" ? "Select Case"
                                               : "If";
            fail("'" + cur().text + "' without '" + opener + "'");
        }
        // Each operand is parsed as a primary, so Erase takes names rather than full expressions.
        if (w == "erase") {
            advance();
            auto s = make(StmtKind::Erase, line);
            do {
                s->exprs.push_back(primary());
            } while (acceptSymbol(","));
            return s;
        }
        // Set builds a SetAssign and Let a plain Assign. The target is parsed in statement mode.
        if (w == "set" || w == "let") {
            advance();
            auto s = make(w == "set" ? StmtKind::SetAssign : StmtKind::Assign, line);
            s->target = postfix(false);
            expectSymbol("=");
            s->value = expression();
            return s;
        }
        // After Call the target is parsed in expression mode, so 'Call Foo (a, b)' passes a and b
        // even with a space before the parenthesis.
        if (w == "call") {
            advance();
            auto s = make(StmtKind::Call, line);
            s->target = postfix(true);
            return s;
        }
        // Only the exact sequence Debug . Print forms this statement; any other use of Debug is
        // parsed as an ordinary name.
        if (w == "debug" && ahead().kind == TokenKind::Symbol && ahead().text == "." &&
            isWordAt(2, "print")) {
            advance();
            advance();
            advance();
            return debugPrint(line);
        }
        if (w == "sub" || w == "function" || w == "option") {
            fail("'" + cur().text + "' is not allowed inside a procedure");
        }
        // Me is reserved but may still start a statement such as 'Me.Value = 1'.
        if (isReservedWord(w) && w != "me") {
            fail("Unexpected '" + cur().text + "'");
        }
        return nullptr;
    }

    // Numeric labels are stored as '#' plus their digits, so 'GoTo 100' targets '#100'. Named
    // labels are lower-case words and never start with '#', so the two kinds cannot collide.
    std::string labelName() {
        if (cur().kind == TokenKind::Number)
            return "#" + advance().text;
        return name("a label");
    }

    // Assignment or call: target ["=" expr] | target arglist
    StmtPtr simpleStatement(int line) {
        // Parses the target in statement mode, where a '(' after a space does not open an argument
        // list, then decides between an assignment and a call. 'Mid(s, 1, 1) = x' becomes
        // MidAssign.
        ExprPtr target = postfix(false);
        if (acceptSymbol("=")) {
            bool mid = target->kind == ExprKind::Call && target->name == "mid";
            auto s = make(mid ? StmtKind::MidAssign : StmtKind::Assign, line);
            s->target = std::move(target);
            s->value = expression();
            return s;
        }
        // A literal, an operator expression or a parenthesised value cannot stand alone as a
        // statement.
        if (target->kind == ExprKind::Literal || target->kind == ExprKind::Binary ||
            target->kind == ExprKind::Paren) {
            fail("Expected a statement");
        }
        auto s = make(StmtKind::Call, line);
        // Arguments may follow the target without parentheses, as in 'Foo a, b'. If the target
        // already had parenthesised arguments, further text is an error.
        if (!atStatementEnd() && !isWord("else")) {
            if (target->hasArgs)
                fail("Expected end of statement");
            target->hasArgs = false;
            // Example: 'Foo (x)' has a space before '(', so postfix stops and this list reads (x)
            // as one Paren argument. 'Foo(x)' is instead a Call whose single argument is wrapped
            // in Paren below. Both pass a value.
            argumentList(target->args, false);
        } else if (target->hasArgs && target->args.size() == 1 &&
                   target->args[0]->kind != ExprKind::Omitted) {
            // "Foo(x)" as a statement passes (x), a value: VBA's parentheses rule.
            auto paren = std::make_unique<Expr>();
            paren->kind = ExprKind::Paren;
            paren->line = target->line;
            paren->object = std::move(target->args[0]);
            finish(*paren);
            target->args[0] = std::move(paren);
        }
        // Recomputes the depth after arguments were added or wrapped.
        finish(*target);
        s->target = std::move(target);
        return s;
    }

    // debugPrint -> "Debug.Print" [expr {(";"|",") [expr]}]
    StmtPtr debugPrint(int line) {
        // Each item records its expression (nullptr where only a separator stands) and the
        // separator after it: ';', ',' or ' ' for none. Example: 'Debug.Print a; , b' gives exprs
        // a, nullptr, b and separators ';', ',', ' '.
        auto s = make(StmtKind::DebugPrint, line);
        while (!atStatementEnd() && !isWord("else")) {
            if (isSymbol(";") || isSymbol(",")) {
                s->exprs.push_back(nullptr);
            } else {
                s->exprs.push_back(expression());
            }
            if (isSymbol(";") || isSymbol(",")) {
                s->separators.push_back(advance().text[0]);
            } else {
                s->separators.push_back(' ');
                if (!atStatementEnd() && !isWord("else"))
                    expected("';' or ','");
            }
        }
        return s;
    }

    // declList -> decl {"," decl};  decl -> name ["(" [bounds] ")"] ["As" type] ["=" expr]
    void declList(Stmt& s, bool redim) {
        do {
            VarDecl d;
            d.line = cur().line;
            d.spelled = cur().text;
            d.name = name("a variable name");
            // A single bound is the upper one and leaves lower empty; in 'x(1 To 5)' the first
            // expression moves into lower. At most 60 dimensions are accepted.
            if (acceptSymbol("(")) {
                d.isArray = true;
                if (!isSymbol(")")) {
                    do {
                        Bound b;
                        b.upper = expression();
                        if (acceptWord("to")) {
                            b.lower = std::move(b.upper);
                            b.upper = expression();
                        }
                        d.bounds.push_back(std::move(b));
                    } while (acceptSymbol(","));
                    if (d.bounds.size() > 60)
                        fail("Too many dimensions");
                }
                expectSymbol(")");
            } else if (redim) {
                expectSymbol("(");
            }
            if (acceptWord("as")) {
                if (acceptWord("new"))
                    fail("'New' is not supported");
                d.type = typeName();
            }
            // Only Const reads an initialiser, and for Const the '=' is required.
            if (s.kind == StmtKind::Const) {
                expectSymbol("=");
                d.init = expression();
            }
            s.decls.push_back(std::move(d));
        } while (acceptSymbol(","));
    }

    // ifStatement -> "If" expr "Then" (singleLine | EOS block {ElseIf} [Else] "End If")
    StmtPtr ifStatement() {
        // conds gets one condition per If or ElseIf, and blocks gets one block for each condition
        // plus one for Else when there is one.
        DepthGuard guard(*this);
        auto s = make(StmtKind::If, cur().line);
        advance();
        s->conds.push_back(expression());
        expectWord("then");
        OpenGuard open(*this, "if");
        // Anything after Then on the same line selects the single-line form. A ':' right after
        // Then does too, so in 'If x Then: y' the y runs only when x is true.
        if (!atStatementEnd() || (cur().kind == TokenKind::EndOfStatement && cur().colon)) {
            if (cur().kind == TokenKind::EndOfStatement)
                advance();
            return singleLineIf(std::move(s));
        }
        expectStatementEnd();
        s->blocks.push_back(block());
        for (;;) {
            if (isWord("elseif")) {
                advance();
                s->conds.push_back(expression());
                expectWord("then");
                expectStatementEnd();
                s->blocks.push_back(block());
            } else if (isWord("else")) {
                advance();
                // Else may be followed by a statement end. Else must be the last branch, so an
                // ElseIf or a second Else after it is reported as a missing 'End If'.
                if (cur().kind == TokenKind::EndOfStatement)
                    advance();
                s->blocks.push_back(block());
                s->hasElse = true;
                if (!(isWord("end") && isWordAt(1, "if")) && !isWord("endif")) {
                    expected("'End If'");
                }
            } else {
                break;
            }
        }
        // Both 'EndIf' and 'End If' close the block.
        if (acceptWord("endif")) {
        } else if (isWord("end") && isWordAt(1, "if")) {
            advance();
            advance();
        } else {
            expected("'End If'");
        }
        expectStatementEnd();
        return s;
    }

    StmtPtr singleLineIf(StmtPtr s) {
        s->blocks.push_back(singleLineBlock());
        if (acceptWord("else")) {
            s->blocks.push_back(singleLineBlock());
            s->hasElse = true;
        }
        expectStatementEnd();
        return s;
    }

    // Collects ':'-separated simple statements until the line ends or an Else belonging to this
    // If. A nested If on the same line takes the nearest following Else. Example: 'If a Then b: c
    // Else d' gives blocks [b, c] and [d].
    Block singleLineBlock() {
        Block b;
        for (;;) {
            if (atStatementEnd() || isWord("else"))
                break;
            int line = cur().line;
            if (isWord("if")) {
                // nested single-line If
                auto inner = make(StmtKind::If, line);
                advance();
                inner->conds.push_back(expression());
                expectWord("then");
                DepthGuard guard(*this);
                inner->blocks.push_back(singleLineBlock());
                if (acceptWord("else")) {
                    inner->blocks.push_back(singleLineBlock());
                    inner->hasElse = true;
                }
                b.push_back(std::move(inner));
                continue;
            }
            // A lone number after Then or Else jumps to that line label, stored the same way
            // labelName() stores it.
            if (cur().kind == TokenKind::Number) {  // "If x Then 10": GoTo a line label
                auto g = make(StmtKind::GoTo, line);
                g->label = "#" + advance().text;
                b.push_back(std::move(g));
            } else {
                StmtPtr st = cur().kind == TokenKind::Word
                                 ? simpleStatementOrNull(cur().lower, line)
                                 : nullptr;
                if (!st)
                    st = simpleStatement(line);
                b.push_back(std::move(st));
            }
            if (cur().kind == TokenKind::EndOfStatement && cur().colon) {
                advance();
                continue;
            }
            // Anything but ':', Else or the line end after a statement is an error.
            if (!atStatementEnd() && !isWord("else"))
                expected("end of statement");
        }
        return b;
    }

    // selectStatement -> "Select Case" expr EOS {"Case" caseList EOS block} "End Select"
    StmtPtr selectStatement() {
        // Each Case line adds a list of items, and Case Else adds an empty list. cases and blocks
        // stay parallel, with one entry per Case. A Case after Case Else is rejected.
        DepthGuard guard(*this);
        auto s = make(StmtKind::Select, cur().line);
        OpenGuard open(*this, "select");
        advance();
        expectWord("case");
        s->value = expression();
        expectStatementEnd();
        skipEnds();
        while (acceptWord("case")) {
            if (s->hasElse)
                fail("'Case' after 'Case Else'");
            if (acceptWord("else")) {
                s->hasElse = true;
                s->cases.emplace_back();
            } else {
                std::vector<CaseItem> items;
                do {
                    items.push_back(caseItem());
                } while (acceptSymbol(","));
                s->cases.push_back(std::move(items));
            }
            // A ':' after the case list lets the body start on the same line: 'Case 1: x = 2'.
            if (cur().kind == TokenKind::EndOfStatement)
                advance();
            s->blocks.push_back(block());
        }
        if (!(isWord("end") && isWordAt(1, "select")))
            expected("'End Select'");
        advance();
        advance();
        expectStatementEnd();
        return s;
    }

    CaseItem caseItem() {
        // Three forms: 'Is < 5' (comparison with an operator), '1 To 9' (Range), or a single
        // value. The operand after Is is parsed at concatenation level, so no further comparison
        // can follow inside it.
        CaseItem item;
        if (acceptWord("is")) {
            item.test = CaseTest::Is;
            item.op = comparisonOp();
            item.value = concatenation();
            return item;
        }
        item.value = expression();
        if (acceptWord("to")) {
            item.test = CaseTest::Range;
            item.upper = expression();
        }
        return item;
    }

    // Accepts only the six symbolic comparisons, so Like and Is cannot follow Case Is.
    BinaryOp comparisonOp() {
        static const std::pair<const char*, BinaryOp> kOps[] = {
            {"=", BinaryOp::Eq}, {"<>", BinaryOp::Ne}, {"<", BinaryOp::Lt},
            {">", BinaryOp::Gt}, {"<=", BinaryOp::Le}, {">=", BinaryOp::Ge}};
        for (const auto& [sym, op] : kOps) {
            if (acceptSymbol(sym))
                return op;
        }
        expected("a comparison operator");
    }

    // forStatement -> "For" name "=" expr "To" expr ["Step" expr] EOS block "Next" [name]
    //               | "For Each" name "In" expr EOS block "Next" [name]
    StmtPtr forStatement() {
        // The loop variable must be a plain name. A bare Next is accepted; a name after Next must
        // match it, compared in lower case.
        DepthGuard guard(*this);
        int line = cur().line;
        OpenGuard open(*this, "for");
        advance();
        StmtPtr s;
        if (acceptWord("each")) {
            s = make(StmtKind::ForEach, line);
            s->target = nameExpr();
            expectWord("in");
            s->value = expression();
        } else {
            s = make(StmtKind::For, line);
            s->target = nameExpr();
            expectSymbol("=");
            s->value = expression();
            expectWord("to");
            s->limit = expression();
            if (acceptWord("step"))
                s->step = expression();
        }
        expectStatementEnd();
        s->blocks.push_back(block());
        if (!isWord("next"))
            expected("'Next'");
        advance();
        if (cur().kind == TokenKind::Word) {
            if (cur().lower != s->target->name)
                fail("'Next' names a different variable");
            advance();
        }
        expectStatementEnd();
        return s;
    }

    ExprPtr nameExpr() {
        auto e = std::make_unique<Expr>();
        e->kind = ExprKind::Name;
        e->line = cur().line;
        e->spelled = cur().text;
        e->name = name("a variable name");
        return e;
    }

    // doStatement -> "Do" [("While"|"Until") expr] EOS block "Loop" [("While"|"Until") expr]
    StmtPtr doStatement() {
        // Takes at most one condition, either after Do or after Loop (testAtEnd). until records
        // whether the condition is Until rather than While.
        DepthGuard guard(*this);
        auto s = make(StmtKind::Do, cur().line);
        OpenGuard open(*this, "do");
        advance();
        if (isWord("while") || isWord("until")) {
            s->until = isWord("until");
            advance();
            s->value = expression();
        }
        expectStatementEnd();
        s->blocks.push_back(block());
        if (!isWord("loop"))
            expected("'Loop'");
        advance();
        if (isWord("while") || isWord("until")) {
            if (s->value)
                fail("A Do loop has one condition");
            s->until = isWord("until");
            s->testAtEnd = true;
            advance();
            s->value = expression();
        }
        expectStatementEnd();
        return s;
    }

    // whileStatement -> "While" expr EOS block "Wend"
    StmtPtr whileStatement() {
        DepthGuard guard(*this);
        // While...Wend becomes a Do node with a leading While condition. Its own 'while' marker in
        // m_open lets Wend, and not Loop, close it.
        auto s = make(StmtKind::Do, cur().line);
        OpenGuard open(*this, "while");
        advance();
        s->value = expression();
        expectStatementEnd();
        s->blocks.push_back(block());
        if (!isWord("wend"))
            expected("'Wend'");
        advance();
        expectStatementEnd();
        return s;
    }

    // withStatement -> "With" expr EOS block "End With"
    StmtPtr withStatement() {
        // The block is parsed with the 'with' marker open, so 'End With' can close it and '.Name'
        // inside parses as a WithMember.
        DepthGuard guard(*this);
        auto s = make(StmtKind::With, cur().line);
        OpenGuard open(*this, "with");
        advance();
        s->value = expression();
        expectStatementEnd();
        s->blocks.push_back(block());
        if (!(isWord("end") && isWordAt(1, "with")))
            expected("'End With'");
        advance();
        advance();
        expectStatementEnd();
        return s;
    }

    // ---- expressions, lowest precedence first
    ExprPtr binary(ExprPtr left, BinaryOp op, ExprPtr right) {
        // The callers' loops feed the tree built so far back in as left, so chains are
        // left-associative: 'a - b - c' is (a - b) - c.
        auto e = std::make_unique<Expr>();
        e->kind = ExprKind::Binary;
        e->line = left->line;
        e->op = op;
        e->object = std::move(left);
        e->right = std::move(right);
        finish(*e);
        return e;
    }

    // Long operator or member chains build deep trees without recursing here; the
    // compiler walks them recursively, so every node records its height and the height
    // is bounded.
    void finish(Expr& e) {
        int below = 0;
        if (e.object)
            below = std::max(below, e.object->depth);
        if (e.right)
            below = std::max(below, e.right->depth);
        for (const ExprPtr& a : e.args)
            below = std::max(below, a->depth);
        e.depth = below + 1;
        if (e.depth > kMaxExpressionDepth)
            fail("Expression too complex");
    }

    // Precedence from loosest to tightest: Imp, Eqv, Xor, Or, And, Not, then the comparisons (=,
    // <>, <, >, <=, >=, Like, Is), then &, + and -, Mod, \, * and /, unary minus, ^ and postfix.
    // Example: 'a + b * c = d' parses as (a + (b * c)) = d.
    ExprPtr expression() {
        DepthGuard guard(*this);
        return impExpr();
    }
    ExprPtr impExpr() {
        ExprPtr e = eqvExpr();
        while (acceptWord("imp"))
            e = binary(std::move(e), BinaryOp::Imp, eqvExpr());
        return e;
    }
    ExprPtr eqvExpr() {
        ExprPtr e = xorExpr();
        while (acceptWord("eqv"))
            e = binary(std::move(e), BinaryOp::Eqv, xorExpr());
        return e;
    }
    ExprPtr xorExpr() {
        ExprPtr e = orExpr();
        while (acceptWord("xor"))
            e = binary(std::move(e), BinaryOp::Xor, orExpr());
        return e;
    }
    ExprPtr orExpr() {
        ExprPtr e = andExpr();
        while (acceptWord("or"))
            e = binary(std::move(e), BinaryOp::Or, andExpr());
        return e;
    }
    ExprPtr andExpr() {
        ExprPtr e = notExpr();
        while (acceptWord("and"))
            e = binary(std::move(e), BinaryOp::And, notExpr());
        return e;
    }
    // Not binds looser than comparisons, so 'Not a = b' is Not (a = b); repeated Not recurses
    // under a DepthGuard.
    ExprPtr notExpr() {
        if (isWord("not")) {
            DepthGuard guard(*this);
            auto e = std::make_unique<Expr>();
            e->kind = ExprKind::Not;
            e->line = cur().line;
            advance();
            e->object = notExpr();
            finish(*e);
            return e;
        }
        return comparison();
    }
    // Comparisons chain left to right, so 'a < b < c' compares the Boolean result of a < b with c.
    ExprPtr comparison() {
        ExprPtr e = concatenation();
        for (;;) {
            BinaryOp op;
            if (isSymbol("="))
                op = BinaryOp::Eq;
            else if (isSymbol("<>"))
                op = BinaryOp::Ne;
            else if (isSymbol("<"))
                op = BinaryOp::Lt;
            else if (isSymbol(">"))
                op = BinaryOp::Gt;
            else if (isSymbol("<="))
                op = BinaryOp::Le;
            else if (isSymbol(">="))
                op = BinaryOp::Ge;
            else if (isWord("like"))
                op = BinaryOp::Like;
            else if (isWord("is"))
                op = BinaryOp::Is;
            else
                return e;
            advance();
            e = binary(std::move(e), op, concatenation());
        }
    }
    ExprPtr concatenation() {
        ExprPtr e = additive();
        while (acceptSymbol("&"))
            e = binary(std::move(e), BinaryOp::Concat, additive());
        return e;
    }
    ExprPtr additive() {
        ExprPtr e = modulo();
        for (;;) {
            if (acceptSymbol("+"))
                e = binary(std::move(e), BinaryOp::Add, modulo());
            else if (acceptSymbol("-"))
                e = binary(std::move(e), BinaryOp::Sub, modulo());
            else
                return e;
        }
    }
    ExprPtr modulo() {
        ExprPtr e = intDivision();
        while (acceptWord("mod"))
            e = binary(std::move(e), BinaryOp::Mod, intDivision());
        return e;
    }
    ExprPtr intDivision() {
        ExprPtr e = multiplicative();
        while (acceptSymbol("\\"))
            e = binary(std::move(e), BinaryOp::IntDiv, multiplicative());
        return e;
    }
    ExprPtr multiplicative() {
        ExprPtr e = unary();
        for (;;) {
            if (acceptSymbol("*"))
                e = binary(std::move(e), BinaryOp::Mul, unary());
            else if (acceptSymbol("/"))
                e = binary(std::move(e), BinaryOp::Div, unary());
            else
                return e;
        }
    }
    // Unary minus binds looser than ^, so '-2 ^ 2' is -(2 ^ 2) = -4. Unary plus adds no node.
    ExprPtr unary() {
        if (isSymbol("-") || isSymbol("+")) {
            DepthGuard guard(*this);
            bool minus = isSymbol("-");
            int line = cur().line;
            advance();
            ExprPtr operand = unary();
            if (!minus)
                return operand;
            auto e = std::make_unique<Expr>();
            e->kind = ExprKind::Negate;
            e->line = line;
            e->object = std::move(operand);
            finish(*e);
            return e;
        }
        return power();
    }
    // ^ is left-associative here: '2 ^ 3 ^ 2' is (2 ^ 3) ^ 2 = 64. A '-' right after ^ negates
    // only the next postfix operand, so '2 ^ -1 * 4' is (2 ^ -1) * 4.
    ExprPtr power() {
        ExprPtr e = postfix(true);
        while (acceptSymbol("^")) {
            // "2 ^ -1" is allowed: the exponent may carry its own sign
            ExprPtr right;
            if (isSymbol("-")) {
                DepthGuard guard(*this);
                auto neg = std::make_unique<Expr>();
                neg->kind = ExprKind::Negate;
                neg->line = cur().line;
                advance();
                neg->object = postfix(true);
                finish(*neg);
                right = std::move(neg);
            } else {
                right = postfix(true);
            }
            e = binary(std::move(e), BinaryOp::Pow, std::move(right));
        }
        return e;
    }

    // postfix -> primary {"." name | "(" args ")"}; in a statement a "(" after a space
    // starts the first argument instead (VBA's "Foo (a), b").
    ExprPtr postfix(bool inExpression) {
        DepthGuard guard(*this);
        ExprPtr e = primary();
        for (;;) {
            // Member access attaches only to names, calls, members and With members, so a '.'
            // after a literal or a parenthesised value ends the postfix chain.
            if (isSymbol(".") && (e->kind == ExprKind::Name || e->kind == ExprKind::Call ||
                                  e->kind == ExprKind::Member || e->kind == ExprKind::WithMember)) {
                advance();
                auto m = std::make_unique<Expr>();
                m->kind = ExprKind::Member;
                m->line = cur().line;
                if (cur().kind != TokenKind::Word)
                    expected("a member name");
                m->spelled = cur().text;
                m->name = advance().lower;
                m->object = std::move(e);
                finish(*m);
                e = std::move(m);
                continue;
            }
            // A name or member takes one parenthesised argument list, and in statement mode the
            // '(' must touch the name. A Name becomes a Call, while members keep their kind and
            // set hasArgs.
            if (isSymbol("(") && (inExpression || !cur().spaceBefore) &&
                (e->kind == ExprKind::Name || e->kind == ExprKind::Member ||
                 e->kind == ExprKind::WithMember) &&
                !e->hasArgs) {
                advance();
                if (e->kind == ExprKind::Name)
                    e->kind = ExprKind::Call;
                e->hasArgs = true;
                if (!isSymbol(")"))
                    argumentList(e->args, true);
                expectSymbol(")");
                finish(*e);
                continue;
            }
            // Only in expression mode, and only with no space before the '(', does a second list
            // index the result.
            if (isSymbol("(") && inExpression && !cur().spaceBefore && e->hasArgs) {
                // An element of an array that a call returned: Split(s, ",")(1)
                auto index = std::make_unique<Expr>();
                index->kind = ExprKind::Index;
                index->line = cur().line;
                index->hasArgs = true;
                advance();
                argumentList(index->args, true);
                expectSymbol(")");
                index->object = std::move(e);
                finish(*index);
                e = std::move(index);
                continue;
            }
            return e;
        }
    }

    // Empty positions become Omitted nodes: 'f(a, , c)' gives a, Omitted, c, and 'f(a,)' ends with
    // an Omitted. Callers check for ')' first, so 'f()' never reaches this function. More than 255
    // arguments is an error.
    void argumentList(std::vector<ExprPtr>& args, bool inParens) {
        for (;;) {
            if (isSymbol(",") || (inParens && isSymbol(")"))) {
                auto o = std::make_unique<Expr>();
                o->kind = ExprKind::Omitted;
                o->line = cur().line;
                args.push_back(std::move(o));
            } else {
                if (cur().kind == TokenKind::Word && ahead().kind == TokenKind::Symbol &&
                    ahead().text == ":") {
                    fail("Named arguments are not supported");
                }
                args.push_back(expression());
            }
            if (args.size() > 255)
                fail("Too many arguments");
            if (!acceptSymbol(","))
                break;
        }
    }

    // Literals copy the token's value, '(' gives a Paren node, and a leading '.' names a member of
    // the innermost With. True, False, Empty, Null and Nothing become literals. Other reserved
    // words are errors, except Me and String used as a call, as in 'String(3, "x")'.
    ExprPtr primary() {
        auto e = std::make_unique<Expr>();
        e->line = cur().line;
        const Token& t = cur();
        switch (t.kind) {
            case TokenKind::Number:
            case TokenKind::String:
            case TokenKind::Date:
                e->kind = ExprKind::Literal;
                e->literal = t.literal;
                advance();
                return e;
            case TokenKind::Symbol:
                if (t.text == "(") {
                    advance();
                    e->kind = ExprKind::Paren;
                    e->object = expression();
                    expectSymbol(")");
                    finish(*e);
                    return e;
                }
                if (t.text == ".") {
                    advance();
                    if (cur().kind != TokenKind::Word)
                        expected("a member name");
                    e->kind = ExprKind::WithMember;
                    e->spelled = cur().text;
                    e->name = advance().lower;
                    return e;
                }
                expected("an expression");
            case TokenKind::Word: {
                const std::string& w = t.lower;
                e->kind = ExprKind::Literal;
                if (w == "true")
                    e->literal = Value::boolean(true);
                else if (w == "false")
                    e->literal = Value::boolean(false);
                else if (w == "empty")
                    e->literal = Value();
                else if (w == "null")
                    e->literal = Value::null();
                else if (w == "nothing")
                    e->literal = Value::nothing();
                else if (isReservedWord(w) && w != "me" && !(w == "string" && ahead().text == "("))
                    expected("an expression");
                else
                    e->kind = ExprKind::Name;
                e->spelled = t.text;
                e->name = w;
                advance();
                return e;
            }
            default:
                expected("an expression");
        }
    }

    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    // Current nesting level, raised and lowered only by DepthGuard.
    int m_depth = 0;
    std::vector<std::string> m_open;  // constructs being parsed, innermost last
    // Filled by report() and moved into the ParseResult at the end of run().
    std::vector<Diagnostic> m_errors;
};

}  // namespace

// Expects the lower-case form, the one Word tokens carry in lower.
bool isReservedWord(std::string_view lower) {
    return std::find(kReserved.begin(), kReserved.end(), lower) != kReserved.end();
}

// A lexer error stops everything and becomes the only diagnostic, with an empty module. Otherwise
// the module and the parser's recovered diagnostics are returned together.
ParseResult parseModule(std::string_view source) {
    std::vector<Token> tokens;
    try {
        tokens = tokenize(source);
    } catch (const CompileError& e) {
        ParseResult r;
        Diagnostic d;
        d.line = e.line();
        d.text = e.what();
        r.errors.push_back(std::move(d));
        return r;
    }
    return Parser(std::move(tokens)).run();
}

// Gives false for text that does not tokenize or does not parse as exactly one procedure header.
bool parseDeclaration(std::string_view text, ProcDecl& out) {
    std::vector<Token> tokens;
    try {
        tokens = tokenize(text);
    } catch (const CompileError&) {
        return false;
    }
    return Parser(std::move(tokens)).declarationOnly(out);
}

}  // namespace Script
