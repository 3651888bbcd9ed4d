#include "net/net_datagram.h"

#include <enet/enet.h>

#include "platform/platform_sockets.h"

NetDatagram::~NetDatagram() { Close(); }

bool NetDatagram::Open(uint16_t port, std::string& error) {
  Close();
  // Each start is matched by one end in Close; the system counts them (the sockets of Windows).
  if (enet_initialize() != 0) {
    error = "the network library could not be started";
    return false;
  }
  const ENetSocket socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
  if (socket == ENET_SOCKET_NULL) {
    error = "no UDP socket could be opened";
    enet_deinitialize();
    return false;
  }
  ENetAddress address{};
  address.host = ENET_HOST_ANY;
  address.port = port;
  enet_socket_set_option(socket, ENET_SOCKOPT_REUSEADDR, 1);
  const bool ready = enet_socket_bind(socket, &address) == 0 &&
                     enet_socket_set_option(socket, ENET_SOCKOPT_NONBLOCK, 1) == 0 &&
                     enet_socket_set_option(socket, ENET_SOCKOPT_BROADCAST, 1) == 0 &&
                     platform::KeepToLocalNetwork(static_cast<intptr_t>(socket));
  if (!ready) {
    error = "UDP port " + std::to_string(port) + " cannot be opened for the local network";
    enet_socket_destroy(socket);
    enet_deinitialize();
    return false;
  }
  socket_ = static_cast<intptr_t>(socket);
  open_ = true;
  return true;
}

void NetDatagram::Close() {
  if (!open_) return;
  enet_socket_destroy(static_cast<ENetSocket>(socket_));
  enet_deinitialize();
  socket_ = -1;
  open_ = false;
}

uint16_t NetDatagram::LocalPort() const {
  ENetAddress address{};
  if (!open_ || enet_socket_get_address(static_cast<ENetSocket>(socket_), &address) != 0) return 0;
  return address.port;
}

bool NetDatagram::Send(const NetAddress& to, const uint8_t* data, size_t size) {
  if (!open_ || size > kLargest) return false;
  ENetAddress address{};
  address.host = to.Host;
  address.port = to.Port;
  ENetBuffer buffer{};
  buffer.data = const_cast<uint8_t*>(data);
  buffer.dataLength = size;
  return enet_socket_send(static_cast<ENetSocket>(socket_), &address, &buffer, 1) == static_cast<int>(size);
}

size_t NetDatagram::Receive(uint8_t* buffer, size_t capacity, NetAddress& from, bool& dropped) {
  dropped = false;
  if (!open_) return 0;
  ENetAddress address{};
  ENetBuffer into{};
  into.data = buffer;
  into.dataLength = capacity;
  const int received = enet_socket_receive(static_cast<ENetSocket>(socket_), &address, &into, 1);
  if (received <= 0) {
    // ENet reports a datagram cut short, like a failed read, as -1; nothing waiting is 0.
    dropped = received < 0;
    return 0;
  }
  from = {address.host, address.port};
  return static_cast<size_t>(received);
}

bool NetDatagram::ParseAddress(const std::string& text, uint16_t port, NetAddress& address) {
  ENetAddress parsed{};
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos ||
      enet_address_set_host_ip(&parsed, text.c_str()) != 0) {
    return false;
  }
  address = {parsed.host, port};
  return true;
}

std::string NetDatagram::AddressText(const NetAddress& address) {
  ENetAddress enetAddress{};
  enetAddress.host = address.Host;
  char text[64] = {};
  if (enet_address_get_host_ip(&enetAddress, text, sizeof text) != 0) return "?";
  return text;
}
