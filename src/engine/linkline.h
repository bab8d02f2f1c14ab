#pragma once
// The lines of a page's admitted-link list, as the fetch slot writes them and the
// frontier reads them: the URL, a carriage return, the foreign level in decimal.

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>

#include "store/dbffieldcodec.h"

namespace Engine {

inline std::string linkLine(const std::string& url, int foreignLevel) {
    std::string line;
    line.reserve(url.size() + 8);
    line.append(url).push_back('\r');
    line.append(std::to_string(foreignLevel));
    return line;
}

// Splits a link line; false for a line without a carriage return. A level that is not a
// number reads as 0; one beyond int is clamped.
inline bool parseLinkLine(std::string_view line, std::string& url, int& foreignLevel) {
    const size_t cr = line.find('\r');
    if (cr == std::string_view::npos)
        return false;
    url.assign(line.substr(0, cr));
    const long long level = Store::parseInteger(line.substr(cr + 1));
    foreignLevel = static_cast<int>(std::clamp<long long>(level, INT_MIN, INT_MAX));
    return true;
}

}  // namespace Engine
