#pragma once
// A test font: every glyph cell is filled with a colour that tells its character code
// (red = code, green = 255 - code, blue 128), so a pixel read back names the glyph drawn there.
#include <string>

#include "tests/support/engine_fixture.h"
#include "tests/support/gl2d_fixture.h"

namespace karom_test {

inline Rgba GlyphColour(int code) {
  return {static_cast<uint8_t>(code), static_cast<uint8_t>(255 - code), 128, 255};
}

// One width row of the description file: 16 two-digit fields separated by blanks.
inline std::string WidthRow(int width) {
  std::string row;
  for (int k = 0; k < 16; ++k) {
    if (k > 0) row += ' ';
    row += (width < 10 ? "0" : "") + std::to_string(width);
  }
  return row;
}

// Writes <path>.png and <path>.txt below the folder: all advance widths 26, alpha-blending style.
inline void WriteTestFont(const TempFolder& folder, const std::string& path) {
  const Picture glyphs(256, 256, [](int32_t x, int32_t y) { return GlyphColour((y / 16) * 16 + x / 16); });
  WritePNG(folder.Path() + KEXFileSystem::NativePath(path) + ".png", glyphs);
  std::string description = "[FONT_STYLE]\nAVERAGE\n[FONT_CHARWIDTH]\n";
  for (int r = 0; r < 16; ++r) description += WidthRow(26) + "\n";
  folder.WriteFile(path + ".txt", description);
}

inline bool NearColour(const Rgba& a, const Rgba& b, int tolerance = 3) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

}  // namespace karom_test
