// Fuzz target: the JPEG reader takes any bytes and either decodes a whole picture or refuses.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  platform::DecodedPicture picture;
  if (platform::DecodeJPEG(data, size, picture, error)) {
    if (picture.Pixels.size() != static_cast<size_t>(picture.Width) * picture.Height * 3) __builtin_trap();
  }
  return 0;
}
