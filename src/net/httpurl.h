#pragma once
// Splitting of the URLs THttpCli is given: its URL, its Proxy ("host:port") and the
// targets of "Location" headers. The rules are the client's own, deliberately simple ones
// (no percent decoding, no normalisation); the crawl engine cleans URLs before they get here.

#include <string>
#include <string_view>

namespace Net {

struct UrlParts {
    std::string scheme;    // text before "://", "http" or "mailto" when implied, else empty
    std::string user;      // user information before the first ":" of it
    std::string password;  // user information after its first ":"
    std::string host;      // host name or dotted address
    std::string port;      // text after the last ":" of the authority, empty when none
    std::string path;      // from the first "/" after the authority on, query included
};

// url  -> scheme "://" rest | "/" path | "http:" rest | "mailto:" rest | rest
// rest -> [ [user [":" password] "@"] host [":" port] ] ["/" ...]
UrlParts ParseURL(std::string_view url);

}  // namespace Net
