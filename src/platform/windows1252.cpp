/*
 * Converts between Windows-1252 bytes and a UTF-16 QString one unit at a time. Decoding maps each
 * byte through Text::unicodeOfWindows1252. Encoding passes ASCII and U+00A0 to U+00FF through
 * unchanged and searches the high-half table for everything else.
 */
#include "platform/windows1252.h"

#include "text/windows1252.h"

namespace Platform {
namespace {

char toByte(char16_t u) {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return static_cast<char>(u);
    // Index i stands for byte 0x80 + i, so a match at index 3 gives 0x83.
    for (std::size_t i = 0; i < Text::kWindows1252High.size(); ++i) {
        if (Text::kWindows1252High[i] == u)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

}  // namespace

QString fromWindows1252(std::string_view text) {
    QString out;
    out.reserve(static_cast<qsizetype>(text.size()));
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        out.append(QChar(Text::unicodeOfWindows1252(b)));
    }
    return out;
}

std::string toWindows1252(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (QChar c : text)
        out += toByte(c.unicode());
    return out;
}

}  // namespace Platform
