/*
 * Wraps an ENet host for game connections. Listen serves many callers, Connect dials a name, and
 * Open makes a host that ConnectTo aims later and that can send raw datagrams first. Service hands
 * ENet's events to a NetLinkListener, then ends connections that have gone silent for kSilenceMs
 * or sat in an unsettled state for kUnsettledMs. Each connection gets a number stored in its
 * peer's data pointer, with 0 meaning none, and clearing it before a disconnect keeps the listener
 * from hearing of that connection again. Meeting datagrams share the socket and are taken off it
 * before ENet sees them.
 */
#include "net/net_link.h"

#include <enet/enet.h>
#include <enet/time.h>

#include <cstdint>

#include "net/net_meeting_protocol.h"
#include "net/net_socket.h"

namespace {
// Reliable sends use channel 0; other sends are unsequenced on channel 1.
constexpr size_t kChannels = 2;  // 0 reliable, 1 unreliable
// ENet's own limit on a packet that is never acknowledged, for a link that only works one way. ENet
// looks at it only when a resent packet times out again, and the waits between resends double, so it
// ends such a connection some time after the first of these times and at the first resend after the
// second. A link silent both ways is ended earlier by NetLink's own silence limit (kSilenceMs).
constexpr enet_uint32 kTimeoutLimit = 32;
constexpr enet_uint32 kTimeoutMinimumMs = NetLink::kSilenceMs;
// Setting the minimum and maximum to one and two silence limits means that ENet's resend timeout
// cannot end a link before the silence check would.
constexpr enet_uint32 kTimeoutMaximumMs = 2 * NetLink::kSilenceMs;
// Close waits at most 20 × 10 ms = 200 ms for disconnections to be acknowledged.
constexpr int kClosingWaits = 20;
constexpr enet_uint32 kClosingWaitMs = 10;
// Counts the links holding ENet started: the first one starts it and the last one stops it.
int g_users = 0;
// The listener of the link being serviced: ENet hands raw datagrams to a plain function.
thread_local NetLinkListener* g_servicing = nullptr;

// Meeting packets never reach ENet: the link's listener takes them, or nobody when the link is closing.
int InterceptMeeting(ENetHost* host, ENetEvent* /*event*/) {
  // Returning 0 lets ENet treat the datagram as its own protocol; returning 1 consumes it.
  if (!IsMeetingPacket(host->receivedData, host->receivedDataLength)) return 0;
  // g_servicing is null outside Service and during Close, so a meeting datagram is then consumed
  // and goes nowhere.
  if (g_servicing != nullptr) {
    const NetAddress from{host->receivedAddress.host, host->receivedAddress.port};
    g_servicing->LinkDatagram(from, host->receivedData, host->receivedDataLength);
  }
  return 1;
}

// Sets the listener for a scope and restores the previous one on leaving it. Because it is
// thread_local, links serviced on different threads never see each other's listener.
class TServicing {
 public:
  explicit TServicing(NetLinkListener* listener) : previous_(g_servicing) { g_servicing = listener; }
  ~TServicing() { g_servicing = previous_; }
  TServicing(const TServicing&) = delete;
  TServicing& operator=(const TServicing&) = delete;

 private:
  NetLinkListener* previous_;
};

bool InitializeEnet(std::string& error) {
  // A failed start leaves the count unchanged, so the caller owes no ReleaseEnet.
  if (g_users == 0 && enet_initialize() != 0) {
    error = "the network library could not be started";
    return false;
  }
  ++g_users;
  return true;
}

void ReleaseEnet() {
  // The g_users check ignores a release that has no matching start.
  if (g_users > 0 && --g_users == 0) enet_deinitialize();
}

// The connection number travels in ENet's per-peer user pointer by way of uintptr_t.
NetConnection ConnectionOf(const ENetPeer* peer) {
  return static_cast<NetConnection>(reinterpret_cast<uintptr_t>(peer->data));
}

void SetConnection(ENetPeer* peer, NetConnection connection) {
  peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(connection));
}

// A caller's connection that ENet has not completed, or a connection on its way out.
bool Unsettled(int state, bool listening) {
  // The connecting states count as unsettled only for a listening link, meaning a caller's
  // handshake that stalled. The disconnecting states count on every link.
  switch (state) {
    case ENET_PEER_STATE_ACKNOWLEDGING_CONNECT:
    case ENET_PEER_STATE_CONNECTION_SUCCEEDED:
      return listening;
    case ENET_PEER_STATE_DISCONNECT_LATER:
    case ENET_PEER_STATE_DISCONNECTING:
    case ENET_PEER_STATE_ACKNOWLEDGING_DISCONNECT:
      return true;
    default:
      return false;
  }
}
}  // namespace

NetLink::NetLink() = default;

NetLink::~NetLink() { Close(); }

bool NetLink::Listen(uint16_t port, std::string& error) {
  Close();
  if (!InitializeEnet(error)) return false;
  ENetAddress address{};
  address.host = ENET_HOST_ANY;
  address.port = port;
  // Zero bandwidth arguments leave ENet's incoming and outgoing rates unlimited.
  host_ = enet_host_create(&address, kListenConnections, kChannels, 0, 0);
  if (host_ == nullptr) {
    error = "UDP port " + std::to_string(port) + " cannot be opened (is it in use?)";
    ReleaseEnet();
    return false;
  }
  host_->maximumPacketSize = kLargestPacket;
  // Caps how many peers one address may hold on a listening host.
  host_->duplicatePeers = kConnectionsPerAddress;
  host_->intercept = InterceptMeeting;
  IgnoreUnreachablePorts(host_->socket);
  listening_ = true;
  return true;
}

bool NetLink::Open(std::string& error) {
  Close();
  if (!InitializeEnet(error)) return false;
  // With no address, the host takes any free port, and it has a single peer for the one connection
  // ConnectTo will make.
  host_ = enet_host_create(nullptr, 1, kChannels, 0, 0);
  if (host_ == nullptr) {
    error = "no UDP port could be opened";
    ReleaseEnet();
    return false;
  }
  host_->maximumPacketSize = kLargestPacket;
  host_->intercept = InterceptMeeting;
  return true;
}

bool NetLink::ConnectTo(const NetAddress& address) {
  if (host_ == nullptr) return false;
  // Every peer is reset and its number is cleared without telling the listener, so the new attempt
  // starts from a free peer.
  for (size_t i = 0; i < host_->peerCount; ++i) {
    SetConnection(&host_->peers[i], 0);
    enet_peer_reset(&host_->peers[i]);
  }
  ENetAddress to{};
  to.host = address.Host;
  to.port = address.Port;
  return enet_host_connect(host_, &to, kChannels, 0) != nullptr;
}

// Uses the ENet host's own socket, so a meeting or probe datagram leaves from the same port that
// the game connection will use.
void NetLink::SendDatagram(const NetAddress& to, const uint8_t* data, size_t size) {
  if (host_ == nullptr) return;
  ENetAddress address{};
  address.host = to.Host;
  address.port = to.Port;
  ENetBuffer buffer{};
  buffer.data = const_cast<uint8_t*>(data);
  buffer.dataLength = size;
  enet_socket_send(host_->socket, &address, &buffer, 1);
}

NetAddress NetLink::PeerAddress(NetConnection connection) const {
  const ENetPeer* peer = Find(connection);
  return peer != nullptr ? NetAddress{peer->address.host, peer->address.port} : NetAddress{};
}

bool NetLink::Connect(const std::string& host, uint16_t port, std::string& error) {
  Close();
  if (host.find(':') != std::string::npos) {
    error = "\"" + host + "\" is an IPv6 address; online play reaches IPv4 addresses and names only";
    return false;
  }
  if (!InitializeEnet(error)) return false;
  ENetAddress address{};
  if (enet_address_set_host(&address, host.c_str()) != 0) {
    error = "the address \"" + host + "\" is not known";
    ReleaseEnet();
    return false;
  }
  address.port = port;
  host_ = enet_host_create(nullptr, 1, kChannels, 0, 0);
  if (host_ == nullptr) {
    error = "no UDP port could be opened";
    ReleaseEnet();
    return false;
  }
  host_->maximumPacketSize = kLargestPacket;
  IgnoreUnreachablePorts(host_->socket);
  // Close destroys the host and releases ENet, so this failure leaves nothing held.
  if (enet_host_connect(host_, &address, kChannels, 0) == nullptr) {
    error = "the connection could not be started";
    Close();
    return false;
  }
  return true;
}

ENetPeer* NetLink::Find(NetConnection connection) const {
  if (host_ == nullptr || connection == 0) return nullptr;
  for (size_t i = 0; i < host_->peerCount; ++i) {
    ENetPeer* peer = &host_->peers[i];
    // Only connected peers match, so a number still attached to a peer that is disconnecting is
    // never found.
    if (peer->state == ENET_PEER_STATE_CONNECTED && ConnectionOf(peer) == connection) return peer;
  }
  return nullptr;
}

void NetLink::Service(NetLinkListener& listener) {
  if (host_ == nullptr) return;
  // While this is in scope, the intercept passes meeting datagrams to this listener.
  const TServicing servicing(&listener);
  ENetEvent event;
  // A zero timeout keeps this from blocking. host_ is checked on each pass and after the loop, so
  // a listener call that closes the link ends the servicing.
  while (host_ != nullptr && enet_host_service(host_, &event, 0) > 0) {
    // Read before the switch because the disconnect case clears it.
    const NetConnection connection = ConnectionOf(event.peer);
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT:
        Heard(event.peer);
        // The pre-increment means numbering starts at 1, leaving 0 for "no connection".
        SetConnection(event.peer, ++lastConnection_);
        enet_peer_timeout(event.peer, kTimeoutLimit, kTimeoutMinimumMs, kTimeoutMaximumMs);
        listener.LinkConnected(lastConnection_);
        break;
      case ENET_EVENT_TYPE_RECEIVE:
        Heard(event.peer);
        // A peer whose number was cleared by Hangup or Drop has its packets dropped here. The
        // packet is destroyed in every case.
        if (connection != 0) listener.LinkReceived(connection, event.packet->data, event.packet->dataLength);
        enet_packet_destroy(event.packet);
        break;
      case ENET_EVENT_TYPE_DISCONNECT:
        SetConnection(event.peer, 0);
        // The listener hears only of connections it has not already given up, so Hangup and Drop
        // cause no second notice.
        if (connection != 0) listener.LinkDisconnected(connection);
        break;
      case ENET_EVENT_TYPE_NONE:
        break;
    }
  }
  if (host_ != nullptr) LetGoOfUnsettled(listener);
}

void NetLink::Heard(const ENetPeer* peer) {
  // The slot comes from the peer's position in ENet's array. Only the first kListenConnections
  // slots are tracked.
  const size_t slot = static_cast<size_t>(peer - host_->peers);
  if (slot < kListenConnections) heardAt_[slot] = enet_time_get();
}

void NetLink::LetGoOfUnsettled(NetLinkListener& listener) {
  const enet_uint32 now = enet_time_get();
  for (size_t i = 0; i < host_->peerCount && i < kListenConnections; ++i) {
    ENetPeer* peer = &host_->peers[i];
    const int state = peer->state;
    // stateSince_ records when each peer's state last changed, which is the clock for the
    // unsettled limit.
    if (state != stateSeen_[i]) {
      stateSeen_[i] = state;
      stateSince_[i] = now;
    }
    // ENet notes the time of each acknowledgement; packets are noted as they are handed on.
    if (peer->lastReceiveTime != 0 && ENET_TIME_GREATER(peer->lastReceiveTime, heardAt_[i])) {
      heardAt_[i] = peer->lastReceiveTime;
    }
    const NetConnection connection = ConnectionOf(peer);
    // A connected peer last heard at time T is ended at the first Service at or after T +
    // kSilenceMs. Its number is cleared before the disconnect, so the listener is told once.
    if (state == ENET_PEER_STATE_CONNECTED && ENET_TIME_DIFFERENCE(now, heardAt_[i]) >= kSilenceMs) {
      SetConnection(peer, 0);
      enet_peer_disconnect_now(peer, 0);
      if (connection != 0) listener.LinkDisconnected(connection);
    } else if (Unsettled(state, listening_) && ENET_TIME_DIFFERENCE(now, stateSince_[i]) >= kUnsettledMs) {
      SetConnection(peer, 0);
      enet_peer_reset(peer);
      if (connection != 0) listener.LinkDisconnected(connection);
    }
  }
}

void NetLink::Send(NetConnection connection, const uint8_t* data, size_t size, bool reliable) {
  ENetPeer* peer = Find(connection);
  if (peer == nullptr) return;
  // Unsequenced packets may arrive out of order or not at all.
  const enet_uint32 flags = reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED;
  ENetPacket* packet = enet_packet_create(data, size, flags);
  if (packet == nullptr) return;
  // ENet owns the packet only when queuing succeeds, so a refused packet is destroyed here.
  if (enet_peer_send(peer, reliable ? 0 : 1, packet) != 0) enet_packet_destroy(packet);
}

void NetLink::Flush() {
  // Sends what is queued now, rather than at the next Service.
  if (host_ != nullptr) enet_host_flush(host_);
}

uint32_t NetLink::RoundTripMs(NetConnection connection) const {
  const ENetPeer* peer = Find(connection);
  return peer != nullptr ? peer->roundTripTime : 0;
}

uint16_t NetLink::LocalPort() const {
  ENetAddress address{};
  if (host_ == nullptr || enet_socket_get_address(host_->socket, &address) != 0) return 0;
  return address.port;
}

void NetLink::Hangup(NetConnection connection) {
  // Hangup disconnects after the queued packets go, while Drop cuts the peer at once. Both clear
  // the number first, so the listener hears no LinkDisconnected for it.
  ENetPeer* peer = Find(connection);
  if (peer == nullptr) return;
  SetConnection(peer, 0);
  enet_peer_disconnect_later(peer, 0);
}

void NetLink::Drop(NetConnection connection) {
  ENetPeer* peer = Find(connection);
  if (peer == nullptr) return;
  SetConnection(peer, 0);
  enet_peer_disconnect_now(peer, 0);
}

void NetLink::Close() {
  if (host_ == nullptr) return;
  // A packet that arrives together with the disconnection is dropped by the other side, so the
  // last packets go first and the disconnections follow once they are acknowledged.
  int open = 0;
  for (size_t i = 0; i < host_->peerCount; ++i) {
    ENetPeer* peer = &host_->peers[i];
    // Peers that are not connected are simply ended when the host is destroyed.
    if (peer->state != ENET_PEER_STATE_CONNECTED) continue;
    SetConnection(peer, 0);
    enet_peer_disconnect_later(peer, 0);
    ++open;
  }
  ENetEvent event;
  // A null listener means meeting datagrams that arrive while closing are consumed unheard.
  const TServicing servicing(nullptr);
  // Stops once every disconnection is acknowledged or after kClosingWaits waits. A wait that
  // brings no event still counts, and received packets are freed.
  for (int wait = 0; wait < kClosingWaits && open > 0; ++wait) {
    if (enet_host_service(host_, &event, kClosingWaitMs) <= 0) continue;
    if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    if (event.type == ENET_EVENT_TYPE_DISCONNECT) --open;
  }
  enet_host_destroy(host_);
  host_ = nullptr;
  listening_ = false;
  // The recorded states are cleared so that a later Listen or Open counts each peer's state from
  // its first change.
  for (int& state : stateSeen_) state = ENET_PEER_STATE_DISCONNECTED;
  ReleaseEnet();
}
