/*
 * Tokenizes the page lazily: the constructor reads the first token, and each Next moves m_pos past
 * exactly one token, so Kind and Text always describe the token last read.
 */
#include "text/simplehtmlparser.h"

#include "text/ansi.h"

namespace Text {

TSimpleHTMLParser::TSimpleHTMLParser(std::string_view html)
    : m_html(html.substr(0, html.find('\0'))) {
    Next();
}

size_t TSimpleHTMLParser::findFrom(char c) const {
    const size_t found = m_html.find(c, m_pos);
    return found == std::string::npos ? m_html.size() : found;
}

void TSimpleHTMLParser::Next() {
    m_text.clear();
    // Once the end is reached, m_pos no longer moves, so every further call stays at kEnd.
    if (m_pos >= m_html.size()) {
        m_kind = kEnd;
        return;
    }
    const char c = m_html[m_pos];
    if (c == '\r') {
        m_kind = kLineBreak;
        ++m_pos;
    } else if (c != '<') {
        m_kind = kText;
        const size_t end = findFrom('<');
        m_text.assign(m_html, m_pos, end - m_pos);
        m_pos = end;
    } else {
        m_kind = kTag;
        ++m_pos;
        const size_t end = findFrom('>');
        m_text.assign(m_html, m_pos, end - m_pos);
        // An unclosed tag takes the rest of the text; m_pos stays at the end, so the next call
        // reports kEnd.
        m_pos = end < m_html.size() ? end + 1 : end;
    }
}

bool TSimpleHTMLParser::IsTag(std::string_view name) const {
    if (m_kind != kTag)
        return false;
    return sameTextAnsi(m_text, name) || std::string_view(m_text).starts_with(name);
}

}  // namespace Text
