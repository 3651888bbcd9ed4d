// Draws the game scene on a hidden 640 x 480 window with the game's data and prints what one
// frame costs on this GL driver: the main menu and a board in play, each with and without the
// motion blur, and the board under each post-processing pass; once with compressed textures and
// anisotropic filtering (what the texture engine chooses on graphics hardware), once with plain
// textures (its choice on a software rasteriser, which does both in software for every pixel).
#include <GL/gl.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/app_ini.h"
#include "app/app_main.h"
#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/core/kex_timer.h"
#include "engine/gl/gl_main.h"
#include "engine/gl/gl_textureengine.h"
#include "engine/gl2d/gl_2D.h"
#include "engine/gl2d/gl_2D_font.h"
#include "engine/math/math_random.h"
#include "engine/services/file_file.h"
#include "game/app_game_main.h"
#include "game/screens/app_glscene_main.h"
#include "platform/platform_gl.h"

namespace {

namespace fs = std::filesystem;
constexpr int kFrames = 60;

// Milliseconds per frame of the scene, GL work included.
double FrameCost(KAGLScene& scene, KAGame& game, bool updateGame) {
  glFinish();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kFrames; ++i) {
    if (updateGame) game.UpdateFrame();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    kexgl()->ResetBindings();
    scene.Render();
  }
  glFinish();
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / kFrames;
}

// Loads a fresh scene with the texture engine's current settings and measures its frames.
void MeasureScene(KEXApp& application) {
  KMRandom::SetSeed(77);
  auto* scene = new KAGLScene(&application, "Scene", *application.Game);
  application.Scene = scene;
  scene->Initialize();
  KAGame& game = *application.Game;
  kex()->Timer->SetFrameTime(0.02f);
  game.SetState(kStateMainMenu);
  for (bool blur : {true, false}) {
    application.Ini->MotionBlur = blur;
    std::printf("  %-34s %8.2f ms\n", blur ? "main menu, motion blur" : "main menu, no blur",
                FrameCost(*scene, game, false));
  }
  game.NewGame();
  for (bool blur : {true, false}) {
    application.Ini->MotionBlur = blur;
    std::printf("  %-34s %8.2f ms\n", blur ? "board in play, motion blur" : "board in play, no blur",
                FrameCost(*scene, game, true));
  }
  application.Ini->MotionBlur = true;
  const struct {
    float* Time;
    const char* Name;
  } passes[] = {{&game.MosaicTime, "board, mosaic pass"},
                {&game.SlowMotionTime, "board, slow-motion pass"},
                {&game.FlowerTime, "board, flower pass"}};
  for (const auto& pass : passes) {
    *pass.Time = 100.0f;
    std::printf("  %-34s %8.2f ms\n", pass.Name, FrameCost(*scene, game, true));
    *pass.Time = 0.0f;
  }
  delete scene;
  application.Scene = nullptr;
  // The next scene loads its font afresh.
  GLFont& fonts = *kexgl()->System2D->Font;
  fonts.RemoveFonts(&fonts);
}

}  // namespace

int main() {
  setenv("KAROM_NO_DIALOGS", "1", 1);
  // The pictures, font and programs come from the run folder; the log and the table go to a scratch folder.
  const fs::path run = fs::current_path();
  if (!fs::exists(run / "textures/fonts/emulator.txt")) {
    std::printf("run from the run folder after the game data has been generated\n");
    return 0;
  }
  const fs::path scratch = fs::temp_directory_path() / "karom-scene-bench";
  fs::remove_all(scratch);
  fs::create_directories(scratch / "data");
  for (const char* folder : {"textures", "shaders"}) fs::create_directory_symlink(run / folder, scratch / folder);

  std::string error;
  if (!platform::InitVideo(error)) {
    std::printf("no display: %s\n", error.c_str());
    return 0;
  }
  auto* engine = new KEXEngine();
  engine->FileSystem->SetRoot(scratch.string() + "/");
  engine->Console->Open("log", true);
  auto* application = new KEXApp(nullptr);
  platform::SetGLPixelFormat({});
  SDL_Window* window = platform::CreateGLWindow("Karom scene bench", 640, 480, false);
  application->GL->StartUp(window, "View", false, 60, 32, 480, 640, 0, 0);
  application->Ini->Color = {1.0f, 1.0f, 1.0f};
  for (bool plainTextures : {false, true}) {
    // Set for each group, whatever the texture engine chose for this renderer at start-up.
    GLTextureEngine& textures = *application->GL->TextureEngine;
    textures.UseCompression = textures.CompressionSupported && !plainTextures;
    textures.UseAnisotropy = textures.AnisotropySupported && !plainTextures;
    std::printf("%s\n", plainTextures ? "plain textures (chosen on a software rasteriser)"
                                      : "compressed textures, anisotropic filtering (chosen on graphics hardware)");
    MeasureScene(*application);
  }
  application->GL->DeleteAllRenderingContexts();
  platform::DestroyGLWindow(window);
  delete application;
  delete engine;
  return 0;
}
