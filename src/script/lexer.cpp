/*
 * Turns script text into a flat token vector in one forward scan. run() calls step() until the
 * text is used up. step() dispatches on the current byte to the word, number, radix, string, date
 * or symbol readers, and each reader advances m_pos and appends through push(). Line ends and
 * colons become EndOfStatement tokens through endStatement(), which drops repeated line ends so
 * blank lines add nothing. m_space records whether whitespace or a line start came before the next
 * token: push() copies it into spaceBefore and clears it, and afterOperand() reads it. The final
 * token is always EndOfFile.
 */
#include "script/lexer.h"

#include <cctype>
#include <cmath>

#include "script/convert.h"
#include "script/errors.h"

namespace Script {

namespace {

// Bytes 0xC0 and above count as letters, so accented Windows-1252 letters can start and continue
// names; taking unsigned char keeps the value valid for std::isalpha.
bool isWordStart(unsigned char c) {
    return std::isalpha(c) || c == '_' || c >= 0xC0;
}
bool isWordChar(unsigned char c) {
    return std::isalnum(c) || c == '_' || c >= 0xC0;
}

std::string lowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = char(lowerAnsi(static_cast<unsigned char>(c)));
    return out;
}

class Lexer {
public:
    explicit Lexer(std::string_view src) : m_src(src) {}

    std::vector<Token> run() {
        if (m_src.size() > kMaxSourceBytes)
            throw CompileError(1, "Script file is too large");
        while (m_pos < m_src.size())
            step();
        endStatement(false);
        Token eof;
        eof.kind = TokenKind::EndOfFile;
        eof.line = m_line;
        m_tokens.push_back(std::move(eof));
        return std::move(m_tokens);
    }

private:
    // Returns '\0' past the end, so lookahead never reads out of bounds; step() only runs while
    // m_pos is inside the text, so a '\0' it sees there is a real NUL byte.
    char peek(size_t ahead = 0) const {
        return m_pos + ahead < m_src.size() ? m_src[m_pos + ahead] : '\0';
    }
    // True before the first token and right after a statement end; it drops blank lines and lets
    // Rem count as a comment only as a statement's first word.
    bool atStatementStart() const {
        return m_tokens.empty() || m_tokens.back().kind == TokenKind::EndOfStatement;
    }

    // CRLF is consumed as one break, so a Windows line end advances m_line once; the statement end
    // is recorded with the line it closes, before m_line is incremented.
    void newLine() {
        char c = m_src[m_pos++];
        if (c == '\r' && peek() == '\n')
            ++m_pos;
        endStatement(false);
        ++m_line;
        m_space = true;
    }

    // A colon always emits a token, so '::' gives empty statements that the parser's skipEnds
    // absorbs, while a line end right after a statement end adds nothing. Example: 'a', three line
    // ends, 'b' yields a, EOS, b.
    void endStatement(bool colon) {
        if (atStatementStart() && !colon)
            return;  // blank lines add nothing
        Token t;
        t.kind = TokenKind::EndOfStatement;
        t.line = m_line;
        t.colon = colon;
        t.text = colon ? ":" : "\n";
        m_tokens.push_back(std::move(t));
    }

    // Stops before the line end so newLine() still emits the statement end that follows a comment;
    // a NUL inside a comment is still rejected.
    void skipToLineEnd() {
        while (m_pos < m_src.size() && m_src[m_pos] != '\r' && m_src[m_pos] != '\n') {
            if (m_src[m_pos] == '\0')
                throw CompileError(m_line, "Invalid character");
            ++m_pos;
        }
    }

    // " _" followed by only blanks up to the line end joins the next line.
    bool continuation() {
        size_t p = m_pos + 1;
        while (p < m_src.size() && (m_src[p] == ' ' || m_src[p] == '\t'))
            ++p;
        if (p < m_src.size() && m_src[p] != '\r' && m_src[p] != '\n')
            return false;
        // The whitespace test comes after the scan: '_' must follow a blank, so in 'x=_' it is not
        // a continuation, and step() goes on to read the '_' as a one-character word.
        if (!m_space)
            return false;
        // Skips the blanks and exactly one line end (CRLF as one) without emitting a statement
        // end, so the next line's tokens join this statement; at end of text only the blanks are
        // consumed.
        m_pos = p;
        if (m_pos < m_src.size()) {
            char c = m_src[m_pos++];
            if (c == '\r' && peek() == '\n')
                ++m_pos;
            ++m_line;
        }
        // The joint counts as whitespace, so in 'Foo _' followed by '(x)' on the next line the '('
        // still has spaceBefore set.
        m_space = true;
        return true;
    }

    // The order of the tests matters. Continuation comes before words because '_' is also a word
    // start. Numbers come before symbols so that '.5' is a number only where it cannot be member
    // access: 'x.5' gives x, '.', 5, while 'x .5' gives x and 0.5.
    void step() {
        unsigned char c = static_cast<unsigned char>(peek());
        if (c == '\0')
            throw CompileError(m_line, "Invalid character");
        if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
            ++m_pos;
            m_space = true;
            return;
        }
        if (c == '\r' || c == '\n')
            return newLine();
        if (c == '\'')
            return skipToLineEnd();
        if (c == '_' && !isWordChar(static_cast<unsigned char>(peek(1))) && continuation())
            return;
        if (c == ':') {
            ++m_pos;
            endStatement(true);
            m_space = true;
            return;
        }
        if (isWordStart(c))
            return word();
        if (std::isdigit(c) ||
            (c == '.' && std::isdigit(static_cast<unsigned char>(peek(1))) && !afterOperand())) {
            return number();
        }
        // The prefix counts only when a hex digit follows it; otherwise '&' is the concatenation
        // symbol, so 'a &h' lexes as a, '&', h.
        if (c == '&' && (peek(1) == 'H' || peek(1) == 'h' || peek(1) == 'O' || peek(1) == 'o') &&
            std::isxdigit(static_cast<unsigned char>(peek(2)))) {
            return radixNumber();
        }
        if (c == '"')
            return stringLiteral();
        // '#' opens a date literal only where no operand has just ended; after an operand it
        // becomes a Symbol token.
        if (c == '#' && !afterOperand())
            return dateLiteral();
        symbol();
    }

    // True when the previous token ends an operand, so "." is member access, "#" not a date.
    bool afterOperand() const {
        // Whitespace before the current byte means no operand is attached to it, so the decision
        // depends on spacing as well as on the previous token's kind.
        if (m_tokens.empty() || m_space)
            return false;
        const Token& t = m_tokens.back();
        return t.kind == TokenKind::Word || t.kind == TokenKind::Number ||
               t.kind == TokenKind::String || (t.kind == TokenKind::Symbol && t.text == ")");
    }

    // The token text is the exact source slice from start to m_pos, so a reader must move m_pos
    // over the token before calling this. Suffixes consumed afterwards (a number's '#', '!', '%'
    // or '&', a word's '$') stay out of the text. The returned reference is only valid until the
    // next push.
    Token& push(TokenKind kind, size_t start) {
        Token t;
        t.kind = kind;
        t.text = std::string(m_src.substr(start, m_pos - start));
        t.line = m_line;
        t.spaceBefore = m_space;
        m_space = false;
        m_tokens.push_back(std::move(t));
        return m_tokens.back();
    }

    // Rem is a comment only as a statement's first word; anywhere else it becomes an ordinary
    // Word, which the parser treats as reserved.
    void word() {
        size_t start = m_pos;
        while (isWordChar(static_cast<unsigned char>(peek())))
            ++m_pos;
        std::string lower = lowerCase(m_src.substr(start, m_pos - start));
        if (lower == "rem" && atStatementStart()) {
            skipToLineEnd();
            return;
        }
        Token& t = push(TokenKind::Word, start);
        t.lower = std::move(lower);
        // Left$, Mid$, Chr$, ...: the same function as without the "$".
        if (peek() == '$')
            ++m_pos;
    }

    // Reads digits, an optional fraction and an E or D exponent, then picks the type. A trailing
    // '.' not followed by a letter is taken, so '1.' is a Double, while in '1.Foo' the '.' is left
    // as a member-access symbol.
    void number() {
        size_t start = m_pos;
        while (std::isdigit(static_cast<unsigned char>(peek())))
            ++m_pos;
        bool isFloat = false;
        if (peek() == '.' && std::isdigit(static_cast<unsigned char>(peek(1)))) {
            isFloat = true;
            ++m_pos;
            while (std::isdigit(static_cast<unsigned char>(peek())))
                ++m_pos;
        } else if (peek() == '.' && !isWordStart(static_cast<unsigned char>(peek(1)))) {
            isFloat = true;
            ++m_pos;
        }
        // The exponent is taken only when a digit follows, after an optional sign, so '1e' lexes
        // as 1 and then the word e; the += 2 skips the letter and the sign or first digit.
        if ((peek() == 'E' || peek() == 'e' || peek() == 'D' || peek() == 'd') &&
            (std::isdigit(static_cast<unsigned char>(peek(1))) ||
             ((peek(1) == '+' || peek(1) == '-') &&
              std::isdigit(static_cast<unsigned char>(peek(2)))))) {
            isFloat = true;
            m_pos += 2;
            while (std::isdigit(static_cast<unsigned char>(peek())))
                ++m_pos;
        }
        double d = 0;
        if (!parseNumber(m_src.substr(start, m_pos - start), d)) {
            throw CompileError(m_line, "Invalid number");
        }
        // The suffix is looked at before push() so the token text excludes it, then consumed: '#'
        // and '!' force Double, '%' keeps the normal sizing, and '&' rules out Integer.
        char sfx = peek();
        Token& t = push(TokenKind::Number, start);
        if (sfx == '#' || sfx == '!') {
            ++m_pos;
            isFloat = true;
        } else if (sfx == '%' || sfx == '&') {
            ++m_pos;
        }
        // Whole numbers get the narrowest type that holds them: 100 is Integer, 40000 is Long,
        // 3000000000 is Double, and 100& is Long. The literal is never negative here because '-'
        // is a separate symbol.
        if (!isFloat && d <= 32767 && sfx != '&')
            t.literal = Value::integer(int16_t(d));
        else if (!isFloat && d <= 2147483647.0)
            t.literal = Value::lng(int32_t(d));
        else
            t.literal = Value::dbl(d);
    }

    // Skips the two-character prefix and reads hex digits. The whole text, prefix included, goes
    // to parseNumber.
    void radixNumber() {
        size_t start = m_pos;
        m_pos += 2;
        while (std::isxdigit(static_cast<unsigned char>(peek())))
            ++m_pos;
        double d = 0;
        if (!parseNumber(m_src.substr(start, m_pos - start), d)) {
            throw CompileError(m_line, "Invalid number");
        }
        bool longSuffix = peek() == '&';
        Token& t = push(TokenKind::Number, start);
        if (longSuffix)
            ++m_pos;
        // The Integer range is checked on both sides; anything outside it, or any literal with the
        // '&' suffix, becomes Long through int32_t.
        if (d >= -32768 && d <= 32767 && !longSuffix)
            t.literal = Value::integer(int16_t(d));
        else
            t.literal = Value::lng(int32_t(d));
    }

    // A doubled quote inside the literal stands for one quote character. A line end or the end of
    // the text before the closing quote is an error, so strings never span lines.
    void stringLiteral() {
        size_t start = m_pos++;
        std::string text;
        for (;;) {
            if (m_pos >= m_src.size() || peek() == '\r' || peek() == '\n') {
                throw CompileError(m_line, "Unterminated string");
            }
            char c = m_src[m_pos++];
            if (c == '\0')
                throw CompileError(m_line, "Invalid character");
            if (c == '"') {
                if (peek() != '"')
                    break;
                ++m_pos;
            }
            text += c;
        }
        Token& t = push(TokenKind::String, start);
        t.literal = Value::str(std::move(text));
    }

    // The closing '#' must be on the same line. Only the text between the delimiters goes to
    // parseDate, while the token text keeps both '#'.
    void dateLiteral() {
        size_t start = m_pos++;
        size_t close = m_src.find('#', m_pos);
        size_t eol = m_src.find_first_of("\r\n", m_pos);
        if (close == std::string_view::npos || close > eol) {
            throw CompileError(m_line, "Invalid date literal");
        }
        double d = 0;
        if (!parseDate(m_src.substr(m_pos, close - m_pos), d)) {
            throw CompileError(m_line, "Invalid date literal");
        }
        m_pos = close + 1;
        Token& t = push(TokenKind::Date, start);
        t.literal = Value::date(d);
    }

    // <>, <= and >= are joined greedily, so the parser compares whole symbol texts. Any byte
    // outside kSymbols, such as '?', is a compile error naming that character.
    void symbol() {
        size_t start = m_pos;
        char c = m_src[m_pos++];
        if ((c == '<' && (peek() == '>' || peek() == '=')) || (c == '>' && peek() == '=')) {
            ++m_pos;
        }
        static const std::string_view kSymbols = "+-*/\\^&=<>(),.;:#";
        if (kSymbols.find(c) == std::string_view::npos) {
            throw CompileError(m_line, std::string("Invalid character '") + c + "'");
        }
        push(TokenKind::Symbol, start);
    }

    std::string_view m_src;
    // Byte offset of the next unread character in m_src.
    size_t m_pos = 0;
    // 1-based; it advances on each line end and on each continuation.
    int m_line = 1;
    // Starts true because the start of the text counts as a line start.
    bool m_space = true;
    std::vector<Token> m_tokens;
};

}  // namespace

// Each call uses a fresh Lexer; a CompileError carries the line where scanning stopped.
std::vector<Token> tokenize(std::string_view source) {
    return Lexer(source).run();
}

}  // namespace Script
