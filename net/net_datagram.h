#pragma once
// Plain UDP datagrams beside ENet's connections: IPv4 addresses and a socket that sends and receives
// single datagrams, for the meeting server, for the probes of players looking for a direct path, and
// for finding games on the local network.
#include <cstddef>
#include <cstdint>
#include <string>

// An IPv4 address and UDP port; Host in network byte order as the socket API has it.
struct NetAddress {
  uint32_t Host = 0;
  uint16_t Port = 0;

  bool operator==(const NetAddress&) const = default;
  bool Empty() const { return Host == 0 && Port == 0; }
  // One number for tables keyed by address.
  uint64_t Key() const { return (static_cast<uint64_t>(Host) << 16) | Port; }
  // "192.0.2.7:24681".
  std::string Text() const;
  // "192.0.2.7".
  std::string HostText() const;
  // The address of a host name or IPv4 address; false with the reason in `error`.
  static bool Resolve(const std::string& host, uint16_t port, NetAddress& address, std::string& error);
  // The local address this machine sends from toward `destination` (no packet is sent); empty when
  // there is no route.
  static NetAddress LocalToward(const NetAddress& destination);
};

class NetDatagramSocket {
 public:
  NetDatagramSocket() = default;
  ~NetDatagramSocket();
  NetDatagramSocket(const NetDatagramSocket&) = delete;
  NetDatagramSocket& operator=(const NetDatagramSocket&) = delete;

  // Where what the socket sends may go. kLocalNetwork: it may broadcast, goes no further than the
  // local network (a time to live of one hop, so that no router passes it on), and several programs
  // of one machine may open the same port, each hearing what is broadcast to it.
  enum TScope { kAnywhere, kLocalNetwork };

  // Binds a non-blocking socket to this UDP port on every local address (0: any free port).
  bool Open(uint16_t port, std::string& error, TScope scope = kAnywhere);
  void Close();
  bool IsOpen() const;
  // Waits up to this long for a datagram to arrive; true when one is there.
  bool Wait(uint32_t milliseconds);
  // The next datagram, its size (0 when there is none; a datagram larger than `capacity` is cut and
  // reported with its cut size), and where it came from.
  size_t Receive(uint8_t* buffer, size_t capacity, NetAddress& from);
  void Send(const NetAddress& to, const uint8_t* data, size_t size);
  uint16_t LocalPort() const;

 private:
  intptr_t socket_ = -1;
};
