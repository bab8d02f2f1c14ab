#include "net/wsocket.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <netdb.h>

#include "eventloopturns.h"
#include "net/socketerror.h"
#include "support/testhttpserver.h"

namespace {

using Net::TWSocket;
using NetTesting::runPendingEvents;
using ::testing::ElementsAre;
using TestSupport::closedPort;
using TestSupport::Reply;
using TestSupport::runUntil;

// Name lookups need a resolver that knows "localhost"; not every machine has one.
bool machineResolvesLocalhost() {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    const bool ok = ::getaddrinfo("localhost", nullptr, &hints, &found) == 0;
    if (found)
        ::freeaddrinfo(found);
    return ok;
}

class WSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestSupport::qtApp();
        ASSERT_TRUE(server.listen());
        socket.OnDnsLookupDone = [this](std::uint16_t e) { log("lookup", e); };
        socket.OnSessionConnected = [this](std::uint16_t e) { log("connected", e); };
        socket.OnDataSent = [this](std::uint16_t e) { log("sent", e); };
        socket.OnSessionClosed = [this](std::uint16_t e) { log("closed", e); };
        socket.OnDataAvailable = [this](std::uint16_t) {
            char buf[100];
            const int n = socket.Receive(buf, sizeof buf);
            if (n > 0)
                received.append(buf, n);
            if (n > 0 && (events.empty() || events.back() != "data"))
                events.push_back("data");
        };
    }

    void log(const char* what, std::uint16_t error) {
        events.push_back(error ? std::string(what) + ":" + std::to_string(error) : what);
    }
    bool saw(const std::string& event) const {
        return std::find(events.begin(), events.end(), event) != events.end();
    }
    void connectTo(quint16 port) {
        socket.Addr = "127.0.0.1";
        socket.Port = std::to_string(port);
        socket.Connect();
    }

    TestSupport::TestHttpServer server;
    TWSocket socket;
    std::vector<std::string> events;
    std::string received;
};

TEST_F(WSocketTest, DottedAddressAnswersInsideTheCall) {
    socket.DnsLookup("127.0.0.1");
    EXPECT_THAT(events, ElementsAre("lookup"));
    EXPECT_EQ(socket.DnsResult(), "127.0.0.1");
    EXPECT_THAT(socket.DnsResultList(), ElementsAre("127.0.0.1"));
}

TEST_F(WSocketTest, DottedAddressRecognition) {
    const std::pair<const char*, bool> cases[] = {
        {"127.0.0.1", true},  {"255.255.255.255", true}, {"1.2.3", false},
        {"1.2.3.4.5", false}, {"256.1.1.1", false},      {"1..2.3", false},
        {"a.b.c.d", false},   {"1.2.3.4 ", false},       {"0001.2.3.4", false},
    };
    for (const auto& [host, dotted] : cases)
        EXPECT_EQ(Net::isDottedAddress(host), dotted) << host;
}

TEST_F(WSocketTest, EmptyHostIsRefused) {
    try {
        socket.DnsLookup("");
        FAIL() << "no exception";
    } catch (const Net::ESocketException& e) {
        EXPECT_STREQ(e.what(), "DNS lookup: invalid host name.");
        EXPECT_EQ(e.ErrorCode, 10022);
    }
    EXPECT_TRUE(events.empty());
}

TEST_F(WSocketTest, NameLookupAnswersLater) {
    if (!machineResolvesLocalhost())
        GTEST_SKIP() << "this machine does not resolve \"localhost\"";
    socket.DnsLookup("localhost");
    EXPECT_TRUE(events.empty());
    ASSERT_TRUE(runUntil([&] { return !events.empty(); }));
    EXPECT_THAT(events, ElementsAre("lookup"));
    EXPECT_FALSE(socket.DnsResult().empty());
}

TEST_F(WSocketTest, NameThatDoesNotResolve) {
    socket.DnsLookup("no-such-host.invalid");
    ASSERT_TRUE(runUntil([&] { return !events.empty(); }, 20000));
    EXPECT_THAT(events, ElementsAre("lookup:11001"));
    EXPECT_TRUE(socket.DnsResult().empty());
}

TEST_F(WSocketTest, CancelledLookupNeverAnswers) {
    socket.DnsLookup("localhost");
    socket.CancelDnsLookup();
    // Lookups of one name are answered in the order they were asked, so once a later
    // lookup of the same name has answered, the cancelled one has had its chance.
    TWSocket later;
    bool laterAnswered = false;
    later.OnDnsLookupDone = [&](std::uint16_t) { laterAnswered = true; };
    later.DnsLookup("localhost");
    ASSERT_TRUE(runUntil([&] { return laterAnswered; }, 20000));
    runPendingEvents();
    EXPECT_TRUE(events.empty());
}

TEST_F(WSocketTest, ConnectPreconditions) {
    const std::tuple<const char*, const char*, const char*, const char*> cases[] = {
        {"127.0.0.1", "", "tcp", "Connect: No Port Specified"},
        {"", "80", "tcp", "Connect: No IP Address Specified"},
        {"127.0.0.1", "80", "", "Connect: No Protocol Specified"},
        {"127.0.0.1", "http", "tcp", "Error 10022 in function Connect\r\nInvalid argument"},
        {"127.0.0.1", "80", "udp", "Error 10043 in function Connect\r\nProtocol not supported"},
    };
    for (const auto& [addr, port, proto, message] : cases) {
        TWSocket s;
        s.Addr = addr;
        s.Port = port;
        s.Proto = proto;
        try {
            s.Connect();
            ADD_FAILURE() << "no exception for " << message;
        } catch (const Net::ESocketException& e) {
            EXPECT_STREQ(e.what(), message);
        }
        EXPECT_EQ(s.State(), Net::wsClosed);
    }
}

TEST_F(WSocketTest, ConnectWhileOpenIsRefused) {
    connectTo(server.port());
    EXPECT_THROW(connectTo(server.port()), Net::ESocketException);
}

TEST_F(WSocketTest, RefusedConnectionReportsThenCloses) {
    connectTo(closedPort());
    EXPECT_TRUE(events.empty());  // the outcome always comes from the event loop
    ASSERT_TRUE(runUntil([&] { return saw("closed:10061"); }));
    EXPECT_THAT(events, ElementsAre("connected:10061", "closed:10061"));
    EXPECT_EQ(socket.State(), Net::wsClosed);
}

TEST_F(WSocketTest, AllBytesArriveBeforeTheClose) {
    const QByteArray answer(100000, 'z');
    server.on("/", Reply::raw(answer));
    connectTo(server.port());
    ASSERT_TRUE(runUntil([&] { return socket.State() == Net::wsConnected; }));
    const std::string request = "GET / HTTP/1.0\r\n\r\n";
    socket.Send(request.data(), static_cast<int>(request.size()));
    ASSERT_TRUE(runUntil([&] { return saw("closed"); }));
    EXPECT_THAT(events, ElementsAre("connected", "sent", "data", "closed"));
    EXPECT_EQ(received.size(), answer.size());
}

TEST_F(WSocketTest, SendRaisesOneDataSentForAllChunks) {
    server.on("/", Reply::silence());
    connectTo(server.port());
    ASSERT_TRUE(runUntil([&] { return socket.State() == Net::wsConnected; }));
    std::string request = "POST / HTTP/1.0\r\nContent-Length: 4000\r\n\r\n";
    const std::size_t header = request.size();
    request += std::string(4000, 'b');
    EXPECT_EQ(socket.Send(request.data(), static_cast<int>(request.size())),
              static_cast<int>(request.size()));
    EXPECT_FALSE(saw("sent"));  // later, from the loop
    ASSERT_TRUE(runUntil([&] { return !server.requests().empty() && saw("sent"); }));
    runPendingEvents();
    EXPECT_EQ(std::count(events.begin(), events.end(), "sent"), 1);
    EXPECT_EQ(server.requests()[0].size(), header + 4000);
}

TEST_F(WSocketTest, SendWithoutConnectionFails) {
    const char byte = 'x';
    try {
        socket.Send(&byte, 1);
        FAIL() << "no exception";
    } catch (const Net::ESocketException& e) {
        EXPECT_STREQ(e.what(), "Error 10057 in function Send\r\nSocket is not connected");
    }
    std::string report;
    socket.OnError = [&](int, const std::string& r) { report = r; };
    EXPECT_EQ(socket.Send(&byte, 1), -1);
    EXPECT_EQ(socket.LastError(), 10057);
    EXPECT_EQ(report, "Error 10057 in function Send\r\nSocket is not connected");
}

TEST_F(WSocketTest, CloseRaisesSessionClosedOncePerConnection) {
    server.on("/", Reply::silence());
    connectTo(server.port());
    socket.Close();  // while still connecting
    socket.Close();
    EXPECT_THAT(events, ElementsAre("closed"));
    runPendingEvents();
    EXPECT_THAT(events, ElementsAre("closed"));  // no late connect report
    connectTo(server.port());
    ASSERT_TRUE(runUntil([&] { return socket.State() == Net::wsConnected; }));
    socket.Close();
    EXPECT_THAT(events, ElementsAre("closed", "connected", "closed"));
}

TEST_F(WSocketTest, StateChangesAreReported) {
    std::vector<std::pair<int, int>> changes;
    socket.OnChangeState = [&](Net::TSocketState from, Net::TSocketState to) {
        changes.emplace_back(from, to);
    };
    server.on("/", Reply::silence());
    connectTo(server.port());
    ASSERT_TRUE(runUntil([&] { return socket.State() == Net::wsConnected; }));
    socket.Close();
    EXPECT_THAT(changes, ElementsAre(std::pair(Net::wsClosed, Net::wsConnecting),
                                     std::pair(Net::wsConnecting, Net::wsConnected),
                                     std::pair(Net::wsConnected, Net::wsClosed)));
}

TEST_F(WSocketTest, HandlerMayDestroyTheSocket) {
    auto* owned = new TWSocket;
    bool closed = false;
    owned->OnSessionConnected = [&](std::uint16_t) { delete owned; };
    owned->OnSessionClosed = [&](std::uint16_t) { closed = true; };
    owned->Addr = "127.0.0.1";
    owned->Port = std::to_string(server.port());
    owned->Connect();
    ASSERT_TRUE(runUntil([&] { return server.connectionCount() == 1; }));
    runPendingEvents();
    EXPECT_FALSE(closed);
}

TEST_F(WSocketTest, FailingHandlerClosesTheConnectionInsteadOfEscaping) {
    server.on("/", Reply::raw("hello"));
    socket.OnDataAvailable = [](std::uint16_t) { throw std::runtime_error("boom"); };
    connectTo(server.port());
    ASSERT_TRUE(runUntil([&] { return socket.State() == Net::wsConnected; }));
    socket.Send("GET / HTTP/1.0\r\n\r\n", 18);
    ASSERT_TRUE(runUntil([&] { return saw("closed:10053"); })) << ::testing::PrintToString(events);
}

}  // namespace
