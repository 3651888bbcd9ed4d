// Starts the game as the program does ("-action", in a window, vertical sync off) once for each window
// size (640 x 480, 1280 x 720 and 1920 x 1080; the picture letterboxed into the window), each in a process
// of its own, and prints for each:
//  - start-up: time from launch to the first presented frame;
//  - steady play (at 640 x 480 only): allocations per frame of the whole frame loop, apart from the
//    objects the game creates (sparks, shards, trail points, entities);
//  - the main menu's frames per second, and the processor time of the still main menu paced at 60 frames
//    a second (as the game shows it without vertical sync) in per cent of one core;
//  - the busiest play frame (80 background sprites, six blur ghosts, the mosaic pass, twenty crystals,
//    hundreds of sparks, the score line and the tint) in frames per second, beside an empty
//    clear-and-swap loop and a naive direct-GL replay of the same frame's work (with frame copies as
//    large as the picture's next powers of two), measured in alternating rounds;
//  - the peak resident memory of the game (before the replay makes its own frame copies);
// and at the end a table of the three sizes. "render_bench WxH" measures one size only.
// KAROM_LAUNCH_NS (wall-clock nanoseconds, set by scripts/bench.sh right before the launch) marks the
// launch; without it start-up is timed from the entry of main. KAROM_BENCH_QUICK=1 measures briefly.
// KAROM_BENCH_TRACE=N prints the call stacks
// of the first N allocations in steady play.
#include <GL/gl.h>
#include <GL/glext.h>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_ini.h"
#include "bench/allocation_counter.h"
#include "app/app_main.h"
#include "engine/core/kex_framepacer.h"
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
#include "platform/platform_usage.h"
#include "platform/platform_window.h"
#include "tests/support/busiest_frame.h"

namespace {

using Clock = std::chrono::steady_clock;
int windowWidth = 640;
int windowHeight = 480;
constexpr float kFixedFrame = 0.01f;
// KAROM_BENCH_QUICK=1: one round of three slices, no steady play, for a quick look while working.
const bool kQuick = std::getenv("KAROM_BENCH_QUICK") != nullptr;
const int kRounds = kQuick ? 1 : 3;
// The three kinds of frame take turns in short slices, so that a change in the load of a shared
// machine hits all three alike.
const int kSlicesPerRound = kQuick ? 3 : 8;
constexpr double kSliceSeconds = 0.5;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// The wall clock, which the launching process and this one share.
int64_t WallNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The shipped folders linked into the bench's run folder: by a link to the folder where the system
// allows one, else file by file (hard links, or copies on a file system without them).
void LinkFolder(const std::filesystem::path& shipped, const std::filesystem::path& link) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::create_directory_symlink(shipped, link, error);
  if (!error) return;
  fs::create_directories(link);
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(shipped)) {
    const fs::path target = link / fs::relative(entry.path(), shipped);
    if (entry.is_directory()) {
      fs::create_directories(target);
      continue;
    }
    fs::create_hard_link(entry.path(), target, error);
    if (error) fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
  }
}

// A run folder of its own: the game's data linked in, settings with vertical sync off, and a fresh
// data folder, so the log and the high-score table never land in the real run folder.
std::filesystem::path MakeRunFolder(const std::filesystem::path& shipped) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("karom-render-bench-" + std::to_string(platform::ProcessId()));
  fs::create_directories(folder / "data");
  for (const fs::directory_entry& entry : fs::directory_iterator(shipped)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory() && name != "data") LinkFolder(entry.path(), folder / name);
  }
  std::ifstream in(shipped / "karom.ini");
  std::ofstream out(folder / "karom.ini");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VSync=", 0) == 0) line = "VSync=0";
    if (line.rfind("Fullscreen=", 0) == 0) line = "Fullscreen=0";
    if (line.rfind("Width=", 0) == 0) line = "Width=" + std::to_string(windowWidth);
    if (line.rfind("Height=", 0) == 0) line = "Height=" + std::to_string(windowHeight);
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

// The busiest play frame: the board stands still (no game update) while the renderer draws it.
void SetUpBusiestFrame(KEXApp& application) {
  karom_test::SetUpBusiestFrame(*application.Game);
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

void Texture(GLuint name) {
  if (name == 0) {
    glDisable(GL_TEXTURE_2D);
    return;
  }
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, name);
}

void Texture(const KRTexture* texture) { Texture(texture != nullptr ? texture->BoundName : 0); }

// A frame copy of the replay's own: as large as the picture's next powers of two, as the engine made
// its copies before it drew them at the picture's size.
struct TFrameCopy {
  GLuint Name = 0;
  int Width = 0;
  int Height = 0;
};

TFrameCopy MakeFrameCopy(const TPictureRect& picture) {
  TFrameCopy copy{0, GLTextureEngine::NextPowerOfTwo(picture.Width), GLTextureEngine::NextPowerOfTwo(picture.Height)};
  glGenTextures(1, &copy.Name);
  glBindTexture(GL_TEXTURE_2D, copy.Name);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, copy.Width, copy.Height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return copy;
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
    picture_ = application.GL->DisplayControl.Picture();
    frame_ = MakeFrameCopy(picture_);
    for (TFrameCopy& ghost : ghosts_) ghost = MakeFrameCopy(picture_);
  }
  ~DirectReplay() {
    glDeleteTextures(1, &frame_.Name);
    for (TFrameCopy& ghost : ghosts_) glDeleteTextures(1, &ghost.Name);
  }

  void Frame() {
    ResetUnits();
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

  // Texturing on unit 0 only, whatever the engine's frame left behind.
  void ResetUnits() {
    GLTextureEngine& textures = *app_.GL->TextureEngine;
    if (textures.glActiveTextureARB != nullptr) {
      for (int unit = textures.LastUnit; unit > 0; --unit) {
        textures.glActiveTextureARB(GL_TEXTURE0_ARB + unit);
        glDisable(GL_TEXTURE_2D);
      }
      textures.glActiveTextureARB(GL_TEXTURE0_ARB);
    }
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
    glDisable(GL_VERTEX_PROGRAM_ARB);
  }

  // The picture rectangle of the window into the copy.
  void CopyFrame(const TFrameCopy& target) {
    Texture(target.Name);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture_.Left, picture_.Top, std::min(target.Width, picture_.Width),
                        std::min(target.Height, picture_.Height));
  }

  float CopyScaleX(const TFrameCopy& copy) const { return static_cast<float>(picture_.Width) / copy.Width; }
  float CopyScaleY(const TFrameCopy& copy) const { return static_cast<float>(picture_.Height) / copy.Height; }

  void Mosaic() {
    const TFrameCopy& frame = frame_;
    const KRShader* pixel = scene_.PostProcess->Pixel;
    CopyFrame(frame);
    glEnable(GL_FRAGMENT_PROGRAM_ARB);
    BindProgram(GL_FRAGMENT_PROGRAM_ARB, pixel->ProgramName);
    EnvParameter(GL_FRAGMENT_PROGRAM_ARB, 0, app_.Game->MosaicTime, 0, 0, 1);
    EnvParameter(GL_FRAGMENT_PROGRAM_ARB, 1, 100.0f, 0.01f, 0, 1);
    BlendFor(2);
    glColor4f(1, 1, 1, 1);
    ScreenQuad(0, 480, 640, 0, CopyScaleX(frame), CopyScaleY(frame));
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
    constexpr int kSlots = KAGLSBlur::kSlots;
    clock_ += kFixedFrame;
    if (clock_ >= KAGLSBlur::kCaptureInterval) {
      clock_ -= KAGLSBlur::kCaptureInterval;
      slot_ = (slot_ + 1) % kSlots;
      CopyFrame(ghosts_[slot_]);
    }
    BlendFor(1);
    float margin = 40.0f;
    float sum = 0.0f;
    for (int age = 5; age >= 0; --age) {
      const TFrameCopy& frame = ghosts_[((slot_ - age) % kSlots + kSlots) % kSlots];
      sum += 0.02f;
      Texture(frame.Name);
      glColor4f(1, 1, 1, sum);
      ScreenQuad(-margin, 480 + margin, 640 + margin, -margin, CopyScaleX(frame), CopyScaleY(frame));
      margin -= 4.0f;
    }
  }

  KEXApp& app_;
  KAGLScene& scene_;
  std::vector<KAGLSBMonkey> sprites_;
  KRFont* font_ = nullptr;
  std::vector<std::string> hud_;
  TPictureRect picture_;
  TFrameCopy frame_;
  std::array<TFrameCopy, KAGLSBlur::kSlots> ghosts_{};
  float clock_ = 0.0f;
  int slot_ = 0;
};

// Frames and seconds of one kind of frame.
// Frames, seconds and the processor time of all the program's threads (the GL driver draws on threads
// of its own): the processor time per frame changes less than the rate when other programs share the
// machine.
struct TRate {
  int Frames = 0;
  double Seconds = 0.0;
  double CpuSeconds = 0.0;
  double PerSecond() const { return Seconds > 0.0 ? Frames / Seconds : 0.0; }
  double CpuMsPerFrame() const { return Frames > 0 ? 1000.0 * CpuSeconds / Frames : 0.0; }
};

// Runs one kind of frame for a slice of time and adds it to its tally.
template <class F>
void RunSlice(TRate& rate, F&& frame) {
  glFinish();
  const Clock::time_point start = Clock::now();
  const double cpuStart = platform::ProcessorSeconds();
  do {
    frame();
    ++rate.Frames;
  } while (Seconds(start) < kSliceSeconds);
  glFinish();
  rate.Seconds += Seconds(start);
  rate.CpuSeconds += platform::ProcessorSeconds() - cpuStart;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}


// The main menu as a player sees it, the game's update included, at a fixed frame time: the median
// frames per second and processor time per frame of the rounds.
struct TMenuRate {
  double Fps = 0.0;
  double CpuMs = 0.0;
};

TMenuRate MeasureMenu(KEXApp& application) {
  KAGame& game = *application.Game;
  game.SetState(kStateMainMenu);
  kex()->Timer->SetFrameTime(kFixedFrame);
  const auto frame = [&] {
    game.UpdateFrame();
    application.GL->Render();
  };
  TRate warmUp;
  RunSlice(warmUp, frame);
  std::vector<double> rates, cpu;
  for (int round = 0; round < kRounds; ++round) {
    TRate rate;
    for (int slice = 0; slice < 3; ++slice) RunSlice(rate, frame);
    rates.push_back(rate.PerSecond());
    cpu.push_back(rate.CpuMsPerFrame());
  }
  return {Median(rates), Median(cpu)};
}

// The still main menu paced at 60 frames a second, as the game shows it where the driver offers no vertical
// sync: the processor time of the whole process (the rasteriser's threads included) in per cent of one
// core, and the frames per second reached (below 60 the machine starved it, and the share says little),
// the median of the rounds.
struct TPacedMenu {
  double CorePercent = 0.0;
  double Fps = 0.0;
};

TPacedMenu MeasurePacedMenu(KEXApp& application) {
  constexpr double kPacedSeconds = 3.0;
  KAGame& game = *application.Game;
  game.SetState(kStateMainMenu);
  kex()->Timer->SetFrameTime(kFixedFrame);
  KEXFramePacer pacer;
  std::vector<double> shares, rates;
  for (int round = 0; round < kRounds; ++round) {
    glFinish();
    const Clock::time_point start = Clock::now();
    const double cpuStart = platform::ProcessorSeconds();
    int frames = 0;
    do {
      game.UpdateFrame();
      application.GL->Render();
      pacer.WaitForNextFrame(1.0 / 60.0);
      ++frames;
    } while (Seconds(start) < kPacedSeconds);
    glFinish();
    shares.push_back(100.0 * (platform::ProcessorSeconds() - cpuStart) / Seconds(start));
    rates.push_back(frames / Seconds(start));
  }
  return {Median(shares), Median(rates)};
}

// One window size in this process: everything the header lists.
void MeasureSize(const std::filesystem::path& shipped, const Clock::time_point entered, int64_t launchNs) {
  const std::filesystem::path folder = MakeRunFolder(shipped);
  const char* arguments[] = {"render_bench", "-action"};
  platform::SetCommandLine(2, arguments);
  std::string error;
  if (!platform::InitWindowing(error)) {
    std::printf("render bench: no display (%s); nothing measured\n", error.c_str());
    std::filesystem::remove_all(folder);
    return;
  }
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
    const double startUpSeconds =
        launchNs > 0 ? static_cast<double>(WallNanoseconds() - launchNs) * 1e-9 : Seconds(entered);
    const TDisplayState display = application->GL->DisplayControl.State();
    std::printf("window %dx%d: drawable %dx%d, picture %dx%d at (%d, %d)\n", windowWidth, windowHeight,
                display.DrawableWidth, display.DrawableHeight, display.Picture.Width, display.Picture.Height,
                display.Picture.Left, display.Picture.Top);
    if (display.DrawableWidth != windowWidth || display.DrawableHeight != windowHeight) {
      std::printf("render bench: the screen has no room for a %dx%d window; measured at the size it got\n",
                  windowWidth, windowHeight);
    }
    std::printf("start-up: %.0f ms from %s to the first presented frame\n", startUpSeconds * 1000.0,
                launchNs > 0 ? "launch" : "entering main");
    const GLTextureEngine& textures = *application->GL->TextureEngine;
    std::printf("renderer: %s; textures %s, anisotropic filtering %s\n",
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                textures.UseCompression ? "compressed" : "uncompressed", textures.UseAnisotropy ? "on" : "off");
    if (application->Scene == nullptr) {
      std::printf("render bench: the game draws no scene here; nothing more measured\n");
    } else {
      if (windowWidth == 640 && windowHeight == 480 && !kQuick) {
        const TSteadyPlay play = MeasureSteadyPlay(*application, 2.0, 10.0);
        std::printf("steady play (computer against computer, %d frames), allocations per frame: %.2f by the "
                    "game and engine, of which %.2f are objects the game creates and %.2f others; %.2f inside "
                    "the GL driver and other libraries\n",
                    play.Frames, play.Allocations, play.Objects, play.Allocations - play.Objects,
                    play.LibraryAllocations);
      }
      const TMenuRate menu = MeasureMenu(*application);
      const double menuFps = menu.Fps;
      std::printf("main menu: %.1f fps, %.1f ms of processor time per frame (median of %d rounds)\n", menuFps,
                  menu.CpuMs, kRounds);
      const TPacedMenu paced = MeasurePacedMenu(*application);
      const double pacedMenu = paced.CorePercent;
      std::printf("still main menu paced at 60 fps: %.1f %% of a core at %.1f fps (median of %d rounds)\n",
                  pacedMenu, paced.Fps, kRounds);

      SetUpBusiestFrame(*application);
      // The game's own frames first, so that the peak memory is the game's, before the replay makes
      // its frame copies.
      TRate warmUp;
      RunSlice(warmUp, [&] { EngineFrame(*application); });
      const double peakMiB = static_cast<double>(platform::PeakResidentBytes()) / (1024.0 * 1024.0);
      DirectReplay replay(*application);
      std::printf("busiest play frame, vertical sync off: %d entities, %d emitters, %d sparks and shards\n",
                  application->Game->LastEntity() + 1, application->Game->LastParticle() + 1,
                  karom_test::SparkCount(*application->Game));
      std::vector<double> clearSwap, direct, game, directCpu, gameCpu;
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
        directCpu.push_back(directRate.CpuMsPerFrame());
        gameCpu.push_back(gameRate.CpuMsPerFrame());
        std::printf("  round %d: clear+swap %7.1f fps   direct GL %7.1f fps (%5.1f ms of processor time)   game %7.1f fps "
                    "(%5.1f ms)\n",
                    round + 1, clearSwap.back(), direct.back(), directCpu.back(), game.back(), gameCpu.back());
      }
      const double directFps = Median(direct);
      const double gameFps = Median(game);
      std::printf("median: clear+swap %.1f fps, direct GL %.1f fps, game %.1f fps = %.2f x direct GL; processor time "
                  "per frame %.1f ms and %.1f ms = %.2f x less\n",
                  Median(clearSwap), directFps, gameFps, gameFps / directFps, Median(directCpu), Median(gameCpu),
                  Median(directCpu) / Median(gameCpu));
      std::printf("peak resident memory of the game: %.1f MiB\n", peakMiB);
      std::printf("result %dx%d %dx%d %.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f\n", windowWidth, windowHeight,
                  display.Picture.Width, display.Picture.Height, directFps, gameFps, menuFps, peakMiB,
                  startUpSeconds * 1000.0, Median(directCpu), Median(gameCpu), pacedMenu);
    }
    delete application;
    delete engine;
  }
  platform::ShutDownWindowing();
  std::filesystem::remove_all(folder);
}

// Runs this program once per window size and prints their figures side by side.
void MeasureAllSizes(const std::filesystem::path& self) {
  const char* sizes[] = {"640x480", "1280x720", "1920x1080"};
  std::vector<std::string> results;
  for (const char* size : sizes) {
    std::printf("-- window %s\n", size);
    std::fflush(stdout);
    const std::string command = "\"" + self.string() + "\" " + size;
    platform::SetEnvironment("KAROM_LAUNCH_NS", std::to_string(WallNanoseconds()));
    const int status = platform::RunReadingLines(command, [&](const std::string& line) {
      std::printf("%s\n", line.c_str());
      std::fflush(stdout);
      if (line.rfind("result ", 0) == 0) results.push_back(line.substr(7));
    });
    if (status != 0) std::printf("render bench: the run at %s failed\n", size);
  }
  std::printf("\n%-10s %-10s %10s %9s %8s %13s %9s %9s %11s %9s %9s\n", "window", "picture", "direct fps", "game fps",
              "game/dir", "cpu ms d/g", "cpu d/g", "menu fps", "menu@60 %", "peak MiB", "start ms");
  for (const std::string& result : results) {
    char window[32] = {}, picture[32] = {};
    double direct = 0, game = 0, menu = 0, peak = 0, start = 0, directCpu = 0, gameCpu = 0, pacedMenu = 0;
    if (std::sscanf(result.c_str(), "%31s %31s %lf %lf %lf %lf %lf %lf %lf %lf", window, picture, &direct, &game,
                    &menu, &peak, &start, &directCpu, &gameCpu, &pacedMenu) != 10) {
      continue;
    }
    std::printf("%-10s %-10s %10.1f %9.1f %7.2fx %6.1f/%6.1f %8.2fx %9.1f %11.1f %9.1f %9.0f\n", window, picture, direct,
                game, direct > 0 ? game / direct : 0.0, directCpu, gameCpu, gameCpu > 0 ? directCpu / gameCpu : 0.0,
                menu, pacedMenu, peak, start);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const Clock::time_point entered = Clock::now();
  const char* launch = std::getenv("KAROM_LAUNCH_NS");
  const int64_t launchNs = launch != nullptr ? std::atoll(launch) : 0;
  platform::SetEnvironment("KAROM_NO_DIALOGS", "1");
  if (std::getenv("SDL_AUDIODRIVER") == nullptr) platform::SetEnvironment("SDL_AUDIODRIVER", "dummy");
  const std::filesystem::path self = platform::ExecutablePath();
  if (argc < 2) {
    MeasureAllSizes(self);
    return 0;
  }
  if (std::sscanf(argv[1], "%dx%d", &windowWidth, &windowHeight) != 2 || windowWidth < 1 || windowHeight < 1) {
    std::printf("render bench: a window size is written WxH, as 1920x1080; nothing measured\n");
    return 0;
  }
  MeasureSize(self.parent_path(), entered, launchNs);
  return 0;
}
