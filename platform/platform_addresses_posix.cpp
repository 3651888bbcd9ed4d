/*
 * Both address lists walk the getifaddrs list and keep IPv4 entries of interfaces that are up and
 * not loopback. Each entry is formatted with inet_ntop, and text that was already gathered is
 * skipped, so the order is that of first appearance. The broadcast list also needs the broadcast
 * flag and an IPv4 broadcast address.
 */
#include "platform/platform_addresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>

namespace platform {

std::vector<std::string> LocalAddresses() {
  std::vector<std::string> addresses;
  ifaddrs* list = nullptr;
  // When the system cannot list its interfaces the result is empty, and nothing was allocated, so
  // nothing is freed.
  if (getifaddrs(&list) != 0) return addresses;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    if ((entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_LOOPBACK) != 0) continue;
    const in_addr address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr;
    char text[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &address, text, sizeof text) == nullptr) continue;
    if (std::find(addresses.begin(), addresses.end(), text) == addresses.end()) addresses.emplace_back(text);
  }
  freeifaddrs(list);
  return addresses;
}

std::vector<std::string> LocalBroadcastAddresses() {
  std::vector<std::string> addresses;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return addresses;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    if ((entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_BROADCAST) == 0) continue;
    if ((entry->ifa_flags & IFF_LOOPBACK) != 0 || entry->ifa_broadaddr == nullptr) continue;
    // An entry's broadcast address can be of another family, and only IPv4 ones are formatted.
    if (entry->ifa_broadaddr->sa_family != AF_INET) continue;
    const in_addr address = reinterpret_cast<const sockaddr_in*>(entry->ifa_broadaddr)->sin_addr;
    char text[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &address, text, sizeof text) == nullptr) continue;
    if (std::find(addresses.begin(), addresses.end(), text) == addresses.end()) addresses.emplace_back(text);
  }
  freeifaddrs(list);
  return addresses;
}

std::string MachineName() {
  char name[256] = {};
  // One byte fewer than the buffer is passed, so the zeroed last byte stays a terminator even when
  // the name is cut.
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

}  // namespace platform
