#pragma once
// Test support for online play: a host and a joiner, each with its own game and session, in this one
// process, over ENet on the loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

#include "game/app_game_main.h"
#include "game/app_game_player.h"
#include "game/app_game_rollback.h"
#include "game/app_game_state.h"
#include "game/app_net_session.h"
#include "tests/game/game_fixture.h"
#include "tests/game/net_relay.h"

namespace karom_test {

// Player 1's and player 2's score.
using TScoreLine = std::pair<int32_t, int32_t>;

class NetSessionTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    hostGame_ = std::make_unique<KAGame>(&App());
    joinGame_ = std::make_unique<KAGame>(&App());
    host_ = std::make_unique<KANetSession>(&App(), *hostGame_);
    join_ = std::make_unique<KANetSession>(&App(), *joinGame_);
  }
  void TearDown() override {
    join_.reset();
    host_.reset();
    joinGame_.reset();
    hostGame_.reset();
    GameTest::TearDown();
  }

  // Passes of both frame loops (and of whatever else `also` runs) until the condition holds or the
  // time is up.
  template <class Condition>
  bool RunUntil(Condition done, double seconds, UdpRelay* relay = nullptr, const std::function<void()>& also = {}) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    auto previous = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < end) {
      const auto now = std::chrono::steady_clock::now();
      longestPassGap_ = std::max(longestPassGap_, now - previous);
      previous = now;
      if (relay) relay->Pump();
      if (also) also();
      host_->UpdateFrame();
      if (relay) relay->Pump();
      join_->UpdateFrame();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  // The longest time between two passes of RunUntil: on a busy machine this process, and with it both
  // sides, may not run for a while.
  int64_t LongestPassGapMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(longestPassGap_).count();
  }
  bool BothPlaying() const {
    return host_->Phase() == KANetSession::kPlaying && join_->Phase() == KANetSession::kPlaying;
  }
  static uint32_t FinalChecksum(const KANetSession& session, int32_t step) {
    const KAGStateBuffer* state = session.Rollback()->FinalState(step);
    return state ? state->Checksum() : 0;
  }
  // The score line of a side's settled state of a step; {-1, -1} without one.
  TScoreLine FinalScores(const KANetSession& session, int32_t step) {
    const KAGStateBuffer* settled = session.Rollback()->FinalState(step);
    if (settled == nullptr) return {-1, -1};
    KAGStateBuffer state = *settled;
    KAGame game(&App());
    if (!LoadGameState(game, state)) return {-1, -1};
    return {game.Player1->Score, game.Player2->Score};
  }
  // Both sides come to the first checksum step after `after` with the same state.
  ::testing::AssertionResult AgreeAfter(int32_t after, UdpRelay* relay = nullptr, const std::function<void()>& also = {}) {
    const int32_t step = (after / KANetSession::kChecksumSteps + 2) * KANetSession::kChecksumSteps;
    uint32_t hostSum = 0, joinSum = 0;
    const bool reached = RunUntil(
        [&] {
          if (!hostSum) hostSum = FinalChecksum(*host_, step);
          if (!joinSum) joinSum = FinalChecksum(*join_, step);
          return hostSum && joinSum;
        },
        15.0, relay, also);
    if (!reached) return ::testing::AssertionFailure() << "step " << step << " was not reached on both sides";
    if (hostSum != joinSum) return ::testing::AssertionFailure() << "the states differ at step " << step;
    return ::testing::AssertionSuccess();
  }

  std::chrono::steady_clock::duration longestPassGap_{};
  std::unique_ptr<KAGame> hostGame_;
  std::unique_ptr<KAGame> joinGame_;
  std::unique_ptr<KANetSession> host_;
  std::unique_ptr<KANetSession> join_;
};

}  // namespace karom_test
