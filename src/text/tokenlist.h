#pragma once
// TTokenList: the distinct words of one page, for the expression filter. Built by
// Tokenize, read by TDescendantParser::Evaluate; lives for one evaluation.

#include <string>
#include <string_view>
#include <vector>

namespace Text {

// The delimiters of the expression filter (32 characters): tab, line feed, carriage
// return, space, ! " # $ % & ' ( ) * + - . / ; < = > ? @ [ \ ] ^ _ { } ~.
// Comma, colon, "|", grave accent, digits, letters and codes from 128 up are word
// characters, so "end," and "12:30" are single words and "e-mail" is "E" and "MAIL".
inline constexpr std::string_view kExpressionDelimiters = "\t\n\r !\"#$%&'()*+-./;<=>?@[\\]^_{}~";

class TTokenList {
public:
    static constexpr size_t kMaxWord = 255;  // longer words are cut to this

    // Adds the words of `text`: runs of characters not in `delimiters`, in ANSI upper
    // case, cut to kMaxWord characters; a word already held is not added again.
    void Tokenize(std::string_view text, std::string_view delimiters);

    // True when the list holds `word`, letter case ignored.
    bool Contains(std::string_view word) const;

    // True when some word matches the wildcard `pattern` ("*" and "?", letter case
    // ignored). Throws EWildCard when the pattern is longer than 127 characters.
    bool ContainsMatch(std::string_view pattern) const;

    size_t Count() const { return m_words.size(); }
    // The words, in upper case, sorted by compareTextAnsi.
    const std::vector<std::string>& Words() const { return m_words; }

private:
    std::vector<std::string> m_words;  // sorted, distinct, upper case
};

}  // namespace Text
