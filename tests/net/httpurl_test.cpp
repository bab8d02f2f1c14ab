#include "net/httpurl.h"

#include <gtest/gtest.h>

namespace {

struct UrlCase {
    const char* url;
    Net::UrlParts want;
};

const UrlCase kCases[] = {
    {"", {}},
    {"http://www.host.com/a/b?c=d", {"http", "", "", "www.host.com", "", "/a/b?c=d"}},
    {"http://www.host.com", {"http", "", "", "www.host.com", "", ""}},
    {"http://host:8080/x", {"http", "", "", "host", "8080", "/x"}},
    {"http://joe:secret@host:81/x", {"http", "joe", "secret", "host", "81", "/x"}},
    {"http://joe@host/x", {"http", "joe", "", "host", "", "/x"}},
    {"http://a:b@c@host/", {"http", "a", "b@c", "host", "", "/"}},
    {"ftp://host/file", {"ftp", "", "", "host", "", "/file"}},
    // The first "://" splits off the scheme; a later one stays in the path.
    {"http://host/r?u=http://other/", {"http", "", "", "host", "", "/r?u=http://other/"}},
    {"/only/a/path", {"http", "", "", "", "", "/only/a/path"}},
    {"//host/path", {"", "", "", "", "", "//host/path"}},
    {"HTTP:/path", {"http", "", "", "", "", "/path"}},
    {"http:document.html", {"http", "", "", "", "", "document.html"}},
    {"http:x", {"http", "", "", "x", "", ""}},
    {"mailto:joe@host.com", {"mailto", "joe", "", "host.com", "", ""}},
    {"proxy.local:3128", {"", "", "", "proxy.local", "3128", ""}},
    {"www.host.com/dir/", {"", "", "", "www.host.com", "", "/dir/"}},
    {"user:pw@proxy", {"", "user", "pw", "proxy", "", ""}},
};

TEST(ParseUrl, SplitsEveryForm) {
    for (const UrlCase& c : kCases) {
        SCOPED_TRACE(c.url);
        const Net::UrlParts got = Net::ParseURL(c.url);
        EXPECT_EQ(got.scheme, c.want.scheme);
        EXPECT_EQ(got.user, c.want.user);
        EXPECT_EQ(got.password, c.want.password);
        EXPECT_EQ(got.host, c.want.host);
        EXPECT_EQ(got.port, c.want.port);
        EXPECT_EQ(got.path, c.want.path);
    }
}

}  // namespace
