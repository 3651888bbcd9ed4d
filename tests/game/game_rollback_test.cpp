// Saved states and rollback: a match of fixed steps restored from a saved state, or simulated again
// after late inputs, ends exactly where the same inputs played straight through end.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "game/app_entity_main.h"
#include "game/app_game_main.h"
#include "game/app_game_player.h"
#include "game/app_game_rollback.h"
#include "game/app_game_state.h"
#include "tests/game/game_fixture.h"
#include "tests/game/step_inputs.h"

namespace karom_test {
namespace {

constexpr uint32_t kSeed = 24680;
constexpr int32_t kMinute = 6000;  // steps

uint32_t ChecksumOf(const KAGame& game) {
  KAGStateBuffer state;
  SaveGameState(game, state);
  return state.Checksum();
}

class RollbackTest : public GameTest {
 protected:
  std::unique_ptr<KAGame> SecondGame() { return std::make_unique<KAGame>(&App()); }
};

TEST_F(RollbackTest, ASavedStateGoesOnExactlyAsTheMatchDid) {
  const auto inputs = SeededInputs(kMinute, 7);
  Game().NewSteppedGame(kSeed);
  KAGStateBuffer saved;
  int32_t mostEntities = 0;
  for (int32_t step = 0; step < kMinute; ++step) {
    if (step == kMinute / 3) SaveGameState(Game(), saved);
    Game().StepMatch(inputs[static_cast<size_t>(step)]);
    mostEntities = std::max(mostEntities, Game().LastEntity() + 1);
  }
  const uint32_t end = ChecksumOf(Game());
  EXPECT_GT(Game().Player1->Score + Game().Player2->Score, 0) << "a minute of play scores goals";
  EXPECT_GT(mostEntities, 5) << "the minute saw more than paddles and a ball";

  // The same game, rolled back; and a fresh game object that never played.
  auto fresh = SecondGame();
  for (KAGame* game : {&Game(), fresh.get()}) {
    ASSERT_TRUE(LoadGameState(*game, saved));
    game->StepDriven = true;
    for (int32_t step = kMinute / 3; step < kMinute; ++step) game->StepMatch(inputs[static_cast<size_t>(step)]);
    EXPECT_EQ(ChecksumOf(*game), end);
  }
}

// A computer side steers by what it has seen of the ball lately; that goes with the saved state, so a
// replay or a take-over from a saved state plays on as the match did.
TEST_F(RollbackTest, ComputerSidesGoOnFromASavedStateAtEveryDifficulty) {
  for (KADifficulty difficulty : {KADifficulty::Easy, KADifficulty::Normal, KADifficulty::Classic}) {
    SCOPED_TRACE(ka::match::DifficultyName(difficulty));
    Settings().Match.Difficulty = difficulty;
    Game().NewSteppedGame(kSeed);
    Game().Player1->Control = kControlComputer;
    Game().Player2->Control = kControlComputer;
    KAGStateBuffer saved;
    for (int32_t step = 0; step < kMinute / 2; ++step) {
      if (step == kMinute / 6) SaveGameState(Game(), saved);
      Game().StepMatch({});
    }
    const uint32_t end = ChecksumOf(Game());

    auto fresh = SecondGame();
    fresh->SetSettings(&Settings());
    ASSERT_TRUE(LoadGameState(*fresh, saved));
    fresh->StepDriven = true;
    for (int32_t step = kMinute / 6; step < kMinute / 2; ++step) fresh->StepMatch({});
    EXPECT_EQ(ChecksumOf(*fresh), end);
  }
}

TEST_F(RollbackTest, LateInputsRolledBackGiveTheMatchOfKnownInputs) {
  const auto inputs = SeededInputs(kMinute, 11);
  auto straight = SecondGame();
  straight->NewSteppedGame(kSeed);
  for (const KAGStepInput& input : inputs) straight->StepMatch(input);

  // Side 1 knows its own inputs at once; side 2's arrive 2 to 9 steps late and out of order.
  Game().NewSteppedGame(kSeed);
  KAGRollback rollback(Game(), 1);
  rollback.Begin(0);
  std::mt19937 random(3);
  std::vector<int32_t> arrival(inputs.size());
  for (size_t step = 0; step < inputs.size(); ++step) arrival[step] = static_cast<int32_t>(step + 2 + random() % 8);
  size_t delivered = 0;
  int32_t rollbacks = 0;
  for (int32_t now = 0; rollback.NextStep() < kMinute; ++now) {
    for (size_t step = delivered; step < inputs.size() && step < delivered + 16; ++step) {
      if (arrival[step] == now) rollback.AddRemoteInput(static_cast<int32_t>(step), inputs[step].Drive[1]);
    }
    while (delivered < inputs.size() && arrival[delivered] <= now) ++delivered;
    rollback.Settle();
    rollbacks += rollback.LastResimulated() > 0;
    rollback.SetLocalInput(rollback.NextStep(), inputs[static_cast<size_t>(rollback.NextStep())].Drive[0]);
    if (rollback.CanAdvance()) rollback.Advance();
  }
  for (int32_t step = 0; step < kMinute; ++step) rollback.AddRemoteInput(step, inputs[static_cast<size_t>(step)].Drive[1]);
  rollback.Settle();

  EXPECT_EQ(ChecksumOf(Game()), ChecksumOf(*straight));
  EXPECT_EQ(Game().Player1->Score, straight->Player1->Score);
  EXPECT_EQ(Game().Player2->Score, straight->Player2->Score);
  EXPECT_GT(rollbacks, 100) << "the late inputs did differ from their predictions";
  EXPECT_LE(rollback.MostResimulated(), KAGRollback::kMostPrediction);
}

// Both sides predict: two rollbacks exchange their inputs over an unreliable link (late, lost, twice,
// out of order), run bursts of steps or stand still for a while, and change their input delay as the
// session does. Every state that either side calls final must be the other's byte for byte, and the
// end must be that of the same inputs played straight through.
class TwoSides {
 public:
  struct TSide {
    std::unique_ptr<KAGame> Game;
    std::unique_ptr<KAGRollback> Rollback;
    int32_t Delay = 1;
    int32_t PausedUntil = 0;
    int32_t Recorded = -1;  // the last step whose final state was taken
  };

  TwoSides(KEXObject& app, const std::vector<KAGStepInput>& inputs, uint32_t seed) : inputs_(inputs), random_(seed) {
    for (int32_t i = 0; i < 2; ++i) {
      sides_[i].Game = std::make_unique<KAGame>(&app);
      sides_[i].Game->NewSteppedGame(kSeed);
      sides_[i].Rollback = std::make_unique<KAGRollback>(*sides_[i].Game, i + 1);
      sides_[i].Rollback->Begin(0);
    }
  }

  // One pass of both frame loops; false once both sides have simulated every step.
  bool Pass() {
    for (TLink& message : link_) {
      if (message.Due == now_) sides_[message.To].Rollback->AddRemoteInput(message.Step, message.Drive);
    }
    std::erase_if(link_, [&](const TLink& message) { return message.Due <= now_; });
    for (int32_t i = 0; i < 2; ++i) {
      RecordFinal(i);
      RunFrame(i);
      RecordFinal(i);
      Send(i);
    }
    ++now_;
    return sides_[0].Rollback->NextStep() < End() || sides_[1].Rollback->NextStep() < End();
  }

  // The last inputs arrive: both sides settle on the final step.
  void Finish() {
    for (int32_t i = 0; i < 2; ++i) {
      const int32_t other = 1 - i;
      for (int32_t step = 0; step < End(); ++step) {
        sides_[i].Rollback->AddRemoteInput(step, sides_[other].Rollback->LocalInput(step));
      }
      sides_[i].Rollback->Settle();
    }
  }

  int32_t End() const { return static_cast<int32_t>(inputs_.size()); }
  const KAGame& Game(int32_t i) const { return *sides_[i].Game; }
  int32_t Compared() const { return compared_; }
  // The first final state on which the sides disagree, with the first byte that differs; empty if none.
  const std::string& Difference() const { return difference_; }

 private:
  struct TLink {
    int32_t Due, To, Step;
    int8_t Drive;
  };

  void RunFrame(int32_t i) {
    TSide& side = sides_[i];
    if (now_ < side.PausedUntil) return;
    if (random_() % 100 == 0) side.PausedUntil = now_ + 10 + static_cast<int32_t>(random_() % 40);
    KAGRollback& rollback = *side.Rollback;
    rollback.Settle();
    static constexpr int32_t kBursts[] = {0, 1, 1, 1, 1, 2, 3, 8};
    for (int32_t n = kBursts[random_() % std::size(kBursts)]; n > 0 && rollback.NextStep() < End(); --n) {
      const int32_t step = rollback.NextStep();
      for (int32_t s = step; s <= std::min(step + side.Delay, End() - 1); ++s) {
        if (!rollback.HasLocalInput(s)) rollback.SetLocalInput(s, inputs_[static_cast<size_t>(s)].Drive[i]);
      }
      if (!rollback.CanAdvance()) break;
      rollback.Advance();
    }
    // As the round trip changes, after the frame's steps.
    if (random_() % 300 == 0) side.Delay = 1 + static_cast<int32_t>(random_() % 3);
  }

  // Every input the other side has not confirmed, as the session sends them each frame.
  void Send(int32_t i) {
    const int32_t other = 1 - i;
    const KAGRollback& rollback = *sides_[i].Rollback;
    for (int32_t step = sides_[other].Rollback->ConfirmedRemote() + 1; step <= rollback.LastLocalInput(); ++step) {
      const int32_t copies = random_() % 10 == 0 ? 0 : (random_() % 20 == 0 ? 2 : 1);
      for (int32_t c = 0; c < copies; ++c) {
        link_.push_back({now_ + 1 + static_cast<int32_t>(random_() % 6), other, step, rollback.LocalInput(step)});
      }
    }
  }

  void RecordFinal(int32_t i) {
    TSide& side = sides_[i];
    for (; side.Recorded < side.Rollback->LatestFinalStep(); ++side.Recorded) {
      const int32_t step = side.Recorded + 1;
      const KAGStateBuffer* state = side.Rollback->FinalState(step);
      if (state == nullptr) continue;
      auto& mine = finals_[i][step];
      mine.assign(state->Data(), state->Data() + state->Size());
      auto other = finals_[1 - i].find(step);
      if (other == finals_[1 - i].end()) continue;
      ++compared_;
      if (difference_.empty() && other->second != mine) {
        const auto at = std::mismatch(mine.begin(), mine.end(), other->second.begin(), other->second.end());
        difference_ = "step " + std::to_string(step) + ", byte " + std::to_string(at.first - mine.begin());
      }
      finals_[0].erase(step);
      finals_[1].erase(step);
    }
  }

  const std::vector<KAGStepInput>& inputs_;
  std::mt19937 random_;
  std::array<TSide, 2> sides_;
  std::vector<TLink> link_;
  std::array<std::map<int32_t, std::vector<uint8_t>>, 2> finals_;
  int32_t now_ = 0;
  int32_t compared_ = 0;
  std::string difference_;
};

TEST_F(RollbackTest, TwoPredictingSidesOverABadLinkAgreeOnEveryFinalState) {
  const auto inputs = SeededInputs(kMinute, 29);
  auto straight = SecondGame();
  straight->NewSteppedGame(kSeed);
  for (const KAGStepInput& input : inputs) straight->StepMatch(input);

  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    TwoSides sides(App(), inputs, seed);
    while (sides.Pass()) {
    }
    sides.Finish();
    EXPECT_EQ(sides.Difference(), "");
    EXPECT_GT(sides.Compared(), kMinute / 2) << "most steps were compared";
    EXPECT_EQ(ChecksumOf(sides.Game(0)), ChecksumOf(*straight));
    EXPECT_EQ(ChecksumOf(sides.Game(1)), ChecksumOf(*straight));
  }
}

TEST_F(RollbackTest, BytesThatAreNoStateOrAStepOutOfReachLeaveTheGameAsItWas) {
  Game().NewSteppedGame(kSeed);
  KAGRollback rollback(Game(), 2);
  rollback.Begin(0);
  for (int32_t step = 0; step < 300; ++step) {
    rollback.SetLocalInput(step, 40);
    rollback.AddRemoteInput(step, -40);
    rollback.Advance();
  }
  const uint32_t before = ChecksumOf(Game());
  KAGStateBuffer good;
  SaveGameState(Game(), good);
  std::vector<uint8_t> bytes(good.Data(), good.Data() + good.Size());

  std::vector<std::vector<uint8_t>> bad = {
      {},
      {1, 2, 3},
      std::vector<uint8_t>(bytes.begin(), bytes.end() - 3),  // cut short
  };
  auto withFloat = bytes;
  const float infinite = std::numeric_limits<float>::infinity();
  std::memcpy(withFloat.data() + 8, &infinite, sizeof infinite);  // the state time
  bad.push_back(withFloat);
  auto longer = bytes;
  longer.push_back(0);
  bad.push_back(longer);
  for (const auto& candidate : bad) {
    EXPECT_FALSE(rollback.Resync(250, candidate.data(), candidate.size())) << candidate.size() << " bytes";
    EXPECT_EQ(ChecksumOf(Game()), before);
  }
  // A state for a step the other side cannot be at: far ahead (it would stand the match still
  // there) or far behind (it would cost a long re-simulation).
  for (int32_t step : {300 + KAGRollback::kReachAhead + 1, 1 << 30, 300 - KAGRollback::kReachBehind - 1, -1}) {
    EXPECT_FALSE(rollback.Resync(step, bytes.data(), bytes.size())) << step;
    EXPECT_EQ(rollback.NextStep(), 300);
    EXPECT_EQ(ChecksumOf(Game()), before);
  }
  EXPECT_TRUE(rollback.Resync(300, bytes.data(), bytes.size()));
  EXPECT_EQ(ChecksumOf(Game()), before);
  EXPECT_TRUE(rollback.Resync(300 + KAGRollback::kReachAhead, bytes.data(), bytes.size()));
  EXPECT_EQ(rollback.NextStep(), 300 + KAGRollback::kReachAhead);
}

}  // namespace
}  // namespace karom_test
