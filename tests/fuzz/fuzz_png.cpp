// Fuzz target: the PNG reader takes any bytes and either decodes a whole picture or refuses.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  platform::DecodedPicture picture;
  if (platform::DecodePNG(data, size, picture, error)) {
    const size_t expected = static_cast<size_t>(picture.Width) * picture.Height * picture.Channels;
    if (picture.Pixels.size() != expected || picture.Channels == 2) __builtin_trap();
  }
  return 0;
}
