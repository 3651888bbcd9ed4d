// Entities on the board: bounds and overlaps, the update pass, crystals, power-ups, the schedule,
// effect timers, warps, impacts and particles.
#include <cmath>
#include <map>
#include <set>

#include "engine/services/resource_list.h"
#include "game/app_entity_crystal.h"
#include "game/app_entity_impact.h"
#include "game/app_entity_powerup.h"
#include "game/app_entity_warp.h"
#include "game/app_particle_main.h"
#include "game/app_particle_part.h"
#include "tests/game/game_fixture.h"

namespace karom_test {
namespace {

class BoardTest : public GameTest {
 protected:
  KAECrystal* Crystal(vec2 position, float size, float maxSize, float rate) {
    auto* crystal = Create<KAECrystal>(kEntityCrystal, position);
    crystal->StartGrowth(size, maxSize, rate);
    return crystal;
  }
  // Walks every slot from 0 through LastEntity inclusive and keeps crystals in slot order. The
  // tests rely on that order: a child made by sprouting comes after its parent.
  std::vector<KAECrystal*> Crystals() {
    std::vector<KAECrystal*> crystals;
    for (int32_t i = 0; i <= Game().LastEntity(); ++i) {
      if (Game().EntityAt(i)->Kind == kEntityCrystal) crystals.push_back(static_cast<KAECrystal*>(Game().EntityAt(i)));
    }
    return crystals;
  }
  // The board runs in play without a ball and without input.
  void Play() {
    // NewGame alone first runs a serve of about two seconds before play (see the serve-ring test).
    // Forcing kStatePlay right after starts play at once.
    Game().NewGame();
    Game().SetState(kStatePlay);
  }
};

TEST_F(BoardTest, BoundsAreInclusiveAndTouchingCirclesDoNotOverlap) {
  struct Case {
    vec2 position;
    bool outside;
  } cases[] = {{{210, -185}, false}, {{-210, 185}, false}, {{210.001f, 0}, true}, {{0, -185.01f}, true}};
  KAEntity* entity = Create<KAEntity>(0);
  for (const Case& c : cases) {
    entity->SetPosition(c.position);
    EXPECT_EQ(entity->IsOutside(), c.outside) << c.position.x << ", " << c.position.y;
  }
  // (3, 4) lies 5 units from the origin, so the radii below are compared against a distance of
  // exactly 5.
  KAEntity* other = Create<KAEntity>(0, {3.0f, 4.0f});
  entity->SetPosition({0, 0});
  entity->Size = 2.0f;
  other->Size = 3.0f;  // radii add up to 5, the distance
  EXPECT_FALSE(entity->Overlaps(*other));
  // The radii now sum to 5.01, more than the distance, so this pair overlaps. Together with the
  // case above, touching circles do not overlap; only a strict excess does.
  other->Size = 3.01f;
  EXPECT_TRUE(entity->Overlaps(*other));
}

TEST_F(BoardTest, EntitiesCreatedDuringThePassWaitForTheNextFrame) {
  Play();
  auto* parent = Crystal({0, 0}, 15.0f, 15.0f, 5.0f);
  // A size equal to its maximum already counts as grown. The large SproutTime pushes the parent
  // past its sprout threshold, so it sprouts in the next update.
  parent->Grown = true;
  parent->SproutTime = 10.0f;  // sprouts in the next update
  Frame();
  std::vector<KAECrystal*> crystals = Crystals();
  ASSERT_EQ(crystals.size(), 2u);
  EXPECT_FLOAT_EQ(crystals[1]->Size, 0.0f);  // not updated in the frame that made it
  Frame();
  // In the second frame the child grows once at rate 5: 5 × 0.01 = 0.05.
  EXPECT_FLOAT_EQ(crystals[1]->Size, 5.0f * kFrame);
}

TEST_F(BoardTest, AWallCrystalGrowsInTwoPointTwoSecondsAndSproutsTenTimes) {
  Play();
  auto* crystal = Crystal({0, 0}, 4.0f, 15.0f, 5.0f);
  // Growing from 4 to 15 at 5 per second takes 11 / 5 = 2.2 s. So the crystal is not grown at 2.18
  // s and is grown at 2.22 s.
  Seconds(2.18f);
  EXPECT_FALSE(crystal->Grown);
  Seconds(0.04f);
  EXPECT_TRUE(crystal->Grown);
  EXPECT_FLOAT_EQ(crystal->Size, 15.0f);
  EXPECT_FLOAT_EQ(crystal->GetRadius(), 12.0f);
  // The total is now 4.15 s, about 1.95 s after growing. After the next 0.15 s it is 2.1 s past
  // growing, which is enough for the first sprout. The later 30 s show the count stops at 10.
  Seconds(1.93f);
  EXPECT_EQ(crystal->Sprouts, 0);
  Seconds(0.15f);
  EXPECT_EQ(crystal->Sprouts, 1);  // just over 2 s after it was grown
  Seconds(30.0f);
  EXPECT_EQ(crystal->Sprouts, 10);
}

TEST_F(BoardTest, SproutingStopsAtTheSmallestGenerationAndStaysOnTheBoard) {
  Play();
  Crystal({0, 0}, 4.0f, 15.0f, 5.0f);
  // Coarser frames let 90 simulated seconds run in 1800 frames.
  SetFrameTime(0.05f);
  Seconds(90.0f);

  const std::vector<KAECrystal*> crystals = Crystals();
  std::set<int> generations;
  for (const KAECrystal* crystal : crystals) {
    // Each generation scales MaxSize by 0.9, so the generation is recovered as log(MaxSize / 15) /
    // log(0.9). For example, 12.15 gives log(0.81) / log(0.9) = 2.
    const int generation = static_cast<int>(std::lround(std::log(crystal->MaxSize / 15.0f) / std::log(0.9f)));
    EXPECT_NEAR(crystal->MaxSize, 15.0f * std::pow(0.9f, generation), 1e-3);
    generations.insert(generation);
    EXPECT_LE(crystal->Sprouts, 10);
    EXPECT_FALSE(crystal->IsOutside());
    // A child would be 0.9 × MaxSize, and below 8 no child is made. For generation 5, 8.85735 ×
    // 0.9 ≈ 7.97, so its crystal keeps trying until its ten attempts are spent.
    if (crystal->MaxSize * 0.9f < 8.0f) EXPECT_EQ(crystal->Sprouts, 10);  // tried, never sprouted
  }
  EXPECT_GT(crystals.size(), 10u);
  EXPECT_EQ(*generations.rbegin(), 5);  // 15, 13.5, 12.15, 10.935, 9.8415, 8.85735 and no further
}

TEST_F(BoardTest, SproutingOutsideTheBoardOrTooSmallMakesNothing) {
  auto* edge = Crystal({205.0f, 0.0f}, 15.0f, 15.0f, 5.0f);
  // The offset is the direction times the parent's size: 1.75 × 15 = 26.25. That puts the child at
  // x = 231.25, past the bound of 210.
  edge->SproutAt({1.75f, 0.0f});  // 26 units further right: outside
  EXPECT_EQ(Crystals().size(), 1u);
  edge->SproutAt({-1.75f, 0.0f});  // inwards
  ASSERT_EQ(Crystals().size(), 2u);
  const KAECrystal* child = Crystals()[1];
  EXPECT_NEAR(child->Position.x, 205.0f - 26.25f, 1e-3);
  // The child's maximum is one generation down: 15 × 0.9.
  EXPECT_FLOAT_EQ(child->MaxSize, 13.5f);
  EXPECT_NEAR(child->ParentDirection.x, 1.0f, 1e-5);  // points back to the parent

  // The same direction lands on the existing child, and the overlap there stops a second sprout.
  edge->SproutAt({-1.75f, 0.0f});  // the child now blocks the same place
  EXPECT_EQ(Crystals().size(), 2u);

  // 8.8 × 0.9 = 7.92, under the limit of 8, so the count stays at three: the two crystals above
  // plus this one.
  auto* small = Crystal({0.0f, -100.0f}, 8.8f, 8.8f, 5.0f);  // children would be below 8
  small->SproutAt({0.0f, 1.75f});
  EXPECT_EQ(Crystals().size(), 3u);
}

TEST_F(BoardTest, PowerUpKindsFollowTheWeightsAndAppearNearTheCentre) {
  std::map<int32_t, int> kinds;
  const int draws = 4000;
  for (int i = 0; i < draws; ++i) {
    KAEntity* entity = Game().CreateEntity(kEntityPowerUp);
    kinds[static_cast<KAEPowerUp*>(entity)->PowerUpKind] += 1;
    EXPECT_LE(std::fabs(entity->Position.x), 100.0f);
    EXPECT_LE(std::fabs(entity->Position.y), 100.0f);
    // Each draw removes its power-up and clears the particles, so the board is empty again before
    // the next draw.
    entity->Remove();
    Game().Particles->Clear();
  }
  // The weights sum to 10, so each kind expects weight / 10 of the draws. For example, kind 2
  // expects 400, with a tolerance of ±100.
  const int weights[6] = {2, 2, 1, 2, 2, 1};
  for (int32_t kind = 0; kind < 6; ++kind) {
    EXPECT_NEAR(kinds[kind], draws * weights[kind] / 10.0, draws * 0.025) << "kind " << kind;
  }
  // The loop above already inserted keys 0 through 5, so a size of 6 proves no other kind was ever
  // drawn.
  EXPECT_EQ(kinds.size(), 6u);
}

TEST_F(BoardTest, APowerUpAppearsJustAfterThirteenSecondsAndNeverAFourth) {
  Play();
  // At 0.05 s per frame, the checks at 12.9/13.1 s, 39.3 s and 52.4 s bracket a power-up about
  // every 13 s.
  SetFrameTime(0.05f);
  Seconds(12.9f);
  EXPECT_EQ(CountKind(kEntityPowerUp), 0);
  Seconds(0.2f);
  EXPECT_EQ(CountKind(kEntityPowerUp), 1);
  Seconds(26.2f);
  EXPECT_EQ(CountKind(kEntityPowerUp), 3);
  Seconds(13.1f);
  EXPECT_EQ(CountKind(kEntityPowerUp), 3);  // a fourth is never made
  EXPECT_LT(Game().PowerUpTime, 1.0f);      // and the count started over
}

TEST_F(BoardTest, EffectTimersAreSetToTheirFullValueNotAdded) {
  struct Case {
    int32_t kind;
    float KAGMatch::*timer;
    float full;
  } cases[] = {
      {kPowerUpMosaic, &KAGMatch::MosaicTime, 5.0f},
      {kPowerUpFlower, &KAGMatch::FlowerTime, 7.0f},
      {kPowerUpSlowMotion, &KAGMatch::SlowMotionTime, 4.0f},
      {kPowerUpConcave, &KAGMatch::ConcaveTime, 10.0f},
  };
  for (const Case& c : cases) {
    // Each timer is preset to 2 s before Apply, so a result of exactly the full value rules out
    // addition (2 + full).
    Game().Match().*c.timer = 2.0f;
    auto* powerUp = Create<KAEPowerUp>(kEntityPowerUp);
    powerUp->SetKind(c.kind);
    powerUp->Apply();
    EXPECT_FLOAT_EQ(Game().Match().*c.timer, c.full) << "kind " << c.kind;
  }
  Game().WallCrystals = 1;
  auto* crystals = Create<KAEPowerUp>(kEntityPowerUp);
  crystals->SetKind(kPowerUpWallCrystals);
  crystals->Apply();
  EXPECT_EQ(Game().WallCrystals, 1);
}

TEST_F(BoardTest, TheBombShattersEveryCrystalAndNothingElse) {
  // A rate of 0 keeps the crystals from growing or changing while the bomb is tested.
  for (int i = 0; i < 3; ++i) Crystal({i * 30.0f, 0.0f}, 10.0f, 10.0f, 0.0f);
  auto* bomb = Create<KAEPowerUp>(kEntityPowerUp);
  bomb->SetKind(kPowerUpBomb);
  // LastParticle + 1 is the number of emitters before the bomb goes off.
  const int32_t emitters = Game().LastParticle() + 1;
  bomb->Apply();
  EXPECT_TRUE(Crystals().empty());
  EXPECT_EQ(CountKind(kEntityPowerUp), 1);
  EXPECT_EQ(Game().LastParticle() + 1, emitters + 3 * 5);  // five shard bursts per crystal
}

TEST_F(BoardTest, EffectTimersRunDownBelowZeroOnlyWhileTheBoardRuns) {
  Play();
  // Ten frames of 0.01 s take 0.1 s from each timer. Mosaic goes from 0.05 to -0.05, with no clamp
  // at zero.
  Game().MosaicTime = 0.05f;
  Game().SlowMotionTime = 1.0f;
  Frame(10);
  EXPECT_NEAR(Game().MosaicTime, -0.05f, 1e-5);
  EXPECT_FALSE(Game().MosaicActive());
  EXPECT_FLOAT_EQ(Engine().Timer->TimeScale, 0.5f);  // slow motion halves the next frames
  Game().SetState(kStateMainMenu);
  Frame();
  // The main-menu frame leaves slow motion at the 0.9 it had when play stopped, and the time scale
  // returns to 1.
  EXPECT_NEAR(Game().SlowMotionTime, 0.9f, 1e-5);
  EXPECT_FLOAT_EQ(Engine().Timer->TimeScale, 1.0f);
}

TEST_F(BoardTest, ServeRingsAndImpactFlashesFadeAndRemoveThemselves) {
  Game().NewGame();
  Seconds(2.05f);
  ASSERT_EQ(Game().State, kStatePlay);
  EXPECT_EQ(CountKind(kEntityWarp), 4);
  EXPECT_EQ(View().newBalls, 1);
  Seconds(0.25f);
  EXPECT_EQ(CountKind(kEntityWarp), 3);  // the 0.2 ring is gone
  Seconds(0.6f);
  EXPECT_EQ(CountKind(kEntityWarp), 0);

  // The impact starts at x = -215, just past the left bound of 210.
  auto* impact = Create<KAEImpact>(kEntityImpact, {-215.0f, 0.0f});
  impact->SetImpactKind(1);
  impact->SetRotation(180.0f);
  impact->SetConcave(true);  // turned under concave paddles: still drifts towards the centre
  EXPECT_FLOAT_EQ(impact->Size, 40.0f);
  // A direct Update outside a frame uses the match step context set by SetFrameTime.
  impact->Update();
  EXPECT_GT(impact->Position.x, -215.0f);
  Seconds(0.34f);
  EXPECT_EQ(CountKind(kEntityImpact), 0);
}

TEST_F(BoardTest, ParticlesFadeAndEmittersThatEmptyRemoveThemselves) {
  auto* shards = static_cast<KAPCrystalShards*>(Game().CreateParticle(kParticleCrystalShards));
  shards->Burst({0, 0}, 3);
  EXPECT_EQ(shards->LastPart() + 1, 9);
  EXPECT_EQ(View().textures.back(), "textures\\particles\\shard3");
  auto* flowers = static_cast<KAPFlowers*>(Game().CreateParticle(kParticleFlowers));
  flowers->Burst({0, 0});
  auto* sparks = static_cast<KAPBallSparks*>(Game().CreateParticle(kParticleBallSparks));
  sparks->Burst({0, 0}, 0.0f);
  const KAPPart* spark = sparks->PartAt(0);
  const vec2 heading = KAEntity::DirectionOf(spark->Rotation);

  // Play is set without NewGame, so nothing but these three emitters runs.
  Game().SetState(kStatePlay);  // the board runs; no players, no paddles
  Seconds(0.1f);
  // The spark moves 70 units/s × 0.1 s = 7 units along its rotation.
  EXPECT_NEAR(spark->Position.x, heading.x * 7.0f, 0.01f);  // forward at 70 units per second
  EXPECT_NEAR(spark->Position.y, heading.y * 7.0f, 0.01f);

  Seconds(1.6f);  // shards fade within 1/0.6 s
  EXPECT_FALSE(Game().Particles->Contains(shards));
  Seconds(0.4f);  // sparks live 2 s; their emitter stays, empty, for its ball
  EXPECT_TRUE(Game().Particles->Contains(sparks));
  EXPECT_EQ(sparks->LastPart(), -1);
  Seconds(1.8f);  // 3.9 s: flowers grew for 1.6 s and fade
  ASSERT_TRUE(Game().Particles->Contains(flowers));
  const float scale = flowers->PartAt(0)->Scale;  // from 1 ... 2, grown by 4 per second for 1.6 s
  // The bounds come from a start of 1 to 2 plus 4 × 1.6 = 6.4, giving 7.4 to 8.4, with a small
  // margin for float error.
  EXPECT_GE(scale, 7.39f);
  EXPECT_LT(scale, 8.41f);
  Seconds(0.3f);  // fast fade after 3.4 s
  EXPECT_FALSE(Game().Particles->Contains(flowers));
}

}  // namespace
}  // namespace karom_test
