#pragma once
// What the link asks of the operating system's UDP socket beyond ENet's own settings.
#include <enet/enet.h>

// On Windows a datagram sent to a port nobody listens on makes the socket's next receive fail with
// "connection reset", which ENet takes for "nothing more to read" until its next service: callers that
// came and went would keep a host from reading its real player. Windows is told to leave that out;
// other systems do not report it on an unconnected socket.
void IgnoreUnreachablePorts(ENetSocket socket);
