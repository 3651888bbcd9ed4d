// Fuzz target: any bytes as karom.ini. Every value either comes from the file or keeps its default;
// nothing may crash, hang or read out of bounds.
#include "app/app_ini.h"
#include "tests/fuzz/engine/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Engine();
  fuzz::WriteInput("karom.ini", data, size);
  KAIni settings(nullptr);
  settings.LoadDefault();
  fuzz::Check(settings.Player1.Name.size() <= 4096 && settings.Player2.Name.size() <= 4096);
  fuzz::Check(ka::match::IsScoreLimitChoice(settings.Match.ScoreLimit));  // never outside the choices
  return 0;
}
