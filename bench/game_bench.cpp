// Plays a busy board headless for a minute of game time (crystals sprouting from four wall crystals,
// three power-ups, sparks, flowers, shards and power-up bursts) and prints what one frame's update
// costs and how that grows with the number of entities and particles on the board, and what it
// allocates per frame beside the objects it creates (sparks, shards, trail points, entities).
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "bench/headless_app.h"
#include "bench/allocation_counter.h"
#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/core/kex_timer.h"
#include "engine/math/math_random.h"
#include "engine/services/file_file.h"
#include "engine/sound/sound_main.h"
#include "game/app_entity_crystal.h"
#include "game/app_game_main.h"
#include "game/app_particle_main.h"

namespace {

constexpr float kFrame = 0.01f;
constexpr int kFramesPerWindow = 500;  // five seconds of game time
constexpr int kWindows = 12;

struct TWindow {
  float Seconds;
  int Entities, Emitters, Parts;
  double MicrosPerFrame;
  double AllocationsPerFrame;
  double ObjectsPerFrame;
};

int PartCount(const KAGame& game) {
  int parts = 0;
  for (int32_t i = 0; i <= game.LastParticle(); ++i) parts += game.ParticleAt(i)->LastPart() + 1;
  return parts;
}

void PlantWallCrystals(KAGame& game) {
  for (vec2 at : {vec2{-120, -110}, vec2{120, -110}, vec2{-120, 110}, vec2{120, 110}}) {
    auto* crystal = static_cast<KAECrystal*>(game.CreateEntity(kEntityCrystal));
    crystal->SetPosition(at);
    crystal->StartGrowth(4.0f, 15.0f, 5.0f);
  }
}

}  // namespace

int main() {
  const karom_bench::THeadlessApp headless("karom-game-bench");
  KEXEngine* engine = headless.Engine;
  KEXApp* application = headless.Application;
  KAGame& game = *application->Game;
  KMRandom::SetSeed(4242);
  engine->Timer->SetFrameTime(kFrame);

  game.NewGame();
  PlantWallCrystals(game);
  for (int i = 0; i < 3; ++i) game.CreateEntity(kEntityPowerUp);
  game.FlowerTime = 7.0f;

  bench::AllocationTraceFromEnvironment();
  std::vector<TWindow> windows;
  for (int window = 0; window < kWindows; ++window) {
    if (window == 6) game.FlowerTime = 7.0f;  // a second stretch of Flower Power
    double total = 0.0;
    int64_t objects = 0;
    const int64_t allocations = bench::Allocations();
    for (int frame = 0; frame < kFramesPerWindow; ++frame) {
      const int32_t firstID = bench::NextObjectID<KEXObject>();
      const auto start = std::chrono::steady_clock::now();
      bench::CountAllocations(true);
      game.UpdateFrame();
      bench::CountAllocations(false);
      total += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
      objects += bench::NextObjectID<KEXObject>() - firstID - 1;
    }
    windows.push_back({(window + 1) * kFramesPerWindow * kFrame, game.LastEntity() + 1, game.LastParticle() + 1,
                       PartCount(game), total / kFramesPerWindow,
                       static_cast<double>(bench::Allocations() - allocations) / kFramesPerWindow,
                       static_cast<double>(objects) / kFramesPerWindow});
  }

  std::printf("game update, %.0f ms frames, %d frames per row\n", kFrame * 1000.0f, kFramesPerWindow);
  std::printf("%8s %9s %9s %7s %14s %12s %12s\n", "time s", "entities", "emitters", "parts", "us per frame",
              "allocations", "of objects");
  for (const TWindow& w : windows) {
    std::printf("%8.0f %9d %9d %7d %14.1f %12.2f %12.2f\n", w.Seconds, w.Entities, w.Emitters, w.Parts,
                w.MicrosPerFrame, w.AllocationsPerFrame, w.ObjectsPerFrame);
  }
  // Least-squares slope of the cost over the number of entities.
  double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (const TWindow& w : windows) {
    n += 1;
    sx += w.Entities;
    sy += w.MicrosPerFrame;
    sxx += static_cast<double>(w.Entities) * w.Entities;
    sxy += w.Entities * w.MicrosPerFrame;
  }
  const double denominator = n * sxx - sx * sx;
  if (denominator != 0.0) {
    std::printf("cost grows by %.2f us per frame for each further entity on the board\n",
                (n * sxy - sx * sy) / denominator);
  }

  return 0;
}
