#pragma once
// The network link of online play: one connection between two machines over UDP, through ENet
// (connection set-up, reliable and unreliable packets, round-trip times, time-outs). This module is
// the only code that knows ENet; the game sees bytes, connections and disconnections.
#include <cstddef>
#include <cstdint>
#include <string>

struct _ENetHost;
struct _ENetPeer;

// What a link reports while it is serviced.
class NetLinkListener {
 public:
  virtual ~NetLinkListener() = default;
  virtual void LinkConnected() = 0;
  virtual void LinkDisconnected() = 0;
  virtual void LinkReceived(const uint8_t* data, size_t size) = 0;
};

class NetLink {
 public:
  // Packets larger than this are dropped by the link before anyone reads them.
  static constexpr size_t kLargestPacket = 256 * 1024;

  NetLink();
  ~NetLink();
  NetLink(const NetLink&) = delete;
  NetLink& operator=(const NetLink&) = delete;

  // Waits for one machine to connect on this UDP port (all local addresses); a second one is
  // turned away while the first is connected.
  bool Listen(uint16_t port, std::string& error);
  // Connects to a host name or address and port.
  bool Connect(const std::string& host, uint16_t port, std::string& error);
  // Reports every pending event to the listener; never waits.
  void Service(NetLinkListener& listener);
  bool IsConnected() const { return peer_ != nullptr; }
  // Reliable packets arrive once and in order; the others may be lost, come twice or out of order.
  void Send(const uint8_t* data, size_t size, bool reliable);
  // Sends what is queued now rather than at the next Service.
  void Flush();
  uint32_t RoundTripMs() const;
  // Ends the connection once what was sent has arrived; a listening link goes on listening.
  void Hangup();
  // Ends the connection politely (what was sent arrives first, waiting a moment for it) and stops
  // the link.
  void Close();
  // The local UDP port, once listening or connecting (Listen on port 0 takes any free one).
  uint16_t LocalPort() const;

 private:
  void TakePeer(_ENetPeer* peer);

  _ENetHost* host_ = nullptr;
  _ENetPeer* peer_ = nullptr;
  bool listening_ = false;
};
