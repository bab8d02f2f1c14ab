/*
 * Compiles a keyword expression into a postfix program of TOperation steps by recursive descent
 * and evaluates that program with a stack of booleans. Compile lower-cases the input, then
 * nextToken splits it into numbers, words (classified against the upper-case connector lists) and
 * parentheses. expression and factor emit each operand before its connector, which is what makes
 * the program postfix. Evaluate pushes whether each term occurs in the page's word list and folds
 * the top two values at each connector; ExpressionMatchLevel applies this to one page.
 */
#include "text/descendantparser.h"

#include <algorithm>
#include <climits>

#include "text/ansi.h"
#include "text/entities.h"
#include "text/wildmatcher.h"

namespace Text {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Letters, the marks from "[" to "~" and every code from 127 up start a word.
bool isWordStart(char c) {
    return static_cast<unsigned char>(upperAnsi(c)) >= 'A';
}

bool isWordChar(char c) {
    // '*' and '?' may continue a word but cannot start one, so "*shoe" reads as an illegal '*' and
    // fails Compile.
    return isWordStart(c) || isDigit(c) || c == '*' || c == '?';
}

std::vector<std::string> upperAll(std::vector<std::string> words) {
    for (std::string& w : words)
        w = toUpperAnsi(w);
    return words;
}

bool inList(const std::vector<std::string>& list, const std::string& word) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

bool termValue(const std::string& term, const TTokenList& words) {
    // A term without wildcards needs an exact word; EWildCard from the matcher is turned into
    // false rather than escaping Evaluate.
    if (term.find_first_of("*?") == std::string::npos)
        return words.Contains(term);
    try {
        return words.ContainsMatch(term);
    } catch (const EWildCard&) {
        return false;  // a pattern the matcher cannot hold matches no word
    }
}

bool pop(std::vector<bool>& stack) {
    if (stack.empty())
        return false;  // partial program: the missing operand is false
    const bool v = stack.back();
    stack.pop_back();
    return v;
}

}  // namespace

TDescendantParser::TDescendantParser() : TDescendantParser({"AND"}, {"OR"}, {"NOT"}) {}

TDescendantParser::TDescendantParser(std::vector<std::string> andWords,
                                     std::vector<std::string> orWords,
                                     std::vector<std::string> notWords)
    : m_andWords(upperAll(std::move(andWords))),
      m_orWords(upperAll(std::move(orWords))),
      m_notWords(upperAll(std::move(notWords))) {}

TDescendantParser::Token TDescendantParser::connectorKind(const std::string& word) const {
    if (inList(m_andWords, word))
        return Token::And;
    if (inList(m_orWords, word))
        return Token::Or;
    if (inList(m_notWords, word))
        return Token::Not;
    return Token::Term;
}

void TDescendantParser::readWord() {
    const size_t start = m_pos;
    while (m_pos < m_input.size() && isWordChar(m_input[m_pos]))
        ++m_pos;
    // The input is already lower case, so raising each word makes "and", "And" and "AND" all equal
    // the stored connector "AND".
    m_tokenText = toUpperAnsi(std::string_view(m_input).substr(start, m_pos - start));
    m_token = connectorKind(m_tokenText);
}

// The end of the input is a position, so a zero byte inside the text is an illegal
// character rather than a silent end of the expression.
void TDescendantParser::nextToken() {
    // Only spaces are skipped; a tab or other control byte falls to the illegal branch.
    while (m_pos < m_input.size() && m_input[m_pos] == ' ')
        ++m_pos;
    m_tokenText.clear();
    if (m_pos == m_input.size()) {
        m_token = Token::End;
        return;
    }
    const char c = m_input[m_pos];
    if (isDigit(c)) {
        const size_t start = m_pos;
        while (m_pos < m_input.size() && isDigit(m_input[m_pos]))
            ++m_pos;
        m_tokenText = m_input.substr(start, m_pos - start);
        m_token = Token::Number;
    } else if (isWordStart(c)) {
        readWord();
    } else {
        ++m_pos;
        m_token = c == '(' ? Token::Open : c == ')' ? Token::Close : Token::Illegal;
    }
}

// expression -> factor { connector factor | term }
bool TDescendantParser::expression() {
    if (!factor())
        return false;
    while (true) {
        if (m_token == Token::And || m_token == Token::Or || m_token == Token::Not) {
            // The connector's word is saved before nextToken overwrites m_tokenText and appended
            // only after the right factor, so "a OR b" becomes a, b, OR.
            const int kind = m_token == Token::And ? kAnd : m_token == Token::Or ? kOr : kNot;
            std::string word = m_tokenText;
            nextToken();
            if (!factor())
                return false;
            appendOperation(kind, std::move(word));
        } else if (m_token == Token::Term || m_token == Token::Number) {
            // A second operand directly after the first is emitted and followed by an implied AND
            // with the first AND word as its text, so "red shoes" compiles like "red AND shoes". A
            // following "(" is not taken here, so "a (b)" makes Compile fail.
            appendOperation(m_token == Token::Term ? kTerm : kNumber, m_tokenText);
            nextToken();
            appendOperation(kAnd, m_andWords.empty() ? std::string() : m_andWords.front());
        } else {
            return true;
        }
    }
}

// factor -> number | term | "(" expression ")"
bool TDescendantParser::factor() {
    if (m_token == Token::Term || m_token == Token::Number) {
        appendOperation(m_token == Token::Term ? kTerm : kNumber, m_tokenText);
        nextToken();
        return true;
    }
    // The depth limit bounds recursion: once 256 parentheses are open, a further "(" fails.
    if (m_token != Token::Open || m_depth >= kMaxNesting)
        return false;
    ++m_depth;
    nextToken();
    if (!expression() || m_token != Token::Close)
        return false;
    --m_depth;
    nextToken();
    return true;
}

bool TDescendantParser::Compile(std::string_view expression) {
    // The old program is dropped and the read state reset, so each Compile starts fresh even after
    // a failed one.
    m_program.clear();
    m_input = toLowerAnsi(expression);
    m_pos = 0;
    m_depth = 0;
    nextToken();
    // An empty or all-space text reaches End at once and is legal with an empty program.
    if (m_token == Token::End)
        return true;
    // Whatever expression stops at other than End, such as a stray ")" or an illegal byte, makes
    // the whole text illegal.
    return this->expression() && m_token == Token::End;
}

bool TDescendantParser::Evaluate(const TTokenList& words) const {
    std::vector<bool> stack;
    // The result is the value of the last step, not the stack top; with an empty program it stays
    // false.
    bool last = false;
    for (const TOperation& op : m_program) {
        if (op.Kind == kTerm || op.Kind == kNumber) {
            last = termValue(op.Text, words);
        } else {
            // b is popped first because the right operand was pushed last; for program x, y, NOT
            // the result is x && !y, true for pages with x but without y.
            const bool b = pop(stack);
            const bool a = pop(stack);
            last = op.Kind == kAnd ? (a && b) : op.Kind == kOr ? (a || b) : (a && !b);
        }
        stack.push_back(last);
    }
    return last;
}

int ExpressionMatchLevel(const TDescendantParser& parser, std::string_view expressionSetting,
                         std::string_view pageText, int entryMatchLevel) {
    // A blank expression filters nothing, like an empty one.
    if (Trim(expressionSetting).empty())
        return 0;
    TTokenList words;
    words.Tokenize(DecodeEntities(pageText), kExpressionDelimiters);
    // A failing page gets max(entryMatchLevel, 0) + 1, saturating so the addition cannot overflow:
    // -5 gives 1, 3 gives 4, INT_MAX stays INT_MAX.
    if (parser.Evaluate(words))
        return 0;
    // A failing page is always above 0, whatever a script stored in its entry.
    return entryMatchLevel < INT_MAX ? std::max(entryMatchLevel, 0) + 1 : INT_MAX;
}

}  // namespace Text
