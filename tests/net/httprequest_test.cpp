#include "net/httprequest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;
using namespace std::chrono;

TEST(RequestHeader, EveryOptionalLineInItsPlace) {
    Net::RequestHeaderFields f;
    f.method = "POST";
    f.requestPath = "/form";
    f.host = "host";
    f.sender = "me@host";
    f.reference = "http://host/";
    f.agent = "Agent/1";
    f.contentTypePost = "text/plain";
    f.cookie = "a=b";
    f.noCache = true;
    f.contentLength = 12;
    f.modifiedSince = sys_days{1994y / November / 6} + hours{8} + minutes{49} + seconds{37};
    f.username = "Aladdin";
    f.password = "open sesame";
    f.viaProxy = true;
    f.proxyUsername = "p";
    f.proxyPassword = "q";
    EXPECT_THAT(Net::requestHeaderLines(f),
                ElementsAre("POST /form HTTP/1.0", "From: me@host", "Referer: http://host/",
                            "Content-Type: text/plain", "User-Agent: Agent/1", "Host: host",
                            "Pragma: no-cache", "Content-Length: 12",
                            "If-Modified-Since: Sun, 06 Nov 1994 08:49:37 GMT",
                            "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==",
                            "Proxy-Authorization: Basic cDpx", "Cookie: a=b"));
}

TEST(RequestHeader, GetCarriesNoPostLinesAndNoProxyCredentialsWithoutProxy) {
    Net::RequestHeaderFields f;
    f.method = "GET";
    f.requestPath = "/";
    f.host = "h";
    f.contentTypePost = "application/x-www-form-urlencoded";
    f.proxyUsername = "p";
    EXPECT_THAT(Net::requestHeaderLines(f), ElementsAre("GET / HTTP/1.0", "Host: h"));
}

TEST(RequestHeader, Base64PadsToFourCharacters) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"", "", "Og=="}, {"a", "", "YTo="}, {"ab", "", "YWI6"}, {"user", "pass", "dXNlcjpwYXNz"}};
    for (const auto& [user, pass, want] : cases)
        EXPECT_EQ(Net::basicCredentials(user, pass), want);
}

}  // namespace
