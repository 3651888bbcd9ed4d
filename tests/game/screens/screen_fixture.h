#pragma once
// The game scene on a hidden 640 x 480 window: an engine in a temporary folder, the application
// layer with its settings and game, the GL subsystem started, and the scene initialised.
#include <GL/gl.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/app_ini.h"
#include "app/app_main.h"
#include "engine/core/kex_timer.h"
#include "engine/gl/gl_main.h"
#include "engine/gl2d/gl_2D.h"
#include "game/app_game_main.h"
#include "game/app_game_player.h"
#include "game/screens/app_glscene_main.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/font_fixture.h"
#include "tests/support/gl2d_fixture.h"

namespace karom_test {

// Every picture the scene loads, with the flat colour the synthetic data gives it.
struct TestPicture {
  const char* Name;
  Rgba Colour;
};

inline const std::vector<TestPicture>& ScenePictures() {
  static const std::vector<TestPicture> pictures = {
      {"textures\\objects\\paddle", {200, 200, 40, 255}},     {"textures\\objects\\ball", {255, 255, 255, 255}},
      {"textures\\objects\\board", {0, 0, 0, 0}},             {"textures\\objects\\wallimpact", {90, 90, 90, 255}},
      {"textures\\objects\\paddleimpact", {90, 90, 90, 255}}, {"textures\\objects\\trail", {90, 90, 90, 255}},
      {"textures\\objects\\warp", {90, 90, 90, 255}},         {"textures\\objects\\monkey", {60, 0, 0, 255}},
      {"textures\\objects\\banana", {0, 60, 0, 255}},         {"textures\\objects\\crystal", {0, 200, 200, 255}},
      {"textures\\particles\\ballsparks", {90, 90, 90, 255}}, {"textures\\particles\\shard1", {90, 90, 90, 255}},
      {"textures\\particles\\shard2", {90, 90, 90, 255}},     {"textures\\particles\\shard3", {90, 90, 90, 255}},
      {"textures\\particles\\shard4", {90, 90, 90, 255}},     {"textures\\particles\\shard5", {90, 90, 90, 255}},
      {"textures\\objects\\icon", {90, 90, 90, 255}},         {"textures\\objects\\icon_chess", {90, 90, 90, 255}},
      {"textures\\objects\\icon_flower", {90, 90, 90, 255}},  {"textures\\objects\\icon_hourglass", {90, 90, 90, 255}},
      {"textures\\objects\\icon_crystal", {90, 90, 90, 255}}, {"textures\\objects\\icon_concave", {90, 90, 90, 255}},
      {"textures\\objects\\icon_bomb", {90, 90, 90, 255}},    {"textures\\objects\\flower", {90, 0, 90, 255}},
      {"textures\\objects\\flowerpower", {255, 0, 255, 128}}, {"textures\\menu\\logo", {0, 0, 90, 255}},
      {"textures\\menu\\hourglass", {10, 20, 30, 255}},       {"textures\\menu\\mosaic", {20, 30, 40, 255}},
      {"textures\\menu\\bomb", {30, 40, 50, 255}},            {"textures\\menu\\crystal", {40, 50, 60, 255}},
      {"textures\\menu\\concave", {50, 60, 70, 255}},         {"textures\\menu\\flower", {60, 70, 80, 255}},
      {"textures\\menu\\score", {255, 255, 0, 255}},          {"textures\\menu\\owngoal", {255, 0, 0, 255}},
  };
  return pictures;
}

// The shipped data folder of the source tree (beside tests/).
inline std::string SourceData() {
  return (std::filesystem::path(KAROM_FIXTURES).parent_path().parent_path() / "data").string() + "/";
}

// Synthetic data: the colour-coded test font under the game's font name, flat pictures, and the
// game's own fragment programs.
inline void WriteSyntheticData(const TempFolder& folder) {
  WriteTestFont(folder, "textures\\fonts\\emulator");
  for (const TestPicture& picture : ScenePictures()) {
    const Rgba colour = picture.Colour;
    WritePNG(folder.Path() + KEXFileSystem::NativePath(picture.Name) + ".png",
             Picture(4, 4, [colour](int32_t, int32_t) { return colour; }));
  }
  std::filesystem::create_directories(folder.Path() + "shaders");
  for (const char* program : {"pixel", "slowmotion", "flowers"}) {
    std::filesystem::copy_file(SourceData() + "shaders/" + program + ".txt",
                               folder.Path() + "shaders/" + program + ".txt",
                               std::filesystem::copy_options::overwrite_existing);
  }
}

class SceneTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    PrepareData();
    app_ = new KEXApp(nullptr);
    // The devices the scene needs, where the application layer does not create them itself.
    if (app_->GL == nullptr) app_->GL = new KEXGL(app_);
    if (app_->Game == nullptr) app_->Game = new KAGame(app_);
    app_->Ini->Color = {1.0f, 1.0f, 1.0f};
    // The shipped keys: W and S, cursor up and down.
    app_->Ini->Player1.KeyUp = 17;
    app_->Ini->Player1.KeyDown = 31;
    app_->Ini->Player2.KeyUp = 200;
    app_->Ini->Player2.KeyDown = 208;
    app_->Ini->MotionBlur = MotionBlur();
    surface_ = std::make_unique<GLSurface>(app_->GL);
    scene_ = new KAGLScene(app_, "Scene", *app_->Game);
    app_->Scene = scene_;
    scene_->Initialize();
    Engine().Timer->SetFrameTime(0.01f);
  }
  void TearDown() override {
    delete scene_;
    app_->Scene = nullptr;
    surface_.reset();
    delete app_;
    EngineTest::TearDown();
  }
  virtual void PrepareData() { WriteSyntheticData(Folder()); }
  virtual bool MotionBlur() const { return true; }

  // Draws one frame of the scene into the back buffer, over black.
  void RenderScene() {
    Surface().Clear();
    kexgl()->ResetBindings();
    scene_->Render();
  }
  // Two players of the given control types, as a new game makes them.
  void SetPlayers(int32_t control1, int32_t control2) {
    Game().Player1 = new KAGPlayer(&Game().Match(), control1, control1 == kControlHuman ? "Player 1" : "CPU 1", 1);
    Game().Player2 = new KAGPlayer(&Game().Match(), control2, control2 == kControlHuman ? "Player 2" : "CPU 2", 2);
  }

  KAGame& Game() { return *app_->Game; }
  KAGLScene& Scene() { return *scene_; }
  GLSurface& Surface() { return *surface_; }
  GL_2DSystem& System2D() { return *kexgl()->System2D; }

 private:
  KEXApp* app_ = nullptr;
  std::unique_ptr<GLSurface> surface_;
  KAGLScene* scene_ = nullptr;
};

// The centre of the n-th glyph (from 0) of a text drawn with the test font (every advance 26).
inline int GlyphCentre(float x, int32_t alignment, size_t length, float size, size_t n) {
  const float advance = 13.0f * size;
  float left = x;
  if (alignment == kAlignRight) left -= advance * static_cast<float>(length);
  if (alignment == kAlignCentre) left -= advance * static_cast<float>(length) / 2.0f;
  return static_cast<int>(left + advance * (static_cast<float>(n) + 0.5f));
}

}  // namespace karom_test
