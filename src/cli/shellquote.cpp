/*
 * Quotes text as one POSIX shell word. Text made only of plain characters comes back unchanged;
 * anything else is wrapped in single quotes.
 */
#include "shellquote.h"

#include <string_view>

namespace Cli {
namespace {

bool plain(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_@%+=:,./-").find(c) != std::string_view::npos;
}

}  // namespace

std::string shellQuoted(const std::string& text) {
    // An empty string always needs quoting, since only '' stays a word.
    bool needsQuotes = text.empty();
    for (const char c : text)
        needsQuotes = needsQuotes || !plain(c);
    if (!needsQuotes)
        return text;
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

}  // namespace Cli
