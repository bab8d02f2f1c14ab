/*
 * Builds the header lines of an HTTP/1.0 request from a RequestHeaderFields value.
 * requestHeaderLines emits the request line and then each optional header in a fixed order, using
 * basicCredentials for both authorization headers and httpDate for If-Modified-Since.
 */
#include "net/httprequest.h"

#include <QByteArray>
#include <cstdio>
#include <ctime>

namespace Net {

std::string basicCredentials(std::string_view user, std::string_view password) {
    QByteArray plain(user.data(), static_cast<qsizetype>(user.size()));
    plain.append(':');
    plain.append(password.data(), static_cast<qsizetype>(password.size()));
    return plain.toBase64().toStdString();
}

std::string httpDate(std::chrono::sys_seconds time) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The seconds since the Unix epoch become a time_t, and gmtime_r splits them into UTC fields;
    // for example, 784111777 gives "Sun, 06 Nov 1994 08:49:37".
    const std::time_t t = static_cast<std::time_t>(time.time_since_epoch().count());
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[64];
    // Day names and month names come from fixed English tables rather than the locale, and tm_year
    // counts from 1900; the " GMT" suffix is added by the caller.
    std::snprintf(text, sizeof text, "%s, %2.2d %s %4.4d %2.2d:%2.2d:%2.2d", kDays[tm.tm_wday],
                  tm.tm_mday, kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min,
                  tm.tm_sec);
    return text;
}

std::vector<std::string> requestHeaderLines(const RequestHeaderFields& f) {
    // Only the exact uppercase "POST" adds Content-Type and Content-Length.
    const bool post = f.method == "POST";
    std::vector<std::string> lines;
    lines.push_back(f.method + " " + f.requestPath + " HTTP/1.0");
    if (!f.sender.empty())
        lines.push_back("From: " + f.sender);
    if (!f.reference.empty())
        lines.push_back("Referer: " + f.reference);
    if (post && !f.contentTypePost.empty())
        lines.push_back("Content-Type: " + f.contentTypePost);
    if (!f.agent.empty())
        lines.push_back("User-Agent: " + f.agent);
    // Host is always sent, even when the host is empty.
    lines.push_back("Host: " + f.host);
    if (f.noCache)
        lines.push_back("Pragma: no-cache");
    if (post)
        lines.push_back("Content-Length: " + std::to_string(f.contentLength));
    // A zero count (the epoch) means no If-Modified-Since header.
    if (f.modifiedSince.time_since_epoch().count() != 0)
        lines.push_back("If-Modified-Since: " + httpDate(f.modifiedSince) + " GMT");
    if (!f.username.empty())
        lines.push_back("Authorization: Basic " + basicCredentials(f.username, f.password));
    // Proxy credentials go out only when a proxy is in use.
    if (f.viaProxy && !f.proxyUsername.empty())
        lines.push_back("Proxy-Authorization: Basic " +
                        basicCredentials(f.proxyUsername, f.proxyPassword));
    if (!f.cookie.empty())
        lines.push_back("Cookie: " + f.cookie);
    return lines;
}

}  // namespace Net
