#pragma once
// Test support: a UDP relay between two machines on this one, which delays, loses, duplicates and
// reorders the datagrams it passes on, from a seed. The joiner connects to the relay's port; the
// relay passes everything on to the host's port and the host's answers back to the joiner.
#include <chrono>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

#include "tests/support/udp_sockets.h"

namespace karom_test {

class UdpRelay {
 public:
  struct TFaults {
    int DelayMs = 0;     // one way
    int JitterMs = 0;    // up to this much more, so datagrams overtake each other
    double Loss = 0.0;   // share of datagrams dropped
    double Twice = 0.0;  // share of datagrams sent twice
  };

  UdpRelay(uint16_t hostPort, uint32_t seed) : random_(seed) {
    socket_ = OpenUdpSocket();
    if (!SocketOpen(socket_)) throw std::runtime_error("no UDP socket");
    sockaddr_in address = Loopback(0);
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      throw std::runtime_error("the relay cannot bind");
    }
    socklen_t length = sizeof address;
    ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    MakeNonBlocking(socket_);
    host_ = Loopback(hostPort);
  }
  ~UdpRelay() { CloseSocket(socket_); }

  uint16_t Port() const { return port_; }
  void SetFaults(const TFaults& faults) { faults_ = faults; }
  // While cut, nothing gets through either way.
  void SetCut(bool cut) { cut_ = cut; }
  int Passed() const { return passed_; }
  int Dropped() const { return dropped_; }

  // Takes in what arrived and sends on what is due.
  void Pump() {
    const int64_t now = NowMs();
    char buffer[65536];
    sockaddr_in from{};
    socklen_t length = sizeof from;
    long size;
    while ((size = ::recvfrom(socket_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length)) >= 0) {
      const bool fromHost = from.sin_port == host_.sin_port;
      if (!fromHost) joiner_ = from;
      length = sizeof from;
      if (cut_ || Chance(faults_.Loss)) {
        ++dropped_;
        continue;
      }
      const int copies = Chance(faults_.Twice) ? 2 : 1;
      for (int i = 0; i < copies; ++i) {
        const int64_t due = now + faults_.DelayMs + (faults_.JitterMs > 0 ? random_() % (faults_.JitterMs + 1) : 0);
        queue_.push_back({due, fromHost ? joiner_ : host_, std::vector<uint8_t>(buffer, buffer + size)});
      }
    }
    for (size_t i = 0; i < queue_.size();) {
      if (queue_[i].Due > now) {
        ++i;
        continue;
      }
      const TDatagram& datagram = queue_[i];
      ::sendto(socket_, reinterpret_cast<const char*>(datagram.Bytes.data()), static_cast<int>(datagram.Bytes.size()), 0,
               reinterpret_cast<const sockaddr*>(&datagram.To), sizeof datagram.To);
      ++passed_;
      queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }

 private:
  struct TDatagram {
    int64_t Due;
    sockaddr_in To;
    std::vector<uint8_t> Bytes;
  };

  static sockaddr_in Loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
  }
  static int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  bool Chance(double share) { return share > 0.0 && std::uniform_real_distribution<double>(0.0, 1.0)(random_) < share; }

  TSocket socket_;
  uint16_t port_ = 0;
  sockaddr_in host_{};
  sockaddr_in joiner_{};
  TFaults faults_;
  bool cut_ = false;
  std::mt19937 random_;
  std::vector<TDatagram> queue_;
  int passed_ = 0;
  int dropped_ = 0;
};

}  // namespace karom_test
