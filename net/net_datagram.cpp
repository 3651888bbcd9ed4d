/*
 * Implements NetAddress and NetDatagramSocket over ENet's plain socket calls, leaving its
 * connection layer out. Each open socket holds one enet_initialize, which Close releases, while
 * Resolve and LocalToward start and release ENet around their own calls. The handle is kept as an
 * intptr_t with -1 meaning closed, and every socket method checks it first, so calls on a closed
 * socket send nothing and return 0 or false.
 */
#include "net/net_datagram.h"

#include <enet/enet.h>

#include <algorithm>

#include "platform/platform_sockets.h"

namespace {
// Turns the stored handle back into ENet's socket type.
ENetSocket SocketOf(intptr_t socket) { return static_cast<ENetSocket>(socket); }

// Both NetAddress fields keep ENet's conventions, so they are copied as they are.
ENetAddress EnetAddress(const NetAddress& address) {
  ENetAddress enet{};
  enet.host = address.Host;
  enet.port = address.Port;
  return enet;
}
}  // namespace

std::string NetAddress::Text() const { return HostText() + ":" + std::to_string(Port); }

std::string NetAddress::HostText() const {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&Host);
  return std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." + std::to_string(bytes[2]) + "." +
         std::to_string(bytes[3]);
}

bool NetAddress::Resolve(const std::string& host, uint16_t port, NetAddress& address, std::string& error) {
  // A colon can only mean IPv6 here, so it is turned away before any lookup is tried.
  if (host.find(':') != std::string::npos) {
    error = "\"" + host + "\" is an IPv6 address; online play reaches IPv4 addresses and names only";
    return false;
  }
  if (enet_initialize() != 0) {
    error = "the network library could not be started";
    return false;
  }
  ENetAddress enet{};
  // The lookup accepts either a name or a dotted address. ENet is released before the result is
  // checked, so both outcomes give back what was taken.
  const bool known = enet_address_set_host(&enet, host.c_str()) == 0;
  enet_deinitialize();
  if (!known) {
    error = "the address \"" + host + "\" is not known";
    return false;
  }
  // The port is the caller's; the lookup only supplies the host.
  address = {enet.host, port};
  return true;
}

NetAddress NetAddress::LocalToward(const NetAddress& destination) {
  NetAddress local;
  if (enet_initialize() != 0) return local;
  const ENetSocket socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
  if (socket != ENET_SOCKET_NULL) {
    const ENetAddress to = EnetAddress(destination);
    ENetAddress own{};
    // A datagram socket's connect only chooses the route; nothing is sent.
    if (enet_socket_connect(socket, &to) == 0 && enet_socket_get_address(socket, &own) == 0) {
      local = {own.host, 0};
    }
    enet_socket_destroy(socket);
  }
  enet_deinitialize();
  return local;
}

NetDatagramSocket::~NetDatagramSocket() { Close(); }

bool NetDatagramSocket::Open(uint16_t port, std::string& error, TScope scope) {
  // Closing first lets a socket be opened again without leaking the earlier handle or ENet
  // reference.
  Close();
  if (enet_initialize() != 0) {
    error = "the network library could not be started";
    return false;
  }
  const ENetSocket socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
  ENetAddress address{};
  address.host = ENET_HOST_ANY;
  address.port = port;
  const bool local = scope == kLocalNetwork;
  // Address reuse must be set before binding, and only the local scope asks for it, so only there
  // can several programs share the port.
  if (socket != ENET_SOCKET_NULL && local) enet_socket_set_option(socket, ENET_SOCKOPT_REUSEADDR, 1);
  const bool bound = socket != ENET_SOCKET_NULL && enet_socket_bind(socket, &address) == 0;
  // If broadcast or the local-network limit cannot be set, the whole open is undone, because a
  // local socket that could reach further must not be used.
  if (bound && local &&
      (enet_socket_set_option(socket, ENET_SOCKOPT_BROADCAST, 1) != 0 ||
       !platform::KeepToLocalNetwork(static_cast<intptr_t>(socket)))) {
    enet_socket_destroy(socket);
    enet_deinitialize();
    error = "UDP port " + std::to_string(port) + " cannot be kept to the local network";
    return false;
  }
  if (!bound) {
    // The socket may never have been created, so it is destroyed only when it exists.
    if (socket != ENET_SOCKET_NULL) enet_socket_destroy(socket);
    enet_deinitialize();
    error = "UDP port " + std::to_string(port) + " cannot be opened (is it in use?)";
    return false;
  }
  // Non-blocking makes Receive return 0 at once when nothing is queued. The 4 MiB buffers hold
  // bursts that arrive between the server's batches.
  enet_socket_set_option(socket, ENET_SOCKOPT_NONBLOCK, 1);
  enet_socket_set_option(socket, ENET_SOCKOPT_RCVBUF, 4 * 1024 * 1024);
  enet_socket_set_option(socket, ENET_SOCKOPT_SNDBUF, 4 * 1024 * 1024);
  socket_ = static_cast<intptr_t>(socket);
  return true;
}

void NetDatagramSocket::Close() {
  if (socket_ == -1) return;
  enet_socket_destroy(SocketOf(socket_));
  socket_ = -1;
  // Balances the enet_initialize of a successful Open.
  enet_deinitialize();
}

bool NetDatagramSocket::IsOpen() const { return socket_ != -1; }

bool NetDatagramSocket::Wait(uint32_t milliseconds) {
  enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
  // Returns false both on a timeout and on a failed wait. The condition then tells whether the
  // socket is readable.
  if (socket_ == -1 || enet_socket_wait(SocketOf(socket_), &condition, milliseconds) != 0) return false;
  return (condition & ENET_SOCKET_WAIT_RECEIVE) != 0;
}

size_t NetDatagramSocket::Receive(uint8_t* buffer, size_t capacity, NetAddress& from) {
  if (socket_ == -1) return 0;
  ENetAddress address{};
  ENetBuffer into{};
  into.data = buffer;
  into.dataLength = capacity;
  // A single buffer is read. A result of zero or less covers no datagram, an error and an empty
  // datagram, and all three reach the caller as 0.
  const int received = enet_socket_receive(SocketOf(socket_), &address, &into, 1);
  if (received <= 0) return 0;
  from = {address.host, address.port};
  // Capping at capacity gives the cut size the header promises for an oversized datagram.
  return std::min(static_cast<size_t>(received), capacity);
}

void NetDatagramSocket::Send(const NetAddress& to, const uint8_t* data, size_t size) {
  if (socket_ == -1) return;
  const ENetAddress address = EnetAddress(to);
  ENetBuffer buffer{};
  // ENetBuffer's data pointer is not const, but sending only reads it. The send's result is not
  // looked at, so a failed send goes unreported like a lost datagram.
  buffer.data = const_cast<uint8_t*>(data);
  buffer.dataLength = size;
  enet_socket_send(SocketOf(socket_), &address, &buffer, 1);
}

// After Open(0) this gives the port the system chose; it gives 0 when closed or when the lookup
// fails.
uint16_t NetDatagramSocket::LocalPort() const {
  ENetAddress address{};
  if (socket_ == -1 || enet_socket_get_address(SocketOf(socket_), &address) != 0) return 0;
  return address.port;
}
