/*
 * Sets the socket's IPv4 time to live on POSIX systems.
 */
#include "platform/platform_sockets.h"

#include <netinet/in.h>
#include <sys/socket.h>

namespace platform {

bool KeepToLocalNetwork(intptr_t socket) {
  const int hops = 1;
  // POSIX setsockopt takes the option value as an int.
  return setsockopt(static_cast<int>(socket), IPPROTO_IP, IP_TTL, &hops, sizeof hops) == 0;
}

}  // namespace platform
