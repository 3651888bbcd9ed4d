// What the replay viewer's 10 s seek back costs: a ten-minute replay of two computers is played in the
// viewer; every 30 s of match the viewer goes 10 s back (from the nearest saved state, simulating the
// steps from there again) and then 10 s forward again. Prints per point the time of both seeks, the
// states the viewer holds and their bytes.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/app_main.h"
#include "bench/headless_app.h"
#include "engine/core/kex_console.h"
#include "engine/core/kex_main.h"
#include "engine/services/file_file.h"
#include "engine/sound/sound_main.h"
#include "game/app_game_main.h"
#include "game/app_game_replay_viewer.h"
#include "tests/game/replay_files.h"

namespace {

constexpr double kMatchSeconds = 600.0;
constexpr int32_t kEvery = 30;  // seconds

using Clock = std::chrono::steady_clock;
double MillisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main() {
  const karom_bench::THeadlessApp headless("karom-replay-seek-bench");
  KEXApp* application = headless.Application;
  KAGame& game = *application->Game;

  const std::string path = (headless.Scratch / "ten-minutes.karomreplay").string();
  karom_test::WriteReplayFile(path, {.Seconds = kMatchSeconds});
  std::string error;
  if (!game.WatchReplay(path, error)) {
    std::fprintf(stderr, "replay_seek_bench: the replay cannot be played: %s\n", error.c_str());
    return 1;
  }
  KAGReplayViewer& viewer = *game.Viewer;
  std::printf("a %.0f s replay of two computers; seeks every %d s of match\n", kMatchSeconds, kEvery);
  std::printf("%8s %14s %17s %13s %12s\n", "time s", "10 s back ms", "10 s forward ms", "saved states",
              "saved KB");
  double worst = 0.0, total = 0.0;
  int32_t seeks = 0;
  for (int32_t second = kEvery; second <= static_cast<int32_t>(kMatchSeconds); second += kEvery) {
    viewer.GoToStep(second * 100 - 1);
    const Clock::time_point back = Clock::now();
    viewer.Seek(-KAGReplayViewer::kSeekSeconds);
    const double backMs = MillisSince(back);
    const Clock::time_point forward = Clock::now();
    viewer.Seek(KAGReplayViewer::kSeekSeconds);
    const double forwardMs = MillisSince(forward);
    worst = std::max(worst, backMs);
    total += backMs;
    ++seeks;
    std::printf("%8d %14.1f %17.1f %13zu %12.0f\n", second, backMs, forwardMs, viewer.SavedStates(),
                static_cast<double>(viewer.SavedBytes()) / 1024.0);
  }
  std::printf("10 s back: %.1f ms on average, %.1f ms at most\n", total / seeks, worst);
  return 0;
}
