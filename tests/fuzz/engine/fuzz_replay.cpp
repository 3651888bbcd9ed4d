// Fuzz target: any bytes as a replay file. The reader refuses what does not add up, with a reason;
// what it accepts plays (its first few hundred steps) without a fault.
#include "game/app_game_main.h"
#include "game/app_game_replay.h"
#include "game/app_game_replay_playback.h"
#include "tests/fuzz/engine/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Engine();
  KAGReplay replay;
  const KAGReplayReadResult read = ReadReplay(data, size, replay);
  fuzz::Check(read.Ok() == read.Reason.empty());
  if (!read.Ok()) return 0;
  KAGReplay listed;
  fuzz::Check(ReadReplay(data, size, listed, true).Ok());
  fuzz::Check(listed.ChunkSteps == replay.Steps.size() && replay.ChunkSteps == replay.Steps.size());
  static KAGame* game = new KAGame(nullptr);
  KAGReplayPlayback playback(*game, replay);
  std::string error;
  if (!playback.Begin(error)) return 0;
  for (int32_t step = 0; step < 300 && playback.Step(); ++step) {
  }
  playback.Checksum();
  return 0;
}
