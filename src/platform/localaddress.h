#pragma once
// The machine's own IP address, which tells the crawl whether it is online and whether the
// dial-up line was reconnected with a new address. The engine holds an AddressSource so that
// tests can inject a fake one.
//
// LocalAddress(): the first IPv4 address of the machine's host name (gethostname +
// getaddrinfo); when the name does not resolve, the first IPv4 address of an interface that
// is up, non-loopback ones first and loopback last; empty only when there is none. It never
// fails otherwise and never blocks on the network beyond the system resolver.

#include <string>
#include <vector>

namespace Platform {

class AddressSource {
public:
    virtual ~AddressSource() = default;
    virtual std::string LocalAddress() = 0;
};

// The machine's real address, as above.
class SystemAddressSource : public AddressSource {
public:
    std::string LocalAddress() override;
};

std::string LocalAddress();

// The first IPv4 address a name resolves to, dotted; empty when it does not resolve.
std::string firstIPv4OfHost(const std::string& host);

struct InterfaceAddress {
    std::string address;    // dotted IPv4
    bool up = false;        // the interface is up
    bool loopback = false;  // a loopback interface
};

// The address to use among an interface list: the first of an up, non-loopback interface,
// else the first of an up loopback one, else empty.
std::string pickInterfaceAddress(const std::vector<InterfaceAddress>& interfaces);

// The IPv4 addresses of this machine's interfaces, in the system's order.
std::vector<InterfaceAddress> interfaceAddresses();

}  // namespace Platform
