#pragma once
// Wildcard patterns: "*" matches any run of characters, "?" exactly one character.
// Used for the URL visit lists, the e-mail get and don't-get lists, the segment list and
// the wildcard terms of the expression filter.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Text {

// A wildcard setting that cannot work: "AnyChar = OneChar" or "Mask length too long".
class EWildCard : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// TWildMatcher matches texts against one mask. Callers build one per comparison (or per
// pattern when the same pattern is tried on many texts); it holds no reference to the
// strings it is given. Matching is the single-star backtracking walk: at most
// O(mask × text) steps, no recursion.
class TWildMatcher {
public:
    static constexpr size_t kMaxMask = 127;  // longer masks raise EWildCard

    char AnyChar() const { return m_anyChar; }
    char OneChar() const { return m_oneChar; }
    // Throws EWildCard("AnyChar = OneChar") when the two would become equal.
    void SetAnyChar(char c);
    void SetOneChar(char c);

    // When false (the default), the letters "a" to "z" of mask and text compare as upper case.
    bool CaseSensitive() const { return m_caseSensitive; }
    void SetCaseSensitive(bool on);

    // Throws EWildCard("Mask length too long") for more than kMaxMask characters; the
    // previous mask is kept then.
    void SetMask(std::string_view mask);
    const std::string& Mask() const { return m_mask; }

    // True when the whole text matches the mask. The end of mask and text is a position,
    // not an in-band marker byte, so every byte value (also 255) is an ordinary character.
    bool Matches(std::string_view text) const;

private:
    void prepare();
    char fold(char c) const;

    char m_anyChar = '*';
    char m_oneChar = '?';
    bool m_caseSensitive = false;
    std::string m_mask;      // as given
    std::string m_prepared;  // star runs reduced to one, folded when case-insensitive
};

// True when `text` matches `pattern`. Both are trimmed (codes up to 32) and, unless
// `caseSensitive`, compared in ANSI upper case. A pattern without "*" and "?" compares
// for equality; one with them is matched by TWildMatcher and throws EWildCard when it is
// longer than 127 characters after trimming.
bool MatchesMask(std::string_view pattern, std::string_view text, bool caseSensitive = false);

// True when any pattern of the list matches `text` (MatchesMask, letter case ignored).
bool MatchesAny(const std::vector<std::string>& patterns, std::string_view text);

// URL selection: false when `visitList` is not empty and none of its patterns matches the
// URL, or when any pattern of `dontVisitList` matches it; true otherwise. Throws EWildCard
// like MatchesMask.
bool AcceptUrl(std::string_view url, const std::vector<std::string>& visitList,
               const std::vector<std::string>& dontVisitList);

}  // namespace Text
