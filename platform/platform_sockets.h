#pragma once
// Settings of the operating system's own sockets that the network library offers no call for. The
// socket is the system's handle (a file descriptor, or a Windows SOCKET).
#include <cstdint>

namespace platform {
// Datagrams sent on the socket go no further than the local network: a time to live of one hop, so
// that no router passes them on. False when the system refuses.
bool KeepToLocalNetwork(intptr_t socket);
}  // namespace platform
