// Starts the game as the program does ("-action", 640 x 480 in a window, vertical sync off) and prints:
//  - start-up: time from launch to the first presented frame, and the peak resident memory;
//  - steady play: allocations per frame of the whole frame loop, apart from the objects the game
//    creates (sparks, shards, trail points, entities);
//  - the busiest play frame (80 background sprites, six blur ghosts, the mosaic pass, twenty crystals,
//    hundreds of sparks, the score line and the tint) in frames per second, beside an empty
//    clear-and-swap loop and a direct-GL replay of the same frame's work, measured in alternating rounds.
// KAROM_LAUNCH_NS (wall-clock nanoseconds, set by scripts/bench.sh right before the launch) marks the
// launch; without it start-up is timed from the entry of main. KAROM_BENCH_TRACE=N prints the call stacks
// of the first N allocations in steady play.
#include <GL/gl.h>
#include <GL/glext.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_ini.h"
#include "bench/allocation_counter.h"
#include "app/app_main.h"
#include "engine/core/kex_main.h"
#include "engine/core/kex_timer.h"
#include "engine/gl/gl_main.h"
#include "engine/gl/gl_shaderengine.h"
#include "engine/gl/gl_textureengine.h"
#include "engine/gl/resource_shader.h"
#include "engine/gl/resource_texture.h"
#include "engine/gl2d/gl_2D.h"
#include "engine/gl2d/gl_2D_font.h"
#include "engine/gl2d/resource_font.h"
#include "engine/input/input_main.h"
#include "engine/math/math_random.h"
#include "engine/services/file_file.h"
#include "engine/sound/sound_main.h"
#include "game/app_entity_crystal.h"
#include "game/app_entity_main.h"
#include "game/app_entity_trail.h"
#include "game/app_game_main.h"
#include "game/app_game_player.h"
#include "game/app_particle_main.h"
#include "game/app_particle_part.h"
#include "game/screens/app_glscene_blur.h"
#include "game/screens/app_glscene_board.h"
#include "game/screens/app_glscene_main.h"
#include "game/screens/app_glscene_postprocess.h"
#include "platform/platform_gl.h"
#include "platform/platform_process.h"
#include "platform/platform_window.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr float kFixedFrame = 0.01f;
constexpr int kCrystals = 20;
constexpr int kSparkBursts = 75;  // four sparks each
constexpr int kRounds = 3;
// The three kinds of frame take turns in short slices, so that a change in the load of a shared
// machine hits all three alike.
constexpr int kSlicesPerRound = 8;
constexpr double kSliceSeconds = 0.5;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

int64_t WallNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

long PeakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A run folder of its own: the game's data linked in, settings with vertical sync off, and a fresh
// data folder, so the log and the high-score table never land in the real run folder.
std::filesystem::path MakeRunFolder(const std::filesystem::path& shipped) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("karom-render-bench-" + std::to_string(getpid()));
  fs::create_directories(folder / "data");
  for (const fs::directory_entry& entry : fs::directory_iterator(shipped)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory() && name != "data") fs::create_directory_symlink(entry.path(), folder / name);
  }
  std::ifstream in(shipped / "karom.ini");
  std::ofstream out(folder / "karom.ini");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VSync=", 0) == 0) line = "VSync=0";
    if (line.rfind("Fullscreen=", 0) == 0) line = "Fullscreen=0";
    if (line.rfind("Width=", 0) == 0) line = "Width=" + std::to_string(kWidth);
    if (line.rfind("Height=", 0) == 0) line = "Height=" + std::to_string(kHeight);
    out << line << '\n';
  }
  return folder;
}

class BenchWindow : public PlatformWindow {
 public:
  BenchWindow() : PlatformWindow("Karom") {}
};

// One pass of the frame loop, as KEXApp::Run makes it.
void FramePass(KEXApp& application) {
  kex()->Step();
  application.Input->Poll();
  application.Game->UpdateFrame();
  application.Sound->Update();
  application.GL->Render();
}

struct TSteadyPlay {
  int Frames = 0;
  double Allocations = 0.0;
  double Objects = 0.0;
  double LibraryAllocations = 0.0;
};

// Counts allocations over whole passes of the frame loop while the computer plays both sides.
TSteadyPlay MeasureSteadyPlay(KEXApp& application, double warmUpSeconds, double seconds) {
  const Clock::time_point warmUp = Clock::now();
  while (Seconds(warmUp) < warmUpSeconds) FramePass(application);
  bench::AllocationTraceFromEnvironment();
  bench::SeparateLibraryAllocations(true);
  const int64_t before = bench::Allocations();
  const int64_t libraryBefore = bench::LibraryAllocations();
  int64_t objects = 0;
  int frames = 0;
  for (const Clock::time_point start = Clock::now(); Seconds(start) < seconds; ++frames) {
    const int32_t firstID = bench::NextObjectID<KEXObject>();
    bench::CountAllocations(true);
    FramePass(application);
    bench::CountAllocations(false);
    objects += bench::NextObjectID<KEXObject>() - firstID - 1;
  }
  bench::AllocationTrace(0);
  bench::SeparateLibraryAllocations(false);
  const int64_t allocations = bench::Allocations() - before;
  const int64_t library = bench::LibraryAllocations() - libraryBefore;
  return {frames, static_cast<double>(allocations) / frames, static_cast<double>(objects) / frames,
          static_cast<double>(library) / frames};
}

void PlantCrystals(KAGame& game) {
  int crystals = 0;
  for (int32_t i = 0; i <= game.LastEntity(); ++i) crystals += game.EntityAt(i)->Kind == kEntityCrystal ? 1 : 0;
  for (int i = 0; crystals < kCrystals; ++i, ++crystals) {
    auto* crystal = static_cast<KAECrystal*>(game.CreateEntity(kEntityCrystal));
    crystal->SetPosition({-150.0f + 75.0f * static_cast<float>(i % 5), -120.0f + 80.0f * static_cast<float>(i / 5)});
    crystal->StartGrowth(15.0f, 15.0f, 5.0f);
    crystal->Grown = true;
  }
}

int SparkCount(const KAGame& game) {
  int parts = 0;
  for (int32_t i = 0; i <= game.LastParticle(); ++i) parts += game.ParticleAt(i)->LastPart() + 1;
  return parts;
}

// The busiest play frame: the board stands still (no game update) while the renderer draws it.
void SetUpBusiestFrame(KEXApp& application) {
  KAGame& game = *application.Game;
  if (game.State != kStatePlay) game.SetState(kStatePlay);
  game.Paused = false;
  game.FlowerTime = 0.0f;
  game.SlowMotionTime = 0.0f;
  game.MosaicTime = 1000.0f;
  PlantCrystals(game);
  auto* sparks = static_cast<KAPBallSparks*>(game.CreateParticle(kParticleBallSparks));
  for (int i = 0; i < kSparkBursts; ++i) {
    sparks->Burst({KMRandom::RandomFloat(-200.0f, 200.0f), KMRandom::RandomFloat(-170.0f, 170.0f)},
                  KMRandom::RandomFloat(-300.0f, 300.0f));
  }
  kex()->Timer->SetFrameTime(kFixedFrame);
}

void EngineFrame(KEXApp& application) {
  application.Scene->Blur->SetStrength(1.0f);
  application.GL->Render();
}

void ClearSwapFrame(KEXApp& application) {
  platform::SwapGLBuffers(application.GL->GetCurrentDC());
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// ---- the same frame in plain GL ------------------------------------------------------------------

PFNGLBINDPROGRAMARBPROC BindProgram = nullptr;
PFNGLPROGRAMENVPARAMETER4FARBPROC EnvParameter = nullptr;

void BlendFor(int32_t mode) {
  switch (mode) {
    case 0:
      glDisable(GL_BLEND);
      return;
    case 1:
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      break;
    case 3:
      glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
      break;
    case 6:
      glBlendFunc(GL_ZERO, GL_SRC_COLOR);
      break;
    default:
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      break;
  }
  glEnable(GL_BLEND);
}

void UnitQuad() {
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(-1, -1);
  glTexCoord2f(1, 0);
  glVertex2f(1, -1);
  glTexCoord2f(1, 1);
  glVertex2f(1, 1);
  glTexCoord2f(0, 1);
  glVertex2f(-1, 1);
  glEnd();
}

void ScreenQuad(float x1, float y1, float x2, float y2, float su = 1.0f, float sv = 1.0f) {
  glBegin(GL_QUADS);
  glTexCoord2f(0, sv);
  glVertex2f(x1, y1);
  glTexCoord2f(su, sv);
  glVertex2f(x2, y1);
  glTexCoord2f(su, 0);
  glVertex2f(x2, y2);
  glTexCoord2f(0, 0);
  glVertex2f(x1, y2);
  glEnd();
}

void Texture(const KRTexture* texture) {
  if (texture == nullptr) {
    glDisable(GL_TEXTURE_2D);
    return;
  }
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture->BoundName);
}

class DirectReplay {
 public:
  explicit DirectReplay(KEXApp& application) : app_(application), scene_(*application.Scene) {
    sprites_ = scene_.Board->BackgroundSprites;
    font_ = application.GL->System2D->Font->FindFont("Default");
    BindProgram = application.GL->ShaderEngine->glBindProgramARB;
    EnvParameter = application.GL->ShaderEngine->glProgramEnvParameter4fARB;
    const KAGame& game = *application.Game;
    hud_ = {game.Player1->Name, std::to_string(game.Player1->Score), ":", std::to_string(game.Player2->Score),
            game.Player2->Name};
  }

  void Frame() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 640, 480, 0, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    Background();
    glPushMatrix();
    glTranslatef(320.0f, 260.0f, 0.0f);
    Entities();
    Particles();
    glPopMatrix();
    BoardFrame();
    Mosaic();
    Hud();
    const vec3& tint = app_.Ini->Color;
    BlendFor(6);
    Texture(nullptr);
    glColor4f(tint.x, tint.y, tint.z, 1.0f);
    ScreenQuad(0, 0, 640, 480);
    Blur();
    glFlush();
    platform::SwapGLBuffers(app_.GL->GetCurrentDC());
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }

 private:
  void Background() {
    BlendFor(1);
    const KRTexture* bound = nullptr;
    for (KAGLSBMonkey& sprite : sprites_) {
      if (sprite.Texture != bound) {
        Texture(sprite.Texture);
        bound = sprite.Texture;
      }
      sprite.X += sprite.VelocityX * (kFixedFrame * 4.0f);
      sprite.Y += sprite.VelocityY * (kFixedFrame * 4.0f);
      if (sprite.X > 740.0f) sprite.X = -100.0f;
      if (sprite.Y > 580.0f) sprite.Y = -100.0f;
      if (sprite.X < -100.0f) sprite.X = 740.0f;
      if (sprite.Y < -100.0f) sprite.Y = 580.0f;
      glPushMatrix();
      glTranslatef(sprite.X, sprite.Y, 0.0f);
      glScalef(0.7f * sprite.Size, 0.7f * sprite.Size, 1.0f);
      glRotatef(sprite.Angle, 0.0f, 0.0f, 1.0f);
      glColor4f(1.0f, 1.0f, 1.0f, 0.7f * sprite.Alpha);
      UnitQuad();
      glPopMatrix();
    }
    BlendFor(6);
    Texture(nullptr);
    glColor4f(0.13f, 0.13f, 0.13f, 0.13f);
    ScreenQuad(0, 0, 640, 480);
  }

  void Entities() {
    const KAGame& game = *app_.Game;
    for (int32_t i = 0; i <= game.LastEntity(); ++i) {
      const KAEntity& entity = *game.EntityAt(i);
      if (entity.Kind == kEntityTrail) {
        Trail(static_cast<const KAETrail&>(entity));
        continue;
      }
      const bool crystal = entity.Kind == kEntityCrystal;
      Texture(entity.Texture);
      BlendFor(entity.BlendMode);
      glColor4f(1.0f, 1.0f, 1.0f, entity.Alpha);
      glPushMatrix();
      glTranslatef(entity.Position.x, entity.Position.y, 0.0f);
      glRotatef(crystal ? 360.0f - entity.Rotation : entity.Rotation, 0.0f, 0.0f, 1.0f);
      const float size = crystal ? entity.Size * 1.2f : entity.Size;
      glScalef(entity.FlipX ? -size : size, entity.FlipY ? -size : size, 1.0f);
      UnitQuad();
      glPopMatrix();
    }
  }

  void Trail(const KAETrail& trail) {
    Texture(trail.Texture);
    BlendFor(1);
    glEnable(GL_STENCIL_TEST);
    glClear(GL_STENCIL_BUFFER_BIT);
    glStencilFunc(GL_EQUAL, 0, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    glBegin(GL_QUAD_STRIP);
    for (auto segment = trail.Segments.rbegin(); segment != trail.Segments.rend(); ++segment) {
      glColor4f(0.3f, 0.3f, 0.3f, segment->Life);
      glTexCoord2f(0, 1);
      glVertex2f(segment->Left.x, segment->Left.y);
      glTexCoord2f(0, 0);
      glVertex2f(segment->Right.x, segment->Right.y);
    }
    glEnd();
    glDisable(GL_STENCIL_TEST);
  }

  void Particles() {
    const KAGame& game = *app_.Game;
    for (int32_t i = 0; i <= game.LastParticle(); ++i) {
      const KAParticle& emitter = *game.ParticleAt(i);
      Texture(emitter.Texture);
      BlendFor(emitter.BlendMode);
      glPushMatrix();
      glTranslatef(emitter.Position.x, emitter.Position.y, 0.0f);
      glScalef(emitter.Scale, emitter.Scale, 1.0f);
      for (int32_t k = 0; k <= emitter.LastPart(); ++k) {
        const KAPPart& part = *emitter.PartAt(k);
        glPushMatrix();
        glTranslatef(part.Position.x, part.Position.y, 0.0f);
        glRotatef(360.0f - part.Rotation, 0.0f, 0.0f, 1.0f);
        glScalef(part.Scale, part.Scale, 1.0f);
        glColor4f(part.Color.x, part.Color.y, part.Color.z, part.Alpha);
        UnitQuad();
        glPopMatrix();
      }
      glPopMatrix();
    }
  }

  void BoardFrame() {
    BlendFor(0);
    Texture(nullptr);
    glColor4f(0, 0, 0, 1);
    ScreenQuad(0, 0, 40, 480);
    ScreenQuad(600, 0, 640, 480);
    BlendFor(2);
    Texture(scene_.Board->BoardImage);
    glColor4f(1, 1, 1, 1);
    ScreenQuad(40, -20, 600, 540);
  }

  void CopyFrame(const KRTexture* target) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, target->Name);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, target->Width, target->Height);
  }

  void Mosaic() {
    const KRTexture* frame = scene_.SceneTexture;
    const KRShader* pixel = scene_.PostProcess->Pixel;
    CopyFrame(frame);
    glEnable(GL_FRAGMENT_PROGRAM_ARB);
    BindProgram(GL_FRAGMENT_PROGRAM_ARB, pixel->ProgramName);
    EnvParameter(GL_FRAGMENT_PROGRAM_ARB, 0, app_.Game->MosaicTime, 0, 0, 1);
    EnvParameter(GL_FRAGMENT_PROGRAM_ARB, 1, 100.0f, 0.01f, 0, 1);
    BlendFor(2);
    glColor4f(1, 1, 1, 1);
    ScreenQuad(0, 480, 640, 0, 640.0f / frame->Width, 480.0f / frame->Height);
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
  }

  void Hud() {
    if (font_ == nullptr) return;
    Texture(font_->Texture);
    BlendFor(2);
    glColor4f(1, 1, 1, 1);
    const float sizes[5] = {1.3f, 1.6f, 1.6f, 1.6f, 1.3f};
    const float xs[5] = {280, 315, 320, 325, 360};
    const int alignments[5] = {1, 1, 2, 0, 0};
    for (int i = 0; i < 5; ++i) {
      float x = xs[i];
      const float width = GLFont::TextWidth(*font_, hud_[i], sizes[i]);
      if (alignments[i] == 1) x -= width;
      if (alignments[i] == 2) x -= width / 2.0f;
      const float half = 6.5f * sizes[i];
      const float cell = 1.0f / 16.0f;
      glBegin(GL_QUADS);
      for (unsigned char n : hud_[i]) {
        const float h = sizes[i] * static_cast<float>(font_->Widths[n]) * 0.25f;
        const float cx = x + h;
        const float u = static_cast<float>(n % 16) * cell;
        const float v = 1.0f - static_cast<float>(n / 16) * cell;
        glTexCoord2f(u, v);
        glVertex2f(cx - half, 30.0f - half);
        glTexCoord2f(u + cell, v);
        glVertex2f(cx + half, 30.0f - half);
        glTexCoord2f(u + cell, v - cell);
        glVertex2f(cx + half, 30.0f + half);
        glTexCoord2f(u, v - cell);
        glVertex2f(cx - half, 30.0f + half);
        x = cx + h;
      }
      glEnd();
    }
  }

  void Blur() {
    const auto& frames = scene_.Blur->Frames;
    constexpr int kSlots = KAGLSBlur::kSlots;
    clock_ += kFixedFrame;
    if (clock_ >= KAGLSBlur::kCaptureInterval) {
      clock_ -= KAGLSBlur::kCaptureInterval;
      slot_ = (slot_ + 1) % kSlots;
      CopyFrame(frames[slot_]);
    }
    BlendFor(1);
    float margin = 40.0f;
    float sum = 0.0f;
    for (int age = 5; age >= 0; --age) {
      const KRTexture* frame = frames[((slot_ - age) % kSlots + kSlots) % kSlots];
      sum += 0.02f;
      Texture(frame);
      glColor4f(1, 1, 1, sum);
      ScreenQuad(-margin, 480 + margin, 640 + margin, -margin, 640.0f / frame->Width, 480.0f / frame->Height);
      margin -= 4.0f;
    }
  }

  KEXApp& app_;
  KAGLScene& scene_;
  std::vector<KAGLSBMonkey> sprites_;
  KRFont* font_ = nullptr;
  std::vector<std::string> hud_;
  float clock_ = 0.0f;
  int slot_ = 0;
};

// Frames and seconds of one kind of frame.
struct TRate {
  int Frames = 0;
  double Seconds = 0.0;
  double PerSecond() const { return Seconds > 0.0 ? Frames / Seconds : 0.0; }
};

// Runs one kind of frame for a slice of time and adds it to its tally.
template <class F>
void RunSlice(TRate& rate, F&& frame) {
  glFinish();
  const Clock::time_point start = Clock::now();
  do {
    frame();
    ++rate.Frames;
  } while (Seconds(start) < kSliceSeconds);
  glFinish();
  rate.Seconds += Seconds(start);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  const Clock::time_point entered = Clock::now();
  const char* launch = std::getenv("KAROM_LAUNCH_NS");
  const int64_t launchNs = launch != nullptr ? std::atoll(launch) : 0;
  setenv("KAROM_NO_DIALOGS", "1", 1);
  if (std::getenv("SDL_AUDIODRIVER") == nullptr) setenv("SDL_AUDIODRIVER", "dummy", 1);

  const std::filesystem::path shipped = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  const std::filesystem::path folder = MakeRunFolder(shipped);
  const char* arguments[] = {"render_bench", "-action"};
  platform::SetCommandLine(2, arguments);
  std::string error;
  if (!platform::InitWindowing(error)) {
    std::printf("render bench: no display (%s); nothing measured\n", error.c_str());
    std::filesystem::remove_all(folder);
    return 0;
  }

  double startUpSeconds = 0.0;
  {
    BenchWindow window;
    auto* engine = new KEXEngine();
    engine->FileSystem->SetRoot(folder.string() + "/");
    auto* application = new KEXApp(&window);
    window.Show();
    engine->StartUp(&window, nullptr, nullptr);
    application->StartUp();
    kex()->Timer->Reset();
    FramePass(*application);
    glFinish();
    startUpSeconds = launchNs > 0 ? static_cast<double>(WallNanoseconds() - launchNs) * 1e-9 : Seconds(entered);
    const bool drawn = application->Scene != nullptr;

    std::printf("start-up: %.0f ms from %s to the first presented frame\n", startUpSeconds * 1000.0,
                launchNs > 0 ? "launch" : "entering main");
    const GLTextureEngine& textures = *application->GL->TextureEngine;
    std::printf("renderer: %s; textures %s, anisotropic filtering %s\n",
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                textures.UseCompression ? "compressed" : "uncompressed", textures.UseAnisotropy ? "on" : "off");
    if (!drawn) {
      std::printf("render bench: the game draws no scene here; nothing more measured\n");
    } else {
      const TSteadyPlay play = MeasureSteadyPlay(*application, 2.0, 10.0);
      std::printf("steady play (computer against computer, %d frames), allocations per frame: %.2f by the "
                  "game and engine, of which %.2f are objects the game creates and %.2f others; %.2f inside the "
                  "GL driver and other libraries\n",
                  play.Frames, play.Allocations, play.Objects, play.Allocations - play.Objects,
                  play.LibraryAllocations);

      SetUpBusiestFrame(*application);
      DirectReplay replay(*application);
      std::printf("busiest play frame at %dx%d, vertical sync off: %d entities, %d emitters, %d sparks and shards\n",
                  kWidth, kHeight, application->Game->LastEntity() + 1, application->Game->LastParticle() + 1,
                  SparkCount(*application->Game));
      std::vector<double> clearSwap, direct, game;
      for (int round = 0; round < kRounds; ++round) {
        TRate clearSwapRate, directRate, gameRate;
        for (int slice = 0; slice < kSlicesPerRound; ++slice) {
          RunSlice(clearSwapRate, [&] { ClearSwapFrame(*application); });
          RunSlice(directRate, [&] { replay.Frame(); });
          RunSlice(gameRate, [&] { EngineFrame(*application); });
        }
        clearSwap.push_back(clearSwapRate.PerSecond());
        direct.push_back(directRate.PerSecond());
        game.push_back(gameRate.PerSecond());
        std::printf("  round %d: clear+swap %7.1f fps   direct GL %7.1f fps   game %7.1f fps\n", round + 1,
                    clearSwap.back(), direct.back(), game.back());
      }
      const double directFps = Median(direct);
      const double gameFps = Median(game);
      std::printf("median: clear+swap %.1f fps, direct GL %.1f fps, game %.1f fps = %.1f %% of direct GL\n",
                  Median(clearSwap), directFps, gameFps, 100.0 * gameFps / directFps);
    }
    std::printf("peak resident memory: %.1f MiB\n", PeakResidentKiB() / 1024.0);
    delete application;
    delete engine;
  }
  platform::ShutDownWindowing();
  std::filesystem::remove_all(folder);
  return 0;
}
