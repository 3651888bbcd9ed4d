/*
 * Both address lists come from one GetAdaptersAddresses snapshot of IPv4 adapters.
 * ForEachUnicastAddress walks the adapters that are up and not software loopback, and hands each
 * IPv4 unicast address with its on-link prefix length to a visitor. AddOnce formats the address
 * and keeps it in first-seen order without repeats. Broadcast addresses are worked out from
 * address and prefix rather than read from the system.
 */
#include "platform/platform_addresses.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include <algorithm>

namespace platform {

namespace {
// The adapters' list, grown until it fits (it may grow between the two calls).
std::vector<unsigned char> AdapterList() {
  // 16 KiB is a first guess. On ERROR_BUFFER_OVERFLOW the call writes the needed size into size,
  // and the next attempt resizes to that. After three overflows, or on any other error, the list
  // is empty.
  ULONG size = 16 * 1024;
  std::vector<unsigned char> buffer;
  for (int attempt = 0; attempt < 3; ++attempt) {
    buffer.resize(size);
    const ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
    const ULONG result =
        GetAdaptersAddresses(AF_INET, flags, nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
    if (result == NO_ERROR) return buffer;
    if (result != ERROR_BUFFER_OVERFLOW) break;
  }
  return {};
}

// Calls `visit` with each IPv4 address of every adapter that is up, leaving out the loopback.
template <class Visit>
void ForEachUnicastAddress(Visit visit) {
  std::vector<unsigned char> list = AdapterList();
  if (list.empty()) return;
  for (const IP_ADAPTER_ADDRESSES* adapter = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(list.data());
       adapter != nullptr; adapter = adapter->Next) {
    if (adapter->OperStatus != IfOperStatusUp || adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK) continue;
    for (const IP_ADAPTER_UNICAST_ADDRESS* unicast = adapter->FirstUnicastAddress; unicast != nullptr;
         unicast = unicast->Next) {
      const sockaddr* socketAddress = unicast->Address.lpSockaddr;
      if (socketAddress == nullptr || socketAddress->sa_family != AF_INET) continue;
      visit(reinterpret_cast<const sockaddr_in*>(socketAddress)->sin_addr, unicast->OnLinkPrefixLength);
    }
  }
}

// Adds the address as text, unless it is there already.
void AddOnce(const in_addr& address, std::vector<std::string>& addresses) {
  char text[INET_ADDRSTRLEN] = {};
  if (inet_ntop(AF_INET, &address, text, sizeof text) == nullptr) return;
  if (std::find(addresses.begin(), addresses.end(), text) == addresses.end()) addresses.emplace_back(text);
}
}  // namespace

std::vector<std::string> LocalAddresses() {
  std::vector<std::string> addresses;
  ForEachUnicastAddress([&](const in_addr& address, ULONG) { AddOnce(address, addresses); });
  return addresses;
}

std::vector<std::string> LocalBroadcastAddresses() {
  std::vector<std::string> addresses;
  ForEachUnicastAddress([&](in_addr address, ULONG prefix) {
    if (prefix == 0 || prefix >= 31) return;
    address.s_addr |= htonl(0xFFFFFFFFu >> prefix);
    AddOnce(address, addresses);
  });
  return addresses;
}

std::string MachineName() {
  char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  // size goes in as the buffer's capacity and comes back as the name's length without the
  // terminator.
  DWORD size = sizeof name;
  if (!GetComputerNameA(name, &size)) return {};
  return std::string(name, size);
}

}  // namespace platform
