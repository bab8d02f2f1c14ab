#include "text/entities.h"

#include <algorithm>
#include <array>

namespace Text {
namespace {

struct Entity {
    std::string_view name;  // "&name;" as written in the page
    unsigned char code;     // the Latin-1 character it stands for
};

// Sorted by name so that a lookup is a binary search.
constexpr auto kEntities = [] {
    std::array<Entity, 46> t{{
        {"&nbsp;", 32},    {"&Nbsp;", 32},    {"&aacute;", 225}, {"&Aacute;", 193},
        {"&agrave;", 224}, {"&Agrave;", 192}, {"&acirc;", 226},  {"&Acirc;", 194},
        {"&atilde;", 227}, {"&Atilde;", 195}, {"&auml;", 228},   {"&Auml;", 196},
        {"&aring;", 229},  {"&Aring;", 197},  {"&aelig;", 230},  {"&AElig;", 198},
        {"&ccedil;", 231}, {"&Ccedil;", 199}, {"&eacute;", 233}, {"&Eacute;", 201},
        {"&egrave;", 232}, {"&Egrave;", 200}, {"&ecirc;", 234},  {"&Ecirc;", 202},
        {"&euml;", 235},   {"&Euml;", 203},   {"&iacute;", 237}, {"&Iacute;", 205},
        {"&icirc;", 238},  {"&Icirc;", 206},  {"&iuml;", 239},   {"&Iuml;", 207},
        {"&ntilde;", 241}, {"&Ntilde;", 209}, {"&oacute;", 243}, {"&Oacute;", 211},
        {"&ocirc;", 244},  {"&Ocirc;", 212},  {"&otilde;", 245}, {"&Otilde;", 213},
        {"&oslash;", 248}, {"&Oslash;", 216}, {"&uacute;", 250}, {"&Uacute;", 218},
        {"&uuml;", 252},   {"&Uuml;", 220},
    }};
    std::sort(t.begin(), t.end(), [](const Entity& a, const Entity& b) { return a.name < b.name; });
    return t;
}();

constexpr size_t kLongestName = 8;  // "&aacute;"

// The character of a whole "&...;" text, or -1 when it is not a known entity.
int entityCode(std::string_view e) {
    if (e.size() > kLongestName)
        return -1;
    auto it = std::lower_bound(kEntities.begin(), kEntities.end(), e,
                               [](const Entity& a, std::string_view b) { return a.name < b; });
    return it != kEntities.end() && it->name == e ? it->code : -1;
}

}  // namespace

std::string DecodeEntities(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    size_t semi = 0;  // the first ";" at or after the current "&"; only moves forward
    while (true) {
        const size_t amp = text.find('&', pos);
        out.append(text.substr(pos, amp == std::string_view::npos ? amp : amp - pos));
        if (amp == std::string_view::npos)
            return out;
        if (semi != std::string_view::npos && semi <= amp)
            semi = text.find(';', amp);
        if (semi == std::string_view::npos) {
            out.append(text.substr(amp));
            return out;
        }
        const int code = entityCode(text.substr(amp, semi - amp + 1));
        if (code >= 0) {
            out.push_back(static_cast<char>(code));
            pos = semi + 1;
        } else {
            out.push_back('&');
            pos = amp + 1;
        }
    }
}

}  // namespace Text
