/*
 * Leaves the socket as it is, the systems this file is built for needing nothing here.
 */
#include "net/net_socket.h"

void IgnoreUnreachablePorts(ENetSocket) {}
