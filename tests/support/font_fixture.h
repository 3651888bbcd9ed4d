#pragma once
// A test font: every glyph cell is filled with a colour that tells its character code (full red,
// green = code, blue = 255 - code), so a pixel read back names the glyph drawn there; the full red
// of every glyph marks the ink of a text. Read-back needs uncompressed textures (GLSurface).
#include <string>

#include "tests/support/engine_fixture.h"
#include "tests/support/gl2d_fixture.h"

namespace karom_test {

inline Rgba GlyphColour(int code) {
  return {255, static_cast<uint8_t>(code), static_cast<uint8_t>(255 - code), 255};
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

inline ::testing::AssertionResult NearColour(const Rgba& seen, const Rgba& expected, int tolerance = 3) {
  if (std::abs(seen.r - expected.r) <= tolerance && std::abs(seen.g - expected.g) <= tolerance &&
      std::abs(seen.b - expected.b) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "seen (" << int(seen.r) << ", " << int(seen.g) << ", " << int(seen.b)
                                       << "), expected (" << int(expected.r) << ", " << int(expected.g) << ", "
                                       << int(expected.b) << ")";
}

}  // namespace karom_test
