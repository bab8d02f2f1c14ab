#include "automation/busstrings.h"

#include "platform/windows1252.h"

namespace Automation {

QString toBusText(const std::string& ansi) {
    return Platform::fromWindows1252(ansi);
}

std::string fromBusText(const QString& text) {
    std::string out = Platform::toWindows1252(text);
    // The platform conversion writes "?" for what it cannot map: find a "?" that was
    // not one. Both strings have one unit per UTF-16 unit.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (out[size_t(i)] != '?' || text[i] == QLatin1Char('?'))
            continue;
        char32_t code = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            code = QChar::surrogateToUcs4(text[i], text[i + 1]);
        const QString hex = QString::number(uint(code), 16).toUpper().rightJustified(4, '0');
        throw BusEncodingError(
            QStringLiteral("The character U+%1 at position %2 has no Windows-1252 form")
                .arg(hex)
                .arg(i + 1)
                .toStdString());
    }
    return out;
}

}  // namespace Automation
