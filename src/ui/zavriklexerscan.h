#pragma once
// The line scanner behind the editor's ZavrikScript colouring and folding. Plain C++ on
// the bytes of one line (UTF-8 as the editor holds it, or Windows-1252: bytes from 0x80
// up are letters either way), so the colouring of a line never depends on the lines
// around it. A string that is not closed ends with its line; so does a comment.

#include <string_view>
#include <vector>

namespace ZavrikLexing {

// The style numbers the editor knows; they are QScintilla style numbers too.
enum Style : int {
    kDefault = 0,  // names, operators, blanks
    kComment = 1,  // ' to the end of the line, or a Rem statement
    kKeyword = 2,  // a reserved word of the language
    kString = 3,   // "..." with "" inside
    kNumber = 4,   // 12, 1.5, 1E3, &HFF, &O17, and #date# literals
};
inline constexpr int kStyleCount = 5;

// One run of bytes [start, start + length) of a line in one style. Runs cover the line
// without gaps, in order.
struct StyleRun {
    int start;   // offset in the line
    int length;  // bytes, at least 1
    Style style;
};

// The styled runs of one line (without its line end).
std::vector<StyleRun> styleLine(std::string_view line);

// How a line changes the depth of nested blocks (Sub, Function, If ... Then with nothing
// after Then, For, Do, While, Select Case, With and their ends).
struct BlockChange {
    int opened = 0;  // blocks opened on the line
    int closed = 0;  // blocks closed on the line, counted before the openings
};
BlockChange blockChange(std::string_view line);

// True when `word` is a reserved word (letter case ignored).
bool isKeyword(std::string_view word);

}  // namespace ZavrikLexing
