#pragma once
// A bitmap font: a 16 x 16 grid of glyph cells in one texture plus its description file
// (blend style and the advance width of each of the 256 character codes).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/services/resource_main.h"

class KRTexture;

// Font styles as stored in the description file.
inline constexpr int32_t kFontAdditive = 0;
inline constexpr int32_t kFontNegative = 1;
inline constexpr int32_t kFontAverage = 2;

class KRFont : public KEXResource {
 public:
  KRFont(const std::string& path, int32_t tag, KEXObject* owner);
  ~KRFont() override;

  void Load(const std::string& path) override;
  void Unload() override;
  void SetStyle(int32_t style) { Style = style; }
  void SetFilterMode(int32_t mode);
  // Reads a description file's style and width sections; returns false when it cannot be read (an
  // unreadable one is reported and counts as missing).
  bool ReadDescription(const std::string& fileName);
  // Applies the lines of a description file.
  void ApplyDescription(const std::vector<std::string>& lines);

  std::string SourcePath;
  KRTexture* Texture = nullptr;
  std::array<uint8_t, 256> Widths{};
  int32_t Style = kFontAdditive;
  int32_t FilterMode = 1;
};
