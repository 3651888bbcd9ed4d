// Screenshots of every screen with the game's real data, saved into the build folder
// (screenshots/*.png) for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/app_entity_crystal.h"
#include "game/app_entity_main.h"
#include "game/app_entity_powerup.h"
#include "engine/input/input_main.h"
#include "game/app_game_highscore.h"
#include "tests/game/screens/screen_fixture.h"
#include "tests/support/virtual_pad.h"

namespace {

namespace fs = std::filesystem;

// The run folder (the tests' working directory) holds the generated pictures and the font.
bool RealDataPresent() { return fs::exists(fs::current_path() / "textures/fonts/emulator.txt"); }

class ScreenshotTest : public karom_test::SceneTest {
 protected:
  void SetUp() override {
    if (!RealDataPresent()) GTEST_SKIP() << "the game's pictures have not been generated into the run folder";
    SceneTest::SetUp();
  }
  void TearDown() override {
    if (RealDataPresent()) SceneTest::TearDown();
  }
  void PrepareData() override {
    for (const char* folder : {"textures", "shaders"}) {
      fs::create_directory_symlink(fs::current_path() / folder, fs::path(Root()) / folder);
    }
  }
  // Runs frames of the game and the scene, as the frame loop does.
  void Play(int frames) {
    for (int i = 0; i < frames; ++i) {
      Game().UpdateFrame();
      RenderScene();
    }
  }
};

TEST_F(ScreenshotTest, EveryScreen) {
  Engine().Timer->SetFrameTime(0.02f);
  Game().HighScores->SetDefaults();
  Game().State = kStateMainMenu;
  Game().MenuItem = 0;
  RenderScene();
  Surface().SaveScreenshot("menu");

  const struct {
    int32_t State;
    const char* Name;
  } screens[] = {{kStateHelp, "help"}, {kStateHints, "hints"}, {kStateHighScores, "highscores"}};
  for (const auto& screen : screens) {
    Game().State = screen.State;
    RenderScene();
    Surface().SaveScreenshot(screen.Name);
  }
  Game().State = kStateNameEntry;
  Game().EntryPlayer = 1;
  Game().EntryName = "Karl";
  RenderScene();
  Surface().SaveScreenshot("name_entry");

  Game().NewGame();
  Play(150);
  for (const vec2& at : {vec2{-80, -60}, vec2{60, 90}, vec2{100, -120}}) {
    auto* crystal = static_cast<KAECrystal*>(Game().CreateEntity(kEntityCrystal));
    crystal->SetPosition(at);
    crystal->StartGrowth(20, 20, 0);
  }
  auto* powerUp = static_cast<KAEPowerUp*>(Game().CreateEntity(kEntityPowerUp));
  powerUp->SetKind(1);
  powerUp->SetPosition({-20, 40});
  Play(20);
  Surface().SaveScreenshot("play");

  Game().Paused = true;
  RenderScene();
  Surface().SaveScreenshot("paused");
  Game().Paused = false;

  const struct {
    float* Time;
    const char* Name;
  } effects[] = {{&Game().MosaicTime, "effect_mosaic"},
                 {&Game().SlowMotionTime, "effect_slowmotion"},
                 {&Game().FlowerTime, "effect_flowers"}};
  for (const auto& effect : effects) {
    *effect.Time = 2.5f;
    Play(10);
    Surface().SaveScreenshot(effect.Name);
    *effect.Time = 0.0f;
  }
  SUCCEED();
}

// The screens that change while a pad is connected.
TEST_F(ScreenshotTest, ScreensWithAPad) {
  KEXInput& input = *app()->Input;
  input.StartUp(nullptr, false, false, true);
  karom_test::VirtualPad pad;
  input.Poll();
  Game().State = kStateHelp;
  RenderScene();
  Surface().SaveScreenshot("help_pad");
  Game().State = kStateNameEntry;
  Game().EntryPlayer = 1;
  Game().EntryName = "KARL";
  Game().PickerCell = 11;
  RenderScene();
  Surface().SaveScreenshot("name_entry_pad");
  Game().NewGame();
  Game().PadMissing = 1;
  Game().Paused = true;
  Play(5);
  Surface().SaveScreenshot("pad_missing");
  SUCCEED();
}

}  // namespace
