#include "text/tokenlist.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "text/ansi.h"
#include "text/wildmatcher.h"

namespace Text {
namespace {

bool lessText(const std::string& a, std::string_view b) {
    return compareTextAnsi(a, b) < 0;
}

std::array<bool, 256> delimiterSet(std::string_view delimiters) {
    std::array<bool, 256> set{};
    for (char c : delimiters)
        set[static_cast<unsigned char>(c)] = true;
    return set;
}

}  // namespace

// Collects the distinct words first and sorts them once: inserting into a sorted vector
// word by word would cost quadratic time on a long page, and most words of a page repeat.
void TTokenList::Tokenize(std::string_view text, std::string_view delimiters) {
    const auto isDelimiter = delimiterSet(delimiters);
    const std::string upper = toUpperAnsi(text);
    std::unordered_set<std::string_view> seen;
    const size_t before = m_words.size();
    size_t pos = 0;
    while (pos < upper.size()) {
        while (pos < upper.size() && isDelimiter[static_cast<unsigned char>(upper[pos])])
            ++pos;
        const size_t start = pos;
        while (pos < upper.size() && !isDelimiter[static_cast<unsigned char>(upper[pos])])
            ++pos;
        const std::string_view word = std::string_view(upper).substr(start, pos - start);
        if (!word.empty() && seen.insert(word.substr(0, kMaxWord)).second)
            m_words.emplace_back(word.substr(0, kMaxWord));
    }
    if (m_words.size() == before)
        return;
    // The words are upper case already, so the plain byte order is the case-insensitive
    // order of compareTextAnsi, and a cheaper one.
    std::sort(m_words.begin() + before, m_words.end());
    std::inplace_merge(m_words.begin(), m_words.begin() + before, m_words.end());
    m_words.erase(std::unique(m_words.begin(), m_words.end()), m_words.end());
}

bool TTokenList::Contains(std::string_view word) const {
    auto it = std::lower_bound(m_words.begin(), m_words.end(), word, lessText);
    return it != m_words.end() && compareTextAnsi(*it, word) == 0;
}

// The words are upper case and sorted, so only those beginning with the pattern's
// literal prefix (the part before the first wildcard) can match; they form one range.
bool TTokenList::ContainsMatch(std::string_view pattern) const {
    const std::string upper = toUpperAnsi(pattern);
    TWildMatcher matcher;
    matcher.SetMask(upper);
    const std::string prefix = upper.substr(0, upper.find_first_of("*?"));
    auto it = std::lower_bound(m_words.begin(), m_words.end(), prefix, lessText);
    for (; it != m_words.end() && it->compare(0, prefix.size(), prefix) == 0; ++it) {
        if (matcher.Matches(*it))
            return true;
    }
    return false;
}

}  // namespace Text
