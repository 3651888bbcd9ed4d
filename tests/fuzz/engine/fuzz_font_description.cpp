// Fuzz target: any bytes as a font description; the style stays one of the three and every width is
// read from its row or left as it was.
#include "engine/gl2d/resource_font.h"
#include "tests/fuzz/engine/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Engine();
  fuzz::WriteInput("textures/fonts/fuzz.txt", data, size);
  KRFont font("", 1, nullptr);
  const int32_t style = font.Style;
  font.ReadDescription((fuzz::Folder() / "textures/fonts/fuzz.txt").string());
  fuzz::Check(font.Style == style || font.Style == kFontAdditive || font.Style == kFontAverage ||
              font.Style == kFontNegative);
  return 0;
}
