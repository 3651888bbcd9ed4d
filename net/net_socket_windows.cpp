/*
 * Switches off the socket's connection-reset reports with one WSAIoctl call that passes FALSE as
 * the setting.
 */
#include "net/net_socket.h"

#include <winsock2.h>
#include <mswsock.h>

void IgnoreUnreachablePorts(ENetSocket socket) {
  BOOL report = FALSE;
  DWORD returned = 0;
  WSAIoctl(socket, SIO_UDP_CONNRESET, &report, sizeof report, nullptr, 0, &returned, nullptr, nullptr);
}
