// What the meeting server's relay costs: N relayed matches against one karom-server on the loopback,
// each side sending a packet of the game's size every 10 ms (the game sends one input packet a frame,
// ENet adds its acknowledgements), for a bounded time. The same traffic first goes directly between
// the two sides, side by side in the same run, so that the latency the relay adds is the difference.
// Prints the server's processor time per match and its share of one core, and the one-way latency
// p50/p99 directly and through the relay.
//
//   meeting_bench [MATCHES] [SECONDS]      (500 matches, 10 s of relayed play)
//
// Each side has an address of its own on the loopback (127.1.x.y and 127.2.x.y), as the server limits
// requests per address. Linux only: POSIX sockets, epoll, the server's times from /proc.
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "net/net_meeting_protocol.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr int64_t kSendEveryNs = 10'000'000;
constexpr size_t kPacketSize = 48;

int64_t NowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

sockaddr_in Loopback(uint8_t b, uint8_t c, uint8_t d, uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl((127u << 24) | (b << 16) | (c << 8) | d);
  address.sin_port = htons(port);
  return address;
}

NetAddress AsNet(const sockaddr_in& address) { return {address.sin_addr.s_addr, ntohs(address.sin_port)}; }

int OpenSocket(const sockaddr_in& at) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
    std::perror("bench socket");
    std::exit(1);
  }
  return fd;
}

sockaddr_in LocalOf(int fd) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  return address;
}

// Sends the writer's packet until an answer of the wanted kind comes back.
bool Ask(int fd, const sockaddr_in& server, const NetMeetingWriter& writer, NetMeetingKind wanted,
         NetMeetingMessage& answer) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    sendto(fd, writer.Data(), writer.Size(), 0, reinterpret_cast<const sockaddr*>(&server), sizeof server);
    const int64_t until = NowNs() + 250'000'000;
    while (NowNs() < until) {
      uint8_t buffer[256];
      const ssize_t size = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (size <= 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        continue;
      }
      if (ReadMeetingMessage(buffer, static_cast<size_t>(size), answer) && answer.Kind == wanted) return true;
    }
  }
  return false;
}

struct TSide {
  int Fd = -1;
  sockaddr_in Address{};
  sockaddr_in To{};  // the other side, or the server when relayed
};

struct TMatch {
  TSide Sides[2];
};

double ServerCpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = content.rfind(')');
  if (close == std::string::npos) return 0;
  std::vector<std::string> fields;
  size_t at = close + 2;
  while (at < content.size()) {
    const size_t space = content.find(' ', at);
    fields.push_back(content.substr(at, space - at));
    if (space == std::string::npos) break;
    at = space + 1;
  }
  if (fields.size() < 13) return 0;
  return (std::stod(fields[11]) + std::stod(fields[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct TRun {
  std::vector<double> LatencyUs;
  uint64_t Sent = 0;
  uint64_t Received = 0;
};

// Every side sends a packet every 10 ms (the sides spread over the period) for this long; the latency
// of each packet that arrives is kept.
TRun Play(std::vector<TMatch>& matches, double seconds) {
  TRun run;
  const int epoll = epoll_create1(0);
  const size_t sides = matches.size() * 2;
  for (size_t m = 0; m < matches.size(); ++m) {
    for (int s = 0; s < 2; ++s) {
      epoll_event event{};
      event.events = EPOLLIN;
      event.data.u64 = m * 2 + s;
      epoll_ctl(epoll, EPOLL_CTL_ADD, matches[m].Sides[s].Fd, &event);
    }
  }
  run.LatencyUs.reserve(static_cast<size_t>(seconds * 100 * sides) + 1024);
  const int64_t start = NowNs();
  const int64_t end = start + static_cast<int64_t>(seconds * 1e9);
  std::vector<int64_t> nextSend(sides);
  for (size_t i = 0; i < sides; ++i) nextSend[i] = start + static_cast<int64_t>(i) * kSendEveryNs / static_cast<int64_t>(sides);
  std::vector<epoll_event> events(256);
  uint8_t packet[kPacketSize] = {0x80, 0x00};
  for (int64_t now = start; now < end + 200'000'000; now = NowNs()) {
    for (size_t i = 0; i < sides && now < end; ++i) {
      if (now < nextSend[i]) continue;
      nextSend[i] += kSendEveryNs;
      TSide& side = matches[i / 2].Sides[i % 2];
      std::memcpy(packet + 8, &now, sizeof now);
      sendto(side.Fd, packet, sizeof packet, MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&side.To), sizeof side.To);
      ++run.Sent;
    }
    const int ready = epoll_wait(epoll, events.data(), static_cast<int>(events.size()), 1);
    for (int e = 0; e < ready; ++e) {
      const size_t i = events[e].data.u64;
      uint8_t buffer[256];
      for (;;) {
        const ssize_t size = recv(matches[i / 2].Sides[i % 2].Fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (size < static_cast<ssize_t>(kPacketSize)) break;
        int64_t sent = 0;
        std::memcpy(&sent, buffer + 8, sizeof sent);
        run.LatencyUs.push_back(static_cast<double>(NowNs() - sent) / 1000.0);
        ++run.Received;
      }
    }
  }
  close(epoll);
  return run;
}

double Percentile(std::vector<double>& values, double share) {
  if (values.empty()) return 0;
  const size_t at = std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())));
  std::nth_element(values.begin(), values.begin() + static_cast<long>(at), values.end());
  return values[at];
}

uint16_t FreePort() {
  const int fd = OpenSocket(Loopback(0, 0, 1, 0));
  const uint16_t port = ntohs(LocalOf(fd).sin_port);
  close(fd);
  return port;
}
}  // namespace

int main(int argc, char** argv) {
  const size_t count = argc > 1 ? static_cast<size_t>(std::atoi(argv[1])) : 500;
  const double seconds = argc > 2 ? std::atof(argv[2]) : 10.0;
  if (count == 0 || count > 20000 || seconds <= 0) {
    std::fprintf(stderr, "usage: meeting_bench [MATCHES] [SECONDS]\n");
    return 2;
  }
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = std::min<rlim_t>(files.rlim_max, 4 * count + 256);
  setrlimit(RLIMIT_NOFILE, &files);

  const std::string server = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "karom-server").string();
  const uint16_t port = FreePort();
  const std::string portText = std::to_string(port), rooms = std::to_string(count + 16);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    execl(server.c_str(), "karom-server", "--port", portText.c_str(), "--max-rooms", rooms.c_str(), nullptr);
    _exit(127);
  }
  const sockaddr_in serverAddress = Loopback(0, 0, 1, port);

  std::vector<TMatch> matches(count);
  std::vector<std::string> codes(count);
  NetMeetingWriter writer;
  NetMeetingMessage answer;
  for (size_t i = 0; i < count; ++i) {
    TMatch& match = matches[i];
    for (int s = 0; s < 2; ++s) {
      match.Sides[s].Fd = OpenSocket(Loopback(static_cast<uint8_t>(1 + s), static_cast<uint8_t>(i / 200),
                                              static_cast<uint8_t>(i % 200 + 1), 0));
      match.Sides[s].Address = LocalOf(match.Sides[s].Fd);
    }
    writer.Create(2 * i + 1, 2, "bench", AsNet(match.Sides[0].Address));
    if (!Ask(match.Sides[0].Fd, serverAddress, writer, kMeetCreated, answer)) {
      std::fprintf(stderr, "meeting_bench: no room for match %zu (is %s there?)\n", i, server.c_str());
      kill(pid, SIGTERM);
      return 1;
    }
    codes[i] = answer.CodeText();
    writer.Join(2 * i + 2, 2, "bench", codes[i], AsNet(match.Sides[1].Address));
    if (!Ask(match.Sides[1].Fd, serverAddress, writer, kMeetPeer, answer)) return 1;
    match.Sides[0].To = match.Sides[1].Address;
    match.Sides[1].To = match.Sides[0].Address;
  }
  // Direct first, then the same traffic through the relay.
  TRun direct = Play(matches, std::min(seconds, 3.0));
  for (size_t i = 0; i < count; ++i) {
    TMatch& match = matches[i];
    writer.Relay(2 * i + 2, codes[i]);
    if (!Ask(match.Sides[1].Fd, serverAddress, writer, kMeetRelaying, answer)) {
      std::fprintf(stderr, "meeting_bench: match %zu was not relayed\n", i);
      kill(pid, SIGTERM);
      return 1;
    }
    match.Sides[0].To = match.Sides[1].To = serverAddress;
  }
  const double cpuBefore = ServerCpuSeconds(pid);
  const auto wallBefore = Clock::now();
  TRun relayed = Play(matches, seconds);
  const double wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();
  const double cpu = ServerCpuSeconds(pid) - cpuBefore;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);

  const double directP50 = Percentile(direct.LatencyUs, 0.50), directP99 = Percentile(direct.LatencyUs, 0.99);
  const double relayP50 = Percentile(relayed.LatencyUs, 0.50), relayP99 = Percentile(relayed.LatencyUs, 0.99);
  std::printf("%zu relayed matches, %.0f packets a second per side, %.1f s\n", count, 1e9 / kSendEveryNs, wall);
  std::printf("server processor time: %.3f s in %.1f s (%.1f %% of one core), %.1f us per match per second\n", cpu, wall,
              100.0 * cpu / wall, 1e6 * cpu / wall / static_cast<double>(count));
  std::printf("delivered: direct %.2f %%, relayed %.2f %%\n", 100.0 * direct.Received / std::max<uint64_t>(1, direct.Sent),
              100.0 * relayed.Received / std::max<uint64_t>(1, relayed.Sent));
  std::printf("one-way latency direct:  p50 %.0f us, p99 %.0f us\n", directP50, directP99);
  std::printf("one-way latency relayed: p50 %.0f us, p99 %.0f us\n", relayP50, relayP99);
  std::printf("added by the relay:      p50 %.0f us, p99 %.0f us\n", relayP50 - directP50, relayP99 - directP99);
  return 0;
}
