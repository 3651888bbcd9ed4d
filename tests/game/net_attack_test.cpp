// Online play against an attacker: a table of attacks on a host (junk, floods of connection
// requests, callers that never say hello, malformed and oversized packets, other versions, third
// callers, a squatter in a lost player's seat, a player who sends no inputs) and on a joiner (a fake
// host that never starts, floods, sends resynchronisations far off, or stops or trickles its inputs). After
// each the session is still there, memory is flat, the log is bounded, and a real joiner still gets
// in and plays the same match as the host.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/app_constant.h"
#include "app/app_ini.h"
#include "game/app_game_main.h"
#include "game/app_game_player.h"
#include "game/app_game_rollback.h"
#include "game/app_game_state.h"
#include "game/app_net_protocol.h"
#include "game/app_net_session.h"
#include "tests/game/net_attackers.h"
#include "tests/game/net_relay.h"
#include "tests/game/net_session_fixture.h"

namespace karom_test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// The largest growth in resident memory, 8 MiB in KiB, allowed from the mark to the end of a case.
constexpr long kMostGrowthKiB = 8 * 1024;
// The most log lines a whole case may add.
constexpr size_t kMostLogLines = 40;

// Packets no reader takes, of every kind of fault.
std::vector<std::vector<uint8_t>> Garbage() {
  // Nine packets: empty, stopped before or right after the 'K','R' opening, a wrong opening, an
  // unknown kind 99, and four known kinds with bodies these tests expect to be refused.
  std::vector<std::vector<uint8_t>> packets = {
      {}, {'K'}, {'K', 'R'}, {'X', 'Y', kNetHello}, {'K', 'R', 99}, {'K', 'R', kNetInputs, 1, 2, 3},
      {'K', 'R', kNetLeave, 0}, {'K', 'R', kNetStart, 0, 0, 0, 0}, {'K', 'R', kNetChecksum, 0xFF, 0xFF, 0xFF, 0xFF}};
  KANetWriter writer;
  const uint8_t state[] = {1, 2, 3};
  // A well-formed Resync packet with its last byte cut off makes the tenth fault.
  writer.Resync(5, state, sizeof state);
  std::vector<uint8_t> cut(writer.Data(), writer.Data() + writer.Size() - 1);
  packets.push_back(cut);
  return packets;
}

// The attacks are functions of a table, so what they use is public here.
class NetAttackTest : public NetSessionTest {
 public:
  using NetSessionTest::host_;
  using NetSessionTest::hostGame_;
  using NetSessionTest::join_;
  using NetSessionTest::joinGame_;
  using NetSessionTest::LogLines;

  // A snapshot of resident memory and log length, taken before a case so that ExpectBounded can
  // measure what the case added.
  struct TMark {
    long Kib;
    size_t Lines;
  };
  TMark Mark() const { return {ResidentKiB(), LogLines().size()}; }
  void ExpectBounded(const TMark& before) const {
    EXPECT_LT(ResidentKiB() - before.Kib, kMostGrowthKiB) << "memory grew";
    EXPECT_LE(LogLines().size() - before.Lines, kMostLogLines) << "the log grew";
  }
  // Each frame of RunUntil also calls pump_, so the hostile side keeps sending while the sessions
  // run. It returns whether done became true within the given seconds.
  template <class Condition>
  bool Run(Condition done, double seconds, UdpRelay* relay = nullptr) {
    return RunUntil(done, seconds, relay, pump_);
  }
  // Runs for the full time, since the condition is never true. The result is dropped.
  void Frames(double seconds, UdpRelay* relay = nullptr) {
    Run([] { return false; }, seconds, relay);
  }
  // Hellos built with this checksum match the host's rules, so a refusal they get comes from the
  // case itself and not from a rules mismatch.
  uint32_t Rules() { return KANetSession::RulesChecksum(Settings().Gameplay()); }

  // Set by each case and called on every frame. The lambdas it holds capture the test or its
  // callers by reference.
  std::function<void()> pump_;
  // A fixed seed gives the same junk and guessed tokens on every run.
  std::mt19937 random_{25};
};

// ---------------------------------------------------------------------------------------------
// Against a host

class HostAttackTest : public NetAttackTest {
 public:
  // The real joiner joins now, the attack going on, and plays the host's match.
  void RealJoinerPlays(UdpRelay* relay = nullptr) {
    // Joins only from idle, so in the lost-seat case a joiner already trying to come back goes on
    // with its own rejoin. With a relay, it connects through the relay's port.
    if (join_->Phase() == KANetSession::kIdle) join_->Join("127.0.0.1", relay ? relay->Port() : host_->LocalPort());
    ASSERT_TRUE(Run([&] { return BothPlaying(); }, 12.0, relay)) << "the real joiner did not get in";
    // From the joiner's current step on, both games must agree. The host must not have needed a
    // resynchronisation, and the joiner must have seen no malformed packet.
    EXPECT_TRUE(AgreeAfter(join_->Rollback()->NextStep(), relay, pump_));
    EXPECT_EQ(host_->Resyncs(), 0);
    EXPECT_EQ(join_->MalformedPackets(), 0);
  }
  uint16_t Port() const { return host_->LocalPort(); }

  // Up to four hostile connections. Each case uses the ones it needs.
  HostileCaller callers_[4];
  std::unique_ptr<RawDatagrams> raw_;
};

struct THostAttack {
  const char* Name;
  void (*Attack)(HostAttackTest& test);
  // The two cases marked false end with the hostile side seated, or the real joiner already back.
  bool RealJoinerAfter;  // false: the attacker took the seat as a player
};

void JunkDatagrams(HostAttackTest& t) {
  t.raw_ = std::make_unique<RawDatagrams>();
  // Ten random datagrams to the host's port on every frame, during the second here and also while
  // the real joiner gets in afterwards.
  t.pump_ = [&t] { t.raw_->Junk(t.Port(), 10, t.random_); };
  t.Frames(1.0);
}

void FloodOfHalfOpenConnections(HostAttackTest& t) {
  // Many source ports of another address, and two of the joiner's own address, over and over. The
  // host takes only so many connections from one address, so the flood must come from another one.
  if (!SendsFromItsOwnAddress("127.0.0.2")) GTEST_SKIP() << "datagrams from 127.0.0.2 arrive from another address here";
  // The lambda is mutable and holds its own copies of next and round, so the 100 ms schedule lives
  // inside the pump.
  auto next = std::chrono::steady_clock::now();
  int round = 0;
  t.pump_ = [&t, next, round]() mutable {
    if (std::chrono::steady_clock::now() < next) return;
    next += std::chrono::milliseconds(100);
    HalfOpenConnections(t.Port(), "127.0.0.2", 20);
    if (round++ % 10 == 0) HalfOpenConnections(t.Port(), "127.0.0.1", 2);
  };
  t.Frames(1.0);
}

void CallersThatNeverSayHello(HostAttackTest& t) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(t.callers_[i].Connect(t.Port()));
  t.pump_ = [&t] {
    for (HostileCaller& caller : t.callers_) caller.Pump();
  };
  ASSERT_TRUE(t.Run([&] { return t.callers_[0].Connected() && t.callers_[2].Connected(); }, 5.0));
  // Three callers connected but silent keep the host in its handshake phase.
  EXPECT_EQ(t.host_->Phase(), KANetSession::kHandshake);
  // The real player gets in beside them, and they are let go.
  t.RealJoinerPlays();
  // Each silent caller is let go after 3 seconds without a hello, while the real player stays.
  EXPECT_TRUE(t.Run([&] { return t.callers_[0].disconnected && t.callers_[2].disconnected; }, 8.0));
  EXPECT_THAT(t.LogLines(), Contains("Online: a caller that did not say hello within 3 s was let go"));
}

void MalformedPacketsInTheHandshake(HostAttackTest& t) {
  HostileCaller& caller = t.callers_[0];
  ASSERT_TRUE(caller.Connect(t.Port()));
  t.pump_ = [&caller] { caller.Pump(); };
  ASSERT_TRUE(t.Run([&] { return caller.Connected(); }, 5.0));
  const auto garbage = Garbage();
  // 200 rounds of the ten garbage packets, with Send's second argument alternating between rounds.
  for (int round = 0; round < 200; ++round) {
    for (const auto& packet : garbage) caller.Send(packet, round % 2 == 0);
  }
  // 200 × 10 = 2000 packets sent. The check below asks that at least 1000 of them be counted as
  // malformed.
  const int32_t sent = 200 * static_cast<int32_t>(garbage.size());
  EXPECT_TRUE(t.Run([&] { return t.host_->MalformedPackets() >= sent / 2; }, 5.0));
  // The first drop is logged with its running count.
  EXPECT_THAT(t.LogLines(), Contains("Online: a malformed packet was dropped (1 so far)"));
}

void OversizedPackets(HostAttackTest& t) {
  HostileCaller& caller = t.callers_[0];
  ASSERT_TRUE(caller.Connect(t.Port()));
  t.pump_ = [&caller] { caller.Pump(); };
  ASSERT_TRUE(t.Run([&] { return caller.Connected(); }, 5.0));
  // One byte over NetLink::kLargestPacket.
  std::vector<uint8_t> huge(NetLink::kLargestPacket + 1, 'K');
  for (int i = 0; i < 4; ++i) caller.Send(huge);
  t.Frames(1.0);
  EXPECT_EQ(t.host_->MalformedPackets(), 0) << "the link drops them before anyone reads them";
}

void AnotherVersionAgainAndAgain(HostAttackTest& t) {
  HostileCaller& caller = t.callers_[0];
  t.pump_ = [&caller] { caller.Pump(); };
  KANetWriter writer;
  // Protocol 1, version "0.9" and a rules checksum of 0. The check below expects the version
  // refusal.
  writer.Hello(1, "0.9", 0);
  // Twenty connections in a row, each refused for its version. The log must still stay within
  // kMostLogLines.
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(caller.Connect(t.Port()));
    ASSERT_TRUE(t.Run([&] { return caller.Connected(); }, 5.0));
    caller.Send(writer);
    ASSERT_TRUE(t.Run([&] { return caller.refusal != 0; }, 5.0));
    EXPECT_EQ(caller.refusal, kRefuseVersion);
  }
  EXPECT_THAT(t.LogLines(), Contains("Online: a player with Karom 0.9 (protocol 1) was turned away; this is Karom " +
                                     std::string(ka::kApplicationVersion) + " (protocol 3)"));
}

// With the real match already playing, the two hostile callers repeat five times: a proper hello
// from one, and garbage then a rejoin from the other.
void ThirdCallersDuringTheMatch(HostAttackTest& t) {
  t.RealJoinerPlays();
  HostileCaller& newcomer = t.callers_[0];
  HostileCaller& guesser = t.callers_[1];
  t.pump_ = [&] {
    newcomer.Pump();
    guesser.Pump();
  };
  KANetWriter hello, rejoin;
  hello.Hello(kNetProtocol, ka::kApplicationVersion, t.Rules());
  for (int i = 0; i < 5; ++i) {
    // Each round guesses a new random token.
    rejoin.Rejoin(kNetProtocol, ka::kApplicationVersion, t.Rules(), t.random_());
    ASSERT_TRUE(newcomer.Connect(t.Port()) && guesser.Connect(t.Port()));
    ASSERT_TRUE(t.Run([&] { return newcomer.Connected() && guesser.Connected(); }, 5.0));
    for (const auto& packet : Garbage()) guesser.Send(packet);
    newcomer.Send(hello);
    guesser.Send(rejoin);
    ASSERT_TRUE(t.Run([&] { return newcomer.refusal != 0 && guesser.refusal != 0; }, 5.0));
    // A proper hello is refused because the table is full, and a guessed token is refused its
    // seat.
    EXPECT_EQ(newcomer.refusal, kRefuseFull);
    EXPECT_EQ(guesser.refusal, kRefuseSeat);
  }
  // Both real sessions keep playing through all five rounds.
  EXPECT_EQ(t.host_->Phase(), KANetSession::kPlaying);
  EXPECT_EQ(t.join_->Phase(), KANetSession::kPlaying);
}

void ASquatterInALostPlayersSeat(HostAttackTest& t) {
  UdpRelay relay(t.Port(), 3);
  t.RealJoinerPlays(&relay);
  // Cutting the relay cuts off the real joiner until the host counts the player as lost.
  relay.SetCut(true);
  ASSERT_TRUE(t.Run([&] { return t.host_->Phase() == KANetSession::kLost; }, 10.0, &relay));
  // Someone else connects first, as a new player and with a guessed token: both are turned away.
  HostileCaller& squatter = t.callers_[0];
  HostileCaller& guesser = t.callers_[1];
  t.pump_ = [&] {
    squatter.Pump();
    guesser.Pump();
  };
  KANetWriter hello, rejoin;
  hello.Hello(kNetProtocol, ka::kApplicationVersion, t.Rules());
  rejoin.Rejoin(kNetProtocol, ka::kApplicationVersion, t.Rules(), t.random_());
  ASSERT_TRUE(squatter.Connect(t.Port()) && guesser.Connect(t.Port()));
  ASSERT_TRUE(t.Run([&] { return squatter.Connected() && guesser.Connected(); }, 5.0, &relay));
  squatter.Send(hello);
  guesser.Send(rejoin);
  ASSERT_TRUE(t.Run([&] { return squatter.refusal != 0 && guesser.refusal != 0; }, 5.0, &relay));
  EXPECT_EQ(squatter.refusal, kRefuseFull);
  EXPECT_EQ(guesser.refusal, kRefuseSeat);
  // Neither hostile caller received a start, so the lost player's seat stayed free.
  EXPECT_FALSE(squatter.started || guesser.started);
  // The host is still waiting for its lost player.
  EXPECT_EQ(t.host_->Phase(), KANetSession::kLost);
  // The real player comes back with the token and the match goes on.
  relay.SetCut(false);
  t.RealJoinerPlays(&relay);
  EXPECT_THAT(t.LogLines(), Contains("Online: the other player came back"));
}

void APlayerWhoSendsNoInputs(HostAttackTest& t) {
  HostileCaller& mute = t.callers_[0];
  ASSERT_TRUE(mute.Connect(t.Port()));
  t.pump_ = [&mute] { mute.Pump(); };
  ASSERT_TRUE(t.Run([&] { return mute.Connected(); }, 5.0));
  KANetWriter hello;
  hello.Hello(kNetProtocol, ka::kApplicationVersion, t.Rules());
  mute.Send(hello);
  // The silent player gets through the handshake and the match starts, but it never sends an
  // input.
  ASSERT_TRUE(t.Run([&] { return mute.started && t.host_->Phase() == KANetSession::kPlaying; }, 5.0));
  // Its link stays alive, but the match soon stands still with the same words and count as a lost
  // connection, and ends the same way.
  ASSERT_TRUE(t.Run([&] { return t.host_->WaitingForOther(); }, 2.0));
  EXPECT_EQ(t.hostGame_->Notice, "Connection lost: waiting for the other player (15 s)");
  // With no input from the other side, the host gets no further than kMostPrediction + 1 steps.
  EXPECT_LE(t.host_->Rollback()->NextStep(), KAGRollback::kMostPrediction + 1);
  // The wait ends within 17 seconds, 15 for the notice's limit plus a margin, and the computer
  // then plays player 2's side.
  ASSERT_TRUE(t.Run([&] { return t.host_->Phase() == KANetSession::kEnded; }, 17.0));
  EXPECT_EQ(t.hostGame_->Player2->Control, kControlComputer);
  EXPECT_THAT(t.LogLines(), Contains("Online: no inputs from the other player; waiting up to 15 s for them"));
  EXPECT_THAT(t.LogLines(), Contains("Online: The other player did not come back: the computer plays their side"));
}

const THostAttack kHostAttacks[] = {
    {"JunkDatagrams", JunkDatagrams, true},
    {"FloodOfHalfOpenConnections", FloodOfHalfOpenConnections, true},
    {"CallersThatNeverSayHello", CallersThatNeverSayHello, true},
    {"MalformedPacketsInTheHandshake", MalformedPacketsInTheHandshake, true},
    {"OversizedPackets", OversizedPackets, true},
    {"AnotherVersionAgainAndAgain", AnotherVersionAgainAndAgain, true},
    {"ThirdCallersDuringTheMatch", ThirdCallersDuringTheMatch, true},
    {"ASquatterInALostPlayersSeat", ASquatterInALostPlayersSeat, false},
    {"APlayerWhoSendsNoInputs", APlayerWhoSendsNoInputs, false},
};

// Lets the test output name a case by its Name field.
void PrintTo(const THostAttack& attack, std::ostream* out) { *out << attack.Name; }

class HostAttack : public HostAttackTest, public ::testing::WithParamInterface<THostAttack> {};

TEST_P(HostAttack, TheHostHoldsAndARealJoinerStillPlays) {
  // The host starts hosting and settles for 0.2 seconds before the mark, so its own set-up is not
  // counted as growth.
  host_->Host(0);
  Frames(0.2);
  const TMark before = Mark();
  GetParam().Attack(*this);
  // An ASSERT inside a case function only leaves that function, so a fatal failure or a skip is
  // checked here before going on.
  if (HasFatalFailure() || IsSkipped()) return;
  if (GetParam().RealJoinerAfter) RealJoinerPlays();
  ExpectBounded(before);
}

// Each instance is named after its case.
INSTANTIATE_TEST_SUITE_P(Attacks, HostAttack, ::testing::ValuesIn(kHostAttacks),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------------------------
// Against a joiner

class JoinAttackTest : public NetAttackTest {
 public:
  // A fake host with a real match's state, and the joiner connecting to it.
  void JoinFakeHost(bool welcome = true, int32_t startStep = 0) {
    // A real match's state is saved so that the fake host can hand the joiner a state its game
    // accepts.
    hostGame_->NewSteppedGame(7);
    KAGStateBuffer state;
    SaveGameState(*hostGame_, state);
    fake_ = std::make_unique<FakeHost>(std::vector<uint8_t>(state.Data(), state.Data() + state.Size()));
    // With welcome set to false, the fake host never starts a match. startStep is the step at
    // which it starts one.
    fake_->welcome = welcome;
    fake_->startStep = startStep;
    // Each frame pumps the fake host and flushes what it queued.
    pump_ = [this] {
      fake_->Pump();
      fake_->Flush();
    };
    join_->Join("127.0.0.1", fake_->Port());
  }
  // The joiner plays the fake host's match past the given step.
  void PlayPast(int32_t step) {
    // First the joiner must reach playing. Then its next step must pass the given one.
    ASSERT_TRUE(Run([&] { return join_->Phase() == KANetSession::kPlaying; }, 5.0));
    ASSERT_TRUE(Run([&] { return join_->Rollback()->NextStep() > step; }, 10.0));
  }
  int32_t JoinerStep() const { return join_->Rollback()->NextStep(); }

  std::unique_ptr<FakeHost> fake_;
};

struct TJoinAttack {
  const char* Name;
  void (*Attack)(JoinAttackTest& test);
};

void AHostThatNeverStarts(JoinAttackTest& t) {
  t.JoinFakeHost(false);
  // Without a start, the joiner gives up and ends within 13 seconds, logging the fake host's
  // address and port.
  ASSERT_TRUE(t.Run([&] { return t.join_->Phase() == KANetSession::kEnded; }, 13.0));
  const std::string port = std::to_string(t.fake_->Port());
  EXPECT_THAT(t.LogLines(), Contains("Online: The host at 127.0.0.1:" + port + " did not start a match"));
}

void AStartOfAFarStep(JoinAttackTest& t) {
  t.JoinFakeHost(true, kNetLastStep);
  ASSERT_TRUE(t.Run([&] { return t.fake_->started; }, 5.0));
  t.Frames(0.5);
  // A start at kNetLastStep is counted as malformed, and the joiner does not begin playing.
  EXPECT_NE(t.join_->Phase(), KANetSession::kPlaying) << "a new match starts at step 0";
  EXPECT_GE(t.join_->MalformedPackets(), 1);
}

void ResynchronisationsFarOff(JoinAttackTest& t) {
  t.JoinFakeHost();
  // The match is played past kReachBehind + 100, so the last resynchronisation step below, here -
  // kReachBehind - 1, is still a step of this match but beyond reach.
  t.PlayPast(KAGRollback::kReachBehind + 100);
  KAGStateBuffer state;
  // The joiner's own state goes into the resynchronisations, so only their steps are wrong.
  SaveGameState(*t.joinGame_, state);
  KANetWriter writer;
  const int32_t here = t.JoinerStep();
  const int32_t steps[] = {kNetLastStep, here + 1000, here + 300,
                          here - KAGRollback::kReachBehind - 1};
  // 100 rounds of 4 steps make 400 packets. The check below needs every one counted as malformed,
  // and no resynchronisation applied.
  for (int round = 0; round < 100; ++round) {
    for (int32_t step : steps) {
      writer.Resync(step, state.Data(), state.Size());
      t.fake_->Send(writer);
    }
  }
  t.fake_->Flush();
  // Waits until all 400 resynchronisations are counted as malformed.
  EXPECT_TRUE(t.Run([&] { return t.join_->MalformedPackets() >= 400; }, 10.0));
  EXPECT_EQ(t.join_->Resyncs(), 0);
  // The joiner's step must stay below here + 2000, so it never jumped to any of the far steps.
  EXPECT_LT(t.JoinerStep(), here + 2000) << "the match goes on from its own step";
  const int32_t later = t.JoinerStep();
  t.Frames(0.5);
  EXPECT_GT(t.JoinerStep(), later) << "and does not stand still";
}

void AFloodOfMalformedPackets(JoinAttackTest& t) {
  t.JoinFakeHost();
  t.PlayPast(50);
  const auto garbage = Garbage();
  KANetWriter writer;
  writer.Welcome(kNetProtocol, ka::kApplicationVersion);
  for (int round = 0; round < 300; ++round) {
    for (const auto& packet : garbage) t.fake_->Send(packet, round % 2 == 0);
    t.fake_->Send(writer);  // a Welcome in the match
  }
  t.fake_->Flush();
  // 300 rounds of ten garbage packets plus one Welcome make 3300 packets. At least 1650 must be
  // counted.
  const int32_t sent = 300 * static_cast<int32_t>(garbage.size() + 1);
  EXPECT_TRUE(t.Run([&] { return t.join_->MalformedPackets() >= sent / 2; }, 10.0));
  EXPECT_EQ(t.join_->Phase(), KANetSession::kPlaying);
}

void OversizedPacketsFromTheHost(JoinAttackTest& t) {
  t.JoinFakeHost();
  t.PlayPast(50);
  std::vector<uint8_t> huge(NetLink::kLargestPacket + 1, 'K');
  for (int i = 0; i < 4; ++i) t.fake_->Send(huge);
  t.fake_->Flush();
  const int32_t before = t.JoinerStep();
  t.Frames(1.0);
  // In one second the joiner gets more than 50 steps further, and the oversized packets never
  // reach a reader.
  EXPECT_GT(t.JoinerStep(), before + 50);
  EXPECT_EQ(t.join_->MalformedPackets(), 0);
}

void AHostThatStopsSendingInputs(JoinAttackTest& t) {
  t.JoinFakeHost();
  t.PlayPast(100);
  // The fake host stops answering, so its inputs stop.
  t.fake_->answering = false;
  // The joiner must show the waiting notice within 2 seconds.
  ASSERT_TRUE(t.Run([&] { return t.join_->WaitingForOther(); }, 2.0));
  EXPECT_EQ(t.joinGame_->Notice, "Connection lost: waiting for the other player (15 s)");
  ASSERT_TRUE(t.Run([&] { return t.join_->Phase() == KANetSession::kEnded; }, 17.0));
  // After the wait, the computer takes player 1's side on the joiner, the side the fake host
  // played.
  EXPECT_EQ(t.joinGame_->Player1->Control, kControlComputer);
}

void AHostThatTricklesInputs(JoinAttackTest& t) {
  t.JoinFakeHost();
  t.PlayPast(100);
  t.fake_->trickleMs = 250;  // four steps a second: as good as standing still
  // Inputs that only trickle in must still bring the waiting notice within 3 seconds, and the end
  // after the wait.
  ASSERT_TRUE(t.Run([&] { return t.join_->WaitingForOther(); }, 3.0));
  EXPECT_THAT(t.joinGame_->Notice, HasSubstr("Connection lost: waiting for the other player"));
  ASSERT_TRUE(t.Run([&] { return t.join_->Phase() == KANetSession::kEnded; }, 17.0));
}

const TJoinAttack kJoinAttacks[] = {
    {"AHostThatNeverStarts", AHostThatNeverStarts},
    {"AStartOfAFarStep", AStartOfAFarStep},
    {"ResynchronisationsFarOff", ResynchronisationsFarOff},
    {"AFloodOfMalformedPackets", AFloodOfMalformedPackets},
    {"OversizedPacketsFromTheHost", OversizedPacketsFromTheHost},
    {"AHostThatStopsSendingInputs", AHostThatStopsSendingInputs},
    {"AHostThatTricklesInputs", AHostThatTricklesInputs},
};

// Lets the test output name a case by its Name field.
void PrintTo(const TJoinAttack& attack, std::ostream* out) { *out << attack.Name; }

class JoinAttack : public JoinAttackTest, public ::testing::WithParamInterface<TJoinAttack> {};

TEST_P(JoinAttack, TheJoinerHoldsAndTheLogStaysShort) {
  // The mark comes before the join, since every case makes its own connection to the fake host.
  const TMark before = Mark();
  GetParam().Attack(*this);
  ExpectBounded(before);
}

INSTANTIATE_TEST_SUITE_P(Attacks, JoinAttack, ::testing::ValuesIn(kJoinAttacks),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace karom_test
