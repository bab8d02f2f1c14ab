#include "text/mailparser.h"

#include <cstdint>

namespace Text {
namespace {

bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
bool isLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isEscapable(unsigned char c) {
    return c >= 48 && c <= 127;
}

bool isAtom(unsigned char c) {
    return isDigit(c) || isLetter(c) || c == '+' || c == '-' || c == '=' || c == '?' ||
           (c >= '^' && c <= '`') || (c >= '{' && c <= '~');
}

bool isQuotable(unsigned char c) {
    return (c >= 48 && c <= 91) || (c >= 93 && c <= 127);
}

// A cursor over the address; every look at a character checks the end first.
class Reader {
public:
    explicit Reader(std::string_view s) : m_s(s) {}

    bool atEnd() const { return m_pos >= m_s.size(); }
    unsigned char peek(size_t ahead = 0) const {
        return m_pos + ahead < m_s.size() ? static_cast<unsigned char>(m_s[m_pos + ahead]) : 0;
    }
    bool has(size_t count) const { return m_pos + count <= m_s.size(); }
    // Consumes `count` characters; true, so that a rule can end with it.
    bool skip(size_t count = 1) {
        m_pos += count;
        return true;
    }
    bool take(char c) {
        if (atEnd() || m_s[m_pos] != c)
            return false;
        ++m_pos;
        return true;
    }

    // address -> local "@" domain
    bool address() { return local() && take('@') && domain() && atEnd(); }

private:
    // local -> dotted | quotedString, the quoted form read from where the dotted one stopped
    bool local() { return dotted() || quotedString(); }

    // dotted -> word { "." word }
    bool dotted() {
        if (!word())
            return false;
        while (take('.')) {
            if (!word())
                return false;
        }
        return true;
    }

    // word -> wordchar { wordchar }
    bool word() {
        if (!wordChar())
            return false;
        while (wordChar()) {
        }
        return true;
    }

    // wordchar -> atom | "\" c
    bool wordChar() {
        if (!atEnd() && isAtom(peek()))
            return skip();
        return escaped();
    }

    bool escaped() {
        if (has(2) && peek() == '\\' && isEscapable(peek(1)))
            return skip(2);
        return false;
    }

    // quotedString -> '"' qchar { qchar } '"'
    bool quotedString() {
        if (!take('"') || !quotedChar())
            return false;
        while (quotedChar()) {
        }
        return take('"');
    }

    bool quotedChar() {
        if (!atEnd() && isQuotable(peek()))
            return skip();
        return escaped();
    }

    // domain -> element { "." element }
    bool domain() {
        if (!element())
            return false;
        while (take('.')) {
            if (!element())
                return false;
        }
        return true;
    }

    // element -> "#" digits | "[" d.d.d.d "]" | name
    bool element() {
        if (take('#'))
            return digits(1, SIZE_MAX);
        if (take('['))
            return literal();
        return name();
    }

    bool literal() {
        for (int group = 0; group < 4; ++group) {
            if (group > 0 && !take('.'))
                return false;
            if (!digits(1, 3))
                return false;
        }
        return take(']');
    }

    bool digits(size_t least, size_t most) {
        size_t n = 0;
        for (; n < most && !atEnd() && isDigit(peek()); ++n)
            skip();
        return n >= least;
    }

    // name -> letter (letter | digit | "-")+, the last one a letter or digit
    bool name() {
        if (atEnd() || !isLetter(peek()))
            return false;
        skip();
        unsigned char last = 0;
        while (!atEnd() && (isLetter(peek()) || isDigit(peek()) || peek() == '-')) {
            last = peek();
            skip();
        }
        return last != 0 && last != '-';
    }

    std::string_view m_s;
    size_t m_pos = 0;
};

}  // namespace

bool TMailParser::isValid(std::string_view address) const {
    return Reader(address).address();
}

void TMailParser::Validate(std::string_view address) const {
    if (!isValid(address))
        throw EInvalidEmail();
}

}  // namespace Text
