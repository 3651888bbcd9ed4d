// Fuzz target: any bytes as the sound list sounds\sounds.txt. The listed sounds do not exist, so every
// entry is reported and skipped or kept unloaded; the list itself must never crash the reader.
#include "engine/sound/sound_main.h"
#include "tests/fuzz/engine/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Engine();
  fuzz::WriteInput("sounds/sounds.txt", data, size);
  KEXSound sound(nullptr);
  sound.LoadList("sounds\\sounds");
  fuzz::Check(sound.LastSample() < static_cast<int32_t>(size));
  return 0;
}
