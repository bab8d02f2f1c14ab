/*
 * Builds the About box's operating-system line from uname's kernel name and release plus the
 * os-release PRETTY_NAME, and formats memory figures; the parsing and formatting functions take
 * plain values and are fed by currentOsLine and physicalMemoryBytes.
 */
#include "systeminfo.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <QFile>
#include <QRegularExpression>

namespace App {

QString formatOsLine(const OsVersion& v) {
    QString line = QStringLiteral("%1 %2.%3").arg(v.name).arg(v.major).arg(v.minor);
    // Without a build the line stops at "name major.minor"; a service-pack text is only shown
    // together with a build.
    if (!v.build)
        return line;
    if (v.servicePack.isEmpty())
        return line + QStringLiteral(" (Build %1)").arg(*v.build);
    return line + QStringLiteral(" (Build %1: %2)").arg(*v.build).arg(v.servicePack);
}

OsVersion osVersionFromRelease(const QString& sysname, const QString& release,
                               const QString& prettyName) {
    OsVersion v;
    v.name = sysname;
    static const QRegularExpression numbers(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const QRegularExpressionMatch m = numbers.match(release);
    if (m.hasMatch()) {
        v.major = m.captured(1).toInt();
        // A missing second number captures empty text, which toInt turns into 0: release "5" gives
        // 5.0 with no build.
        v.minor = m.captured(2).toInt();
        if (!m.captured(3).isEmpty())
            v.build = m.captured(3).toInt();
    }
    v.servicePack = prettyName;
    // So release "5" with a distribution name prints as "Linux 5.0 (Build 0: name)".
    if (!v.build && !prettyName.isEmpty())
        v.build = 0;  // the distribution is worth showing even without a patch number
    return v;
}

QString prettyNameOf(const QString& osRelease) {
    // The multiline option lets ^ and $ match at each line, so the key is found anywhere in the
    // text; the first such line wins.
    static const QRegularExpression line(QStringLiteral("^PRETTY_NAME=(.*)$"),
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = line.match(osRelease);
    if (!m.hasMatch())
        return {};
    QString value = m.captured(1).trimmed();
    if (value.size() >= 2 &&
        (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

QString currentOsLine() {
    utsname u{};
    if (uname(&u) != 0)
        return QStringLiteral("Linux");
    QString pretty;
    // The first file that opens is used, even when it has no PRETTY_NAME; at most 64 KiB of it are
    // read.
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        QFile f(QString::fromLatin1(path));
        if (f.open(QIODevice::ReadOnly)) {
            pretty = prettyNameOf(QString::fromUtf8(f.read(64 * 1024)));
            break;
        }
    }
    return formatOsLine(osVersionFromRelease(QString::fromLocal8Bit(u.sysname),
                                             QString::fromLocal8Bit(u.release), pretty));
}

QString formatKilobytes(std::uint64_t kilobytes, QChar separator) {
    QString digits = QString::number(kilobytes);
    // Separators go in from the right every three digits: "1234567" gets one at 4, then at 1,
    // giving "1,234,567"; the loop stops before 0, so there is no leading separator.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, separator);
    return digits + QStringLiteral(" Kb");
}

std::uint64_t physicalMemoryBytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // sysconf reports -1 for an unknown value; the product is taken in 64 bits so it cannot
    // overflow a 32-bit long.
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

}  // namespace App
