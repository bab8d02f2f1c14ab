// Wildcard matching: the text before the first zero byte is the pattern, the rest the
// text. Patterns over 127 characters with a wildcard raise EWildCard; that is an
// expected outcome. A match must agree with a plain reference matcher.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/ansi.h"
#include "text/wildmatcher.h"

namespace {

// Dynamic programming over (pattern, text) prefixes: slow but obviously right.
bool reference(std::string_view p, std::string_view t) {
    std::vector<std::vector<char>> ok(p.size() + 1, std::vector<char>(t.size() + 1, 0));
    ok[0][0] = 1;
    for (size_t i = 1; i <= p.size(); ++i) {
        for (size_t j = 0; j <= t.size(); ++j) {
            if (p[i - 1] == '*') {
                ok[i][j] = ok[i - 1][j] || (j > 0 && ok[i][j - 1]);
            } else if (j > 0) {
                ok[i][j] = ok[i - 1][j - 1] && (p[i - 1] == '?' || p[i - 1] == t[j - 1]);
            }
        }
    }
    return ok[p.size()][t.size()];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t zero = input.find('\0');
    const std::string_view pattern = input.substr(0, zero);
    const std::string_view text = zero == std::string_view::npos ? "" : input.substr(zero + 1);
    if (text.size() > 4096)
        return 0;  // keeps the reference matcher quick

    for (bool caseSensitive : {false, true}) {
        bool matched;
        try {
            matched = Text::MatchesMask(pattern, text, caseSensitive);
        } catch (const Text::EWildCard&) {
            if (Text::Trim(pattern).size() <= 127)
                __builtin_trap();
            continue;
        }
        std::string p = Text::Trim(pattern), t = Text::Trim(text);
        if (!caseSensitive) {
            p = Text::toUpperAnsi(p);
            t = Text::toUpperAnsi(t);
        }
        if (p.size() <= 127 && matched != reference(p, t))
            __builtin_trap();
    }
    return 0;
}
