/*
 * Splits a URL string into scheme, user information, host, port and path. ParseURL first settles
 * the scheme from a few prefix cases and cuts the path at the first "/". splitAuthority then takes
 * the host and port after the last "@", and the user and password before it.
 */
#include "net/httpurl.h"

#include "text/ansi.h"

namespace Net {

namespace {

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && Text::toLowerAscii(s.substr(0, prefix.size())) == prefix;
}

// The part before the path: [user [":" password] "@"] host [":" port].
void splitAuthority(std::string_view authority, UrlParts& parts) {
    // Both searches are taken from the end, so a ":" in the password is not read as a port;
    // "u:p@host:80" gives port "80", host "host", user "u" and password "p", while "u:p@host" has
    // its colon before the "@" and gets no port.
    const std::size_t colon = authority.rfind(':');
    const std::size_t at = authority.rfind('@');
    const bool hasColon = colon != std::string_view::npos;
    const bool hasAt = at != std::string_view::npos;
    const std::size_t hostStart = hasAt ? at + 1 : 0;
    if (hasColon && (!hasAt || colon > at)) {
        parts.port = authority.substr(colon + 1);
        parts.host = authority.substr(hostStart, colon - hostStart);
    } else {
        parts.host = authority.substr(hostStart);
    }
    if (!hasAt)
        return;
    const std::string_view userInfo = authority.substr(0, at);
    // The first ":" splits user from password, so a password keeps any later colons.
    const std::size_t sep = userInfo.find(':');
    parts.user = userInfo.substr(0, sep);
    if (sep != std::string_view::npos)
        parts.password = userInfo.substr(sep + 1);
}

}  // namespace

UrlParts ParseURL(std::string_view url) {
    UrlParts parts;
    if (url.empty())
        return parts;
    std::string_view rest;
    // The scheme keeps its case as written.
    if (const std::size_t sep = url.find("://"); sep != std::string_view::npos) {
        parts.scheme = url.substr(0, sep);
        rest = url.substr(sep + 3);
    } else if (url[0] == '/' && (url.size() < 2 || url[1] != '/')) {
        parts.scheme = "http";
        parts.path = url;
        return parts;
    } else if (startsWithNoCase(url, "http:")) {
        parts.scheme = "http";
        // "http:" not followed by "//" has no host, so "http:/index.html" gives path
        // "/index.html".
        if (url.size() >= 7 && url[6] != '/') {
            parts.path = url.substr(5);
            return parts;
        }
        rest = url.substr(5);
    } else if (startsWithNoCase(url, "mailto:")) {
        parts.scheme = "mailto";
        rest = url.substr(url.find(':') + 1);
    } else {
        // With no scheme the whole text is the authority and path, so "host:8080" gives host
        // "host" and port "8080".
        rest = url;
    }
    const std::size_t slash = rest.find('/');
    if (slash != std::string_view::npos)
        parts.path = rest.substr(slash);
    // With no "/" the substr takes all of rest as the authority.
    splitAuthority(rest.substr(0, slash), parts);
    return parts;
}

}  // namespace Net
