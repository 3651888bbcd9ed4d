#include "net/net_link.h"

#include <enet/enet.h>

namespace {
constexpr size_t kChannels = 2;  // 0 reliable, 1 unreliable
constexpr enet_uint32 kTimeoutLimit = 32;
constexpr enet_uint32 kTimeoutMinimumMs = 2000;  // a silent link counts as dropped after 2 to 4 s
constexpr enet_uint32 kTimeoutMaximumMs = 4000;
constexpr int kClosingWaits = 20;
constexpr enet_uint32 kClosingWaitMs = 10;
int g_users = 0;

bool InitializeEnet(std::string& error) {
  if (g_users == 0 && enet_initialize() != 0) {
    error = "the network library could not be started";
    return false;
  }
  ++g_users;
  return true;
}

void ReleaseEnet() {
  if (g_users > 0 && --g_users == 0) enet_deinitialize();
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
  // Two peer slots: one for the player, one to turn a second caller away politely.
  host_ = enet_host_create(&address, 2, kChannels, 0, 0);
  if (host_ == nullptr) {
    error = "UDP port " + std::to_string(port) + " cannot be opened (is it in use?)";
    ReleaseEnet();
    return false;
  }
  host_->maximumPacketSize = kLargestPacket;
  listening_ = true;
  return true;
}

bool NetLink::Connect(const std::string& host, uint16_t port, std::string& error) {
  Close();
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
  if (enet_host_connect(host_, &address, kChannels, 0) == nullptr) {
    error = "the connection could not be started";
    Close();
    return false;
  }
  return true;
}

void NetLink::TakePeer(_ENetPeer* peer) {
  peer_ = peer;
  enet_peer_timeout(peer_, kTimeoutLimit, kTimeoutMinimumMs, kTimeoutMaximumMs);
}

void NetLink::Service(NetLinkListener& listener) {
  if (host_ == nullptr) return;
  ENetEvent event;
  while (host_ != nullptr && enet_host_service(host_, &event, 0) > 0) {
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT:
        if (peer_ != nullptr && event.peer != peer_) {
          enet_peer_disconnect_now(event.peer, 0);  // one player at a time
          break;
        }
        TakePeer(event.peer);
        listener.LinkConnected();
        break;
      case ENET_EVENT_TYPE_RECEIVE:
        if (event.peer == peer_) listener.LinkReceived(event.packet->data, event.packet->dataLength);
        enet_packet_destroy(event.packet);
        break;
      case ENET_EVENT_TYPE_DISCONNECT:
        if (event.peer == peer_ || (peer_ == nullptr && !listening_)) {
          peer_ = nullptr;
          listener.LinkDisconnected();
        }
        break;
      case ENET_EVENT_TYPE_NONE:
        break;
    }
  }
}

void NetLink::Send(const uint8_t* data, size_t size, bool reliable) {
  if (peer_ == nullptr) return;
  const enet_uint32 flags = reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED;
  ENetPacket* packet = enet_packet_create(data, size, flags);
  if (packet == nullptr) return;
  if (enet_peer_send(peer_, reliable ? 0 : 1, packet) != 0) enet_packet_destroy(packet);
}

void NetLink::Flush() {
  if (host_ != nullptr) enet_host_flush(host_);
}

uint32_t NetLink::RoundTripMs() const { return peer_ != nullptr ? peer_->roundTripTime : 0; }

uint16_t NetLink::LocalPort() const {
  ENetAddress address{};
  if (host_ == nullptr || enet_socket_get_address(host_->socket, &address) != 0) return 0;
  return address.port;
}

void NetLink::Hangup() {
  if (peer_ == nullptr) return;
  enet_peer_disconnect_later(peer_, 0);
  peer_ = nullptr;
}

void NetLink::Close() {
  if (host_ == nullptr) return;
  if (peer_ != nullptr) {
    // A packet that arrives together with the disconnection is dropped by the other side, so the
    // last packets go first and the disconnection follows once they are acknowledged.
    enet_peer_disconnect_later(peer_, 0);
    ENetEvent event;
    for (int wait = 0; wait < kClosingWaits; ++wait) {
      if (enet_host_service(host_, &event, kClosingWaitMs) <= 0) continue;
      if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
      if (event.type == ENET_EVENT_TYPE_DISCONNECT && event.peer == peer_) break;
    }
    peer_ = nullptr;
  }
  enet_host_destroy(host_);
  host_ = nullptr;
  listening_ = false;
  ReleaseEnet();
}
