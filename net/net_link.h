#pragma once
// The network link of online play over UDP, through ENet (connection set-up, reliable and
// unreliable packets, round-trip times, time-outs). This module is the only code that knows ENet;
// the game sees bytes, connections and disconnections.
//
// A listening link takes several connections at once: the player's and, beside it, callers that
// have yet to say who they are. Each connection has a number of its own that is never used again.
// Half-open connections (a caller that never completes ENet's own set-up) and connections that are
// closing are let go after a short while, and one address holds only a few connections at a time,
// so a flood of connection requests cannot fill the link.
//
// The link's port also carries the meeting server's packets and the players' probes (plain datagrams
// starting "KM", see net_meeting_protocol.h): they never reach ENet and go to LinkDatagram instead, so
// that the port the meeting server and the routers on the way have seen is the match's port.
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/net_datagram.h"

struct _ENetHost;
struct _ENetPeer;

// A connection of a link; 0 is none.
using NetConnection = uint32_t;

// What a link reports while it is serviced.
class NetLinkListener {
 public:
  virtual ~NetLinkListener() = default;
  virtual void LinkConnected(NetConnection connection) = 0;
  virtual void LinkDisconnected(NetConnection connection) = 0;
  virtual void LinkReceived(NetConnection connection, const uint8_t* data, size_t size) = 0;
  // A datagram of the meeting protocol on the link's port (from the meeting server or a probe).
  virtual void LinkDatagram(const NetAddress& /*from*/, const uint8_t* /*data*/, size_t /*size*/) {}
};

class NetLink {
 public:
  // Packets larger than this are dropped by the link before anyone reads them.
  static constexpr size_t kLargestPacket = 256 * 1024;
  // Connections a listening link holds at once, and of them at most this many from one address.
  static constexpr size_t kListenConnections = 16;
  static constexpr size_t kConnectionsPerAddress = 8;
  // A connection from which nothing at all has arrived for this long counts as lost. ENet pings a
  // quiet connection twice a second, so a live one never falls silent for that long.
  static constexpr uint32_t kSilenceMs = 3000;
  // A half-open or closing connection is let go after this long.
  static constexpr uint32_t kUnsettledMs = 2000;

  NetLink();
  ~NetLink();
  NetLink(const NetLink&) = delete;
  NetLink& operator=(const NetLink&) = delete;

  // Takes connections on this UDP port (all local addresses).
  bool Listen(uint16_t port, std::string& error);
  // Connects to a host name or IPv4 address and port; ENet reaches no IPv6 address.
  bool Connect(const std::string& host, uint16_t port, std::string& error);
  // Opens a port of its own for one connection, made later with ConnectTo; meanwhile the port speaks
  // to the meeting server and probes (SendDatagram, LinkDatagram).
  bool Open(std::string& error);
  // Connects, on the port already open, to this address (any earlier connection is dropped): the
  // same port the meeting server and the other player's router have seen.
  bool ConnectTo(const NetAddress& address);
  // A plain datagram from the link's own port.
  void SendDatagram(const NetAddress& to, const uint8_t* data, size_t size);
  // The address a connection comes from.
  NetAddress PeerAddress(NetConnection connection) const;
  // Reports every pending event to the listener; never waits.
  void Service(NetLinkListener& listener);
  bool IsConnected(NetConnection connection) const { return Find(connection) != nullptr; }
  // Reliable packets arrive once and in order; the others may be lost, come twice or out of order.
  void Send(NetConnection connection, const uint8_t* data, size_t size, bool reliable);
  // Sends what is queued now rather than at the next Service.
  void Flush();
  uint32_t RoundTripMs(NetConnection connection) const;
  // Ends a connection once what was sent to it has arrived; no disconnection is reported for it.
  void Hangup(NetConnection connection);
  // Ends a connection at once; no disconnection is reported for it.
  void Drop(NetConnection connection);
  // Ends every connection politely (what was sent arrives first, waiting a moment for it) and stops
  // the link.
  void Close();
  // The local UDP port, once listening or connecting (Listen on port 0 takes any free one).
  uint16_t LocalPort() const;

 private:
  _ENetPeer* Find(NetConnection connection) const;
  void LetGoOfUnsettled(NetLinkListener& listener);
  void Heard(const _ENetPeer* peer);

  _ENetHost* host_ = nullptr;
  bool listening_ = false;
  NetConnection lastConnection_ = 0;
  // Per peer slot: the state it was last seen in and the ENet time since when.
  int stateSeen_[kListenConnections] = {};
  uint32_t stateSince_[kListenConnections] = {};
  // Per peer slot: the ENet time anything last arrived from it (a packet, or ENet's acknowledgement
  // of one of ours).
  uint32_t heardAt_[kListenConnections] = {};
};
