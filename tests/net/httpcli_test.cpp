// THttpCli against the loopback server: the requests it sends and the answers it reads.
#include "net/httpcli.h"

#include <gmock/gmock.h>

#include "httpclirun.h"

namespace {

using NetTest::Fetch;
using NetTest::HttpCliTest;
using ::testing::ElementsAre;
using TestSupport::Reply;

TEST_F(HttpCliTest, RequestBytes) {
    struct Case {
        const char* name;
        std::string url;    // path on our server, or a full URL
        std::string proxy;  // "" for a direct request; "<port>" is replaced
        std::string proxyUser, proxyPass;
        const char* post;  // body, or nullptr for GET
        std::string want;  // the request, with "<port>" replaced
    };
    const std::string port = std::to_string(server.port());
    const Case cases[] = {
        {"get", server.url("/a/b?c=1"), "", "", "", nullptr,
         "GET /a/b?c=1 HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n"},
        {"empty path", server.url(""), "", "", "", nullptr,
         "GET / HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n"},
        {"credentials in url", "http://joe:secret@127.0.0.1:" + port + "/x", "", "", "", nullptr,
         "GET /x HTTP/1.0\r\nHost: 127.0.0.1\r\nAuthorization: Basic am9lOnNlY3JldA==\r\n\r\n"},
        {"proxy", "http://www.example.com/page.html", "127.0.0.1:" + port, "", "", nullptr,
         "GET http://www.example.com/page.html HTTP/1.0\r\nHost: www.example.com\r\n\r\n"},
        {"proxy credentials", "http://www.example.com/p", "127.0.0.1:" + port, "ann", "pw", nullptr,
         "GET http://www.example.com/p HTTP/1.0\r\nHost: www.example.com\r\n"
         "Proxy-Authorization: Basic YW5uOnB3\r\n\r\n"},
        {"proxy keeps the url's port", "http://www.example.com:8080/p", "127.0.0.1:" + port, "", "",
         nullptr, "GET http://www.example.com:8080/p HTTP/1.0\r\nHost: www.example.com\r\n\r\n"},
        {"proxy without path", "http://www.example.com", "127.0.0.1:" + port, "", "", nullptr,
         "GET http://www.example.com HTTP/1.0\r\nHost: www.example.com\r\n\r\n"},
        {"post", server.url("/form"), "", "", "", "a=1&b=two",
         "POST /form HTTP/1.0\r\nContent-Type: application/x-www-form-urlencoded\r\n"
         "Host: 127.0.0.1\r\nContent-Length: 9\r\n\r\na=1&b=two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fetch r;
        r.cli.Proxy = c.proxy;
        r.cli.ProxyUsername = c.proxyUser;
        r.cli.ProxyPassword = c.proxyPass;
        QBuffer post;
        post.setData(c.post ? c.post : "");
        post.open(QIODevice::ReadOnly);
        r.cli.URL = c.url;
        if (c.post) {
            r.cli.SendStream = &post;
            r.cli.PostAsync();
        } else {
            r.cli.GetAsync();
        }
        ASSERT_TRUE(r.finish());
        EXPECT_EQ(lastRequest(), c.want);
        EXPECT_EQ(r.error, 0);
    }
}

TEST_F(HttpCliTest, ProxyPortPropertyWhenProxyNamesNone) {
    fetch.cli.Proxy = "127.0.0.1";
    fetch.cli.ProxyPort = std::to_string(server.port());
    ASSERT_TRUE(fetch.get("http://www.example.com/"));
    EXPECT_EQ(lastRequest(),
              "GET http://www.example.com/ HTTP/1.0\r\nHost: www.example.com\r\n\r\n");
}

TEST_F(HttpCliTest, LargePostGoesOutInChunks) {
    QBuffer post;
    post.setData(QByteArray(20000, 'p'));
    post.open(QIODevice::ReadOnly);
    fetch.cli.SendStream = &post;
    fetch.cli.URL = server.url("/big");
    fetch.cli.PostAsync();
    ASSERT_TRUE(fetch.finish());
    EXPECT_EQ(fetch.cli.SentCount(), 20000);
    EXPECT_TRUE(lastRequest().ends_with("\r\n\r\n" + std::string(20000, 'p')));
    EXPECT_THAT(fetch.events, ::testing::Contains("sendEnd"));
}

TEST_F(HttpCliTest, SimpleGetRunsThroughEveryState) {
    server.on("/", Reply::ok("<p>hello</p>"));
    ASSERT_TRUE(fetch.get(server.url("/")));
    // Not connected, lookup, lookup done, connected, header, body, ready.
    EXPECT_THAT(fetch.states, ElementsAre(1, 3, 4, 2, 5, 6, 0));
    EXPECT_THAT(fetch.events,
                ElementsAre("headerBegin", "headerEnd", "docBegin", "docEnd", "done"));
    EXPECT_EQ(fetch.cli.StatusCode(), 200);
    EXPECT_EQ(fetch.cli.ReasonPhrase(), "OK");
    EXPECT_EQ(fetch.cli.ContentLength(), 12);
    EXPECT_EQ(fetch.cli.ContentType(), "text/html");
    EXPECT_EQ(fetch.body(), "<p>hello</p>");
    EXPECT_EQ(fetch.cli.RcvdCount(), 12);
}

TEST_F(HttpCliTest, HeaderLineSplitAcrossReads) {
    server.on("/",
              Reply::raw("HTTP/1.0 200 OK\r\nContent-Ty").then("pe: Text/Plain\r\n\r\nbody", 40));
    ASSERT_TRUE(fetch.get(server.url("/")));
    EXPECT_THAT(fetch.cli.RcvdHeader(), ElementsAre("HTTP/1.0 200 OK", "Content-Type: Text/Plain"));
    EXPECT_EQ(fetch.cli.ContentType(), "text/plain");
    EXPECT_EQ(fetch.body(), "body");
}

TEST_F(HttpCliTest, HeaderFields) {
    server.on("/", Reply::raw("HTTP/1.1 401 Unauthorized\r\n"));
    server.on("/fields", Reply::raw("HTTP/1.0 200 Fine\n"
                                    "CONTENT-LENGTH:  42 \n"
                                    "Content-Type:TEXT/HTML; Charset=UTF-8\r\n"
                                    "WWW-Authenticate: Basic realm=\"a\"\r\n"
                                    "www-authenticate: Digest\r\n"
                                    "X-Other: kept\r\n"
                                    "no colon here\r\n\r\n"));
    ASSERT_TRUE(fetch.get(server.url("/fields")));
    EXPECT_EQ(fetch.cli.StatusCode(), 200);
    EXPECT_EQ(fetch.cli.ReasonPhrase(), "Fine");
    EXPECT_EQ(fetch.cli.ContentLength(), 42);
    EXPECT_EQ(fetch.cli.ContentType(), "text/html; charset=utf-8");
    EXPECT_THAT(fetch.cli.AuthenticateHeaders(), ElementsAre("Basic realm=\"a\"", "Digest"));
    EXPECT_EQ(fetch.cli.RcvdHeader().size(), 7u);
    EXPECT_EQ(fetch.cli.RcvdHeader().back(), "no colon here");
}

TEST_F(HttpCliTest, BodyInSeveralPiecesAddsUpToRcvdCount) {
    const QByteArray a(3000, 'a'), b(5000, 'b'), c(7, 'c');
    server.on("/", Reply::raw("HTTP/1.0 200 OK\r\n\r\n").then(a, 30).then(b, 30).then(c, 30));
    ASSERT_TRUE(fetch.get(server.url("/")));
    EXPECT_GE(fetch.pieces.size(), 3u);
    EXPECT_EQ(fetch.pieceTotal(), fetch.cli.RcvdCount());
    EXPECT_EQ(fetch.cli.RcvdCount(), 8007);
    EXPECT_EQ(fetch.body(), (a + b + c).toStdString());
}

TEST_F(HttpCliTest, BodyBytesInTheHeaderReadGoFirst) {
    const std::string big(20000, 'x');
    server.on("/", Reply::raw(QByteArray("HTTP/1.0 200 OK\r\n\r\n") + big.c_str()));
    ASSERT_TRUE(fetch.get(server.url("/")));
    EXPECT_EQ(fetch.body(), big);
    EXPECT_EQ(fetch.pieceTotal(), 20000);
}

TEST_F(HttpCliTest, AnswerWithoutHeaderIsAllBody) {
    for (const char* tag : {"<HTML>", "<html>", "<HtMl>"}) {
        SCOPED_TRACE(tag);
        const std::string page = std::string(tag) + "\r\n<body>a@b.com</body>\n</html>";
        server.on("/", Reply::raw(page.c_str()));
        Fetch r;
        ASSERT_TRUE(r.get(server.url("/")));
        EXPECT_EQ(r.body(), page);
        EXPECT_EQ(r.cli.ContentType(), "text/html");
        EXPECT_EQ(r.cli.StatusCode(), 0);
        EXPECT_TRUE(r.cli.RcvdHeader().empty());
        EXPECT_EQ(r.error, 0);
    }
}

TEST_F(HttpCliTest, LongestHeaderLine) {
    // 8192 bytes hold a line of 8191 characters and its line feed; one more is too long.
    for (const int length : {8191, 8192, 20000}) {
        SCOPED_TRACE(length);
        const QByteArray line = "X-Long: " + QByteArray(length - 8, 'a');
        server.on("/", Reply::raw("HTTP/1.0 200 OK\r\n" + line + "\nContent-Type: text/x\n\nok"));
        Fetch r;
        ASSERT_TRUE(r.get(server.url("/")));
        if (length < 8192) {
            EXPECT_EQ(r.cli.StatusCode(), 200);
            EXPECT_EQ(r.cli.RcvdHeader()[1].size(), 8191u);
            EXPECT_EQ(r.body(), "ok");
        } else {
            EXPECT_EQ(r.error, 4);
            EXPECT_EQ(r.cli.StatusCode(), 404);
            EXPECT_EQ(r.cli.ReasonPhrase(), "HTTP line too long");
            EXPECT_TRUE(r.pieces.empty());
        }
    }
}

TEST_F(HttpCliTest, EndlessHeaderIsCutOff) {
    TestSupport::Reply reply =
        Reply::raw("HTTP/1.0 200 OK\r\n").then(QByteArray("X-Filler: y\r\n").repeated(50), 1);
    reply.endless = true;
    reply.close = false;
    server.on("/", reply);
    ASSERT_TRUE(fetch.get(server.url("/"), 30000));
    EXPECT_EQ(fetch.error, 4);
    EXPECT_EQ(fetch.cli.ReasonPhrase(), "HTTP header too long");
    EXPECT_EQ(fetch.cli.RcvdHeader().size(), 1000u);
}

TEST_F(HttpCliTest, CloseInTheMiddleOfTheHeader) {
    const std::tuple<const char*, int, size_t> cases[] = {
        {"HTTP/1.0 200 OK\r\nContent-Ty", 200, 1},  // incomplete last line dropped
        {"HTTP/1.0 20", 0, 0},                      // no status line at all
        {"", 0, 0},                                 // closed without a byte
    };
    for (const auto& [bytes, status, lines] : cases) {
        SCOPED_TRACE(bytes);
        server.on("/", Reply::raw(bytes));
        Fetch r;
        ASSERT_TRUE(r.get(server.url("/")));
        EXPECT_EQ(r.cli.StatusCode(), status);
        EXPECT_EQ(r.cli.RcvdHeader().size(), lines);
        EXPECT_EQ(r.error, 0);
        EXPECT_EQ(r.done, 1);
        EXPECT_TRUE(r.pieces.empty());
    }
}

TEST_F(HttpCliTest, ErrorStatusEndsWithoutBody) {
    server.on("/", Reply::raw("HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\n\r\n"
                              "<html>missing</html>")
                       .keepOpen());
    ASSERT_TRUE(fetch.get(server.url("/")));
    EXPECT_EQ(fetch.cli.StatusCode(), 404);
    EXPECT_EQ(fetch.cli.ReasonPhrase(), "Not Found");
    EXPECT_EQ(fetch.error, 0);
    EXPECT_EQ(fetch.done, 1);
    EXPECT_TRUE(fetch.pieces.empty());
    EXPECT_EQ(fetch.cli.RcvdHeader().size(), 1u);  // closed right after the status line
}

TEST_F(HttpCliTest, RedirectionIsFollowedOnce) {
    server.on("/dir/start", Reply::redirect("/final"));
    server.on("/final", Reply::ok("arrived"));
    ASSERT_TRUE(fetch.get(server.url("/dir/start")));
    EXPECT_EQ(fetch.done, 1);
    EXPECT_EQ(fetch.body(), "arrived");
    EXPECT_EQ(fetch.cli.StatusCode(), 200);
    EXPECT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(lastRequest(), "GET /final HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    // The second connection runs lookup to header again without passing ready.
    EXPECT_THAT(fetch.states, ElementsAre(1, 3, 4, 2, 5, 3, 4, 2, 5, 6, 0));
    EXPECT_THAT(fetch.events, ElementsAre("headerBegin", "location", "headerBegin", "headerEnd",
                                          "docBegin", "docEnd", "done"));
}

TEST_F(HttpCliTest, RedirectionTargets) {
    const std::string port = std::to_string(server.port());
    const std::pair<std::string, const char*> cases[] = {
        {"/final?q=1", "/final?q=1"},          {"http://127.0.0.1:" + port + "/abs", "/abs"},
        {"http://127.0.0.1:" + port, "/"},     {"//127.0.0.1:" + port + "/net", "/net"},
        {"sibling.html", "/dir/sibling.html"}, {"sub/page.html", "/dir/sub/page.html"},
    };
    server.setFallback(Reply::ok("end"));
    for (const auto& [location, path] : cases) {
        SCOPED_TRACE(location);
        server.on("/dir/start?x=/y", Reply::redirect(location.c_str(), 301));
        server.clearRequests();
        Fetch r;
        ASSERT_TRUE(r.get(server.url("/dir/start?x=/y")));
        EXPECT_EQ(r.done, 1);
        EXPECT_EQ(r.body(), "end");
        EXPECT_EQ(lastRequest(),
                  std::string("GET ") + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    }
}

TEST_F(HttpCliTest, RedirectedPostSendsItsBodyAgain) {
    server.on("/form", Reply::redirect("/thanks"));
    QBuffer post;
    post.setData("q=1");
    post.open(QIODevice::ReadOnly);
    fetch.cli.SendStream = &post;
    fetch.cli.URL = server.url("/form");
    fetch.cli.PostAsync();
    ASSERT_TRUE(fetch.finish());
    EXPECT_EQ(fetch.cli.StatusCode(), 404);  // the fallback answer of /thanks
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_TRUE(lastRequest().starts_with("POST /thanks HTTP/1.0\r\n"));
    EXPECT_TRUE(lastRequest().ends_with("Content-Length: 3\r\n\r\nq=1"));
}

TEST_F(HttpCliTest, RedirectionThroughProxyAsksTheProxy) {
    server.on("http://www.example.com/old", Reply::redirect("/new"));
    server.on("http://www.example.com/new", Reply::ok("new"));
    fetch.cli.Proxy = "127.0.0.1:" + std::to_string(server.port());
    ASSERT_TRUE(fetch.get("http://www.example.com/old"));
    EXPECT_EQ(fetch.body(), "new");
    EXPECT_EQ(lastRequest(),
              "GET http://www.example.com/new HTTP/1.0\r\nHost: www.example.com\r\n\r\n");
}

TEST_F(HttpCliTest, RedirectionLoopStopsAfterTwenty) {
    server.on("/loop", Reply::redirect("/loop"));
    ASSERT_TRUE(fetch.get(server.url("/loop")));
    EXPECT_EQ(fetch.done, 1);
    EXPECT_EQ(fetch.cli.StatusCode(), 404);
    EXPECT_EQ(fetch.cli.ReasonPhrase(), "Too many redirections");
    EXPECT_EQ(server.requests().size(), 21u);  // the request and twenty redirections
}

TEST_F(HttpCliTest, WaitingGetReturnsOrRaisesOnErrorStatus) {
    server.on("/", Reply::ok("fine"));
    fetch.cli.URL = server.url("/");
    fetch.cli.Get();
    EXPECT_EQ(fetch.cli.State(), Net::httpReady);
    EXPECT_EQ(fetch.body(), "fine");
    Fetch missing;
    missing.cli.URL = server.url("/missing");
    try {
        missing.cli.Get();
        FAIL() << "no exception";
    } catch (const Net::EHttpException& e) {
        EXPECT_STREQ(e.what(), "Not Found");
        EXPECT_EQ(e.ErrorCode, 404);
    }
}

TEST_F(HttpCliTest, OwnerMayDestroyTheClientInRequestDone) {
    server.on("/", Reply::ok("x"));
    auto* cli = new Net::THttpCli;
    bool done = false;
    cli->URL = server.url("/");
    cli->OnRequestDone = [&](Net::THttpRequest, std::uint16_t) {
        delete cli;
        done = true;
    };
    cli->GetAsync();
    ASSERT_TRUE(TestSupport::runUntil([&] { return done; }));
    NetTesting::runPendingEvents();
}

TEST_F(HttpCliTest, ClientIsReusableAfterARequest) {
    server.on("/1", Reply::ok("one"));
    server.on("/2", Reply::ok("two"));
    ASSERT_TRUE(fetch.get(server.url("/1")));
    fetch.done = 0;
    ASSERT_TRUE(fetch.get(server.url("/2")));
    EXPECT_EQ(fetch.body(), "onetwo");
    EXPECT_EQ(fetch.cli.RcvdCount(), 3);
    EXPECT_EQ(fetch.cli.RcvdHeader().size(), 3u);
}

}  // namespace
