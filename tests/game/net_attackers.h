#pragma once
// Test support: the other side of an online match as an attacker would play it. A hostile caller
// (an ENet connection that sends whatever it is told), raw datagrams (junk, and ENet connection
// requests that are never completed), and a fake host that starts a match and then misbehaves.
#include <enet/enet.h>
#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "game/app_net_protocol.h"
#include "net/net_link.h"
#include "tests/support/udp_sockets.h"

namespace karom_test {

// This process's resident memory in KiB.
#ifdef _WIN32
inline long ResidentKiB() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return static_cast<long>(counters.WorkingSetSize / 1024);
}
#else
inline long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == "VmRSS:") {
      long kib = 0;
      status >> kib;
      return kib;
    }
  }
  return 0;
}
#endif

// An ENet connection to a host that says and does what the test asks.
class HostileCaller : private NetLinkListener {
 public:
  bool Connect(uint16_t port) {
    std::string error;
    connection_ = 0;
    refusal = 0;
    disconnected = false;
    started = false;
    received.clear();
    return link_.Connect("127.0.0.1", port, error);
  }
  void Pump() { link_.Service(*this); }
  bool Connected() const { return connection_ != 0 && !disconnected; }
  void Send(const std::vector<uint8_t>& bytes, bool reliable = true) {
    link_.Send(connection_, bytes.data(), bytes.size(), reliable);
    link_.Flush();
  }
  void Send(const KANetWriter& writer, bool reliable = true) {
    link_.Send(connection_, writer.Data(), writer.Size(), reliable);
    link_.Flush();
  }
  void Close() { link_.Close(); }

  int refusal = 0;
  bool disconnected = false;
  bool started = false;
  std::vector<KANetKind> received;

 private:
  void LinkConnected(NetConnection connection) override { connection_ = connection; }
  void LinkDisconnected(NetConnection) override { disconnected = true; }
  void LinkReceived(NetConnection, const uint8_t* data, size_t size) override {
    KANetMessage message;
    if (!ReadNetMessage(data, size, message)) return;
    received.push_back(message.Kind);
    if (message.Kind == kNetRefuse) refusal = message.Reason;
    if (message.Kind == kNetStart) started = true;
  }

  NetLink link_;
  NetConnection connection_ = 0;
};

// Datagrams from a plain UDP socket bound to a loopback address of the test's choice.
class RawDatagrams {
 public:
  explicit RawDatagrams(const char* from = "127.0.0.1") {
    socket_ = OpenUdpSocket();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &address.sin_addr);
    ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  ~RawDatagrams() { CloseSocket(socket_); }
  RawDatagrams(const RawDatagrams&) = delete;
  RawDatagrams& operator=(const RawDatagrams&) = delete;

  void SendTo(uint16_t port, const std::vector<uint8_t>& bytes) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::sendto(socket_, reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), 0,
             reinterpret_cast<sockaddr*>(&to), sizeof to);
  }
  // Random bytes of random lengths, some starting as an ENet header would.
  void Junk(uint16_t port, int count, std::mt19937& random) {
    for (int i = 0; i < count; ++i) {
      std::vector<uint8_t> bytes(random() % 1400 + 1);
      for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
      if (i % 3 == 0 && bytes.size() > 2) bytes[0] = bytes[1] = 0xFF;  // "no peer yet", as a connect
      SendTo(port, bytes);
    }
  }

 private:
  TSocket socket_;
};

// Whether a datagram from a socket bound to this loopback address arrives from it. Wine binds every
// loopback address but 127.0.0.1 as the any-address, so under Wine it arrives from 127.0.0.1.
inline bool SendsFromItsOwnAddress(const char* address) {
  ENetAddress from{};
  enet_address_set_host_ip(&from, address);
  ENetAddress to{};
  enet_address_set_host_ip(&to, "127.0.0.1");
  const ENetSocket receiver = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
  const ENetSocket sender = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
  bool own = false;
  if (enet_socket_bind(receiver, &to) == 0 && enet_socket_get_address(receiver, &to) == 0 &&
      enet_socket_bind(sender, &from) == 0) {
    char byte = 'K';
    ENetBuffer buffer{};
    buffer.data = &byte;
    buffer.dataLength = 1;
    enet_socket_send(sender, &to, &buffer, 1);
    enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
    ENetAddress seen{};
    own = enet_socket_wait(receiver, &condition, 2000) == 0 && (condition & ENET_SOCKET_WAIT_RECEIVE) != 0 &&
          enet_socket_receive(receiver, &seen, &buffer, 1) == 1 && seen.host == from.host;
  }
  enet_socket_destroy(sender);
  enet_socket_destroy(receiver);
  return own;
}

// ENet connection requests from fresh source ports of an address that are never completed: each
// request's socket is closed at once, so the host's answer goes nowhere.
inline void HalfOpenConnections(uint16_t port, const char* from, int count) {
  ENetAddress local{};
  enet_address_set_host_ip(&local, from);
  ENetAddress target{};
  enet_address_set_host_ip(&target, "127.0.0.1");
  target.port = port;
  for (int i = 0; i < count; ++i) {
    ENetHost* host = enet_host_create(&local, 1, 2, 0, 0);
    if (host == nullptr) continue;
    enet_host_connect(host, &target, 2, 0);
    enet_host_flush(host);
    enet_host_destroy(host);
  }
}

// A host of our own: it answers a Hello with Welcome and Start (the given state at step 0), then
// does what the test asks: answer inputs, send anything, or fall silent.
class FakeHost : private NetLinkListener {
 public:
  explicit FakeHost(std::vector<uint8_t> state) : state_(std::move(state)) {
    std::string error;
    link_.Listen(0, error);
  }
  uint16_t Port() const { return link_.LocalPort(); }
  // Services the link; while `answering`, each input packet of the joiner is answered with a
  // neutral input for every step it has sent.
  void Pump() { link_.Service(*this); }
  void Send(const KANetWriter& writer, bool reliable = true) {
    link_.Send(connection_, writer.Data(), writer.Size(), reliable);
  }
  void Send(const std::vector<uint8_t>& bytes, bool reliable = true) {
    link_.Send(connection_, bytes.data(), bytes.size(), reliable);
  }
  void Flush() { link_.Flush(); }
  bool Connected() const { return connection_ != 0; }
  // The joiner's latest step, from its inputs.
  int32_t JoinerStep() const { return joinerStep_; }

  bool welcome = true;   // answer a Hello with Welcome and Start
  bool answering = true;  // answer inputs
  // When above 0: answer inputs only this often, and with one step more each time.
  int trickleMs = 0;
  int32_t startStep = 0;
  bool started = false;

 private:
  void LinkConnected(NetConnection connection) override { connection_ = connection; }
  void LinkDisconnected(NetConnection) override { connection_ = 0; }
  void LinkReceived(NetConnection, const uint8_t* data, size_t size) override {
    KANetMessage message;
    if (!ReadNetMessage(data, size, message)) return;
    if (message.Kind == kNetHello && welcome) {
      writer_.Welcome(kNetProtocol, message.Version);
      Send(writer_);
      writer_.Start(startStep, 0x5EA7, state_.data(), state_.size());
      Send(writer_);
      started = true;
    }
    if (message.Kind != kNetInputs) return;
    joinerStep_ = message.Step;
    if (!answering || message.Count == 0) return;
    // Neutral inputs up to the joiner's last one, acknowledging what it sent.
    int32_t last = message.First + message.Count - 1;
    if (trickleMs > 0) {
      const auto now = std::chrono::steady_clock::now();
      if (now < nextAnswer_) return;
      nextAnswer_ = now + std::chrono::milliseconds(trickleMs);
      last = std::min(last, answered_ + 1);
    }
    answered_ = std::max(answered_, last);
    const int32_t first = std::max(startStep, last - kNetMostInputs + 1);
    if (last < first) return;
    const int8_t drives[kNetMostInputs] = {};
    writer_.Inputs(last, message.Step, first, drives, last - first + 1);
    Send(writer_, false);
  }

  NetLink link_;
  NetConnection connection_ = 0;
  KANetWriter writer_;
  std::vector<uint8_t> state_;
  int32_t joinerStep_ = 0;
  int32_t answered_ = -1;
  std::chrono::steady_clock::time_point nextAnswer_{};
};

}  // namespace karom_test
