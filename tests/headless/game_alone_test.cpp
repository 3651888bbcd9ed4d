// The game library on its own, as a headless server or a replay check holds it: this program links no
// application layer and cannot include app/; the rules come in as plain values, and the match runs
// on seeded inputs without input or sound devices.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/app_entity_ball.h"
#include "game/app_entity_main.h"
#include "game/app_game_main.h"
#include "game/app_game_player.h"
#include "game/app_game_settings.h"
#include "game/app_game_state.h"
#include "tests/game/step_inputs.h"
#include "tests/support/engine_fixture.h"

namespace karom_test {
namespace {

constexpr int32_t kMinute = 6000;  // steps

// Settings held as plain values, as a server would hold them.
class PlainSettings : public KAGameSettings {
 public:
  explicit PlainSettings(const TGameplaySettings& gameplay) : gameplay_(gameplay) {}
  const TMatchSettings& MatchSettings() const override { return options_.Match; }
  const TGameplaySettings& Gameplay() const override { return gameplay_; }
  const TPictureSettings& Picture() const override { return picture_; }
  const TOptions& Options() const override { return options_; }
  void ChangeOptions(const TOptions& options) override { options_ = options; }

 private:
  TGameplaySettings gameplay_;
  TPictureSettings picture_;
  TOptions options_;
};

struct TMatchRun {
  uint32_t Checksum = 0;
  int32_t Goals = 0;
  float ServedSpeed = 0.0f;  // the first ball's speed when it is served
};

const KAEBall* BallOf(const KAGame& game) {
  for (int32_t i = 0; i <= game.LastEntity(); ++i) {
    if (game.EntityAt(i)->Kind == kEntityBall) return static_cast<const KAEBall*>(game.EntityAt(i));
  }
  return nullptr;
}

TMatchRun PlayMinute(uint32_t seed, uint32_t inputSeed, const TGameplaySettings& gameplay) {
  PlainSettings settings(gameplay);
  KAGame game(nullptr);
  game.SetSettings(&settings);
  game.NewSteppedGame(seed);
  TMatchRun run;
  for (const KAGStepInput& input : SeededInputs(kMinute, inputSeed)) {
    game.StepMatch(input);
    const KAEBall* ball = BallOf(game);
    if (run.ServedSpeed == 0.0f && ball != nullptr) run.ServedSpeed = ball->Speed;
  }
  KAGStateBuffer state;
  SaveGameState(game, state);
  run.Checksum = state.Checksum();
  run.Goals = game.Player1->Score + game.Player2->Score;
  game.SetSettings(nullptr);
  return run;
}

TEST(GameAlone, ASeededMatchPlaysHeadlessAndTheSameEachTime) {
  ScopedEngine engine;
  const TMatchRun first = PlayMinute(1234, 7, {});
  const TMatchRun again = PlayMinute(1234, 7, {});
  const TMatchRun otherInputs = PlayMinute(1234, 8, {});
  EXPECT_GT(first.Goals, 0) << "a minute of play scores goals";
  EXPECT_EQ(first.Checksum, again.Checksum);
  EXPECT_EQ(first.Goals, again.Goals);
  EXPECT_NE(first.Checksum, otherInputs.Checksum);
}

TEST(GameAlone, TheRulesHandedInAreTheRulesPlayed) {
  ScopedEngine engine;
  TGameplaySettings slow;
  slow.BallStartSpeed = 250.0f;
  const TMatchRun shipped = PlayMinute(1234, 7, {});
  const TMatchRun slowBall = PlayMinute(1234, 7, slow);
  EXPECT_EQ(shipped.ServedSpeed, TGameplaySettings{}.BallStartSpeed);
  EXPECT_EQ(slowBall.ServedSpeed, 250.0f);
  EXPECT_NE(shipped.Checksum, slowBall.Checksum);
}

}  // namespace
}  // namespace karom_test
