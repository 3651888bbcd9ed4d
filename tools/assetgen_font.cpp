// The bitmap font "textures\fonts\emulator": a 16 x 16 grid of glyph cells for the codes 0 … 255
// and its description file with the blend style and the advance width of every code.
#include "assetgen.h"
#include "assetgen_image.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

namespace assetgen {

namespace {

constexpr int kCell = 32;                  // pixels per glyph cell
constexpr double kWidthUnitsPerCell = 26;  // a full cell advances the pen by width 26
constexpr double kGlyphSize = 21;          // font size in pixels
constexpr double kOutline = 2.6;           // dark outline stroke, half of it outside the glyph
constexpr double kSpacing = 1.0;           // extra pixels between letters for the outline

// Unicode shown for each code: the classic terminal symbols for the control codes, Windows-1252
// in 128 … 159 and Latin-1 above; 0 means an empty cell.
char32_t CodePoint(int code) {
  static const char32_t kLow[32] = {0,      0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                                    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
                                    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                                    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
  static const char32_t kWindows[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  if (code < 32) return kLow[code];
  if (code == 127) return 0x2302;
  if (code >= 128 && code < 160) return kWindows[code - 128];
  if (code == 160) return U' ';
  return static_cast<char32_t>(code);
}

std::string Utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

bool HasGlyph(cairo_t* cr, const std::string& text) {
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(cr), 0, 0, text.c_str(), -1, &glyphs, &count,
                                   nullptr, nullptr, nullptr);
  const bool found = count == 1 && glyphs[0].index != 0;
  cairo_glyph_free(glyphs);
  return found;
}

void WriteDescription(const std::filesystem::path& path, const int (&widths)[256]) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "[FONT_STYLE]\nAVERAGE\n\n[FONT_CHARWIDTH]\n";
  for (int row = 0; row < 16; ++row) {
    for (int col = 0; col < 16; ++col) {
      char field[4];
      std::snprintf(field, sizeof field, "%02d", widths[row * 16 + col]);
      out << (col ? " " : "") << field;
    }
    out << "\n";
  }
}

}  // namespace

void WriteFont(const std::filesystem::path& run_dir) {
  Canvas canvas(16 * kCell, 16 * kCell);
  cairo_t* cr = canvas.cr();
  cairo_set_font_face(cr, DejaVuFace("DejaVuSans-Bold.ttf"));
  cairo_set_font_size(cr, kGlyphSize);
  cairo_text_extents_t capital;
  cairo_text_extents(cr, "H", &capital);
  const double baseline = kCell / 2.0 + capital.height / 2.0;
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  int widths[256] = {};
  for (int code = 0; code < 256; ++code) {
    const char32_t point = CodePoint(code);
    if (point == 0) continue;
    const std::string text = Utf8(point);
    if (!HasGlyph(cr, text)) continue;
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    const double advance = extents.x_advance + kSpacing;
    widths[code] = static_cast<int>(std::lround(advance * kWidthUnitsPerCell / kCell));
    // The game centres each cell on the middle of the glyph's advance.
    const double left = (code % 16) * kCell + (kCell - extents.x_advance) / 2.0;
    const double top = (code / 16) * kCell;
    cairo_save(cr);
    cairo_rectangle(cr, (code % 16) * kCell, top, kCell, kCell);  // wide glyphs stay in their cell
    cairo_clip(cr);
    cairo_move_to(cr, left, top + baseline);
    cairo_text_path(cr, text.c_str());
    cairo_set_source_rgba(cr, 0, 0, 0, 0.85);
    cairo_set_line_width(cr, kOutline);
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    cairo_restore(cr);
  }
  WritePicture(run_dir, "textures\\fonts\\emulator", canvas, PictureType::PngAlpha);
  WriteDescription(ResourcePath(run_dir, "textures\\fonts\\emulator", "txt"), widths);
}

}  // namespace assetgen
