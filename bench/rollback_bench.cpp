// What a rollback of online play costs: a busy match of fixed steps (crystals sprouting from four
// wall crystals, three power-ups, Flower Power) is played for a minute with the other side's inputs
// arriving 8 steps late and differing from their prediction every 8 steps, so that every eighth step
// rolls back 8 steps and simulates them again. Prints per five seconds the entities on the board, the
// size of a saved state, the cost of saving and loading one, the cost of one rollback of 8 steps (the
// most a frame does under a 100 ms round trip) and what a rollback allocates.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "app/app_main.h"
#include "bench/headless_app.h"
#include "bench/allocation_counter.h"
#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/math/math_random.h"
#include "engine/services/file_file.h"
#include "engine/sound/sound_main.h"
#include "game/app_entity_crystal.h"
#include "game/app_game_main.h"
#include "game/app_game_rollback.h"
#include "game/app_game_state.h"

namespace {

constexpr int32_t kLate = 8;             // steps
constexpr int32_t kStepsPerWindow = 500;  // five seconds
constexpr int32_t kWindows = 12;

using Clock = std::chrono::steady_clock;
double MicrosSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

void PlantWallCrystals(KAGame& game) {
  for (vec2 at : {vec2{-120, -110}, vec2{120, -110}, vec2{-120, 110}, vec2{120, 110}}) {
    auto* crystal = static_cast<KAECrystal*>(game.CreateEntity(kEntityCrystal));
    crystal->SetPosition(at);
    crystal->StartGrowth(4.0f, 15.0f, 5.0f);
  }
}

// The other side's drive: a new value every eighth step, so that each late input differs.
int8_t RemoteDrive(int32_t step) { return static_cast<int8_t>((step / kLate) % 2 == 0 ? 90 : -90); }

}  // namespace

int main() {
  const karom_bench::THeadlessApp headless("karom-rollback-bench");
  KEXApp* application = headless.Application;
  KAGame& game = *application->Game;

  game.NewSteppedGame(4242);
  PlantWallCrystals(game);
  for (int i = 0; i < 3; ++i) game.CreateEntity(kEntityPowerUp);
  game.FlowerTime = 7.0f;

  KAGRollback rollback(game, 1);
  rollback.Begin(0);
  std::printf("rollback of %d steps every %d steps, %d steps per row\n", kLate, kLate, kStepsPerWindow);
  std::printf("%8s %9s %12s %10s %10s %16s %16s %12s\n", "time s", "entities", "state bytes", "save us", "load us",
              "rollback us", "most rollback us", "allocations");
  double worst = 0.0;
  for (int32_t window = 0; window < kWindows; ++window) {
    double rollbacks = 0.0, most = 0.0, saves = 0.0, loads = 0.0;
    int32_t count = 0;
    int64_t allocations = 0;
    for (int32_t i = 0; i < kStepsPerWindow; ++i) {
      const int32_t step = rollback.NextStep();
      rollback.SetLocalInput(step, static_cast<int8_t>(step % 300 < 150 ? 60 : -60));
      if (step >= kLate) {
        // The input of step - kLate arrives now; its prediction (the drive before it) was wrong
        // whenever a new value began.
        rollback.AddRemoteInput(step - kLate, RemoteDrive(step - kLate));
        const int64_t before = bench::Allocations();
        bench::CountAllocations(true);
        const auto start = Clock::now();
        rollback.Settle();
        const double micros = MicrosSince(start);
        bench::CountAllocations(false);
        if (rollback.LastResimulated() > 0 && micros > 0.0) {
          allocations += bench::Allocations() - before;
          rollbacks += micros;
          most = std::max(most, micros);
          ++count;
        }
      }
      rollback.Advance();
    }
    KAGStateBuffer state;
    auto start = Clock::now();
    for (int i = 0; i < 100; ++i) SaveGameState(game, state);
    saves = MicrosSince(start) / 100;
    KAGStateBuffer copy;
    copy.Assign(state.Data(), state.Size());
    start = Clock::now();
    for (int i = 0; i < 100; ++i) LoadGameState(game, copy);
    loads = MicrosSince(start) / 100;
    worst = std::max(worst, most);
    std::printf("%8.0f %9d %12zu %10.1f %10.1f %16.1f %16.1f %12.2f\n",
                (window + 1) * kStepsPerWindow * kStepSeconds, game.LastEntity() + 1, state.Size(), saves, loads,
                count ? rollbacks / count : 0.0, most, count ? static_cast<double>(allocations) / count : 0.0);
  }
  std::printf("most re-simulated at once: %d steps; the slowest rollback took %.2f ms\n", rollback.MostResimulated(),
              worst / 1000.0);

  return 0;
}
