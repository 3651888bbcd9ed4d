// Fuzz target: the TGA reader takes any bytes and either decodes a whole picture or refuses.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  platform::DecodedTGA tga;
  if (platform::DecodeTGA(data, size, tga, error)) {
    const platform::DecodedPicture& picture = tga.Picture;
    if (picture.Pixels.size() != static_cast<size_t>(picture.Width) * picture.Height * (tga.Bits / 8)) __builtin_trap();
  }
  return 0;
}
