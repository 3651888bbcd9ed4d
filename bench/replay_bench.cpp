// What recording costs: a ten-minute local match of the computer against itself is played headless at
// 60 and at 144 frames a second with its recording written to a scratch replays folder; then the
// recorder is fed the same steps again alone, timed per frame (the frame that writes a chunk apart),
// with its allocations counted. Prints the replay's size, the recording's time per frame (average,
// the chunk frames' average and the slowest), allocations per frame, the time of finishing the file,
// and how long the replay takes to check (read, play, compare).
//
//   replay_bench [MINUTES]       (default 10)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/allocation_counter.h"
#include "engine/core/kex_main.h"
#include "engine/core/kex_timer.h"
#include "engine/math/math_random.h"
#include "game/app_game_main.h"
#include "game/app_game_replay.h"
#include "game/app_game_replay_recorder.h"
#include "game/app_game_replay_verify.h"

namespace {

using Clock = std::chrono::steady_clock;

double Microseconds(Clock::duration duration) { return std::chrono::duration<double, std::micro>(duration).count(); }

struct TRun {
  std::string Path;
  size_t Steps = 0;
};

TRun PlayMatch(const std::string& folder, float hertz, double seconds) {
  KAGame game(nullptr);
  game.SetReplayFolder(folder);
  KMRandom::SetSeed(4711);
  game.NewGame();
  std::mt19937 jitter(1);
  KEXTimer& timer = *kex()->Timer;
  for (double played = 0.0; played < seconds;) {
    const float raw = (1.0f / hertz) * (0.95f + 0.1f * static_cast<float>(jitter() % 100) / 100.0f);
    timer.SetFrameTime(raw * timer.TimeScale);
    game.UpdateFrame();
    played += raw;
  }
  const size_t steps = game.Recorder().Replay().Steps.size();
  game.EndMatch();
  return {game.LastReplay(), steps};
}

void MeasureRecorder(const KAGReplay& replay, const std::string& folder) {
  KAGReplayRecorder recorder;
  recorder.SetFolder(folder);
  std::vector<double> frames;
  frames.reserve(replay.Steps.size());
  int64_t allocations = 0;
  recorder.Begin(replay);
  for (const KAGReplayStep& step : replay.Steps) {
    const int64_t before = bench::Allocations();
    const auto start = Clock::now();
    bench::CountAllocations(true);
    recorder.AddStep(step);
    bench::CountAllocations(false);
    frames.push_back(Microseconds(Clock::now() - start));
    allocations += bench::Allocations() - before;
  }
  const auto finishing = Clock::now();
  recorder.Finish(replay.Names, 0, 0, 0, 0);
  const double finish = Microseconds(Clock::now() - finishing);
  std::vector<double> sorted = frames;
  std::sort(sorted.begin(), sorted.end());
  double total = 0.0;
  for (double frame : frames) total += frame;
  // The frames that wrote a chunk: one per five seconds of match, the slowest of their stretch.
  const size_t chunks = static_cast<size_t>(replay.Seconds() / KAGReplayRecorder::kChunkSeconds);
  double chunkTotal = 0.0;
  for (size_t i = 0; i < chunks && i < sorted.size(); ++i) chunkTotal += sorted[sorted.size() - 1 - i];
  const size_t others = sorted.size() - std::min(chunks, sorted.size());
  double otherTotal = 0.0;
  for (size_t i = 0; i < others; ++i) otherTotal += sorted[i];
  std::printf("  recording per frame: %.3f us on average (%.3f us without the chunk frames); %zu chunk frames "
              "%.0f us on average, the slowest %.0f us; %.4f allocations per frame (%lld in all)\n",
              total / static_cast<double>(frames.size()), others ? otherTotal / static_cast<double>(others) : 0.0,
              chunks, chunks ? chunkTotal / static_cast<double>(chunks) : 0.0, sorted.back(),
              static_cast<double>(allocations) / static_cast<double>(frames.size()), static_cast<long long>(allocations));
  std::printf("  finishing the replay at the match's end (flush to the disk, rename, pruning the folder): %.1f ms\n",
              finish / 1000.0);
}

}  // namespace

int main(int argc, char** argv) {
  const double minutes = argc > 1 ? std::atof(argv[1]) : 10.0;
  auto* engine = new KEXEngine();
  engine->ShowErrorDialogs = false;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("karom-replay-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  for (const float hertz : {60.0f, 144.0f}) {
    const TRun run = PlayMatch(folder.string() + "/", hertz, minutes * 60.0);
    if (run.Path.empty()) {
      std::printf("%.0f Hz: no replay was kept\n", hertz);
      continue;
    }
    std::printf("%.0f frames a second, %.0f minutes: %zu steps, replay %ju bytes (%.1f bytes a step)\n", hertz,
                minutes, run.Steps, static_cast<uintmax_t>(std::filesystem::file_size(run.Path)),
                static_cast<double>(std::filesystem::file_size(run.Path)) / static_cast<double>(run.Steps));
    KAGReplay replay;
    ReadReplayFile(run.Path, replay);
    MeasureRecorder(replay, (folder / "again").string() + "/");
    std::printf("  ");
    std::fflush(stdout);
    VerifyReplay(run.Path, stdout, stderr);
  }
  std::filesystem::remove_all(folder);
  delete engine;
  return 0;
}
