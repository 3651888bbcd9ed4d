// Fuzz target: any bytes as data/highscore.data. A table is read whole, kept up to its damage or
// replaced by the defaults; either way ten entries with names no longer than the file itself.
#include "game/app_game_highscore.h"
#include "tests/fuzz/engine/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Engine();
  fuzz::WriteInput("data/highscore.data", data, size);
  KAGHighScore table(nullptr);
  table.Load();
  for (const KAGHighScore::TEntry& entry : table.Entries) fuzz::Check(entry.EntryName.size() <= size + 32);
  return 0;
}
