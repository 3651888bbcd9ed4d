// Drawing the board changes nothing that a match step or a saved state depends on: two machines
// must never disagree on a step because only one of them drew.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/services/resource_list.h"
#include "game/app_entity_ball.h"
#include "game/app_entity_crystal.h"
#include "game/app_entity_powerup.h"
#include "game/app_game_state.h"
#include "tests/game/screens/screen_fixture.h"

namespace karom_test {
namespace {

class DrawingTest : public SceneTest {
 protected:
  // A stepped match in play with a ball under way near the right paddle.
  void StartMatch() {
    Game().NewSteppedGame(99);
    for (int step = 0; step < 250 && Game().State != kStatePlay; ++step) Game().StepMatch({});
    ASSERT_EQ(Game().State, kStatePlay);
  }
  std::vector<uint8_t> Saved() {
    KAGStateBuffer state;
    SaveGameState(Game(), state);
    return {state.Data(), state.Data() + state.Size()};
  }
};

TEST_F(DrawingTest, ASceneFrameLeavesTheSavedStateAsItWas) {
  struct Case {
    const char* Situation;
    std::function<void(KAGame&)> Set;
  };
  const std::vector<Case> cases = {
      {"concave paddles", [](KAGame& game) { game.ConcaveTime = 5.0f; }},
      {"a growing crystal",
       [](KAGame& game) {
         auto* crystal = static_cast<KAECrystal*>(game.CreateEntity(kEntityCrystal));
         crystal->SetPosition({40.0f, 60.0f});
         crystal->SetRotation(30.0f);
         crystal->StartGrowth(4.0f, 15.0f, 5.0f);
         crystal->ParentDirection = {1.0f, 0.0f};
       }},
      {"slow motion", [](KAGame& game) { game.SlowMotionTime = 3.0f; }},
      {"a flower burst", [](KAGame& game) { game.FlowerTime = 6.0f; }},
      {"a power-up and a mosaic",
       [](KAGame& game) {
         game.CreateEntity(kEntityPowerUp);
         game.MosaicTime = 4.0f;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Situation);
    StartMatch();
    c.Set(Game());
    for (int step = 0; step < 5; ++step) Game().StepMatch({});  // the effect shows on the board
    const std::vector<uint8_t> before = Saved();
    RenderScene();
    RenderScene();
    EXPECT_EQ(Saved(), before);
  }
}

}  // namespace
}  // namespace karom_test
