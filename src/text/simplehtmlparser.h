#pragma once
// TSimpleHTMLParser: the minimal tokenizer the page scan walks a downloaded page with.
// It knows no element names and builds no tree; comments, scripts and quoted attribute
// values get no special treatment and entities are not decoded. A token is a run of text,
// a carriage return where a token begins, or a tag: everything between "<" and the next
// ">" (or the end of the text).
//
// The parser keeps its own copy of the HTML, so the caller's buffer may go away. A zero
// byte ends the text. Reading all tokens costs one pass over the text.

#include <cstdint>
#include <string>
#include <string_view>

namespace Text {

class TSimpleHTMLParser {
public:
    enum : std::uint8_t {
        kEnd = 0,        // no more tokens; Next keeps returning this
        kText = 1,       // a run of text up to the next "<"
        kLineBreak = 2,  // a carriage return where a token begins
        kTag = 3,        // the text between "<" and ">"
    };

    // Takes a copy of `html` and reads its first token.
    explicit TSimpleHTMLParser(std::string_view html);

    // Reads the following token.
    void Next();

    std::uint8_t Kind() const { return m_kind; }
    // The text of the current token; empty for kEnd and kLineBreak.
    const std::string& Text() const { return m_text; }

    // True for a tag whose text equals `name` ignoring letter case, or begins with `name`
    // exactly as given: "br" and "BR CLEAR=ALL" are tags "BR", "br clear=all" is not.
    bool IsTag(std::string_view name) const;

private:
    size_t findFrom(char c) const;

    std::string m_html;          // the page, cut at its first zero byte
    size_t m_pos = 0;            // where the next token begins
    std::uint8_t m_kind = kEnd;  // kind of the current token
    std::string m_text;          // text of the current token
};

}  // namespace Text
