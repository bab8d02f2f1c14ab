#include "automation/kernelrules.h"

#include "store/inifile.h"
#include "text/ansi.h"

namespace Automation {

namespace {
bool keptAsIs(unsigned char c) {
    return c == '&' || c == '=' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
           (c >= 'a' && c <= 'z');
}
}  // namespace

std::string encodePostParameters(std::string_view msg) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(msg.size());
    for (const char ch : msg) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == ' ') {
            out += '+';
        } else if (keptAsIs(c)) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

bool addToPatternList(std::vector<std::string>& list, std::string_view text) {
    const std::string_view head = text.substr(0, Store::kMaxSettingLength);
    for (const std::string& entry : list) {
        if (Text::sameTextAnsi(entry, head))
            return false;
    }
    list.push_back(Text::toLowerAnsi(head));
    return true;
}

UrlAndFormData splitUrlAndFormData(std::string_view text) {
    const size_t bar = text.find('|');
    if (bar == std::string_view::npos)
        return {std::string(text), {}};
    return {std::string(text.substr(0, bar)), std::string(text.substr(bar + 1))};
}

}  // namespace Automation
