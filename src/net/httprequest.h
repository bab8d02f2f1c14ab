#pragma once
// The request header THttpCli sends: which lines, in which order, under which conditions.
// Pure functions over plain values, so the exact bytes can be checked without a socket.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Net {

struct RequestHeaderFields {
    std::string method;                        // "GET", "POST" or "HEAD"
    std::string requestPath;                   // origin path, or the absolute URL through a proxy
    std::string host;                          // value of "Host: "
    std::string sender;                        // "From: " when non-empty
    std::string reference;                     // "Referer: " when non-empty
    std::string agent;                         // "User-Agent: " when non-empty
    std::string contentTypePost;               // "Content-Type: " on a POST when non-empty
    std::string cookie;                        // "Cookie: " when non-empty
    bool noCache = false;                      // "Pragma: no-cache"
    std::int64_t contentLength = 0;            // "Content-Length: " on a POST
    std::chrono::sys_seconds modifiedSince{};  // "If-Modified-Since: " unless the epoch
    std::string username;                      // "Authorization: Basic " when non-empty
    std::string password;                      // goes with username
    bool viaProxy = false;                     // a proxy is in use
    std::string proxyUsername;  // "Proxy-Authorization: Basic " through a proxy, when set
    std::string proxyPassword;  // goes with proxyUsername
};

// The header lines in sending order, without line ends and without the final empty line.
std::vector<std::string> requestHeaderLines(const RequestHeaderFields& fields);

// Base64 (RFC 2045 alphabet, "=" padding) of user + ":" + password.
std::string basicCredentials(std::string_view user, std::string_view password);

// "Sun, 06 Nov 1994 08:49:37" from the stored time's calendar fields (no zone conversion).
std::string httpDate(std::chrono::sys_seconds time);

}  // namespace Net
