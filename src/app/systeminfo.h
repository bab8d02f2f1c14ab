#pragma once
// The About box's system lines. The formats are those of the program's Windows origin:
// "%s %d.%d" when there is no build, "%s %d.%d (Build %d)", "%s %d.%d (Build %d: %s)"
// with a service-pack text. On Linux the name is the kernel's ("Linux"), the version
// and build the kernel release's numbers and the extra text the distribution's name
// from /etc/os-release.

#include <QString>
#include <cstdint>
#include <optional>

namespace App {

struct OsVersion {
    QString name;  // "Linux", "Windows NT"
    int major = 0;
    int minor = 0;
    std::optional<int> build;  // none: "%s %d.%d"
    QString servicePack;       // empty: no ": %s" part
};

QString formatOsLine(const OsVersion& version);
// "6.1.0-27-amd64" -> 6, 1, build 0.
OsVersion osVersionFromRelease(const QString& sysname, const QString& release,
                               const QString& prettyName);
// The PRETTY_NAME of an os-release text; empty when missing.
QString prettyNameOf(const QString& osRelease);
// This machine's line.
QString currentOsLine();

// Kilobytes with thousands separators and " Kb": 16318112 -> "16,318,112 Kb".
QString formatKilobytes(std::uint64_t kilobytes, QChar separator = QLatin1Char(','));
// The machine's physical memory in bytes; 0 when unknown.
std::uint64_t physicalMemoryBytes();

}  // namespace App
