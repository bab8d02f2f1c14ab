#include "text/wildmatcher.h"

#include "text/ansi.h"

namespace Text {

void TWildMatcher::SetAnyChar(char c) {
    if (c == m_oneChar)
        throw EWildCard("AnyChar = OneChar");
    m_anyChar = c;
    prepare();
}

void TWildMatcher::SetOneChar(char c) {
    if (c == m_anyChar)
        throw EWildCard("AnyChar = OneChar");
    m_oneChar = c;
    prepare();
}

void TWildMatcher::SetCaseSensitive(bool on) {
    m_caseSensitive = on;
    prepare();
}

void TWildMatcher::SetMask(std::string_view mask) {
    if (mask.size() > kMaxMask)
        throw EWildCard("Mask length too long");
    m_mask = mask;
    prepare();
}

char TWildMatcher::fold(char c) const {
    return m_caseSensitive ? c : upperAscii(c);
}

// The prepared mask depends on all three settings, so every setter rebuilds it.
void TWildMatcher::prepare() {
    m_prepared.clear();
    for (char c : m_mask) {
        if (c == m_anyChar) {
            // "**" means the same as "*"; one star keeps the backtracking linear per star.
            if (m_prepared.empty() || m_prepared.back() != m_anyChar)
                m_prepared.push_back(c);
        } else if (c == m_oneChar) {
            m_prepared.push_back(c);
        } else {
            m_prepared.push_back(fold(c));
        }
    }
}

// Single-star backtracking: on a mismatch after a star, let the star swallow one more
// text character and retry from just after it. Only the last star is ever retried.
bool TWildMatcher::Matches(std::string_view text) const {
    const std::string& mask = m_prepared;
    const size_t m = mask.size();
    const size_t n = text.size();
    size_t i = 0, j = 0;  // mask and text positions
    bool starSeen = false;
    size_t s = 0, t = 0;  // text and mask positions just after the last star
    while (true) {
        if (i == m && j == n)
            return true;
        if (i < m && mask[i] == m_anyChar) {
            if (i + 1 == m)
                return true;
            starSeen = true;
            s = j;
            t = ++i;
        }
        if (j < n && i < m && (mask[i] == m_oneChar || mask[i] == fold(text[j]))) {
            ++i;
            ++j;
            continue;
        }
        if (!starSeen || s >= n)
            return false;
        j = ++s;
        i = t;
    }
}

bool MatchesMask(std::string_view pattern, std::string_view text, bool caseSensitive) {
    const std::string p = caseSensitive ? Trim(pattern) : toUpperAnsi(Trim(pattern));
    const std::string x = caseSensitive ? Trim(text) : toUpperAnsi(Trim(text));
    if (p.find_first_of("*?") == std::string::npos)
        return p == x;
    TWildMatcher matcher;
    matcher.SetCaseSensitive(caseSensitive);
    matcher.SetMask(p);
    return matcher.Matches(x);
}

bool MatchesAny(const std::vector<std::string>& patterns, std::string_view text) {
    for (const std::string& p : patterns) {
        if (MatchesMask(p, text))
            return true;
    }
    return false;
}

bool AcceptUrl(std::string_view url, const std::vector<std::string>& visitList,
               const std::vector<std::string>& dontVisitList) {
    if (!visitList.empty() && !MatchesAny(visitList, url))
        return false;
    return !MatchesAny(dontVisitList, url);
}

}  // namespace Text
