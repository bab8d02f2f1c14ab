/*
 * Tests the demo site server, which answers raw HTTP request heads for numbered hosts from the
 * demo folder in the source tree. A page of the asked host comes back with 200 and its host
 * placeholders replaced by real URLs; anything else gets 404. A missing site folder makes start
 * fail with a message.
 */
#include "cli/demoserver.h"

#include <gtest/gtest.h>

#include "support/testhttpserver.h"

namespace {

class DemoServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestSupport::qtApp();
        ASSERT_TRUE(server.start()) << server.error().toStdString();
    }
    // Returns the whole response, status line included, for one request head sent to the given
    // host index.
    std::string get(int host, const std::string& head) {
        return server.answer(host, QByteArray::fromStdString(head)).toStdString();
    }

    Cli::DemoServer server{QStringLiteral(ORNITRAX_SOURCE_DIR "/share/ornitrax/demo")};
};

TEST_F(DemoServerTest, ServesEachHostsPagesWithTheirAddressesFilledIn) {
    const std::string a = get(0, "GET / HTTP/1.0\r\n\r\n");
    EXPECT_EQ(a.rfind("HTTP/1.0 200 OK\r\n", 0), 0u);
    EXPECT_NE(a.find("Skylark Tours"), std::string::npos);
    // Host 0's page must link to host 1 by its real URL, and no {{HOST_ placeholder may remain
    // anywhere in it.
    EXPECT_NE(a.find("href=\"" + server.url(1) + "\""), std::string::npos);
    EXPECT_EQ(a.find("{{HOST_"), std::string::npos);
    // The query string is ignored when picking the file.
    EXPECT_NE(get(1, "GET /guides.html?x=1 HTTP/1.0\r\n\r\n").find("marsh@heron"),
              std::string::npos);
    EXPECT_NE(get(0, "GET /news/spring.html HTTP/1.0\r\n\r\n").find("avocets"), std::string::npos);
}

TEST_F(DemoServerTest, RefusesWhatIsNotAPageOfItsOwnHost) {
    const char* heads[] = {
        "GET /prices.html HTTP/1.0\r\n\r\n",      // missing page
        "GET /../b/index.html HTTP/1.0\r\n\r\n",  // outside the host's folder
        "GET /.hidden HTTP/1.0\r\n\r\n",          // hidden file
        "GET /news HTTP/1.0\r\n\r\n",             // a folder
        "POST / HTTP/1.0\r\n\r\n",                // not a GET
        "GET\r\n\r\n",                            // no target
        "GET /guides.html HTTP/1.0\r\n\r\n",      // a page of the other host
    };
    for (const char* head : heads) {
        SCOPED_TRACE(head);
        EXPECT_EQ(get(0, head).rfind("HTTP/1.0 404 Not Found\r\n", 0), 0u);
    }
}

TEST(DemoServer, MissingSiteIsAnError) {
    Cli::DemoServer server(QStringLiteral("/nonexistent/demo"));
    EXPECT_FALSE(server.start());
    EXPECT_FALSE(server.error().isEmpty());
}

}  // namespace
