#include "platform/localaddress.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

namespace {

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
    const std::pair<std::vector<I>, const char*> cases[] = {
        {{lo, eth}, "192.168.1.5"}, {{eth, lo}, "192.168.1.5"},
        {{down, lo}, "127.0.0.1"},  // an interface that is down does not count
        {{lo}, "127.0.0.1"},        // loopback only still counts as an address
        {{down, loDown}, ""},       {{}, ""},
    };
    for (const auto& [interfaces, want] : cases)
        EXPECT_EQ(Platform::pickInterfaceAddress(interfaces), want);
}

TEST(LocalAddress, ResolvesNamesToIPv4) {
    EXPECT_EQ(Platform::firstIPv4OfHost("localhost"), "127.0.0.1");
    EXPECT_EQ(Platform::firstIPv4OfHost("127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(Platform::firstIPv4OfHost("no-such-host.invalid"), "");
    EXPECT_EQ(Platform::firstIPv4OfHost(""), "");
}

TEST(LocalAddress, ThisMachineHasOne) {
    // Every machine that runs the tests has at least its loopback interface.
    const std::string address = Platform::SystemAddressSource().LocalAddress();
    EXPECT_TRUE(isDotted(address)) << address;
    EXPECT_FALSE(Platform::interfaceAddresses().empty());
}

}  // namespace
