#pragma once
// Single UDP datagrams on the local network, for finding games there: a host answers the questions
// others broadcast. Through ENet's own socket calls, so that this module stays the only code that
// knows ENet. Everything sent goes no further than the local network (a time to live of one hop).
#include <cstddef>
#include <cstdint>
#include <string>

// An IPv4 address (in the network's byte order, as the socket calls keep it) and a port.
struct NetAddress {
  uint32_t Host = 0;
  uint16_t Port = 0;
  bool operator==(const NetAddress&) const = default;
};

class NetDatagram {
 public:
  // A datagram larger than this is no datagram of ours and is dropped.
  static constexpr size_t kLargest = 512;

  NetDatagram() = default;
  ~NetDatagram();
  NetDatagram(const NetDatagram&) = delete;
  NetDatagram& operator=(const NetDatagram&) = delete;

  // Opens the socket on this UDP port of every local address (0: any free port), able to broadcast.
  // Several programs of one machine may open the same port: each hears what is broadcast to it.
  bool Open(uint16_t port, std::string& error);
  void Close();
  bool IsOpen() const { return open_; }
  uint16_t LocalPort() const;

  // Sends one datagram; false when it could not be sent.
  bool Send(const NetAddress& to, const uint8_t* data, size_t size);
  // Takes the next waiting datagram into the buffer: its size, or 0 when none waits. Never waits. A
  // datagram that does not fit, or a failed read, is dropped and reported as a size of 0 with
  // `dropped` set; the caller may read on.
  size_t Receive(uint8_t* buffer, size_t capacity, NetAddress& from, bool& dropped);

  // "192.168.1.20" for an address; false when the text is no IPv4 address in dotted digits.
  static bool ParseAddress(const std::string& text, uint16_t port, NetAddress& address);
  static std::string AddressText(const NetAddress& address);

 private:
  intptr_t socket_ = -1;
  bool open_ = false;
};
