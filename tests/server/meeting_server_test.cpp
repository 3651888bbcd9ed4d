// The meeting server's rules, with datagrams handed in and out in this process: rooms and their
// codes, the refusals and what they say, expiry, the relay and its limits, and hostile senders.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "karom-server/meeting_server.h"
#include "net/net_meeting_protocol.h"

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

NetAddress At(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint16_t port) {
  NetAddress address;
  uint8_t* bytes = reinterpret_cast<uint8_t*>(&address.Host);
  bytes[0] = a, bytes[1] = b, bytes[2] = c, bytes[3] = d;
  address.Port = port;
  return address;
}

struct TSent {
  NetAddress To;
  std::vector<uint8_t> Bytes;
};

// The helpers are public: the table of refusals calls them.
class MeetingServerTest : public ::testing::Test, public MeetingServerOutput {
 public:
  void Send(const NetAddress& to, const uint8_t* data, size_t size) override {
    sent_.push_back({to, std::vector<uint8_t>(data, data + size)});
  }
  void Log(const std::string& line) override { log_.push_back(line); }

  MeetingServer& Server(const MeetingServer::TLimits& limits = {}) {
    server_ = std::make_unique<MeetingServer>(limits, *this, 7);
    return *server_;
  }
  void From(const NetAddress& from, const NetMeetingWriter& writer) {
    server_->Received(from, writer.Data(), writer.Size(), now_);
  }
  // The last meeting packet sent to this address, read.
  NetMeetingMessage LastTo(const NetAddress& to) {
    for (auto sent = sent_.rbegin(); sent != sent_.rend(); ++sent) {
      NetMeetingMessage message;
      if (sent->To == to && ReadMeetingMessage(sent->Bytes.data(), sent->Bytes.size(), message)) return message;
    }
    ADD_FAILURE() << "nothing was sent to " << to.Text();
    return {};
  }
  std::string Create(const NetAddress& host, uint64_t nonce = 1, std::string_view version = "1.0") {
    writer_.Create(nonce, 2, version, At(10, 0, 0, 2, host.Port));
    From(host, writer_);
    const NetMeetingMessage answer = LastTo(host);
    return answer.Kind == kMeetCreated ? std::string(answer.CodeText()) : std::string();
  }
  NetMeetingMessage Join(const NetAddress& joiner, const std::string& code, uint64_t nonce = 2,
                         std::string_view version = "1.0") {
    writer_.Join(nonce, 2, version, code, At(10, 0, 0, 3, joiner.Port));
    From(joiner, writer_);
    return LastTo(joiner);
  }
  size_t Forwarded(const NetAddress& to) const {
    size_t count = 0;
    for (const TSent& sent : sent_) count += sent.To == to && !IsMeetingPacket(sent.Bytes.data(), sent.Bytes.size());
    return count;
  }

  const NetAddress host_ = At(198, 51, 100, 7, 40000);
  const NetAddress joiner_ = At(203, 0, 113, 9, 50000);
  std::unique_ptr<MeetingServer> server_;
  NetMeetingWriter writer_;
  std::vector<TSent> sent_;
  std::vector<std::string> log_;
  int64_t now_ = 1000;
};

TEST(MeetingProtocolTest, EveryPacketReadsBackAndDamagedOnesAreRefused) {
  NetMeetingWriter writer;
  const NetAddress local = At(192, 168, 1, 20, 5000);
  std::vector<std::vector<uint8_t>> good;
  auto keep = [&] { good.emplace_back(writer.Data(), writer.Data() + writer.Size()); };
  writer.Create(9, 2, "1.0.0.0", local), keep();
  writer.Join(9, 2, "1.0.0.0", "AB2CD", local), keep();
  writer.Created(9, "AB2CD"), keep();
  writer.Peer(9, "AB2CD", 77, At(1, 2, 3, 4, 5), local), keep();
  writer.Refused(9, kMeetVersion, "1.0.0.1"), keep();
  writer.Poll(9, "AB2CD"), keep();
  writer.Relay(9, "AB2CD"), keep();
  writer.Relaying(9, "AB2CD"), keep();
  writer.Bye(9, "AB2CD"), keep();
  writer.Probe(77, true), keep();
  for (const auto& bytes : good) {
    NetMeetingMessage message;
    ASSERT_TRUE(ReadMeetingMessage(bytes.data(), bytes.size(), message)) << "kind " << int(bytes[3]);
    std::vector<uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(ReadMeetingMessage(longer.data(), longer.size(), message)) << "a byte too many, kind " << int(bytes[3]);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
      EXPECT_FALSE(ReadMeetingMessage(bytes.data(), cut, message)) << "cut at " << cut << ", kind " << int(bytes[3]);
    }
  }
  NetMeetingMessage peer;
  ASSERT_TRUE(ReadMeetingMessage(good[3].data(), good[3].size(), peer));
  EXPECT_EQ(peer.Public, At(1, 2, 3, 4, 5));
  EXPECT_EQ(peer.Local, local);
  EXPECT_EQ(peer.Key, 77u);

  // Look-alike characters, an unknown refusal and an unknown kind are no packets.
  NetMeetingMessage message;
  for (std::string_view code : {"AB0CD", "ABOCD", "AB1CD", "ABICD", "ABLCD", "ab2cd"}) {
    writer.Poll(9, code);
    EXPECT_FALSE(ReadMeetingMessage(writer.Data(), writer.Size(), message)) << code;
  }
  writer.Refused(9, 99, "");
  EXPECT_FALSE(ReadMeetingMessage(writer.Data(), writer.Size(), message));
  std::vector<uint8_t> unknown = good[0];
  unknown[3] = 42;
  EXPECT_FALSE(ReadMeetingMessage(unknown.data(), unknown.size(), message));
}

TEST_F(MeetingServerTest, PlayersMeetByCodeAndLearnEachOthersAddresses) {
  Server();
  const std::string code = Create(host_);
  ASSERT_TRUE(IsRoomCode(code)) << code;
  EXPECT_EQ(Create(host_), code) << "a Create sent again (its answer lost) gets the same room";
  EXPECT_EQ(server_->Rooms(), 1u);

  const NetMeetingMessage toJoiner = Join(joiner_, code);
  ASSERT_EQ(toJoiner.Kind, kMeetPeer);
  EXPECT_EQ(toJoiner.Public, host_);
  EXPECT_EQ(toJoiner.Local, At(10, 0, 0, 2, host_.Port));
  const NetMeetingMessage toHost = LastTo(host_);
  ASSERT_EQ(toHost.Kind, kMeetPeer);
  EXPECT_EQ(toHost.Public, joiner_);
  EXPECT_EQ(toHost.Local, At(10, 0, 0, 3, joiner_.Port));
  EXPECT_EQ(toHost.Key, toJoiner.Key);
  EXPECT_NE(toHost.Key, 0u);
  EXPECT_EQ(Join(joiner_, code).Kind, kMeetPeer) << "a Join sent again (its answer lost) is answered again";

  // The host that missed the news hears it when it asks.
  writer_.Poll(1, code);
  From(host_, writer_);
  EXPECT_EQ(LastTo(host_).Kind, kMeetPeer);
  EXPECT_THAT(log_, Contains(HasSubstr("room " + code + " created by " + host_.Text())));
  EXPECT_THAT(log_, Contains(HasSubstr("room " + code + " joined by " + joiner_.Text())));
}

TEST_F(MeetingServerTest, RequestsAreRefusedWithTheirReason) {
  struct TCase {
    const char* name;
    std::function<NetMeetingMessage(MeetingServerTest&, const std::string& code)> request;
    uint8_t reason;
    const char* logged;
  };
  const NetAddress third = At(192, 0, 2, 50, 1234);
  const std::vector<TCase> cases = {
      {"unknown code", [&](MeetingServerTest& t, const std::string&) { return t.Join(third, "ZZZZZ"); },
       kMeetUnknownCode, "no such room"},
      {"room full",
       [&](MeetingServerTest& t, const std::string& code) {
         t.Join(t.joiner_, code);
         return t.Join(third, code, 5);
       },
       kMeetRoomFull, "the room has both its players"},
      {"version differs", [&](MeetingServerTest& t, const std::string& code) { return t.Join(third, code, 5, "2.0"); },
       kMeetVersion, "differs from the host's 1.0"},
      {"server full",
       [&](MeetingServerTest& t, const std::string&) {
         t.Create(At(192, 0, 2, 60, 1));
         t.writer_.Create(8, 2, "1.0", {});
         t.From(third, t.writer_);
         return t.LastTo(third);
       },
       kMeetServerFull, "the server holds its most rooms (2)"},
      {"relay refused",
       [&](MeetingServerTest& t, const std::string& code) {
         t.Join(t.joiner_, code);
         t.writer_.Relay(2, code);
         t.From(t.joiner_, t.writer_);
         return t.LastTo(t.joiner_);
       },
       kMeetNoRelay, "the server relays its most matches (0)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    sent_.clear();
    log_.clear();
    MeetingServer::TLimits limits;
    limits.MaxRooms = 2;
    limits.MaxRelays = 0;
    Server(limits);
    const std::string code = Create(host_);
    const NetMeetingMessage answer = c.request(*this, code);
    ASSERT_EQ(answer.Kind, kMeetRefused);
    EXPECT_EQ(answer.Reason, c.reason);
    EXPECT_THAT(log_, Contains(HasSubstr(c.logged)));
    if (c.reason == kMeetVersion) EXPECT_EQ(answer.Version, "1.0") << "the joiner is told the host's version";
  }
  // Another meeting protocol is told so, in this one.
  Server();
  NetMeetingWriter old;
  old.OtherProtocol(kMeetingProtocol + 1);
  server_->Received(third, old.Data(), old.Size(), now_);
  EXPECT_EQ(LastTo(third).Reason, kMeetOldProtocol);
}

TEST_F(MeetingServerTest, CodesCannotBeFoundByTryingAndRoomsExpire) {
  Server();
  const std::string code = Create(host_);
  // A guesser from one address: 10 tries a minute, then refused until the minute has passed.
  const NetAddress guesser = At(192, 0, 2, 66, 999);
  int unknown = 0, refused = 0;
  std::mt19937 random(3);
  for (int i = 0; i < 200; ++i) {
    std::string guess(kRoomCodeLength, ' ');
    for (char& c : guess) c = kRoomAlphabet[random() % kRoomAlphabet.size()];
    const NetMeetingMessage answer = Join(guesser, guess, 100 + i);
    unknown += answer.Reason == kMeetUnknownCode;
    refused += answer.Reason == kMeetTooMany;
  }
  EXPECT_EQ(unknown, 10);
  EXPECT_EQ(refused, 190);
  EXPECT_THAT(log_, Contains(HasSubstr("refused join")));
  EXPECT_THAT(log_, Contains(HasSubstr("too many requests from this address (10 a minute)")));
  server_->Tick(now_ + 1000);
  EXPECT_THAT(log_, Contains(HasSubstr("more refused requests in the last second"))) << "a flood is summed up";
  now_ += 61 * 1000;
  EXPECT_EQ(Join(guesser, "ZZZZZ", 999).Reason, kMeetUnknownCode) << "a minute later the address may try again";

  // The room of a host that keeps asking stays 10 minutes unclaimed, then goes.
  for (now_ = 1000; now_ < 1000 + 10 * 60 * 1000; now_ += 1000) {
    writer_.Poll(1, code);
    From(host_, writer_);
    server_->Tick(now_);
  }
  EXPECT_EQ(server_->Rooms(), 1u);
  server_->Tick(now_);
  EXPECT_EQ(server_->Rooms(), 0u);
  EXPECT_THAT(log_, Contains("room " + code + " expired: unclaimed for 10 minutes"));
  EXPECT_EQ(Join(joiner_, code).Reason, kMeetUnknownCode);
  writer_.Poll(1, code);
  From(host_, writer_);
  EXPECT_EQ(LastTo(host_).Reason, kMeetUnknownCode) << "the waiting host learns its room is gone";
}

TEST_F(MeetingServerTest, TheRelayCarriesOnlyTheRoomsPlayersWithinTheirLimits) {
  MeetingServer::TLimits limits;
  limits.RelayPacketsPerSecond = 100;
  limits.RelayBurstSeconds = 1;
  Server(limits);
  const std::string code = Create(host_);
  Join(joiner_, code);
  const uint8_t packet[] = {0x80, 0x00, 1, 2, 3};
  server_->Received(host_, packet, sizeof packet, now_);
  EXPECT_EQ(Forwarded(joiner_), 0u) << "nothing is relayed before a player asks";
  writer_.Relay(2, "ZZZZZ");
  From(joiner_, writer_);
  EXPECT_EQ(LastTo(joiner_).Kind, kMeetRefused) << "a relay of another room";
  writer_.Relay(2, code);
  From(joiner_, writer_);
  EXPECT_EQ(LastTo(joiner_).Kind, kMeetRelaying);
  EXPECT_THAT(log_, Contains(HasSubstr("room " + code + " relayed between")));

  server_->Received(host_, packet, sizeof packet, now_);
  server_->Received(joiner_, packet, sizeof packet, now_);
  EXPECT_EQ(Forwarded(joiner_), 1u);
  EXPECT_EQ(Forwarded(host_), 1u);
  const NetAddress stranger = At(192, 0, 2, 77, 40000);
  server_->Received(stranger, packet, sizeof packet, now_);
  EXPECT_EQ(sent_.back().To, host_) << "a stranger's packet goes nowhere";

  // A side that sends more than a match needs loses the excess, said once in the log.
  for (int i = 0; i < 500; ++i) server_->Received(host_, packet, sizeof packet, now_);
  EXPECT_LE(Forwarded(joiner_), 101u);
  EXPECT_GE(Forwarded(joiner_), 99u);
  EXPECT_EQ(std::count_if(log_.begin(), log_.end(), [](const std::string& line) {
              return line.find("sends more than a match needs") != std::string::npos;
            }),
            1);
  now_ += 1000;
  server_->Received(host_, packet, sizeof packet, now_);
  EXPECT_GE(Forwarded(joiner_), 100u) << "the next second carries packets again";

  // A relay with nothing to carry for a minute closes.
  now_ += 60 * 1000;
  server_->Tick(now_);
  EXPECT_EQ(server_->Rooms(), 0u);
  EXPECT_THAT(log_, Contains(HasSubstr("room " + code + " closed: nothing to relay for 60 s")));
}

TEST_F(MeetingServerTest, HostileSendersLeaveItBoundedAndThePlayersStillMeet) {
  MeetingServer::TLimits limits;
  limits.MaxRooms = 50;
  Server(limits);
  std::mt19937 random(11);
  NetMeetingWriter writer;
  // Junk, damaged meeting packets and requests from 100000 addresses.
  for (uint32_t i = 0; i < 100000; ++i) {
    const NetAddress from = At(10, static_cast<uint8_t>(i >> 16), static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i),
                               static_cast<uint16_t>(random()));
    uint8_t junk[64];
    for (uint8_t& byte : junk) byte = static_cast<uint8_t>(random());
    const size_t size = random() % sizeof junk;
    if (i % 4 == 0) junk[0] = 'K', junk[1] = 'M', junk[2] = kMeetingProtocol;
    server_->Received(from, junk, size, now_);
    if (i % 3 == 0) {
      writer.Create(i, 2, "1.0", {});
      server_->Received(from, writer.Data(), writer.Size(), now_);
    }
    if (i % 5 == 0) {
      writer.Join(i, 2, "1.0", "ABCDE", {});
      server_->Received(from, writer.Data(), writer.Size(), now_);
    }
    if (i % 1000 == 0) server_->Tick(now_ += 10);
  }
  EXPECT_EQ(server_->Rooms(), limits.MaxRooms);
  EXPECT_LE(server_->TrackedAddresses(), MeetingServer::kMostTrackedAddresses);
  EXPECT_LT(log_.size(), 2000u) << "the log is bounded";
  server_->Tick(now_ += 10000);
  EXPECT_THAT(log_, Contains(HasSubstr("malformed packets in the last")));

  // The junk rooms' hosts never ask again (their addresses may well be forged): within 30 s their rooms
  // are gone and the real players get one.
  now_ += 30 * 1000;
  server_->Tick(now_);
  EXPECT_EQ(server_->Rooms(), 0u);
  const std::string code = Create(host_, 41);
  ASSERT_TRUE(IsRoomCode(code));
  EXPECT_EQ(Join(joiner_, code, 42).Kind, kMeetPeer);
}

}  // namespace
