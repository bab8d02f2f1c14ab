#pragma once
// Windows-1252 text (the engine's single-byte strings) to and from Unicode, for the
// boundaries with Qt: settings files, widgets, D-Bus. Uses the real table, so 0x80 to
// 0x9F are the euro sign, curly quotes and their neighbours, not Latin-1 controls. The
// five codes the page leaves unassigned map to U+0081, U+008D, U+008F, U+0090 and
// U+009D, so every byte survives a round trip.

#include <QString>
#include <string>
#include <string_view>

namespace Platform {

QString fromWindows1252(std::string_view text);
// Characters the page does not have become "?".
std::string toWindows1252(const QString& text);

}  // namespace Platform
