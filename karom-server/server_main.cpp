// karom-server: the meeting server of online play. Players meet by room code, look for a direct path
// between their machines, and have their match relayed where none opens. Headless; one log line per
// event on standard output (the journal under systemd).
//
//   karom-server [--port P] [--max-rooms N] [--max-relays N]
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "karom-server/meeting_server.h"
#include "net/net_datagram.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;

void Stop(int) { g_stop = 1; }

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

class TSocketOutput : public MeetingServerOutput {
 public:
  explicit TSocketOutput(NetDatagramSocket& socket) : socket_(socket) {}
  void Send(const NetAddress& to, const uint8_t* data, size_t size) override { socket_.Send(to, data, size); }
  void Log(const std::string& line) override {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }

 private:
  NetDatagramSocket& socket_;
};

bool ReadNumber(const char* text, long lowest, long highest, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && value >= lowest && value <= highest;
}

int Usage(const char* why) {
  std::fprintf(stderr, "karom-server: %s\nusage: karom-server [--port P] [--max-rooms N] [--max-relays N]\n", why);
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  long port = kMeetingDefaultPort;
  MeetingServer::TLimits limits;
  bool relaysGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    long value = 0;
    if (argument == "--help") {
      std::printf("usage: karom-server [--port P] [--max-rooms N] [--max-relays N]\n"
                  "  --port P        UDP port to serve on (%u)\n"
                  "  --max-rooms N   rooms held at once (%zu)\n"
                  "  --max-relays N  matches relayed at once (as many as rooms)\n",
                  kMeetingDefaultPort, limits.MaxRooms);
      return 0;
    }
    if (i + 1 >= argc) return Usage(("no value after " + argument).c_str());
    const char* next = argv[++i];
    if (argument == "--port") {
      if (!ReadNumber(next, 1, 65535, port)) return Usage("--port takes a number from 1 to 65535");
    } else if (argument == "--max-rooms") {
      if (!ReadNumber(next, 1, 1000000, value)) return Usage("--max-rooms takes a number from 1 to 1000000");
      limits.MaxRooms = static_cast<size_t>(value);
    } else if (argument == "--max-relays") {
      if (!ReadNumber(next, 0, 1000000, value)) return Usage("--max-relays takes a number from 0 to 1000000");
      limits.MaxRelays = static_cast<size_t>(value);
      relaysGiven = true;
    } else {
      return Usage(("unknown argument " + argument).c_str());
    }
  }
  if (!relaysGiven) limits.MaxRelays = limits.MaxRooms;

  NetDatagramSocket socket;
  std::string error;
  if (!socket.Open(static_cast<uint16_t>(port), error)) {
    std::fprintf(stderr, "karom-server: %s\n", error.c_str());
    return 1;
  }
  std::signal(SIGINT, Stop);
  std::signal(SIGTERM, Stop);
  TSocketOutput output(socket);
  MeetingServer server(limits, output, std::random_device{}() ^ (static_cast<uint64_t>(std::random_device{}()) << 32));
  output.Log("karom-server listening on UDP port " + std::to_string(port) + " (at most " +
             std::to_string(limits.MaxRooms) + " rooms, " + std::to_string(limits.MaxRelays) + " relayed)");
  uint8_t buffer[2048];
  int64_t nextTickMs = 0;
  while (!g_stop) {
    socket.Wait(100);
    NetAddress from;
    // A bounded batch, so that the ticks come on time under a flood.
    for (int i = 0; i < 4096; ++i) {
      const size_t size = socket.Receive(buffer, sizeof buffer, from);
      if (size == 0) break;
      server.Received(from, buffer, size, NowMs());
    }
    const int64_t now = NowMs();
    if (now >= nextTickMs) {
      server.Tick(now);
      nextTickMs = now + 100;
    }
  }
  output.Log("karom-server stopped");
  return 0;
}
