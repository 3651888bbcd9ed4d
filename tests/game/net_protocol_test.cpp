// The packets of online play: what the writer writes the reader reads back; anything else is
// rejected whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/app_game_state.h"
#include "game/app_net_log.h"
#include "game/app_net_protocol.h"
#include "game/app_net_session.h"
#include "net/net_link.h"
#include "tests/game/game_fixture.h"

namespace karom_test {
namespace {

// Copies the writer's current packet into a vector, so that a test case keeps its bytes after the
// writer is reused for the next packet.
std::vector<uint8_t> Bytes(const KANetWriter& writer) { return {writer.Data(), writer.Data() + writer.Size()}; }

// One writer and one message serve every kind in turn. Each writer call must start a new packet,
// since a packet with a byte left over is rejected (see "a byte too many").
TEST(NetProtocolTest, EveryKindReadsBackAsWritten) {
  KANetWriter writer;
  KANetMessage message;
  const uint8_t state[] = {1, 2, 3, 4, 5};
  const int8_t drives[] = {-127, 0, 127};

  // The rules value goes out as 0xCAFE and must come back as the same unsigned 32-bit value.
  writer.Hello(kNetProtocol, "1.0.0.0", 0xCAFE);
  ASSERT_TRUE(ReadNetMessage(writer.Data(), writer.Size(), message));
  EXPECT_EQ(message.Kind, kNetHello);
  EXPECT_EQ(message.Protocol, kNetProtocol);
  EXPECT_EQ(message.Version, "1.0.0.0");
  EXPECT_EQ(message.Rules, 0xCAFEu);

  // The version text "2.0" is written but not checked here; only the reason and the protocol are.
  writer.Refuse(kRefuseRules, 7, "2.0");
  ASSERT_TRUE(ReadNetMessage(writer.Data(), writer.Size(), message));
  EXPECT_EQ(message.Reason, kRefuseRules);
  EXPECT_EQ(message.Protocol, 7);

  writer.Rejoin(kNetProtocol, "1.0.0.0", 0xCAFE, 0x0123456789ABCDEFull);
  ASSERT_TRUE(ReadNetMessage(writer.Data(), writer.Size(), message));
  EXPECT_EQ(message.Kind, kNetRejoin);
  EXPECT_EQ(message.Rules, 0xCAFEu);
  EXPECT_EQ(message.Token, 0x0123456789ABCDEFull);

  // The state reaches the message as a pointer and a size, and it is compared byte for byte with
  // what was written.
  writer.Start(1234, 0xFEDCBA9876543210ull, state, sizeof state);
  ASSERT_TRUE(ReadNetMessage(writer.Data(), writer.Size(), message));
  EXPECT_EQ(message.Kind, kNetStart);
  EXPECT_EQ(message.Step, 1234);
  EXPECT_EQ(message.Token, 0xFEDCBA9876543210ull);
  ASSERT_EQ(message.StateSize, sizeof state);
  EXPECT_EQ(std::vector<uint8_t>(message.State, message.State + message.StateSize),
            std::vector<uint8_t>(std::begin(state), std::end(state)));

  // The arguments are ack, step, first, drives and count. An ack of -1 is the lowest that reads
  // (-2 is rejected below), and the drives cover -127 to 127.
  writer.Inputs(-1, 5, 3, drives, 3);
  ASSERT_TRUE(ReadNetMessage(writer.Data(), writer.Size(), message));
  EXPECT_EQ(message.Ack, -1);
  EXPECT_EQ(message.Step, 5);
  EXPECT_EQ(message.First, 3);
  ASSERT_EQ(message.Count, 3);
  EXPECT_EQ(message.Drives[0], -127);
  EXPECT_EQ(message.Drives[2], 127);

  writer.Checksum(600, 0x89ABCDEF);
  ASSERT_TRUE(ReadNetMessage(writer.Data(), writer.Size(), message));
  EXPECT_EQ(message.Checksum, 0x89ABCDEFu);

  writer.Leave();
  ASSERT_TRUE(ReadNetMessage(writer.Data(), writer.Size(), message));
  EXPECT_EQ(message.Kind, kNetLeave);
}

// Each case is one packet that ReadNetMessage must refuse as a whole; What names the case in the
// failure output.
TEST(NetProtocolTest, MalformedPacketsAreRejected) {
  KANetWriter writer;
  // One slot more than kNetMostInputs, all zero, so the writer can be made to go past the limit.
  const int8_t drives[kNetMostInputs + 1] = {};
  const uint8_t state[] = {9, 9};
  struct TCase {
    const char* What;
    std::vector<uint8_t> Bytes;
  };
  std::vector<TCase> cases;
  cases.push_back({"empty", {}});
  // 'K','R' is the mark in front of every packet; here the kind byte after it is missing.
  cases.push_back({"no kind", {'K', 'R'}});
  cases.push_back({"another mark", {'K', 'X', kNetLeave}});
  // Kind 0 is not one the reader knows.
  cases.push_back({"an unknown kind", {'K', 'R', 0}});
  writer.Leave();
  auto leave = Bytes(writer);
  leave.push_back(0);
  cases.push_back({"a byte too many", leave});
  writer.Checksum(600, 1);
  auto checksum = Bytes(writer);
  checksum.pop_back();
  cases.push_back({"a byte too few", checksum});
  // Steps are read only in the range 0 to kNetLastStep; -5 and kNetLastStep + 1 fall outside it.
  writer.Checksum(-5, 1);
  cases.push_back({"a negative step", Bytes(writer)});
  writer.Checksum(kNetLastStep + 1, 1);
  cases.push_back({"a step beyond the last", Bytes(writer)});
  writer.Inputs(0, 0, 0, drives, kNetMostInputs + 1);
  cases.push_back({"too many inputs", Bytes(writer)});
  writer.Inputs(-2, 0, 0, drives, 1);
  cases.push_back({"an acknowledgement below -1", Bytes(writer)});
  writer.Refuse(9, 1, "1");
  cases.push_back({"an unknown refusal", Bytes(writer)});
  // A Start whose state size is 0 is refused: a start must carry a state.
  writer.Start(0, 1, state, 0);
  cases.push_back({"a start without a state", Bytes(writer)});
  writer.Resync(0, state, sizeof state);
  auto resync = Bytes(writer);
  resync[7] = 3;  // the state's length, one more than there is
  cases.push_back({"a state cut short", resync});
  // A Welcome laid out like the Hello further down (mark, kind, protocol 1 as the two bytes 1,0,
  // then a length byte) but with a 40-character version. The length agrees with the bytes that
  // follow, so 40 exceeds the longest version the reader takes.
  std::vector<uint8_t> version = {'K', 'R', kNetWelcome, 1, 0, 40};
  version.resize(version.size() + 40, 'v');
  cases.push_back({"a version of 40 characters", version});
  std::vector<uint8_t> huge = {'K', 'R', kNetLeave};
  // Padded with zeros to one byte past NetLink::kLargestPacket, so its size alone is what gets it
  // refused.
  huge.resize(NetLink::kLargestPacket + 1);
  cases.push_back({"an oversized packet", huge});

  for (const TCase& c : cases) {
    // A fresh message for each case, so nothing read by an earlier case carries over.
    KANetMessage message;
    EXPECT_FALSE(ReadNetMessage(c.Bytes.data(), c.Bytes.size(), message)) << c.What;
  }
}

// The Hello layout is the mark, the kind, the protocol as two bytes low first (1,0 gives 1), the
// version length and its characters, then four bytes of rules. The Refuse puts its reason byte
// before the protocol.
TEST(NetProtocolTest, AnotherProtocolsHelloStillReadsSoThatItCanBeTurnedAway) {
  // The layout of the first protocol's Hello, Welcome and Refuse stays.
  const std::vector<uint8_t> hello = {'K', 'R', kNetHello, 1, 0, 3, '0', '.', '9', 0x78, 0x56, 0x34, 0x12};
  KANetMessage message;
  ASSERT_TRUE(ReadNetMessage(hello.data(), hello.size(), message));
  EXPECT_EQ(message.Protocol, 1);
  EXPECT_EQ(message.Version, "0.9");
  const std::vector<uint8_t> refuse = {'K', 'R', kNetRefuse, kRefuseVersion, 1, 0, 3, '0', '.', '9'};
  ASSERT_TRUE(ReadNetMessage(refuse.data(), refuse.size(), message));
  EXPECT_EQ(message.Reason, kRefuseVersion);
}

// Valid forms are a name or IPv4 address with an optional port, a bracketed IPv6 with an optional
// port, and a bare IPv6. A bare address with several colons is taken whole as the host, as with
// "fe80::1:2". Ports 0 and above 65535 are refused, as are empty parts and stray characters.
TEST(NetAddressTest, HostAndPortAreSplitAndThePortDefaultsTo24680) {
  struct TCase {
    const char* Text;
    bool Valid;
    const char* Host;
    uint16_t Port;
  };
  const TCase cases[] = {
      {"192.168.1.20", true, "192.168.1.20", 24680}, {"example.org:30000", true, "example.org", 30000},
      {"localhost:1", true, "localhost", 1},         {"host:65536", false, "", 0},
      {"host:0", false, "", 0},                      {"host:", false, "", 0},
      {"host:12a", false, "", 0},                    {":24680", false, "", 0},
      {"", false, "", 0},                            {"[::1]:30000", true, "::1", 30000},
      {"[::1]", true, "::1", 24680},                 {"::1", true, "::1", 24680},
      {"fe80::1:2", true, "fe80::1:2", 24680},       {"[::1]:", false, "", 0},
      {"[::1]x", false, "", 0},                      {"[::1", false, "", 0},
      {"[]:24680", false, "", 0},                    {"host:99999", false, "", 0},
  };
  for (const TCase& c : cases) {
    std::string host;
    uint16_t port = 0;
    EXPECT_EQ(KANetSession::ParseAddress(c.Text, host, port), c.Valid) << c.Text;
    // For a refused text, only the return value is checked.
    if (!c.Valid) continue;
    EXPECT_EQ(host, c.Host) << c.Text;
    EXPECT_EQ(port, c.Port) << c.Text;
  }
}

// A short name passes unchanged. A 300-character one comes back exactly kLongestShownName long and
// ends in "...".
TEST(NetAddressTest, LongNamesAreCutForTheScreen) {
  EXPECT_EQ(KANetSession::ShownName("example.org"), "example.org");
  const std::string longName(300, 'a');
  const std::string shown = KANetSession::ShownName(longName);
  EXPECT_EQ(shown.size(), KANetSession::kLongestShownName);
  EXPECT_EQ(shown.substr(shown.size() - 3), "...");
}

// Steps of 100 ms from 0 to 25000 make 251 calls. Due is true at 0, 10000 and 20000 only, and
// Counted reports every call, hence 251.
TEST(NetLogLineTest, TheFirstIsWrittenThenTheCountEveryTenSeconds) {
  KANetLogLine line;
  std::vector<int64_t> written;
  for (int64_t ms = 0; ms <= 25000; ms += 100) {
    if (line.Due(ms)) written.push_back(ms);
  }
  EXPECT_EQ(written, (std::vector<int64_t>{0, 10000, 20000}));
  EXPECT_EQ(line.Counted("Online: a caller was let go"), "Online: a caller was let go (251 times so far)");
  // A line asked for only once is written without a count.
  KANetLogLine once;
  EXPECT_TRUE(once.Due(5));
  EXPECT_EQ(once.Counted("Online: a caller was let go"), "Online: a caller was let go");
}

class NetSeedTest : public GameTest {};

// The fuzzer's seed packets for start and resync must read, load as a match of 8 entities, and
// save again to the same checksum.
TEST_F(NetSeedTest, TheFuzzSeedsOfStatesAreMatchesThatLoad) {
  for (const char* name : {"start", "resync"}) {
    // The seeds sit beside the fixtures folder, under fuzz/seeds/net_packet.
    const auto seeds = std::filesystem::path(KAROM_FIXTURES).parent_path() / "fuzz" / "seeds" / "net_packet";
    std::ifstream file(seeds / name, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    KANetMessage message;
    ASSERT_TRUE(ReadNetMessage(bytes.data(), bytes.size(), message)) << name;
    KAGStateBuffer state;
    state.Assign(message.State, message.StateSize);
    ASSERT_TRUE(LoadGameState(Game(), state)) << name;
    // LastEntity is the highest index, so 8 entities give 7.
    EXPECT_EQ(Game().LastEntity() + 1, 8);
    KAGStateBuffer again;
    SaveGameState(Game(), again);
    EXPECT_EQ(again.Checksum(), state.Checksum()) << "saved again byte for byte";
  }
}

}  // namespace
}  // namespace karom_test
