#pragma once
// Lexer: turns script text (Windows-1252, any line ending) into tokens. Words keep the
// user's spelling and carry a lower-case copy for comparison; keywords are not told
// apart here, the parser decides. Statement ends (line ends and ":") are tokens of their
// own; " _" line continuations, comments and `Rem` lines never reach the parser.

#include <string>
#include <string_view>
#include <vector>

#include "script/value.h"

namespace Script {

enum class TokenKind : uint8_t {
    Word,            // name or keyword
    Number,          // literal, value in `literal`
    String,          // literal, value in `literal`
    Date,            // #...# literal, value in `literal`
    Symbol,          // operator or punctuation, in `text`
    EndOfStatement,  // line end or ":"
    EndOfFile,
};

struct Token {
    TokenKind kind = TokenKind::EndOfFile;
    std::string text;          // as written (the symbol for Symbol)
    std::string lower;         // lower-case text for Word
    Value literal;             // Number, String, Date
    int line = 0;              // 1-based
    bool spaceBefore = false;  // whitespace (or line start) before the token
    bool colon = false;        // an EndOfStatement that is ":" rather than a line end
};

constexpr size_t kMaxSourceBytes = 16u << 20;

// Throws CompileError for text that is not a script: NUL bytes, over kMaxSourceBytes,
// unterminated strings or dates, characters that start no token.
std::vector<Token> tokenize(std::string_view source);

}  // namespace Script
