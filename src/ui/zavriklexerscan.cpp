/*
 * Splits one line into tokens with LineScanner and uses them two ways. styleLine turns the tokens
 * into gap-free StyleRuns, filling the space between tokens with kDefault. blockChange groups the
 * tokens into statements separated by colons and adds up each statement's change in block depth.
 * isKeyword does a binary search of the sorted keyword table. No state is kept between calls.
 */
#include "ui/zavriklexerscan.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace ZavrikLexing {

namespace {

// The reserved words, lower case and sorted for binary search. Ordinary names the hooks
// use (Text, Name, Level, Url, Page, Mail, Domain) are deliberately absent.
constexpr std::array<std::string_view, 71> kKeywords = {
    "and",      "as",     "boolean",   "byref",  "byval",  "call",     "case",   "const",
    "date",     "dim",    "do",        "double", "each",   "else",     "elseif", "empty",
    "end",      "eqv",    "erase",     "error",  "exit",   "explicit", "false",  "for",
    "function", "goto",   "if",        "imp",    "in",     "integer",  "is",     "let",
    "like",     "long",   "loop",      "me",     "mod",    "new",      "next",   "not",
    "nothing",  "null",   "object",    "on",     "option", "optional", "or",     "preserve",
    "private",  "public", "randomize", "redim",  "rem",    "resume",   "select", "set",
    "single",   "static", "step",      "stop",   "string", "sub",      "then",   "to",
    "true",     "until",  "variant",   "wend",   "while",  "with",     "xor",
};
// The build fails if a keyword is inserted out of order; without this, lookups would quietly miss
// words.
static_assert(std::is_sorted(kKeywords.begin(), kKeywords.end()), "binary search needs order");

bool isLetter(unsigned char c) {
    // Bytes from 0x80 up count as letters, so a multi-byte UTF-8 name scans as one word. Callers
    // pass unsigned char, which keeps std::isalpha defined for those bytes.
    return std::isalpha(c) || c >= 0x80;
}

bool isNameChar(unsigned char c) {
    return isLetter(c) || std::isdigit(c) || c == '_';
}

bool isTypeSuffix(char c) {
    return c == '$' || c == '%' || c == '&' || c == '!' || c == '#' || c == '@';
}

std::string lower(std::string_view word) {
    std::string out(word);
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The line cut into words, strings, numbers and single characters; comments end it.
struct Token {
    int start;
    int length;
    Style style;
    bool name;  // a word (keyword or identifier)
};

class LineScanner {
public:
    explicit LineScanner(std::string_view line) : m_line(line) {}

    std::vector<Token> scan() {
        // True at the start of the line, so a leading Rem is a comment.
        bool statementStart = true;
        while (m_pos < size()) {
            const unsigned char c = at(m_pos);
            // Blanks produce no token; styleLine later fills the gap with kDefault.
            if (c == ' ' || c == '\t') {
                ++m_pos;
                continue;
            }
            const int start = m_pos;
            if (c == '\'') {
                push(start, size(), kComment, false);
                break;
            }
            if (c == '"') {
                scanString();
                push(start, m_pos, kString, false);
            } else if (std::isdigit(c) || (c == '.' && std::isdigit(at(m_pos + 1)))) {
                scanNumber();
                push(start, m_pos, kNumber, false);
            } else if (c == '&' && isRadixPrefix()) {
                scanRadixNumber();
                push(start, m_pos, kNumber, false);
            } else if (c == '#' && scanDate()) {
                push(start, m_pos, kNumber, false);
            } else if (isLetter(c)) {
                scanName();
                const std::string_view word = m_line.substr(start, m_pos - start);
                // Rem is a comment only at a statement start and only when followed by a blank or
                // the end of the line. "Remark" scans as one longer word, and "Rem:" is not a
                // comment.
                if (statementStart && lower(word) == "rem" &&
                    (m_pos >= size() || at(m_pos) == ' ' || at(m_pos) == '\t')) {
                    push(start, size(), kComment, false);
                    break;
                }
                const std::string_view bare =
                    isTypeSuffix(word.back()) ? word.substr(0, word.size() - 1) : word;
                // Only a word without a type suffix can be a keyword, so "String$" is styled as a
                // name.
                push(start, m_pos,
                     isKeyword(bare) && bare.size() == word.size() ? kKeyword : kDefault, true);
            } else {
                // Any other byte, ':' included, becomes its own one-character token; statementsOf
                // splits on these ':' tokens.
                ++m_pos;
                push(start, m_pos, kDefault, false);
            }
            // Rem is a statement: after ":", Then or Else a new one begins.
            const std::string word = lower(m_line.substr(start, m_pos - start));
            // Worked through "If x Then Rem note": the Then token sets statementStart, so Rem
            // turns the rest of the line into a comment. Blanks skip this step because of the
            // continue, so they leave the flag as it was.
            statementStart = word == ":" || word == "then" || word == "else";
        }
        // m_tokens is moved out, so each scanner is used once.
        return std::move(m_tokens);
    }

private:
    int size() const { return int(m_line.size()); }
    // Past the end this returns 0, which fails every character test, so lookahead needs no bounds
    // checks.
    unsigned char at(int i) const { return i < size() ? static_cast<unsigned char>(m_line[i]) : 0; }

    void push(int start, int end, Style style, bool name) {
        m_tokens.push_back({start, end - start, style, name});
        m_pos = end;
    }

    // "..." with "" standing for one quote; an open string runs to the end of the line.
    void scanString() {
        ++m_pos;
        while (m_pos < size()) {
            if (at(m_pos) == '"') {
                // A doubled quote stays inside the string.
                if (at(m_pos + 1) == '"') {
                    m_pos += 2;
                    continue;
                }
                ++m_pos;
                return;
            }
            ++m_pos;
        }
    }

    // digits [. digits] [E [+|-] digits] [type suffix]
    void scanNumber() {
        // Digits and dots are taken greedily, so "1.2.3" is a single number.
        while (std::isdigit(at(m_pos)) || at(m_pos) == '.')
            ++m_pos;
        if ((at(m_pos) == 'e' || at(m_pos) == 'E') &&
            (std::isdigit(at(m_pos + 1)) ||
             ((at(m_pos + 1) == '+' || at(m_pos + 1) == '-') && std::isdigit(at(m_pos + 2))))) {
            // Skips the E and the sign or first digit; the loop takes the rest of the exponent.
            m_pos += 2;
            while (std::isdigit(at(m_pos)))
                ++m_pos;
        }
        // A suffix counts only when no name character follows it, and '$' is never a number
        // suffix.
        if (isTypeSuffix(char(at(m_pos))) && !isNameChar(at(m_pos + 1)) && at(m_pos) != '$')
            ++m_pos;
    }

    bool isRadixPrefix() const {
        const unsigned char kind = at(m_pos + 1);
        // A hex digit is required after &O as well as after &H.
        return (kind == 'h' || kind == 'H' || kind == 'o' || kind == 'O') &&
               std::isxdigit(at(m_pos + 2));
    }

    // &H hex digits or &O octal digits, with an optional & or % suffix.
    void scanRadixNumber() {
        m_pos += 2;
        while (std::isxdigit(at(m_pos)))
            ++m_pos;
        if (at(m_pos) == '&' || at(m_pos) == '%')
            ++m_pos;
    }

    // #2026-12-12#, #12/31/2026 10:00 PM#: only digits, separators, blanks and AM/PM
    // between the marks, so a "#" suffix or a stray "#" is not taken for a date.
    bool scanDate() {
        int end = m_pos + 1;
        // A digit must follow '#' at once, so "#If" and a bare '#' are not dates.
        if (!std::isdigit(at(end)))
            return false;
        while (end < size() && at(end) != '#') {
            const unsigned char c = at(end);
            if (!std::isdigit(c) && c != '-' && c != '/' && c != ':' && c != ' ' && c != '.' &&
                std::toupper(c) != 'A' && std::toupper(c) != 'P' && std::toupper(c) != 'M')
                return false;
            ++end;
        }
        // With no closing '#' on the line, the text is not a date.
        if (end >= size())
            return false;
        m_pos = end + 1;
        return true;
    }

    void scanName() {
        while (isNameChar(at(m_pos)))
            ++m_pos;
        // The suffix is kept off when a quote follows, so in x&"text" the '&' stays an operator.
        // In a&b it stays an operator too, because b is a name character.
        if (isTypeSuffix(char(at(m_pos))) && !isNameChar(at(m_pos + 1)) && at(m_pos + 1) != '"')
            ++m_pos;
    }

    std::string_view m_line;
    int m_pos = 0;
    std::vector<Token> m_tokens;
};

// The tokens of one statement, lower case; comments left out.
struct Statement {
    std::vector<std::string> words;
};

std::vector<Statement> statementsOf(std::string_view line) {
    // The list starts with one empty statement, so a line without colons gives one statement and
    // an empty line gives one empty statement, which changes nothing.
    std::vector<Statement> statements(1);
    for (const Token& t : LineScanner(line).scan()) {
        if (t.style == kComment)
            break;
        const std::string_view text = line.substr(t.start, t.length);
        if (text == ":" && !t.name) {
            statements.emplace_back();
            continue;
        }
        statements.back().words.push_back(lower(text));
    }
    return statements;
}

// The change of block depth one statement makes: +1, -1, -n for "Next i, j", or 0.
int depthChange(const Statement& s) {
    const auto& w = s.words;
    if (w.empty())
        return 0;
    std::size_t first = 0;
    // Modifiers are skipped, so "Private Sub x" has head "sub"; a statement made only of modifiers
    // changes nothing.
    while (first < w.size() && (w[first] == "public" || w[first] == "private" ||
                                w[first] == "static" || w[first] == "friend"))
        ++first;
    if (first == w.size())
        return 0;
    const std::string& head = w[first];
    const std::string next = first + 1 < w.size() ? w[first + 1] : std::string();
    // "Exit Sub" and "Exit For" have head "exit" and change nothing; "Do While" opens one block,
    // not two.
    if (head == "sub" || head == "function" || head == "for" || head == "do" || head == "while" ||
        head == "with")
        return 1;
    if (head == "select")
        return next == "case" ? 1 : 0;
    if (head == "if") {
        // A block If ends its line with Then; a single-line If has a statement after it.
        return w.back() == "then" ? 1 : 0;
    }
    if (head == "end")
        return (next == "sub" || next == "function" || next == "if" || next == "select" ||
                next == "with")
                   ? -1
                   : 0;
    if (head == "loop" || head == "wend")
        return -1;
    if (head == "next")
        return -int(1 + std::count(w.begin() + first, w.end(), std::string(",")));
    return 0;
}

}  // namespace

bool isKeyword(std::string_view word) {
    // The key string outlives the binary search, so the string_view built from it stays valid.
    const std::string key = lower(word);
    return std::binary_search(kKeywords.begin(), kKeywords.end(), std::string_view(key));
}

std::vector<StyleRun> styleLine(std::string_view line) {
    std::vector<StyleRun> runs;
    // add drops empty runs and merges a run into the previous one when the style matches and the
    // two touch. For "x = 1" the result is default [0,4) followed by number [4,5).
    auto add = [&runs](int start, int length, Style style) {
        if (length <= 0)
            return;
        if (!runs.empty() && runs.back().style == style &&
            runs.back().start + runs.back().length == start) {
            runs.back().length += length;
            return;
        }
        runs.push_back({start, length, style});
    };
    int covered = 0;
    for (const Token& t : LineScanner(line).scan()) {
        add(covered, t.start - covered, kDefault);
        add(t.start, t.length, t.style);
        covered = t.start + t.length;
    }
    // Blanks after the last token become a final default run.
    add(covered, int(line.size()) - covered, kDefault);
    return runs;
}

BlockChange blockChange(std::string_view line) {
    int depth = 0;
    int lowest = 0;
    for (const Statement& s : statementsOf(line)) {
        depth += depthChange(s);
        // lowest tracks how far the running depth drops below zero.
        lowest = std::min(lowest, depth);
    }
    // closed is -lowest and opened is depth - lowest. "End If: If y Then" gives -1 then 0, so
    // closed 1 and opened 1. "For i = 1 To 2: Next i" gives +1 then 0, so both are 0.
    return BlockChange{depth - lowest, -lowest};
}

}  // namespace ZavrikLexing
