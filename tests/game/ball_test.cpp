// The ball: reflection, steepness, paddle hits, walls, crystals, pickups, speed-up, spin, goals, trail.
#include <gmock/gmock.h>
#include <stdlib.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/math/kex_math.h"
#include "engine/services/resource_list.h"
#include "engine/sound/sound_main.h"
#include "game/app_entity_ball.h"
#include "game/app_entity_crystal.h"
#include "game/app_entity_impact.h"
#include "game/app_entity_paddle.h"
#include "game/app_entity_powerup.h"
#include "game/app_entity_trail.h"
#include "game/app_game_player.h"
#include "game/app_particle_main.h"
#include "tests/game/game_fixture.h"
#include "tests/support/sound_files.h"

namespace karom_test {
namespace {

class BallTest : public GameTest {
 protected:
  KAEBall* Ball(vec2 position, float angle, float speed) {
    auto* ball = Create<KAEBall>(kEntityBall, position);
    ball->SetAngle(angle);
    ball->SetSpeed(speed);
    return ball;
  }
  // A paddle without a player record stands still at the centre of its side.
  KAEPaddle* Paddle(int32_t player) {
    auto* paddle = Create<KAEPaddle>(kEntityPaddle);
    paddle->SetPlayer(player);
    paddle->FrameStartY = paddle->Position.y;
    return paddle;
  }
};

TEST_F(BallTest, ReflectMirrorsTheDirectionAboutTheNormal) {
  struct Case {
    float angle, normal, expected;
  } cases[] = {
      {90, 270, 270},   // straight into the right paddle and straight back
      {270, 90, 90},    // the same on the left
      {45, 180, 135},   // down-right onto the bottom wall leaves up-right
      {30, 180, 150},
      {135, 0, 45},     // up-right onto the top wall leaves down-right
      {225, 0, 315},    // up-left leaves down-left
      {60, 284, 328},   // a tilted paddle normal
  };
  KAEBall* ball = Ball({0, 0}, 0, 0);
  for (const Case& c : cases) {
    ball->Angle = c.angle;
    ball->Reflect(c.normal);
    EXPECT_NEAR(ball->Angle, c.expected, 1e-3) << c.angle << " off " << c.normal;
  }
}

TEST_F(BallTest, ReflectOffAWallAlwaysTurnsTheVerticalMotionAndKeepsTheHorizontal) {
  KAEBall* ball = Ball({0, 0}, 0, 0);
  for (float angle = -89.0f; angle <= 89.0f; angle += 1.0f) {  // every downward direction
    ball->Angle = angle;
    KEXMath::NormalizeAngle(ball->Angle);
    ball->Reflect(180.0f);
    const vec2 out = KAEntity::DirectionOf(ball->Angle);
    EXPECT_LT(out.y, 0.0f) << angle;
    EXPECT_NEAR(out.x, KEXMath::SinDeg(angle), 1e-4) << angle;
  }
}

TEST_F(BallTest, ClampSteepnessKeepsTheDirectionAwayFromTheVertical) {
  struct Case {
    float angle, limit, expected;
  } cases[] = {
      {0, 30, 30},    {10, 30, 30},   {350, 30, 330}, {-10, 30, 330}, {170, 30, 150}, {180, 30, 150},
      {190, 30, 210}, {90, 30, 90},   {400, 30, 40},  {370, 0, 10},   {-30, 0, 330},  {5, -1, 5},
  };
  KAEBall* ball = Ball({0, 0}, 0, 0);
  for (const Case& c : cases) {
    ball->Angle = c.angle;
    ball->ClampSteepness(c.limit);
    EXPECT_FLOAT_EQ(ball->Angle, c.expected) << c.angle << " limit " << c.limit;
  }
}

TEST_F(BallTest, PaddleHitTiltsTheNormalByTheOffsetFromThePaddleCentre) {
  struct Case {
    int32_t player;
    float offset;
    bool concave;
    float expected;
  } cases[] = {
      {2, 0.0f, false, 270.0f},
      {2, 17.5f, false, 284.0f},    // below the centre: leaves downwards
      {2, -17.5f, false, 256.0f},
      {2, 34.99f, false, 297.99f},  // the edge: the normal tilts by 14 degrees, the ball by 28
      {1, 34.99f, false, 62.01f},
      {1, -34.99f, false, 117.99f},
      {2, 17.5f, true, 256.0f},     // concave paddles tilt the other way
      {2, 40.0f, false, 90.0f},     // beyond the paddle's reach: no hit
  };
  for (const Case& c : cases) {
    Game().ConcaveTime = c.concave ? 5.0f : 0.0f;
    Paddle(c.player);
    const float side = c.player == 1 ? -1.0f : 1.0f;
    KAEBall* ball = Ball({side * 232.0f, c.offset}, c.player == 1 ? 270.0f : 90.0f, 400.0f);
    const float incoming = ball->Angle;
    ball->Update();
    const bool hit = c.expected != incoming;
    EXPECT_NEAR(ball->Angle, c.expected, 0.02f) << "player " << c.player << " offset " << c.offset;
    if (hit) {
      EXPECT_EQ(ball->LastHitter, c.player);
      EXPECT_EQ(CountKind(kEntityImpact), 1);
    }
    Game().Entities->Clear();
  }
}

TEST_F(BallTest, PaddleHitAddsTopSpinFromThePaddlesTravelAndClampsTheSteepness) {
  KAEPaddle* paddle = Paddle(2);
  paddle->FrameStartY = -2.0f;  // travelled 2 units down in the last 0.01 s frame: 200 units per second
  KAEBall* ball = Ball({232.0f, 0.0f}, 90.0f, 400.0f);
  ball->Update();
  EXPECT_NEAR(ball->AngularSpeed, 0.18f * 200.0f, 0.01f);

  // A return steeper than 30 degrees from the vertical is lifted to 30 degrees.
  Game().Entities->Clear();
  Paddle(2);
  Game().Match().Rules.HitZoneAngleDeviation = 3.0f;
  ball = Ball({232.0f, 35.0f / 3.0f}, 90.0f, 400.0f);  // tilt 35: it would leave at 340
  ball->Update();
  EXPECT_NEAR(ball->Angle, 330.0f, 1e-3);
}

TEST_F(BallTest, ABallBehindThePaddleLineIsNotHitBack) {
  Paddle(2);
  KAEBall* ball = Ball({237.0f, 0.0f}, 90.0f, 400.0f);
  ball->Update();
  EXPECT_FLOAT_EQ(ball->Angle, 90.0f);
  EXPECT_EQ(ball->LastHitter, -1);
}

TEST_F(BallTest, WallsReflectOnlyBeyondTheWallAndPutTheBallBack) {
  SetFrameTime(0.0f);  // no travel: only the wall test acts
  KAEBall* ball = Ball({0.0f, -185.0f}, 135.0f, 400.0f);
  ball->Update();
  EXPECT_FLOAT_EQ(ball->Angle, 135.0f);
  EXPECT_EQ(CountKind(kEntityImpact), 0);

  ball->SetPosition({0.0f, -185.01f});
  ball->Update();
  EXPECT_FLOAT_EQ(ball->Angle, 45.0f);
  EXPECT_FLOAT_EQ(ball->Position.y, -185.0f);
  EXPECT_EQ(CountKind(kEntityImpact), 1);
}

TEST_F(BallTest, AWallHitGrowsOneCrystalPerPendingWallCrystalInsideTheBoard) {
  SetFrameTime(0.0f);
  Game().WallCrystals = 2;
  KAEBall* ball = Ball({0.0f, 185.5f}, 45.0f, 400.0f);
  ball->Update();
  EXPECT_EQ(Game().WallCrystals, 1);
  ASSERT_EQ(CountKind(kEntityCrystal), 1);

  ball->SetPosition({215.0f, 185.5f});  // beyond the board bounds: nothing grows
  ball->Angle = 45.0f;
  ball->Update();
  EXPECT_EQ(Game().WallCrystals, 1);
  EXPECT_EQ(CountKind(kEntityCrystal), 1);
}

TEST_F(BallTest, OnlyCrystalsLargerThanFiveAreHitAndOnlyInsideTheirSize) {
  struct Case {
    float size, distance;
    bool hit;
  } cases[] = {
      {5.0f, 1.0f, false},  // just sprouted: the ball passes through
      {5.5f, 5.0f, true},
      {10.0f, 9.9f, true},
      {10.0f, 10.0f, false},  // the test is strict
      {20.0f, 19.0f, true},
  };
  for (const Case& c : cases) {
    auto* crystal = Create<KAECrystal>(kEntityCrystal, {0.0f, c.distance});
    crystal->StartGrowth(c.size, 20.0f, 0.0f);
    KAEBall* ball = Ball({0.0f, 0.0f}, 0.0f, 0.0f);  // at rest above the crystal, heading down
    ball->Update();
    EXPECT_EQ(CountKind(kEntityCrystal), c.hit ? 0 : 1) << "size " << c.size << " distance " << c.distance;
    EXPECT_FLOAT_EQ(ball->Angle, c.hit ? 180.0f : 0.0f);
    EXPECT_EQ(Game().LastParticle() + 1, c.hit ? 6 : 1);  // five shard emitters besides the sparks
    Game().Entities->Clear();
    Game().Particles->Clear();
  }
}

// The bounce off a crystal mirrors the direction about the line from the crystal's centre to the
// ball, from every side (the normal's two branches: the ball below the crystal and above it).
TEST_F(BallTest, ACrystalBouncesTheBallAboutTheLineFromItsCentre) {
  struct Case {
    vec2 ball;  // relative to the crystal
    float angle;
  } cases[] = {
      {{0.0f, 5.0f}, 180.0f},   // straight up from below
      {{3.0f, 3.0f}, 225.0f},   // from below right, heading at the centre
      {{-3.0f, 4.0f}, 180.0f},  // from below left, heading up
      {{3.0f, 4.0f}, 180.0f},
      {{4.0f, 3.0f}, 270.0f},   // from below right, heading left
      {{3.0f, -4.0f}, 0.0f},    // from above right, heading down
      {{-4.0f, -3.0f}, 45.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ball at (" << c.ball.x << ", " << c.ball.y << ") heading " << c.angle);
    auto* crystal = Create<KAECrystal>(kEntityCrystal, {0.0f, 0.0f});
    crystal->StartGrowth(10.0f, 20.0f, 0.0f);
    KAEBall* ball = Ball(c.ball, c.angle, 0.0f);  // at rest inside the crystal: hit at once
    ball->Update();
    ASSERT_EQ(CountKind(kEntityCrystal), 0);
    // The mirror image of the direction v about the normal n: v - 2 (v.n) n.
    const float length = std::sqrt(c.ball.x * c.ball.x + c.ball.y * c.ball.y);
    const vec2 n = {c.ball.x / length, c.ball.y / length};
    const vec2 v = KAEntity::DirectionOf(c.angle);
    const float dot = v.x * n.x + v.y * n.y;
    const vec2 out = KAEntity::DirectionOf(ball->Angle);
    EXPECT_NEAR(out.x, v.x - 2.0f * dot * n.x, 1e-4f);
    EXPECT_NEAR(out.y, v.y - 2.0f * dot * n.y, 1e-4f);
    Game().Entities->Clear();
    Game().Particles->Clear();
  }
}

// While the paddles are concave the impact flash turns round and stands 25 units in front of the
// paddle, on the board side; otherwise it stands on the paddle.
TEST_F(BallTest, AConcavePaddleMovesItsImpactFlashInFrontOfIt) {
  struct Case {
    int32_t player;
    bool concave;
    float x, rotation;
  } cases[] = {
      {1, false, -240.0f, 0.0f},
      {2, false, 240.0f, 180.0f},
      {1, true, -215.0f, 180.0f},
      {2, true, 215.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "player " << c.player << (c.concave ? " concave" : ""));
    Game().ConcaveTime = c.concave ? 5.0f : 0.0f;
    Paddle(c.player);
    const float side = c.player == 1 ? -1.0f : 1.0f;
    KAEBall* ball = Ball({side * 232.0f, 10.0f}, c.player == 1 ? 270.0f : 90.0f, 400.0f);
    ball->Update();
    ASSERT_EQ(ball->LastHitter, c.player);
    const KAEImpact* impact = nullptr;
    for (int32_t i = 0; i <= Game().LastEntity(); ++i) {
      if (Game().EntityAt(i)->Kind == kEntityImpact) impact = static_cast<const KAEImpact*>(Game().EntityAt(i));
    }
    ASSERT_NE(impact, nullptr);
    EXPECT_FLOAT_EQ(impact->Position.x, c.x);
    EXPECT_FLOAT_EQ(impact->Position.y, 0.0f) << "at the paddle, not at the ball";
    EXPECT_FLOAT_EQ(impact->Rotation, c.rotation);
    EXPECT_EQ(impact->Concave, c.concave);
    EXPECT_EQ(impact->ImpactKind, kImpactPaddle);
    Game().Entities->Clear();
  }
}

// Each event looks its sound up by name as it plays it; the sound manager loads a sample on its
// first lookup and logs it, so with the samples dropped before each event the log names the
// sounds the event played.
class GameSoundTest : public BallTest {
 protected:
  void SetUp() override {
    BallTest::SetUp();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (const char* name : {"menuopen", "menumove", "menuselect", "powerup_appears", "pickup", "paddleimpact",
                             "wallimpact", "crystal1", "crystal2", "newball", "score"}) {
      const std::string file = std::string("sounds\\") + name + ".wav";
      Folder().WriteFile(file, "");
      ASSERT_TRUE(WriteTone(Root() + KEXFileSystem::NativePath(file), 44100, 0.05));
    }
    App().Sound->StartUp(nullptr, false, false, true, 44100, 1.0f, 32);
  }
  void TearDown() override {
    BallTest::TearDown();
    unsetenv("SDL_AUDIODRIVER");
  }
  template <class Event>
  std::vector<std::string> SoundsOf(Event event) {
    App().Sound->DeleteAll();
    const size_t before = LogLines().size();
    event();
    std::vector<std::string> sounds;
    const std::vector<std::string> lines = LogLines();
    const std::string prefix = "Creating Sound: \"";
    for (size_t i = before; i < lines.size(); ++i) {
      if (lines[i].rfind(prefix, 0) == 0) sounds.push_back(lines[i].substr(prefix.size(), lines[i].size() - prefix.size() - 1));
    }
    return sounds;
  }
};

TEST_F(GameSoundTest, EachGameEventPlaysItsSound) {
  using ::testing::ElementsAre;
  using ::testing::IsEmpty;
  StartKeyboard();
  EXPECT_THAT(SoundsOf([&] {
                Game().Start(false);
                Seconds(0.15f);
              }),
              ElementsAre("sounds\\menuopen"));
  EXPECT_THAT(SoundsOf([&] { Seconds(0.1f); }), IsEmpty()) << "the menu opens with one sound";
  EXPECT_THAT(SoundsOf([&] { Tap(key::kDown); }), ElementsAre("sounds\\menumove"));
  EXPECT_THAT(SoundsOf([&] { Tap(key::kReturn); }), ElementsAre("sounds\\menuselect"));
  ASSERT_EQ(Game().State, kStateHighScores);

  SetFrameTime(0.0f);  // no travel: each event below happens where it is set up
  EXPECT_THAT(SoundsOf([&] { Game().CreateEntity(kEntityPowerUp); }), ElementsAre("sounds\\powerup_appears"));
  Game().Entities->Clear();
  Create<KAEPowerUp>(kEntityPowerUp, {10.0f, 0.0f})->SetKind(kPowerUpConcave);
  EXPECT_THAT(SoundsOf([&] { Ball({0.0f, 0.0f}, 90.0f, 0.0f)->Update(); }), ElementsAre("sounds\\pickup"));
  Game().Entities->Clear();
  EXPECT_THAT(SoundsOf([&] { Ball({0.0f, -185.5f}, 135.0f, 0.0f)->Update(); }), ElementsAre("sounds\\wallimpact"));
  Game().Entities->Clear();
  Game().WallCrystals = 1;
  EXPECT_THAT(SoundsOf([&] { Ball({0.0f, 185.5f}, 45.0f, 0.0f)->Update(); }),
              ElementsAre("sounds\\wallimpact", "sounds\\crystal1"));
  Game().Entities->Clear();
  EXPECT_THAT(SoundsOf([&] {
                Create<KAECrystal>(kEntityCrystal, {0.0f, 5.0f})->StartGrowth(10.0f, 20.0f, 0.0f);
                Ball({0.0f, 0.0f}, 0.0f, 0.0f)->Update();
              }),
              ElementsAre("sounds\\crystal2"));
  Game().Entities->Clear();
  SetFrameTime(kFrame);
  EXPECT_THAT(SoundsOf([&] {
                Paddle(2);
                Ball({232.0f, 0.0f}, 90.0f, 400.0f)->Update();
              }),
              ElementsAre("sounds\\paddleimpact"));
}

TEST_F(BallTest, TouchingAPowerUpAppliesAndRemovesIt) {
  auto* powerUp = Create<KAEPowerUp>(kEntityPowerUp, {25.0f, 0.0f});
  powerUp->SetKind(kPowerUpConcave);
  KAEBall* ball = Ball({0.0f, 0.0f}, 90.0f, 0.0f);
  ball->Update();
  EXPECT_EQ(CountKind(kEntityPowerUp), 1);  // radii 5 and 20 only touch: no overlap
  ball->SetPosition({0.5f, 0.0f});
  ball->Update();
  EXPECT_EQ(CountKind(kEntityPowerUp), 0);
  EXPECT_FLOAT_EQ(Game().ConcaveTime, 10.0f);
}

TEST_F(BallTest, ALongFrameGivesOneSpeedUpAndKeepsTheRest) {
  SetFrameTime(3.5f);
  KAEBall* ball = Ball({0.0f, 0.0f}, 0.0f, 300.0f);  // bounces between the walls
  ball->Update();
  EXPECT_FLOAT_EQ(ball->Speed, 325.0f);
  EXPECT_FLOAT_EQ(ball->SpeedUpTime, 2.5f);
}

TEST_F(BallTest, SpinDecaysTowardsZeroWithoutChangingSign) {
  struct Case {
    float spin, frame, expected;
  } cases[] = {{3, 0.5f, 0}, {-3, 0.5f, 0}, {100, 0.5f, 95}, {-100, 0.5f, -95}, {900, 0.1f, 499}};
  for (const Case& c : cases) {
    SetFrameTime(c.frame);
    KAEBall* ball = Ball({0.0f, 0.0f}, 0.0f, 0.0f);
    ball->SetAngularSpeed(c.spin);  // clamped to the 500 limit
    ball->Update();
    EXPECT_FLOAT_EQ(ball->AngularSpeed, c.expected) << c.spin;
    ball->Remove();
  }
}

TEST_F(BallTest, CrossingAGoalLineScoresAndTellsOwnGoals) {
  struct Case {
    float x, angle;
    int32_t lastHitter, scorer;
    bool ownGoal;
    float nextServe;
  } cases[] = {
      {268.0f, 90.0f, 1, 1, false, 90.0f},    // player 1's return passes player 2
      {-268.0f, 270.0f, 2, 2, false, 270.0f},
      {268.0f, 90.0f, -1, 1, true, 90.0f},    // nobody touched it
      {-268.0f, 270.0f, 1, 2, true, 270.0f},  // player 1 hit it into the own goal
  };
  Game().NewGame();
  int goals = 0;
  for (const Case& c : cases) {
    Game().SetState(kStatePlay);
    KAEBall* ball = Ball({c.x, 0.0f}, c.angle, 400.0f);
    ball->LastHitter = c.lastHitter;
    const int before = Game().GetPlayer(c.scorer)->Score;
    ball->Update();  // removes itself
    ++goals;
    EXPECT_EQ(CountKind(kEntityBall), 0);
    EXPECT_EQ(Game().GetPlayer(c.scorer)->Score, before + 1);
    EXPECT_EQ(Game().State, kStateServe);
    EXPECT_FLOAT_EQ(Game().ServeAngle, c.nextServe);
    ASSERT_EQ(View().scores.size(), static_cast<size_t>(goals));
    EXPECT_EQ(View().scores.back(), c.ownGoal ? 1 : 0) << c.x << " hit by " << c.lastHitter;
    EXPECT_EQ(App().Counter, goals);
  }
}

TEST_F(BallTest, TheBallNeverUsesATrailThatRemovedItself) {
  // A frame long enough for every trail point to expire. The trail, created after the ball, stands
  // above it in the list and so is updated (and removes itself) before the ball adds its next point.
  SetFrameTime(1.0f);
  KAEBall* ball = Ball({0.0f, 0.0f}, 0.0f, 10.0f);
  Game().SetState(kStatePlay);
  for (int frame = 0; frame < 3; ++frame) {
    Frame();
    ASSERT_NE(ball->Trail, nullptr);
    EXPECT_TRUE(Game().Entities->Contains(ball->Trail));
    EXPECT_EQ(ball->Trail->Segments.size(), 1u);
  }
}

TEST_F(BallTest, EmitsOneSparkBurstPerFiftiethOfASecondAndFlowersDuringFlowerPower) {
  KAEBall* ball = Ball({0.0f, 0.0f}, 0.0f, 0.0f);
  SetFrameTime(0.1f);
  ball->Update();
  auto* sparks = static_cast<KAPBallSparks*>(Game().EmitterOf(ball, kParticleBallSparks));
  ASSERT_NE(sparks, nullptr);
  const int parts = sparks->LastPart() + 1;  // 0.1 s: four or five bursts of four sparks
  EXPECT_EQ(parts % 4, 0);
  EXPECT_GE(parts, 16);
  EXPECT_LE(parts, 20);

  Game().FlowerTime = 7.0f;
  ball->Update();
  auto* flowers = static_cast<KAPFlowers*>(Game().EmitterOf(ball, kParticleFlowers));
  ASSERT_NE(flowers, nullptr);
  Game().FlowerTime = 0.0f;
  ball->Update();
  EXPECT_EQ(Game().EmitterOf(ball, kParticleFlowers), nullptr);
  EXPECT_TRUE(Game().Particles->Contains(flowers));  // let go, it lives on until its flowers fade

  ball->Remove();
  EXPECT_FALSE(Game().Particles->Contains(sparks));  // the ball takes its sparks along
  EXPECT_TRUE(Game().Particles->Contains(flowers));
}

}  // namespace
}  // namespace karom_test
