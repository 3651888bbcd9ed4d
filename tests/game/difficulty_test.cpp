// The computer's levels, seeded and headless: Classic moves exactly as the follow rule says at any
// frame rate; Easy and Normal see the ball late, move slower and aim off by an error that grows with
// the ball's speed; a scripted player with a human's reaction time wins most rallies against Easy,
// fewer against Normal and fewest against Classic.
#include <algorithm>
#include <cmath>
#include <vector>

#include "game/app_entity_ball.h"
#include "game/app_entity_paddle.h"
#include "game/app_game_difficulty.h"
#include "game/app_game_player.h"
#include "tests/game/game_fixture.h"
#include "tests/support/scripted_player.h"

namespace karom_test {
namespace {

class DifficultyTest : public GameTest {
 protected:
  KAEBall* Ball() {
    for (int32_t i = 0; i <= Game().LastEntity(); ++i) {
      if (Game().EntityAt(i)->Kind == kEntityBall) return static_cast<KAEBall*>(Game().EntityAt(i));
    }
    return nullptr;
  }
  KAEPaddle& Paddle(int32_t side) { return *static_cast<KAEPaddle*>(Game().EntityAt(side - 1)); }
};

// The computer's follow rule: 20 units per second per unit of distance up to MaxPaddleSpeed, resting
// within 5 units of the ball (of the centre during the serve wait), inside the bounds of +-155.
float ClassicStep(float y, float target, float dt) {
  float speed = std::fabs(target - y) * 20.0f;
  speed = std::clamp(speed, 0.0f, 400.0f);
  if (y - 5.0f > target) y += -speed * dt;
  if (y + 5.0f < target) y += speed * dt;
  return std::clamp(y, -155.0f, 155.0f);
}

TEST_F(DifficultyTest, ClassicMovesAsTheFollowRuleSaysFrameForFrame) {
  for (float dt : {0.001f, 0.01f, 1.0f / 60.0f, 0.03f}) {
    SCOPED_TRACE(dt);
    KMRandom::SetSeed(1313);
    SetFrameTime(dt);
    Game().NewGame();
    int checked = 0;
    float travel = 0.0f;
    const int frames = static_cast<int>(40.0f / dt);
    for (int frame = 0; frame < frames; ++frame) {
      Frame();
      if (Game().SlowMotionActive()) continue;  // the paddles slide: another rule
      const KAEBall* ball = Ball();
      for (int32_t side : {1, 2}) {
        const KAEPaddle& paddle = Paddle(side);
        const float before = paddle.FrameStartY;
        float expected = before;
        // The frame's time as the game took it: whole ticks, as replays hold it.
        const float step = Game().FrameTime();
        if (Game().State == kStateServe) {
          expected = ClassicStep(before, 0.0f, step);
        } else if (ball != nullptr) {
          expected = ClassicStep(before, ball->Position.y, step);
        }
        ASSERT_EQ(paddle.Position.y, expected) << "side " << side << ", frame " << frame;
        travel += std::fabs(paddle.Position.y - before);
        ++checked;
      }
    }
    EXPECT_GT(checked, frames);  // most frames of both paddles
    EXPECT_GT(travel, 1000.0f) << "the paddles followed the ball";
  }
}

// A ball moving down at 100 units a second bounces at 0.5 s: the sight carries a straight path on
// without lag, keeps to the old path for one reaction time after the bounce, then follows the new one.
TEST(BallSightTest, FollowsAStraightPathAtOnceAndNoticesABounceOneReactionTimeLate) {
  const TDifficultyProfile profile = {0.2f, 1.0f, 0.0f};
  auto ball = [](float t) { return t < 0.5f ? 100.0f * t : 50.0f - 100.0f * (t - 0.5f); };
  for (float dt : {0.003f, 0.01f, 0.04f}) {
    SCOPED_TRACE(dt);
    KAGBallSight sight;
    KMRandomSequence random(1);
    float t = 0.0f;
    while (t < 1.0f) {
      t += dt;
      sight.See(dt, ball(t), 400.0f, true, profile, random);
      const bool straight = t >= 0.3f && t <= 0.5f;
      const bool bounceUnseen = t >= 0.52f && t <= 0.68f;
      if (straight || bounceUnseen) ASSERT_NEAR(sight.Target(), 100.0f * t, 0.1f) << "at " << t << " s";
      if (t >= 0.8f) ASSERT_NEAR(sight.Target(), ball(t), 0.1f) << "at " << t << " s";
    }
    sight.Forget();
    sight.See(dt, -50.0f, 400.0f, true, profile, random);
    EXPECT_FLOAT_EQ(sight.Target(), -50.0f) << "a new ball is seen from its first sample on";
  }
}

TEST(BallSightTest, EachApproachHasItsOwnAimErrorGrowingWithTheBallsSpeed) {
  KMRandomSequence random(77);
  const TDifficultyProfile profile = {0.0f, 1.0f, 0.05f};
  KAGBallSight sight;
  std::vector<float> shares;
  for (int approach = 0; approach < 200; ++approach) {
    sight.See(0.01f, 0.0f, 400.0f, true, profile, random);
    const float error = sight.Target();
    sight.See(0.01f, 0.0f, 800.0f, true, profile, random);
    EXPECT_FLOAT_EQ(sight.Target(), 2.0f * error) << "twice the speed, twice the error";
    sight.See(0.01f, 0.0f, 800.0f, false, profile, random);  // the ball turns away
    shares.push_back(error / (0.05f * 400.0f));
  }
  const auto [low, high] = std::minmax_element(shares.begin(), shares.end());
  EXPECT_GE(*low, -1.0f);
  EXPECT_LE(*high, 1.0f);
  EXPECT_LT(*low, -0.9f);
  EXPECT_GT(*high, 0.9f);
}

// The ball stands still in the middle, then jumps 100 units down: each level's paddle starts after
// its reaction time and moves at its top speed.
TEST_F(DifficultyTest, EachLevelReactsLateAndMovesAtItsOwnTopSpeed) {
  const TDifficultyProfile& easy = DifficultyProfile(KADifficulty::Easy);
  const TDifficultyProfile& normal = DifficultyProfile(KADifficulty::Normal);
  const struct {
    KADifficulty Difficulty;
    float Reaction, TopSpeed;
  } levels[] = {{KADifficulty::Classic, 0.0f, 400.0f},
                {KADifficulty::Normal, normal.ReactionTime, normal.SpeedShare * 400.0f},
                {KADifficulty::Easy, easy.ReactionTime, easy.SpeedShare * 400.0f}};
  EXPECT_GT(easy.ReactionTime, normal.ReactionTime);
  EXPECT_LT(easy.SpeedShare, normal.SpeedShare);
  EXPECT_LT(normal.SpeedShare, 1.0f);
  EXPECT_GT(easy.AimErrorPerSpeed, normal.AimErrorPerSpeed);
  Settings().BallSpeedUpIncrease = 0.0f;
  for (const auto& level : levels) {
    SCOPED_TRACE(std::string(ka::match::DifficultyName(level.Difficulty)));
    Settings().Match.Difficulty = level.Difficulty;
    Game().NewGame();
    Seconds(2.05f);
    KAEBall* ball = Ball();
    ASSERT_NE(ball, nullptr);
    ball->SetSpeed(0.0f);
    Seconds(1.0f);
    const KAEPaddle& paddle = Paddle(2);
    const float rest = paddle.Position.y;
    ball->Position.y = 100.0f;
    float waited = 0.0f;
    while (paddle.Position.y == rest && waited < 1.0f) {
      Frame();
      waited += kFrame;
    }
    EXPECT_NEAR(waited, level.Reaction + kFrame, 0.015f);
    float fastest = 0.0f;
    for (int frame = 0; frame < 50; ++frame) {
      const float y = paddle.Position.y;
      Frame();
      fastest = std::max(fastest, (paddle.Position.y - y) / kFrame);
    }
    EXPECT_NEAR(fastest, level.TopSpeed, 0.5f);
    Seconds(0.5f);
    EXPECT_NEAR(paddle.Position.y, 100.0f, 5.01f) << "it gets there and rests";
  }
}

// A scripted player with a human's reaction time (0.25 s) against each level, the same seeds each time.
TEST_F(DifficultyTest, AHumanLikePlayerWinsMostRalliesAgainstEasyAndFewestAgainstClassic) {
  Settings().Player1.Keyboard = true;
  StartKeyboard();
  std::vector<float> shares;
  for (KADifficulty difficulty : {KADifficulty::Easy, KADifficulty::Normal, KADifficulty::Classic}) {
    Settings().Match.Difficulty = difficulty;
    KMRandom::SetSeed(2024);
    Game().NewGame();
    Game().Player1->Join();
    ScriptedPlayer player(Game(), 1, key::kW, key::kS, {}, 2024);
    while (Game().Player1->Score + Game().Player2->Score < 60) {
      player.Frame(kFrame);
      Frame();
    }
    shares.push_back(static_cast<float>(Game().Player1->Score) / 60.0f);
  }
  EXPECT_GE(shares[0], 0.65f) << "Easy";
  EXPECT_GE(shares[1], 0.3f) << "Normal";
  EXPECT_LE(shares[1], 0.7f) << "Normal";
  EXPECT_GT(shares[0], shares[1]);
  EXPECT_GT(shares[1], shares[2]);
}

}  // namespace
}  // namespace karom_test
