#include "text/emailfinder.h"

#include <array>

#include "text/ansi.h"

namespace Text {
namespace {

constexpr size_t kMaxCandidate = 255;

struct CharClasses {
    // [smartFixer][byte]
    std::array<std::array<bool, 256>, 2> local{};
    std::array<std::array<bool, 256>, 2> domain{};

    CharClasses() {
        auto range = [](std::array<bool, 256>& set, int from, int to) {
            for (int c = from; c <= to; ++c)
                set[c] = true;
        };
        for (int on = 0; on < 2; ++on) {
            auto& l = local[on];
            l['+'] = l['-'] = l['.'] = l['='] = l['?'] = true;
            range(l, '0', '9');
            range(l, 'A', 'Z');
            range(l, '^', 'z');  // ^ _ ` a..z
            range(l, '{', '~');
            auto& d = domain[on];
            d['#'] = d['-'] = d['.'] = d['['] = d[']'] = true;
            range(d, '0', '9');
            range(d, 'A', 'Z');
            range(d, 'a', 'z');
            if (on) {
                // The accented letters SmartFix knows how to turn into plain ones.
                for (auto* set : {&l, &d}) {
                    (*set)[138] = (*set)[154] = (*set)[159] = (*set)[255] = true;
                    range(*set, 192, 214);
                    range(*set, 216, 221);
                    range(*set, 224, 246);
                    range(*set, 249, 253);
                }
            }
        }
    }
};

const CharClasses& classes() {
    static const CharClasses c;
    return c;
}

bool isWordByte(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
}

// A mark that addresses may contain but the local-part class leaves out.
bool isAddressMark(unsigned char c) {
    switch (c) {
        case '!':
        case '#':
        case '$':
        case '%':
        case '&':
        case '\'':
        case '*':
        case '/':
            return true;
        default:
            return c >= 0x80;
    }
}

// True when the backward walk stopped inside a word: the local part really goes on to
// the left ("o'brien@", an accented or UTF-8 letter), so what was found is only its
// tail, which no page contains as an address.
bool stoppedInsideAddress(std::string_view text, size_t begin, size_t from) {
    if (begin <= from || begin < 2)
        return false;
    const auto stop = static_cast<unsigned char>(text[begin - 1]);
    const auto before = static_cast<unsigned char>(text[begin - 2]);
    return isAddressMark(stop) && isWordByte(before);
}

}  // namespace

bool isLocalPartChar(unsigned char c, bool smartFixer) {
    return classes().local[smartFixer][c];
}
bool isDomainChar(unsigned char c, bool smartFixer) {
    return classes().domain[smartFixer][c];
}

void FindEmails(std::string_view text, bool smartFixer, TSequencialStringList& emails,
                const CandidateHook& onCandidate) {
    const auto& local = classes().local[smartFixer];
    const auto& domain = classes().domain[smartFixer];
    size_t from = 0;  // the remaining text starts here
    while (true) {
        const size_t at = text.find('@', from);
        if (at == std::string_view::npos)
            return;
        size_t begin = at;
        while (begin > from && local[static_cast<unsigned char>(text[begin - 1])])
            --begin;
        size_t end = at + 1;
        while (end < text.size() && domain[static_cast<unsigned char>(text[end])])
            ++end;
        if (stoppedInsideAddress(text, begin, from)) {
            from = end;
            continue;
        }

        std::string candidate = Trim(toLowerAnsi(text.substr(begin, end - begin)));
        if (candidate.size() > kMaxCandidate)
            candidate.resize(kMaxCandidate);
        emails.Add(candidate);
        if (onCandidate && !candidate.empty())
            onCandidate(candidate);
        from = end;
    }
}

}  // namespace Text
