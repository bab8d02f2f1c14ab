#pragma once
// The expression filter: a boolean expression of keywords, such as
// "shoes AND (leather OR suede) NOT cheap", compiled once and evaluated against the
// words of every downloaded page.

#include <string>
#include <string_view>
#include <vector>

#include "text/tokenlist.h"

namespace Text {

// One step of a compiled expression, in postfix order.
struct TOperation {
    int Kind;          // TDescendantParser::kNumber, kTerm, kAnd, kOr or kNot
    std::string Text;  // upper-case term or number; the connector's word
};

// TDescendantParser compiles an expression into a postfix program and evaluates it.
// The main window owns one for the whole run and recompiles it whenever the setting
// `Expression` changes; every fetch slot evaluates it (Evaluate is const and keeps its
// own stack, so evaluations never disturb each other or the program).
//
// Grammar (all connectors share one precedence and group from the left; NOT is binary
// and means "and not"):
//   expression -> factor { connector factor | term }   (a term alone implies AND)
//   factor     -> number | term | "(" expression ")"
// Compile returns false for an illegal text and then keeps the operations emitted before
// the error; Evaluate runs such a partial program without fault (a connector that lacks
// an operand takes false for it).
class TDescendantParser {
public:
    static constexpr int kNumber = 1;
    static constexpr int kTerm = 4;
    static constexpr int kAnd = 7;
    static constexpr int kOr = 8;
    static constexpr int kNot = 10;
    static constexpr int kMaxNesting = 256;  // deeper parentheses are illegal (bounded stack)

    // The connector words "AND", "OR" and "NOT".
    TDescendantParser();
    // Other connector words; stored in upper case. The first AND word names implied ANDs.
    TDescendantParser(std::vector<std::string> andWords, std::vector<std::string> orWords,
                      std::vector<std::string> notWords);

    // Rebuilds the program from `expression`; false when it is not a legal expression.
    // An empty or all-space text is legal and gives an empty program.
    bool Compile(std::string_view expression);

    // The value of the program for a page with these words; an empty program is false.
    // A term with "*" or "?" is true when some word matches it as a wildcard pattern; a
    // pattern too long for the matcher (over 127 characters) matches nothing.
    bool Evaluate(const TTokenList& words) const;

    const std::vector<TOperation>& Program() const { return m_program; }

private:
    enum class Token { End, Number, Term, And, Or, Not, Open, Close, Illegal };

    void nextToken();
    void readWord();
    Token connectorKind(const std::string& word) const;
    bool expression();
    bool factor();
    void appendOperation(int kind, std::string text) {
        m_program.push_back({kind, std::move(text)});
    }

    std::vector<std::string> m_andWords;  // upper case
    std::vector<std::string> m_orWords;   // upper case
    std::vector<std::string> m_notWords;  // upper case
    std::vector<TOperation> m_program;    // postfix; partial after a failed Compile

    // State of the compilation in progress.
    std::string m_input;  // the expression in lower case
    size_t m_pos = 0;     // read position in m_input
    Token m_token = Token::End;
    std::string m_tokenText;  // upper-case spelling of the current token
    int m_depth = 0;          // open parentheses around the read position
};

// The expression test of a downloaded page: 0 when `expressionSetting` is blank (no
// filter) or the page passes; otherwise `entryMatchLevel` + 1 (at least 1). The page text is
// entity-decoded and split with kExpressionDelimiters before `parser` (which must hold
// the compiled `expressionSetting`) evaluates it.
int ExpressionMatchLevel(const TDescendantParser& parser, std::string_view expressionSetting,
                         std::string_view pageText, int entryMatchLevel);

}  // namespace Text
