#pragma once
// Test helper: one THttpCli with every event recorded, and a loopback server to talk to.

#include <gtest/gtest.h>

#include <QBuffer>
#include <numeric>

#include "eventloopturns.h"
#include "net/httpcli.h"
#include "support/testhttpserver.h"

namespace NetTest {

struct Fetch {  // one client and what it reported
    Net::THttpCli cli;
    QBuffer stream;                   // the client's RcvdStream
    std::vector<int> states;          // every State the client passed through
    std::vector<int> pieces;          // length of each OnDocData
    std::vector<std::string> events;  // the other events, by name
    int done = 0;                     // OnRequestDone count
    std::uint16_t error = 0xffff;     // error of the last OnRequestDone

    Fetch() {
        stream.open(QIODevice::ReadWrite);
        cli.RcvdStream = &stream;
        cli.OnStateChange = [this] { states.push_back(cli.State()); };
        cli.OnDocData = [this](const char*, int len) { pieces.push_back(len); };
        cli.OnHeaderBegin = [this] { events.push_back("headerBegin"); };
        cli.OnHeaderEnd = [this] { events.push_back("headerEnd"); };
        cli.OnDocBegin = [this] { events.push_back("docBegin"); };
        cli.OnDocEnd = [this] { events.push_back("docEnd"); };
        cli.OnLocationChange = [this] { events.push_back("location"); };
        cli.OnSendEnd = [this] { events.push_back("sendEnd"); };
        cli.OnRequestDone = [this](Net::THttpRequest, std::uint16_t e) {
            ++done;
            error = e;
            events.push_back("done");
        };
    }

    // Waits for OnRequestDone, then lets what is already queued run to catch a second one.
    bool finish(int timeoutMs = 5000) {
        const bool ok = TestSupport::runUntil([this] { return done > 0; }, timeoutMs);
        NetTesting::runPendingEvents();
        return ok;
    }
    bool get(const std::string& url, int timeoutMs = 5000) {
        cli.URL = url;
        cli.GetAsync();
        return finish(timeoutMs);
    }
    std::string body() const { return stream.data().toStdString(); }
    long long pieceTotal() const { return std::accumulate(pieces.begin(), pieces.end(), 0LL); }
};

class HttpCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestSupport::qtApp();
        ASSERT_TRUE(server.listen());
    }
    std::string lastRequest() const {
        return server.requests().empty() ? std::string() : server.requests().back().toStdString();
    }

    TestSupport::TestHttpServer server;
    Fetch fetch;
};

}  // namespace NetTest
