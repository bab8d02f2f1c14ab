/*
 * Finds this machine's IPv4 address in two tiers: first the host name through the resolver, then
 * the interface list from getifaddrs. Every helper returns an empty string or an empty list on
 * failure instead of reporting an error, and the next tier is tried when the first gives nothing.
 */
#include "platform/localaddress.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Platform {

namespace {

constexpr int kMaxHostName = 128;  // longest host name asked for

std::string dotted(const sockaddr* address) {
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(address);
    if (!inet_ntop(AF_INET, &in->sin_addr, text, sizeof text))
        return {};
    return text;
}

}  // namespace

std::string SystemAddressSource::LocalAddress() {
    return Platform::LocalAddress();
}

std::string LocalAddress() {
    // The buffer is one byte longer than the size passed to gethostname and starts zeroed, so even
    // a truncated name without its own terminator ends in NUL.
    char name[kMaxHostName + 1] = {};
    if (gethostname(name, kMaxHostName) == 0) {
        const std::string address = firstIPv4OfHost(name);
        if (!address.empty())
            return address;
    }
    return pickInterfaceAddress(interfaceAddresses());
}

std::string firstIPv4OfHost(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0)
        return {};
    // Only the first entry of the resolver's list is used. The list is freed on this path whether
    // or not it converted.
    std::string address = found && found->ai_addr ? dotted(found->ai_addr) : std::string();
    freeaddrinfo(found);
    return address;
}

std::string pickInterfaceAddress(const std::vector<InterfaceAddress>& interfaces) {
    // The first pass takes only non-loopback interfaces and the second only loopback ones; within
    // a pass, list order decides. For example, {lo up, eth0 down, wlan0 up} gives wlan0.
    for (const bool loopback : {false, true})
        for (const InterfaceAddress& i : interfaces)
            if (i.up && i.loopback == loopback && !i.address.empty())
                return i.address;
    return {};
}

std::vector<InterfaceAddress> interfaceAddresses() {
    std::vector<InterfaceAddress> result;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return result;
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET)
            continue;
        // dotted may return empty, and pickInterfaceAddress skips such entries.
        result.push_back({dotted(i->ifa_addr), (i->ifa_flags & IFF_UP) != 0,
                          (i->ifa_flags & IFF_LOOPBACK) != 0});
    }
    freeifaddrs(list);
    return result;
}

}  // namespace Platform
