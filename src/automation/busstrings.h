#pragma once
// Text across the D-Bus boundary: the bus carries UTF-8 (QString), the object works in
// Windows-1252 bytes. Every byte has a Unicode form, so the way out never fails; a
// character with no Windows-1252 form is refused on the way in, never replaced.

#include <QString>
#include <stdexcept>
#include <string>

namespace Automation {

// A text from the bus that Windows-1252 cannot hold; what() names the character.
class BusEncodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QString toBusText(const std::string& ansi);
// Throws BusEncodingError for the first character without a Windows-1252 form.
std::string fromBusText(const QString& text);

}  // namespace Automation
