// THttpCli failures: refused calls, unreachable peers, aborts and failing handlers.
#include <gmock/gmock.h>

#include "httpclirun.h"
#include "net/httpcli.h"

namespace {

using NetTest::Fetch;
using NetTest::HttpCliTest;
using TestSupport::closedPort;
using TestSupport::Reply;
using TestSupport::runUntil;

TEST_F(HttpCliTest, StartWhileBusyIsRefused) {
    server.on("/", Reply::silence());
    fetch.cli.URL = server.url("/");
    fetch.cli.GetAsync();
    try {
        fetch.cli.GetAsync();
        FAIL() << "no exception";
    } catch (const Net::EHttpException& e) {
        EXPECT_STREQ(e.what(), "HTTP component is busy");
        EXPECT_EQ(e.ErrorCode, 1);
    }
    fetch.cli.Abort();
    ASSERT_TRUE(fetch.finish());
    EXPECT_EQ(fetch.done, 1);
}

TEST_F(HttpCliTest, PostWithoutStreamIsRefused) {
    fetch.cli.URL = server.url("/");
    try {
        fetch.cli.PostAsync();
        FAIL() << "no exception";
    } catch (const Net::EHttpException& e) {
        EXPECT_STREQ(e.what(), "HTTP component has nothing to post");
        EXPECT_EQ(e.ErrorCode, 2);
    }
    EXPECT_EQ(fetch.cli.State(), Net::httpReady);
    EXPECT_TRUE(fetch.states.empty());
}

TEST_F(HttpCliTest, RefusedConnection) {
    ASSERT_TRUE(fetch.get("http://127.0.0.1:" + std::to_string(closedPort()) + "/"));
    EXPECT_EQ(fetch.cli.StatusCode(), 404);
    EXPECT_EQ(fetch.cli.ReasonPhrase(), "Connection refused (Error #10061)");
    EXPECT_EQ(fetch.error, 0);
    EXPECT_EQ(fetch.done, 1);
    EXPECT_EQ(fetch.states.back(), Net::httpReady);
}

TEST_F(HttpCliTest, NameThatDoesNotResolve) {
    ASSERT_TRUE(fetch.get("http://no-such-host.invalid/", 20000));
    EXPECT_EQ(fetch.cli.StatusCode(), 404);
    EXPECT_EQ(fetch.cli.ReasonPhrase(), "can't resolve hostname to IP address");
    EXPECT_EQ(fetch.error, 0);
    EXPECT_EQ(fetch.done, 1);
}

TEST_F(HttpCliTest, BadPortFailsTheConnectCall) {
    ASSERT_TRUE(fetch.get("http://127.0.0.1:http/"));
    EXPECT_EQ(fetch.cli.ReasonPhrase(), "can't connect: Invalid argument (Error #10022)");
    EXPECT_EQ(fetch.error, 10022);
    EXPECT_EQ(fetch.done, 1);
}

TEST_F(HttpCliTest, EmptyHostRaisesAndAbortEndsTheRequest) {
    fetch.cli.URL = "http:///nohost";
    EXPECT_ANY_THROW(fetch.cli.GetAsync());
    ASSERT_NE(fetch.cli.State(), Net::httpReady);
    fetch.cli.Abort();
    ASSERT_TRUE(fetch.finish());
    EXPECT_EQ(fetch.error, 3);
}

// Abort in each state: the request ends once, as aborted, and the client is ready again.
TEST_F(HttpCliTest, AbortInEveryState) {
    server.on("/silent", Reply::silence());
    server.on("/endless", Reply::endlessBody("more data ", 5));
    struct Case {
        const char* name;
        std::string url;
        Net::THttpState abortIn;  // abort once the client reaches this state
    };
    const Case cases[] = {
        {"lookup", "http://localhost:" + std::to_string(server.port()) + "/silent",
         Net::httpDnsLookup},
        {"connecting", server.url("/silent"), Net::httpDnsLookupDone},
        {"header", server.url("/silent"), Net::httpWaitingHeader},
        {"body", server.url("/endless"), Net::httpWaitingBody},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fetch r;
        r.cli.URL = c.url;
        r.cli.GetAsync();
        ASSERT_TRUE(runUntil([&] { return r.cli.State() == c.abortIn; }));
        r.cli.Abort();
        ASSERT_TRUE(r.finish());
        EXPECT_EQ(r.done, 1);
        EXPECT_EQ(r.error, 3);
        EXPECT_EQ(r.cli.StatusCode(), 404);
        EXPECT_EQ(r.cli.ReasonPhrase(), "Connection aborted on request");
        EXPECT_EQ(r.cli.State(), Net::httpReady);
        EXPECT_EQ(r.states[r.states.size() - 2], Net::httpAborting);
    }
    EXPECT_TRUE(runUntil([&] { return server.openConnections() == 0; }));
    EXPECT_TRUE(NetTesting::lookupsHaveEnded("localhost"));
}

TEST_F(HttpCliTest, AbortWithNothingRunningDoesNothing) {
    fetch.cli.Abort();
    NetTesting::runPendingEvents();
    EXPECT_EQ(fetch.done, 0);
    EXPECT_TRUE(fetch.states.empty());
}

TEST_F(HttpCliTest, AbortDuringRedirectionEndsTheRequest) {
    server.on("/from", Reply::redirect("/to"));
    server.on("/to", Reply::silence());
    fetch.cli.OnLocationChange = [this] { fetch.cli.Abort(); };
    ASSERT_TRUE(fetch.get(server.url("/from")));
    EXPECT_EQ(fetch.done, 1);
    EXPECT_EQ(fetch.error, 3);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(HttpCliTest, FailingHandlerEndsTheRequestAsFailed) {
    server.on("/", Reply::ok("data"));
    fetch.cli.OnDocData = [](const char*, int) { throw std::runtime_error("disk full"); };
    ASSERT_TRUE(fetch.get(server.url("/")));
    EXPECT_EQ(fetch.done, 1);
    EXPECT_EQ(fetch.cli.StatusCode(), 404);
    EXPECT_EQ(fetch.cli.ReasonPhrase(), "disk full");
}

TEST_F(HttpCliTest, FailingRequestDoneHandlerStaysInside) {
    server.on("/", Reply::ok("data"));
    bool called = false;
    fetch.cli.OnRequestDone = [&](Net::THttpRequest, std::uint16_t) {
        called = true;
        throw std::runtime_error("owner failed");
    };
    fetch.cli.URL = server.url("/");
    fetch.cli.GetAsync();
    ASSERT_TRUE(runUntil([&] { return called; }));
    EXPECT_EQ(fetch.cli.State(), Net::httpReady);
}

}  // namespace
