/*
 * Sets the socket's IPv4 time to live through Winsock.
 */
#include "platform/platform_sockets.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace platform {

bool KeepToLocalNetwork(intptr_t socket) {
  const DWORD hops = 1;
  // Winsock's setsockopt takes the option value as a char pointer, so the DWORD is passed by its
  // address.
  return setsockopt(static_cast<SOCKET>(socket), IPPROTO_IP, IP_TTL, reinterpret_cast<const char*>(&hops),
                    sizeof hops) == 0;
}

}  // namespace platform
