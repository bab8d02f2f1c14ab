/*
 * Repairs one e-mail candidate without any shared state: SmartFix maps each byte through the
 * accent table and hands the result to tidyDots. FixSegments lower-cases and trims the candidate,
 * drops matching segments and then relies on the same tidyDots to clean up the dots left behind.
 */
#include "text/smartfixer.h"

#include <array>

#include "text/ansi.h"
#include "text/wildmatcher.h"

namespace Text {
namespace {

// Identity for every byte except the listed ranges; for example, 233 maps to 'e'. Code 215 is
// skipped and keeps its own value.
struct AccentTable {
    std::array<char, 256> map{};

    AccentTable() {
        for (int c = 0; c < 256; ++c)
            map[c] = static_cast<char>(c);
        auto range = [this](int from, int to, char plain) {
            for (int c = from; c <= to; ++c)
                map[c] = plain;
        };
        range(192, 198, 'A');
        range(199, 199, 'C');
        range(200, 203, 'E');
        range(204, 207, 'I');
        range(208, 208, 'D');
        range(209, 209, 'N');
        range(210, 214, 'O');
        range(216, 216, 'O');
        range(217, 220, 'U');
        range(221, 221, 'Y');
        range(224, 230, 'a');
        range(231, 231, 'c');
        range(232, 235, 'e');
        range(236, 239, 'i');
        range(240, 240, 'o');  // small eth, as the fixer has always read it
        range(241, 241, 'n');
        range(242, 246, 'o');
        range(249, 252, 'u');
        range(253, 253, 'y');
        range(255, 255, 'y');
        range(138, 138, 'S');
        range(154, 154, 's');
        range(159, 159, 'Y');
    }
};

void eraseFirst(std::string& s, std::string_view pair, size_t dotOffset) {
    const size_t at = s.find(pair);
    if (at != std::string::npos)
        s.erase(at + dotOffset, 1);
}

bool isSeparator(char c) {
    return c == '.' || c == '@';
}

}  // namespace

char plainLetter(char c) {
    // Built once, on the first call.
    static const AccentTable table;
    return table.map[static_cast<unsigned char>(c)];
}

std::string tidyDots(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (c != '.' || out.empty() || out.back() != '.')
            out.push_back(c);
    }
    if (!out.empty() && out.front() == '.')
        out.erase(0, 1);
    if (!out.empty() && out.back() == '.')
        out.pop_back();
    eraseFirst(out, ".@", 0);
    eraseFirst(out, "@.", 1);
    return out;
}

std::string SmartFix(std::string_view candidate) {
    std::string plain(candidate);
    for (char& c : plain)
        c = plainLetter(c);
    return tidyDots(plain);
}

std::string FixSegments(std::string_view candidate,
                        const std::vector<std::string>& segmentPatterns) {
    const std::string text = toLowerAnsi(Trim(candidate));
    std::string result;
    size_t start = 0;
    for (size_t k = 0; k < text.size(); ++k) {
        if (!isSeparator(text[k]))
            continue;
        const std::string_view segment = std::string_view(text).substr(start, k - start);
        if (!MatchesAny(segmentPatterns, segment))
            result.append(segment);
        result.push_back(text[k]);
        start = k + 1;
    }
    // The last segment is appended untested.
    result.append(text, start);
    result = tidyDots(result);
    // Separators are always kept, so '@' is missing only when the candidate had none.
    if (result.find('@') == std::string::npos)
        result.clear();
    return result;
}

}  // namespace Text
