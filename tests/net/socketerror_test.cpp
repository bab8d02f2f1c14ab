#include "net/socketerror.h"

#include <gtest/gtest.h>

namespace {

TEST(SocketError, DescribesKnownAndUnknownCodes) {
    const std::pair<int, const char*> cases[] = {
        {0, "No Error"},
        {10004, "Interrupted system call"},
        {10035, "Operation would block"},
        {10061, "Connection refused"},
        {10093, "WinSock not initialized"},
        {11001, "Host not found"},
        {11004, "No Data"},
        {10005, "Not a WinSock error"},
        {-1, "Not a WinSock error"},
        {11005, "Not a WinSock error"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_STREQ(Net::socketErrorDesc(code), text) << code;
}

TEST(SocketError, ReportNamesCodeOperationAndText) {
    EXPECT_EQ(Net::socketErrorReport(10057, "Send"),
              "Error 10057 in function Send\r\nSocket is not connected");
}

TEST(SocketError, MapsQtErrorKinds) {
    using E = QAbstractSocket::SocketError;
    const std::pair<E, int> cases[] = {
        {E::ConnectionRefusedError, 10061}, {E::HostNotFoundError, 11001},
        {E::SocketTimeoutError, 10060},     {E::NetworkError, 10051},
        {E::RemoteHostClosedError, 0},      {E::AddressInUseError, 10048},
    };
    for (const auto& [kind, code] : cases)
        EXPECT_EQ(Net::socketErrorFromQt(kind), code) << kind;
}

}  // namespace
