#pragma once
// Replay files for the tests of the replays screen and the viewer: a local match of two computers
// stepped at 100 Hz, written by the game's own writer.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "game/app_game_replay.h"

namespace karom_test {

struct TReplayFile {
  double Seconds = 30.0;
  uint32_t Seed = 20261213;
  std::string Names[2] = {"Ada", "Bo"};
  int32_t Score[2] = {3, 1};
  int64_t StartTime = 1797192900;  // 2026-12-13 20:15 UTC
  std::string Version = KAROM_VERSION;
};

inline KAGReplay SyntheticReplay(const TReplayFile& file) {
  KAGReplay replay;
  replay.Version = file.Version;
  replay.Seed = file.Seed;
  replay.Names[0] = file.Names[0];
  replay.Names[1] = file.Names[1];
  replay.StartTime = file.StartTime;
  const auto steps = static_cast<size_t>(file.Seconds * 100.0 + 0.5);
  KAGReplayStep step;
  step.Ticks = ReplayTicks(0.01);
  replay.Steps.assign(steps, step);
  replay.Ended = true;
  replay.Score[0] = file.Score[0];
  replay.Score[1] = file.Score[1];
  return replay;
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteReplayFile(const std::string& path, const TReplayFile& file = {}) {
  WriteBytes(path, WriteReplay(SyntheticReplay(file)));
}

}  // namespace karom_test
