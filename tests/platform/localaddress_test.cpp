/*
 * Tests local-address lookup at three levels. The pure chooser pickInterfaceAddress works on a
 * given interface list and returns a string. firstIPv4OfHost turns a host name into its first IPv4
 * address. SystemAddressSource reads the machine's real interfaces. The chooser cases fix the
 * order of preference, while the system tests only check shapes that hold on any machine.
 */
#include "platform/localaddress.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netdb.h>

namespace {

// inet_pton returns 1 only for well-formed dotted IPv4 text and 0 for anything else, so this is a
// strict format check.
bool isDotted(const std::string& s) {
    in_addr a{};
    return inet_pton(AF_INET, s.c_str(), &a) == 1;
}

TEST(LocalAddress, PicksUpNonLoopbackFirstAndLoopbackLast) {
    using I = Platform::InterfaceAddress;
    const I lo{"127.0.0.1", true, true};
    const I eth{"192.168.1.5", true, false};
    const I down{"10.0.0.9", false, false};
    const I loDown{"127.0.0.2", false, true};
    // The second and third fields act as the up and loopback flags. Order in the list does not
    // matter: {lo, eth} and {eth, lo} both pick eth. A loopback is used only when no other
    // interface is up. {down, loDown} and an empty list both give "".
    const std::pair<std::vector<I>, const char*> cases[] = {
        {{lo, eth}, "192.168.1.5"}, {{eth, lo}, "192.168.1.5"},
        {{down, lo}, "127.0.0.1"},  // an interface that is down does not count
        {{lo}, "127.0.0.1"},        // loopback only still counts as an address
        {{down, loDown}, ""},       {{}, ""},
    };
    for (const auto& [interfaces, want] : cases)
        EXPECT_EQ(Platform::pickInterfaceAddress(interfaces), want);
}

// Numeric names resolve without any resolver configuration.
TEST(LocalAddress, ResolvesNamesToIPv4) {
    EXPECT_EQ(Platform::firstIPv4OfHost("127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(Platform::firstIPv4OfHost("10.1.2.3"), "10.1.2.3");
    EXPECT_EQ(Platform::firstIPv4OfHost("no-such-host.invalid"), "");
    EXPECT_EQ(Platform::firstIPv4OfHost(""), "");
}

TEST(LocalAddress, ResolvesLocalhostWhereTheMachineKnowsIt) {
    // The expected value comes straight from getaddrinfo, so the test holds whatever address this
    // machine gives localhost. The AF_INET hint makes ai_addr a sockaddr_in, which is why the cast
    // is valid.
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (::getaddrinfo("localhost", nullptr, &hints, &found) != 0)
        GTEST_SKIP() << "this machine does not resolve \"localhost\"";
    const std::string expected =
        inet_ntoa(reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr);
    ::freeaddrinfo(found);
    EXPECT_EQ(Platform::firstIPv4OfHost("localhost"), expected);
}

TEST(LocalAddress, ThisMachineHasOne) {
    // Every machine that runs the tests has at least its loopback interface.
    const std::string address = Platform::SystemAddressSource().LocalAddress();
    EXPECT_TRUE(isDotted(address)) << address;
    EXPECT_FALSE(Platform::interfaceAddresses().empty());
}

}  // namespace
