// Games on the local network: the datagrams' reader, and a host's answers found by a player looking,
// over real sockets on the loopback (asked directly, as a broadcast would reach them).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "game/app_net_discovery.h"
#include "game/app_net_protocol.h"
#include "platform/platform_clock.h"
#include "tests/game/game_fixture.h"

namespace karom_test {
namespace {

// Turns each int into one byte, so that a datagram can be written out as literal values.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) { return {values.begin(), values.end()}; }

// Builds a Found answer as a host would send it. The writer only takes whether the seat is free
// (seat == 1), so a seat above 1 is patched into the finished bytes afterwards.
std::vector<uint8_t> Found(std::string_view name, uint16_t port = 24680, int seat = 1) {
  KANetDiscoveryWriter writer;
  writer.Found(kNetProtocol, KAROM_VERSION, port, seat == 1, name);
  std::vector<uint8_t> bytes(writer.Data(), writer.Data() + writer.Size());
  // The name is at the end with its length byte just before it, so the seat byte sits two bytes
  // before the name. For "alice-pc" (8 bytes) that is size - 10.
  if (seat > 1) bytes[bytes.size() - name.size() - 2] = static_cast<uint8_t>(seat);
  return bytes;
}

// Each reader accepts a datagram only when every byte is accounted for; any extra, missing or
// out-of-range byte rejects the whole thing.
TEST(NetDiscoveryTest, DatagramsAreReadWholeOrNotAtAll) {
  uint16_t protocol = 0;
  // The protocol follows the mark and the kind 40 as two bytes, low byte first, so {2, 0} reads as
  // 2.
  EXPECT_TRUE(ReadNetFind(Bytes({'K', 'R', 40, 2, 0}).data(), 5, protocol));
  EXPECT_EQ(protocol, 2);
  KANetFound found;
  const std::vector<uint8_t> good = Found("alice-pc", 30000);
  ASSERT_TRUE(ReadNetFound(good.data(), good.size(), found));
  EXPECT_EQ(found.Name, "alice-pc");
  EXPECT_EQ(found.Port, 30000);
  EXPECT_TRUE(found.SeatFree);
  EXPECT_EQ(found.Version, KAROM_VERSION);

  // Each variant breaks a single rule of an otherwise good answer.
  std::vector<uint8_t> trailing = good;
  trailing.push_back(0);
  std::vector<uint8_t> noPort = Found("alice-pc", 0);
  std::vector<uint8_t> unprintable = Found("alice\x01pc");
  std::vector<uint8_t> longName = good;
  // With the 8-byte name "alice-pc", size - 9 is the name's length byte; 200 claims more bytes
  // than the datagram holds.
  longName[longName.size() - 9] = 200;  // the name's length beyond the datagram
  const struct {
    const char* What;
    std::vector<uint8_t> Bytes;
  } bad[] = {
      {"empty", {}},
      {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"a byte too many", trailing},
      {"another mark", Bytes({'K', 'X', 41})},
      {"a question read as an answer", Bytes({'K', 'R', 40, 2, 0})},
      {"port 0", noPort},
      {"a seat of 2", Found("alice-pc", 24680, 2)},
      {"no name", Found("")},
      {"an unprintable name", unprintable},
      {"a name longer than the datagram", longName},
  };
  // `what` names the failing case in the test's output.
  for (const auto& [what, bytes] : bad) {
    EXPECT_FALSE(ReadNetFound(bytes.data(), bytes.size(), found)) << what;
  }
  // A Find is exactly five bytes, so four bytes and six bytes are both refused.
  EXPECT_FALSE(ReadNetFind(Bytes({'K', 'R', 40, 2}).data(), 4, protocol)) << "cut short";
  EXPECT_FALSE(ReadNetFind(Bytes({'K', 'R', 40, 2, 0, 0}).data(), 6, protocol)) << "a byte too many";
  EXPECT_EQ(HostNameToSend(std::string(40, 'a')).size(), kNetLongestHostName);
  EXPECT_EQ(HostNameToSend("caf\xc3\xa9"), "caf??");
  // An empty name is replaced by "Karom".
  EXPECT_EQ(HostNameToSend(""), "Karom");
}

// Services both sides until the condition holds or 5 s have passed.
bool Until(KANetBeacon& beacon, bool& seatFree, KANetGameFinder& finder, const std::function<bool()>& done) {
  // Both sides are serviced with the same clock reading on each pass.
  const int64_t end = platform::ClockMilliseconds() + 5000;
  while (platform::ClockMilliseconds() < end) {
    const int64_t now = platform::ClockMilliseconds();
    // The beacon is serviced only while open, so that after Close the finder alone runs and can
    // see the game stop answering. seatFree is the caller's variable, so a change the test makes
    // takes effect on the next pass.
    if (beacon.IsOpen()) beacon.Service(now, seatFree);
    finder.Service(now);
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// GameTest supplies the engine whose log LogContains reads.
class NetDiscoveryGamesTest : public GameTest {};  // an engine for the log

TEST_F(NetDiscoveryGamesTest, AGameIsListedWhileItHasASeatAndNoLonger) {
  KANetBeacon beacon;
  std::string error;
  // 30123 is the game port the beacon advertises. The beacon's own port comes from LocalPort and
  // is the one the finder asks at 127.0.0.1.
  ASSERT_TRUE(beacon.Open(0, 30123, "alice-pc", error)) << error;
  KANetGameFinder finder;
  ASSERT_TRUE(finder.Open(beacon.LocalPort(), {"127.0.0.1"}, error)) << error;
  bool seatFree = true;
  ASSERT_TRUE(Until(beacon, seatFree, finder, [&] { return finder.Games().size() == 1; }));
  const KANetLanGame& game = finder.Games()[0];
  EXPECT_EQ(game.Name, "alice-pc");
  EXPECT_EQ(game.Address, "127.0.0.1");
  EXPECT_EQ(game.Port, 30123);
  // Asked again and again, the game stays listed once.
  ASSERT_FALSE(Until(beacon, seatFree, finder, [&] { return finder.Games().size() != 1; }));

  seatFree = false;  // a player joined
  ASSERT_TRUE(Until(beacon, seatFree, finder, [&] { return finder.Games().empty(); }));
  seatFree = true;   // the player left: offered again
  ASSERT_TRUE(Until(beacon, seatFree, finder, [&] { return finder.Games().size() == 1; }));
  beacon.Close();    // no longer hosting: forgotten once it has not answered for a while
  const int64_t closed = platform::ClockMilliseconds();
  ASSERT_TRUE(Until(beacon, seatFree, finder, [&] { return finder.Games().empty(); }));
  // The game must not be forgotten much sooner than kForgetMs after the host closed; 1 s of slack
  // is allowed.
  EXPECT_GE(platform::ClockMilliseconds() - closed, KANetGameFinder::kForgetMs - 1000);
  EXPECT_TRUE(LogContains("Online: found a game on the local network: alice-pc at 127.0.0.1:30123"));
  EXPECT_TRUE(LogContains("Online: the game of alice-pc at 127.0.0.1:30123 is no longer offered: it has both its players"));
  EXPECT_TRUE(LogContains("Online: the game of alice-pc at 127.0.0.1:30123 is no longer offered: it no longer answers"));
}

TEST_F(NetDiscoveryGamesTest, AHostAnswersAFloodOfQuestionsWithinItsLimitsAndDropsJunk) {
  KANetBeacon beacon;
  std::string error;
  ASSERT_TRUE(beacon.Open(0, 24680, "host", error)) << error;
  NetDatagramSocket asker;
  ASSERT_TRUE(asker.Open(0, error)) << error;
  NetAddress host;
  ASSERT_TRUE(NetAddress::Resolve("127.0.0.1", beacon.LocalPort(), host, error));
  KANetDiscoveryWriter writer;
  writer.Find(kNetProtocol);
  // A Find cut one byte short, which the beacon counts as malformed.
  const uint8_t junk[] = {'K', 'R', 40, 2};
  // Forty questions and forty junk datagrams, all from the asker's one address.
  for (int i = 0; i < 40; ++i) {
    asker.Send(host, writer.Data(), writer.Size());
    asker.Send(host, junk, sizeof junk);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const int64_t now = platform::ClockMilliseconds();
  beacon.Service(now, true);  // a pass reads a bounded number; the next reads the rest
  beacon.Service(now, true);
  // Every question comes from the same address, so the first is answered and the other 39 are
  // counted as unanswered.
  EXPECT_EQ(beacon.Answers(), 1) << "one address is answered at most every " << KANetBeacon::kAddressEveryMs << " ms";
  EXPECT_EQ(beacon.Unanswered(), 39);
  EXPECT_EQ(beacon.Malformed(), 40);
  uint8_t datagram[kNetLargestDiscovery];
  NetAddress from;
  const size_t size = asker.Receive(datagram, sizeof datagram, from);
  KANetFound found;
  ASSERT_TRUE(ReadNetFound(datagram, size, found));
  EXPECT_EQ(found.Name, "host");
  // Only one answer was sent, so a second read finds nothing.
  EXPECT_EQ(asker.Receive(datagram, sizeof datagram, from), 0u);

  // The address's wait has passed, but with no new question there is nothing to answer.
  beacon.Service(now + KANetBeacon::kAddressEveryMs, true);  // nothing more asked: nothing answered
  EXPECT_EQ(beacon.Answers(), 1);
  asker.Send(host, writer.Data(), writer.Size());
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // A fresh question from the same address, after kAddressEveryMs, is answered.
  beacon.Service(now + KANetBeacon::kAddressEveryMs, true);
  EXPECT_EQ(beacon.Answers(), 2) << "the same address, its time come again";
}

}  // namespace
}  // namespace karom_test
