#pragma once
// Test support: the few calls of plain UDP sockets the network tests make, on POSIX and on Windows
// (Winsock, started once for the test program).
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace karom_test {

#ifdef _WIN32
using TSocket = SOCKET;
inline TSocket OpenUdpSocket() {
  static WSADATA data;
  static const int started = WSAStartup(MAKEWORD(2, 2), &data);
  return started == 0 ? ::socket(AF_INET, SOCK_DGRAM, 0) : INVALID_SOCKET;
}
inline bool SocketOpen(TSocket socket) { return socket != INVALID_SOCKET; }
inline void CloseSocket(TSocket socket) { ::closesocket(socket); }
inline void MakeNonBlocking(TSocket socket) {
  u_long on = 1;
  ::ioctlsocket(socket, FIONBIO, &on);
}
#else
using TSocket = int;
inline TSocket OpenUdpSocket() { return ::socket(AF_INET, SOCK_DGRAM, 0); }
inline bool SocketOpen(TSocket socket) { return socket >= 0; }
inline void CloseSocket(TSocket socket) { ::close(socket); }
inline void MakeNonBlocking(TSocket socket) { ::fcntl(socket, F_SETFL, O_NONBLOCK); }
#endif

}  // namespace karom_test
