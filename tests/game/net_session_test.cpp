// Online play: two game instances in this one process, each with its own session, over ENet on the
// loopback, through a relay that delays, loses, duplicates and reorders datagrams.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "game/app_game_main.h"
#include "game/app_game_player.h"
#include "game/app_game_rollback.h"
#include "game/app_game_replay.h"
#include "game/app_game_replay_playback.h"
#include "game/app_game_state.h"
#include "game/app_net_protocol.h"
#include "game/app_net_session.h"
#include "net/net_link.h"
#include "tests/game/game_fixture.h"
#include "tests/game/net_relay.h"
#include "tests/game/net_session_fixture.h"
#include "tests/game/step_inputs.h"

namespace karom_test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr int32_t kMinute = 6000;  // steps

struct TDriver {
  const std::vector<KAGStepInput>* Inputs;
  int Side;
};

int8_t DriveOf(int32_t step, void* context) {
  const auto* driver = static_cast<const TDriver*>(context);
  const auto& inputs = *driver->Inputs;
  return step < static_cast<int32_t>(inputs.size()) ? inputs[static_cast<size_t>(step)].Drive[driver->Side] : 0;
}

TEST_F(NetSessionTest, AMinuteThroughABadNetworkEndsAlikeOnBothSidesAndOffline) {
  const auto inputs = SeededInputs(kMinute, 19);
  TDriver hostDriver{&inputs, 0}, joinDriver{&inputs, 1};
  host_->SetDriveSource(DriveOf, &hostDriver);
  join_->SetDriveSource(DriveOf, &joinDriver);

  host_->Host(0);
  KAGStateBuffer start;
  SaveGameState(*hostGame_, start);
  UdpRelay relay(host_->LocalPort(), 5);
  relay.SetFaults({50, 8, 0.05, 0.02});  // 100 ms round trip and more, 5 % loss, 2 % twice, reordered
  join_->Join("127.0.0.1", relay.Port());
  ASSERT_TRUE(RunUntil([&] { return BothPlaying(); }, 15.0, &relay)) << "the two sides never met";
  EXPECT_EQ(host_->InputDelay(), 3) << "the delay follows the round trip";

  // Each side's state of the last step as it settles there (the live states run on, each at its own step).
  uint32_t hostSum = 0, joinSum = 0;
  TScoreLine hostScores, joinScores;
  ASSERT_TRUE(RunUntil(
      [&] {
        if (!hostSum && (hostSum = FinalChecksum(*host_, kMinute))) hostScores = FinalScores(*host_, kMinute);
        if (!joinSum && (joinSum = FinalChecksum(*join_, kMinute))) joinScores = FinalScores(*join_, kMinute);
        return hostSum && joinSum;
      },
      120.0, &relay));
  EXPECT_EQ(hostSum, joinSum);
  EXPECT_EQ(host_->Resyncs(), 0);
  EXPECT_EQ(join_->Resyncs(), 0);
  EXPECT_EQ(host_->MalformedPackets() + join_->MalformedPackets(), 0);
  EXPECT_GT(relay.Dropped(), 100);
  EXPECT_EQ(hostScores, joinScores);
  // The target: rollbacks of at most 8 steps. When this process did not run for a while (a busy
  // machine), both sides catch up the steps they missed before the other's inputs for them can
  // arrive: those steps come on top.
  const int32_t mostRollback = 8 + static_cast<int32_t>(LongestPassGapMs() / 1000.0 / kStepSeconds);
  EXPECT_LE(host_->Rollback()->MostResimulated(), mostRollback) << "longest pass gap " << LongestPassGapMs() << " ms";
  EXPECT_LE(join_->Rollback()->MostResimulated(), mostRollback) << "longest pass gap " << LongestPassGapMs() << " ms";
  // A stand-still of a few frames would be seen; the input delay and the rollback window hide the network.
  EXPECT_LT(host_->LongestStallMs(), 50);
  EXPECT_LT(join_->LongestStallMs(), 50);
  RecordProperty("longest_stall_ms_host", static_cast<int>(host_->LongestStallMs()));
  RecordProperty("longest_stall_ms_join", static_cast<int>(join_->LongestStallMs()));
  RecordProperty("most_resimulated_host", host_->Rollback()->MostResimulated());
  RecordProperty("most_resimulated_join", join_->Rollback()->MostResimulated());
  RecordProperty("longest_pass_gap_ms", static_cast<int>(LongestPassGapMs()));

  // The same inputs played offline, from the same start, come to the same state.
  KAGame offline(&App());
  ASSERT_TRUE(LoadGameState(offline, start));
  offline.StepDriven = true;
  for (int32_t step = 0; step < kMinute; ++step) {
    KAGStepInput input = inputs[static_cast<size_t>(step)];
    if (step < host_->InputDelay()) input.Drive[0] = 0;
    if (step < join_->InputDelay()) input.Drive[1] = 0;
    offline.StepMatch(input);
  }
  KAGStateBuffer end;
  SaveGameState(offline, end);
  EXPECT_EQ(end.Checksum(), hostSum);
  EXPECT_EQ((TScoreLine{offline.Player1->Score, offline.Player2->Score}), hostScores);
  EXPECT_GT(offline.Player1->Score + offline.Player2->Score, 0);
}

// A busy machine or network lengthens the round trip in the middle of a match, and the input delay
// rises with it: the inputs of the steps it adds are sent only once they are known, so both sides
// still play the same match, with no resynchronisation.
TEST_F(NetSessionTest, AnInputDelayThatRisesInTheMatchKeepsBothSidesAlike) {
  const auto inputs = SeededInputs(kMinute, 23);
  TDriver hostDriver{&inputs, 0}, joinDriver{&inputs, 1};
  host_->SetDriveSource(DriveOf, &hostDriver);
  join_->SetDriveSource(DriveOf, &joinDriver);
  host_->Host(0);
  UdpRelay relay(host_->LocalPort(), 13);
  join_->Join("127.0.0.1", relay.Port());
  ASSERT_TRUE(RunUntil([&] { return BothPlaying(); }, 15.0, &relay)) << "the two sides never met";
  const auto delays = [&](int32_t delay) { return host_->InputDelay() == delay && join_->InputDelay() == delay; };
  ASSERT_TRUE(RunUntil([&] { return delays(1); }, 20.0, &relay)) << "the loopback's round trip needs one step";

  relay.SetFaults({40, 0, 0.0, 0.0});
  ASSERT_TRUE(RunUntil([&] { return delays(3); }, 20.0, &relay)) << "the delay did not follow the round trip up";
  EXPECT_TRUE(AgreeAfter(std::max(host_->Rollback()->NextStep(), join_->Rollback()->NextStep()), &relay));
  EXPECT_EQ(host_->Resyncs(), 0);
  EXPECT_EQ(join_->Resyncs(), 0);
  EXPECT_THAT(LogLines(), Not(Contains(HasSubstr("Online: the match states differ"))));
}

TEST_F(NetSessionTest, ASideThatWentItsOwnWayTakesTheHostsState) {
  host_->Host(0);
  join_->Join("127.0.0.1", host_->LocalPort());
  ASSERT_TRUE(RunUntil([&] { return BothPlaying(); }, 10.0));
  ASSERT_TRUE(RunUntil([&] { return join_->Rollback()->NextStep() > 150; }, 10.0));
  joinGame_->Player1->Score += 5;  // as if the joiner's machine had counted a goal of its own
  ASSERT_TRUE(RunUntil([&] { return host_->Resyncs() > 0 && join_->Resyncs() > 0; }, 10.0));
  EXPECT_EQ(joinGame_->Player1->Score, hostGame_->Player1->Score);
  EXPECT_THAT(LogLines(), Contains(HasSubstr("Online: the match states differ at step")));
  EXPECT_THAT(LogLines(), Contains(HasSubstr("Online: the host's state of step")));
  // Both sides' replays up to the difference are kept beside the log and named in it; the host's
  // plays to the host's state there.
  std::string hostReplay, joinReplay;
  for (const std::string& line : LogLines()) {
    const size_t at = line.find("are kept beside the log: ");
    if (at == std::string::npos) continue;
    const size_t own = at + std::strlen("are kept beside the log: ");
    hostReplay = line.substr(own, line.find(' ', own) - own);
    const size_t other = line.find(" and ", own) + 5;
    joinReplay = line.substr(other, line.find(' ', other) - other);
  }
  ASSERT_FALSE(hostReplay.empty());
  EXPECT_THAT(LogLines(), Contains(HasSubstr("this side's replay up to step")));
  const std::string folder = std::filesystem::path(KEXFileSystem::NativePath(Engine().FileSystem->StatePath("log", "txt")))
                                 .parent_path().string() + "/";
  KAGReplay hostSide, joinSide;
  ASSERT_TRUE(ReadReplayFile(folder + hostReplay, hostSide).Ok()) << folder + hostReplay;
  ASSERT_TRUE(ReadReplayFile(folder + joinReplay, joinSide).Ok()) << folder + joinReplay;
  EXPECT_EQ(joinSide.LocalSide, 2);
  EXPECT_EQ(joinSide.StartState, hostSide.StartState);
  EXPECT_LE(joinSide.Steps.size(), hostSide.Steps.size());
  KAGame viewer(nullptr);
  KAGReplayPlayback playback(viewer, hostSide);
  std::string error;
  ASSERT_TRUE(playback.Begin(error)) << error;
  while (playback.Step()) {
  }
  EXPECT_TRUE(playback.MatchesRecording());
  // From then on the checksums agree again.
  const int32_t resyncs = host_->Resyncs();
  const int32_t later = (host_->Rollback()->NextStep() / 100 + 3) * 100;
  ASSERT_TRUE(RunUntil([&] { return host_->Rollback()->LatestFinalStep() > later; }, 10.0));
  EXPECT_EQ(host_->Resyncs(), resyncs);
}

TEST_F(NetSessionTest, ADroppedLinkPausesComesBackAndAfterTheGraceGoesToTheComputer) {
  host_->Host(0);
  UdpRelay relay(host_->LocalPort(), 9);
  join_->Join("127.0.0.1", relay.Port());
  ASSERT_TRUE(RunUntil([&] { return BothPlaying(); }, 10.0, &relay));
  ASSERT_TRUE(RunUntil([&] { return host_->Rollback()->NextStep() > 100; }, 10.0, &relay));

  relay.SetCut(true);
  const auto cut = std::chrono::steady_clock::now();
  const auto msSinceCut = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - cut).count();
  };
  // The inputs stop at once: the match stands still with the message long before the link is given up.
  ASSERT_TRUE(RunUntil([&] { return host_->WaitingForOther() && join_->WaitingForOther(); }, 10.0, &relay));
  EXPECT_LT(msSinceCut(), 1500);
  EXPECT_EQ(hostGame_->Notice, "Connection lost: waiting for the other player (15 s)");
  ASSERT_TRUE(RunUntil([&] { return host_->Phase() == KANetSession::kLost && join_->Phase() == KANetSession::kLost; },
                       10.0, &relay));
  // A link silent both ways counts as lost after the link's silence limit, on both sides.
  const int64_t noticedMs = msSinceCut();
  RecordProperty("loss_noticed_ms", static_cast<int>(noticedMs));
  EXPECT_GE(noticedMs, NetLink::kSilenceMs - 100);
  EXPECT_LT(noticedMs, NetLink::kSilenceMs + 1500);
  const int32_t pausedAt = host_->Rollback()->NextStep();
  EXPECT_THAT(hostGame_->Notice, HasSubstr("Connection lost: waiting for the other player"));
  RunUntil([] { return false; }, 1.0, &relay);
  EXPECT_EQ(host_->Rollback()->NextStep(), pausedAt) << "the match stands still while the link is down";

  relay.SetCut(false);
  ASSERT_TRUE(RunUntil([&] { return BothPlaying(); }, 10.0, &relay)) << "the joiner came back";
  ASSERT_TRUE(RunUntil([&] { return host_->Rollback()->NextStep() > pausedAt + 100; }, 10.0, &relay));
  EXPECT_EQ(hostGame_->Player2->Control, kControlHuman);

  relay.SetCut(true);
  ASSERT_TRUE(RunUntil([&] { return host_->Phase() == KANetSession::kEnded; }, 25.0, &relay));
  EXPECT_EQ(hostGame_->Player2->Control, kControlComputer) << "the computer plays the side that did not come back";
  EXPECT_EQ(hostGame_->Player1->Control, kControlHuman);
  EXPECT_FALSE(hostGame_->StepDriven);
  EXPECT_THAT(LogLines(), Contains("Online: the connection is lost; waiting up to 15 s for the other player"));
}

TEST_F(NetSessionTest, AnAddressThatCannotBeReachedIsRefusedWithItsReasonAndLongNamesAreCutOnTheScreen) {
  join_->Join("::1", 24680);
  EXPECT_EQ(join_->Phase(), KANetSession::kEnded);
  EXPECT_THAT(LogLines(), Contains("Online: Cannot join: \"::1\" is an IPv6 address; online play reaches IPv4 "
                                   "addresses and names only"));

  const std::string longName(300, 'a');
  auto other = std::make_unique<KANetSession>(&App(), *joinGame_);
  other->Join(longName, 24680);
  EXPECT_EQ(other->Phase(), KANetSession::kEnded);
  EXPECT_THAT(LogLines(), Contains("Online: Cannot join: the address \"" + longName + "\" is not known"));
  EXPECT_EQ(joinGame_->OnlineError, "Cannot join: the address \"" + KANetSession::ShownName(longName) + "\" is not known");
}

// A caller that is no Karom of this version: malformed packets are dropped and counted, and an
// other version is turned away with its reason.
class RawCaller : public NetLinkListener {
 public:
  void LinkConnected(NetConnection c) override { connection = c; }
  void LinkDisconnected(NetConnection) override { disconnected = true; }
  void LinkReceived(NetConnection, const uint8_t* data, size_t size) override {
    KANetMessage message;
    if (ReadNetMessage(data, size, message) && message.Kind == kNetRefuse) refusal = message.Reason;
  }
  NetConnection connection = 0;
  bool disconnected = false;
  int refusal = 0;
};

TEST_F(NetSessionTest, MalformedPacketsAreCountedAndAnotherVersionIsTurnedAway) {
  host_->Host(0);
  NetLink caller;
  RawCaller listener;
  std::string error;
  ASSERT_TRUE(caller.Connect("127.0.0.1", host_->LocalPort(), error)) << error;
  auto pump = [&] {
    caller.Service(listener);
    return false;
  };
  ASSERT_TRUE(RunUntil([&] { pump(); return listener.connection != 0; }, 5.0));

  const std::vector<std::vector<uint8_t>> garbage = {
      {}, {'K'}, {'K', 'R'}, {'X', 'Y', kNetHello}, {'K', 'R', 99}, {'K', 'R', kNetInputs, 1, 2, 3},
      {'K', 'R', kNetLeave, 0}};
  for (const auto& packet : garbage) caller.Send(listener.connection, packet.data(), packet.size(), true);
  caller.Flush();
  ASSERT_TRUE(RunUntil([&] { pump(); return host_->MalformedPackets() == static_cast<int32_t>(garbage.size()); }, 5.0));
  EXPECT_EQ(host_->Phase(), KANetSession::kHandshake);

  KANetWriter writer;
  writer.Hello(kNetProtocol + 1, "9.9.9.9", 0);
  caller.Send(listener.connection, writer.Data(), writer.Size(), true);
  caller.Flush();
  ASSERT_TRUE(RunUntil([&] { pump(); return listener.refusal != 0; }, 5.0));
  EXPECT_EQ(listener.refusal, kRefuseVersion);
  EXPECT_THAT(LogLines(), Contains("Online: a player with Karom 9.9.9.9 (protocol 4) was turned away; this is Karom "
                                   "1.0.0.0 (protocol 3)"));
  EXPECT_EQ(host_->Phase(), KANetSession::kWaiting) << "the host waits for the next caller";
}

}  // namespace
}  // namespace karom_test
