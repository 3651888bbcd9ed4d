// A hostile client of online play, for the end-to-end test against a real host:
//
//   karom_net_attacker PORT SECONDS
//
// For that long it sends junk datagrams to the host's UDP port, floods it with ENet connection
// requests that are never completed (from another loopback address and from the joiner's own), keeps
// three callers connected that never say hello (connecting again when let go), and has a fourth send
// malformed packets and a Hello of another protocol. What it saw goes to standard output.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

#include "tests/game/net_attackers.h"

int main(int argc, char** argv) {
  using namespace karom_test;
  if (argc != 3) {
    std::fprintf(stderr, "usage: karom_net_attacker PORT SECONDS\n");
    return 2;
  }
  const uint16_t port = static_cast<uint16_t>(std::atoi(argv[1]));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[2]));
  std::mt19937 random(25);
  RawDatagrams raw;
  HostileCaller silent[3];
  HostileCaller talker;
  KANetWriter oldHello;
  oldHello.Hello(1, "0.9", 0);
  const std::vector<std::vector<uint8_t>> garbage = {{}, {'K'}, {'K', 'R', 99}, {'K', 'R', kNetInputs, 1, 2, 3}};
  int lettings = 0, refusals = 0, pass = 0;
  for (HostileCaller& caller : silent) caller.Connect(port);
  talker.Connect(port);
  while (std::chrono::steady_clock::now() < end) {
    raw.Junk(port, 5, random);
    if (pass % 10 == 0) HalfOpenConnections(port, "127.0.0.2", 20);
    if (pass++ % 200 == 0) HalfOpenConnections(port, "127.0.0.1", 2);
    for (HostileCaller& caller : silent) {
      caller.Pump();
      if (!caller.disconnected) continue;
      ++lettings;
      caller.Connect(port);
    }
    talker.Pump();
    if (talker.Connected() && talker.received.empty() && talker.refusal == 0) {
      for (const auto& packet : garbage) talker.Send(packet);
      talker.Send(oldHello);
      talker.received.push_back(kNetLeave);  // sent once per connection
    }
    if (talker.refusal != 0 || talker.disconnected) {
      refusals += talker.refusal != 0;
      talker.Connect(port);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::printf("silent callers let go: %d, refusals of another protocol: %d\n", lettings, refusals);
  return 0;
}
