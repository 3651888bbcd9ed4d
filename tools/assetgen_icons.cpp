// Power-up symbols: the board's icons with their frame, and the tiles of the hints screen.
#include "assetgen.h"
#include "assetgen_neon.h"

#include <cmath>
#include <string>

namespace assetgen {

namespace {

using namespace palette;

// The six power-up symbols; DrawSymbol sends each one to its own drawing function, and kIcons
// pairs each one with its board and hints-screen resource names.
enum class Symbol { Mosaic, Flower, Hourglass, Crystal, Concave, Bomb };

// Canvas spans [-1, 1]; the symbol keeps within about 0.75 of that.
void Unit(cairo_t* cr, const Canvas& canvas) {
  // The translation has to come before the scale so that the canvas centre becomes the origin; on
  // the 128-pixel canvases here one unit is 64 pixels, so a line width of 0.07 is about 4.5
  // pixels.
  cairo_translate(cr, canvas.width() / 2.0, canvas.height() / 2.0);
  cairo_scale(cr, canvas.width() / 2.0, canvas.height() / 2.0);
}

// Vertices lie at radius r every 60 degrees, starting at -90 degrees; because y grows downward, i
// = 0 gives the point (cx, cy - r), so the hexagon has a point straight up.
void Hexagon(cairo_t* cr, double cx, double cy, double r) {
  for (int i = 0; i < 6; ++i) {
    const double a = (i * 60 - 90) * M_PI / 180;
    if (i == 0) cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    else cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
  }
  // Joins the sixth vertex back to the first so that fill and stroke see one closed outline.
  cairo_close_path(cr);
}

// A 3 x 3 checkerboard spanning -0.6 … 0.6: the five cells with even row + col (corners and
// centre) are cyan, the four odd ones are magenta pulled toward night, and a white square slightly
// outside them, at ±0.62, frames the board.
void DrawMosaic(Canvas& canvas, double glow) {
  // Builds one path lambda per parity; parity is captured by value, so each returned lambda keeps
  // its own parity after `cells` returns.
  auto cells = [&](int parity) {
    return [&canvas, parity](cairo_t* c) {
      Unit(c, canvas);
      for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
          if ((row + col) % 2 == parity) cairo_rectangle(c, -0.6 + col * 0.4, -0.6 + row * 0.4, 0.4, 0.4);
    };
  };
  NeonFill(canvas, cells(0), kCyan, glow, 0.8);
  NeonFill(canvas, cells(1), Mix(kMagenta, kNight, 0.25), glow, 0.5);
  NeonStroke(
      canvas,
      [&](cairo_t* c) {
        Unit(c, canvas);
        cairo_rectangle(c, -0.62, -0.62, 1.24, 1.24);
      },
      kWhite, 0.05, glow, 0.6);
}

void DrawFlowerSymbol(Canvas& canvas, double glow) {
  NeonFill(
      canvas,
      [&](cairo_t* c) {
        Unit(c, canvas);
        for (int i = 0; i < 6; ++i) {
          // Save and restore keep each petal's rotation, offset and squeeze from piling onto the
          // next petal; the arc is already in the path when the transform is dropped.
          cairo_save(c);
          cairo_rotate(c, i * M_PI / 3);
          cairo_translate(c, 0, -0.38);
          cairo_scale(c, 0.2, 0.32);
          // Starts a separate sub-path so that the arc is not joined to the previous petal by a
          // straight line.
          cairo_new_sub_path(c);
          cairo_arc(c, 0, 0, 1.0, 0, 2 * M_PI);
          cairo_restore(c);
        }
      },
      kMagenta, glow, 0.9);
  NeonFill(
      canvas,
      [&](cairo_t* c) {
        Unit(c, canvas);
        cairo_arc(c, 0, 0, 0.18, 0, 2 * M_PI);
      },
      kGold, glow, 0.9);
}

// A cyan outline of two bars at y = ±0.65 and two sides, each made of two cubic curves pinched to
// x = ±0.06 at the middle; then gold sand made of a top triangle narrowing to y = -0.08, a bottom
// pile from 0.22 to 0.58, and a stream rectangle from -0.08 to 0.22 that joins them exactly.
void DrawHourglass(Canvas& canvas, double glow) {
  NeonStroke(
      canvas,
      [&](cairo_t* c) {
        Unit(c, canvas);
        cairo_move_to(c, -0.45, -0.65);
        cairo_line_to(c, 0.45, -0.65);
        cairo_move_to(c, -0.45, 0.65);
        cairo_line_to(c, 0.45, 0.65);
        cairo_move_to(c, -0.36, -0.65);
        cairo_curve_to(c, -0.36, -0.2, -0.06, -0.1, -0.06, 0);
        cairo_curve_to(c, -0.06, 0.1, -0.36, 0.2, -0.36, 0.65);
        cairo_move_to(c, 0.36, -0.65);
        cairo_curve_to(c, 0.36, -0.2, 0.06, -0.1, 0.06, 0);
        cairo_curve_to(c, 0.06, 0.1, 0.36, 0.2, 0.36, 0.65);
      },
      kCyan, 0.07, glow, 1.0);
  NeonFill(
      canvas,
      [&](cairo_t* c) {
        Unit(c, canvas);
        cairo_move_to(c, -0.22, -0.35);
        cairo_line_to(c, 0.22, -0.35);
        cairo_line_to(c, 0.0, -0.08);
        cairo_close_path(c);
        cairo_move_to(c, 0, 0.22);
        cairo_line_to(c, 0.28, 0.58);
        cairo_line_to(c, -0.28, 0.58);
        cairo_close_path(c);
        cairo_rectangle(c, -0.02, -0.08, 0.04, 0.3);
      },
      kGold, glow, 0.9);
}

void DrawCrystalSymbol(Canvas& canvas, double glow) {
  // Each row is centre x, centre y and radius for Hexagon: two gems low on the left and right, and
  // a larger one above them.
  const double gems[][3] = {{-0.34, 0.26, 0.32}, {0.36, 0.3, 0.28}, {0.0, -0.3, 0.4}};
  for (const auto& g : gems) {
    // The same path lambda is filled dark and then stroked cyan; it refers to the current row g,
    // so both calls must stay inside this iteration.
    auto gem = [&](cairo_t* c) {
      Unit(c, canvas);
      Hexagon(c, g[0], g[1], g[2]);
    };
    NeonFill(canvas, gem, Mix(kViolet, kNight, 0.55), glow, 0.4);
    NeonStroke(canvas, gem, kCyan, 0.08, glow, 0.9);
  }
}

// Two arcs of radius 0.75 whose centres sit on the opposite side of the middle, so they face each
// other like "( )": the left one runs from about (-0.35, ±0.56) out to (-0.6, 0), with a cyan dot
// between the two.
void DrawConcave(Canvas& canvas, double glow) {
  NeonStroke(
      canvas,
      [&](cairo_t* c) {
        Unit(c, canvas);
        // Without a new sub-path, the second arc would be joined to the end of the first by a
        // straight line.
        cairo_new_sub_path(c);
        cairo_arc(c, 0.15, 0, 0.75, M_PI - 0.85, M_PI + 0.85);
        cairo_new_sub_path(c);
        cairo_arc(c, -0.15, 0, 0.75, -0.85, 0.85);
      },
      kViolet, 0.14, glow, 1.0);
  NeonFill(
      canvas,
      [&](cairo_t* c) {
        Unit(c, canvas);
        cairo_arc(c, 0, 0, 0.13, 0, 2 * M_PI);
      },
      kCyan, glow, 1.0);
}

// A round body of radius 0.5 at (-0.08, 0.12); the fuse starts at (0.24, -0.27), about 0.5 from
// that centre and so on the rim, and runs to (0.52, -0.58); a spark centred at (0.56, -0.64) and a
// highlight with half the glow follow.
void DrawBomb(Canvas& canvas, double glow) {
  auto body = [&](cairo_t* c) {
    Unit(c, canvas);
    cairo_arc(c, -0.08, 0.12, 0.5, 0, 2 * M_PI);
  };
  NeonFill(canvas, body, Mix(kViolet, kNight, 0.6), glow, 0.3);
  NeonStroke(canvas, body, kRed, 0.07, glow, 1.0);
  NeonStroke(
      canvas,
      [&](cairo_t* c) {
        Unit(c, canvas);
        cairo_move_to(c, 0.24, -0.27);
        cairo_curve_to(c, 0.35, -0.5, 0.5, -0.45, 0.52, -0.58);
      },
      kGold, 0.06, glow, 0.8);
  NeonStroke(
      canvas,
      [&](cairo_t* c) {
        Unit(c, canvas);
        for (int i = 0; i < 4; ++i) {
          // Angles 0, 45, 90 and 135 degrees; each line runs 0.16 to both sides of the spark
          // centre, so four lines make an eight-pointed star.
          const double a = i * M_PI / 4;
          cairo_move_to(c, 0.56 + 0.16 * std::cos(a), -0.64 + 0.16 * std::sin(a));
          cairo_line_to(c, 0.56 - 0.16 * std::cos(a), -0.64 - 0.16 * std::sin(a));
        }
      },
      kWhite, 0.04, glow, 1.2);
  NeonFill(
      canvas,
      [&](cairo_t* c) {
        Unit(c, canvas);
        cairo_arc(c, -0.25, -0.05, 0.1, 0, 2 * M_PI);
      },
      Mix(kRed, kWhite, 0.6), glow * 0.5, 0.5);
}

void DrawSymbol(Canvas& canvas, Symbol symbol) {
  // The glow follows the canvas size: every canvas here is 128 wide, which gives 4.
  const double glow = canvas.width() / 32.0;
  switch (symbol) {
    case Symbol::Mosaic: DrawMosaic(canvas, glow); break;
    case Symbol::Flower: DrawFlowerSymbol(canvas, glow); break;
    case Symbol::Hourglass: DrawHourglass(canvas, glow); break;
    case Symbol::Crystal: DrawCrystalSymbol(canvas, glow); break;
    case Symbol::Concave: DrawConcave(canvas, glow); break;
    case Symbol::Bomb: DrawBomb(canvas, glow); break;
  }
}

// The frame around a power-up on the board, also the sparkle of a power-up appearing.
void WriteIconFrame(const std::filesystem::path& run_dir) {
  // A cyan rounded square inset to ±0.86 with corner radius 0.3, then one magenta dash per side at
  // -0.93, just outside the square, turning a quarter turn for each side.
  Canvas canvas(128, 128);
  NeonStroke(
      canvas,
      [&](cairo_t* c) {
        Unit(c, canvas);
        RoundedRect(c, -0.86, -0.86, 1.72, 1.72, 0.3);
      },
      kCyan, 0.07, 4.0, 1.3);
  NeonStroke(
      canvas,
      [&](cairo_t* c) {
        Unit(c, canvas);
        for (int i = 0; i < 4; ++i) {
          cairo_save(c);
          cairo_rotate(c, i * M_PI / 2);
          cairo_move_to(c, -0.25, -0.93);
          cairo_line_to(c, 0.25, -0.93);
          cairo_restore(c);
        }
      },
      kMagenta, 0.06, 3.0, 1.0);
  WritePicture(run_dir, "textures\\objects\\icon", canvas, PictureType::PngAlpha);
}

// Pairs a symbol with its two texture resource names.
struct IconName {
  Symbol symbol;
  const char* board;
  const char* help;
};

// Each symbol appears once; WriteIconPictures writes the icons in this order.
constexpr IconName kIcons[] = {
    {Symbol::Mosaic, "textures\\objects\\icon_chess", "textures\\menu\\mosaic"},
    {Symbol::Flower, "textures\\objects\\icon_flower", "textures\\menu\\flower"},
    {Symbol::Hourglass, "textures\\objects\\icon_hourglass", "textures\\menu\\hourglass"},
    {Symbol::Crystal, "textures\\objects\\icon_crystal", "textures\\menu\\crystal"},
    {Symbol::Concave, "textures\\objects\\icon_concave", "textures\\menu\\concave"},
    {Symbol::Bomb, "textures\\objects\\icon_bomb", "textures\\menu\\bomb"},
};

// Board icons are drawn additively, so black is see-through: plain RGB pictures.
void WriteBoardIcon(const std::filesystem::path& run_dir, const IconName& icon) {
  Canvas canvas(128, 128);
  // The symbol is drawn on a transparent canvas; the BMP writer composes it over black, so
  // untouched pixels become black.
  DrawSymbol(canvas, icon.symbol);
  WritePicture(run_dir, icon.board, canvas, PictureType::Bmp);
}

// Hints-screen icons are opaque tiles on the dark screen.
void WriteHelpIcon(const std::filesystem::path& run_dir, const IconName& icon) {
  Canvas canvas(128, 128);
  cairo_t* cr = canvas.cr();
  Unit(cr, canvas);
  // A tile that almost fills the canvas; its corners outside the rounded shape stay transparent
  // and come out black in the JPEG.
  RoundedRect(cr, -0.96, -0.96, 1.92, 1.92, 0.25);
  // The gradient is given in the unit space set just above, so y = -1 … 1 runs from the top of the
  // canvas (dusk brightened 1.6 times) to the bottom (night).
  cairo_pattern_t* ground = cairo_pattern_create_linear(0, -1, 0, 1);
  cairo_pattern_add_color_stop_rgb(ground, 0, kDusk.r * 1.6, kDusk.g * 1.6, kDusk.b * 1.6);
  cairo_pattern_add_color_stop_rgb(ground, 1, kNight.r, kNight.g, kNight.b);
  cairo_set_source(cr, ground);
  // Keeps the tile path so that the violet border (0.04 units, about 2.6 pixels) can be stroked on
  // the same outline.
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(ground);
  SetColor(cr, kViolet, 0.8);
  cairo_set_line_width(cr, 0.04);
  cairo_stroke(cr);
  // Back to pixel coordinates so that the symbol is placed in pixels below.
  cairo_identity_matrix(cr);
  Canvas symbol(128, 128);
  DrawSymbol(symbol, icon.symbol);
  cairo_save(cr);
  // Scaling about the centre: translating to (64, 64) and placing the source at (-64, -64) keeps
  // the symbol centred while it grows by 5 %, about 3 pixels past each edge, and those pixels are
  // cut off by the canvas.
  cairo_translate(cr, 64, 64);
  cairo_scale(cr, 1.05, 1.05);
  cairo_set_source_surface(cr, symbol.surface(), -64, -64);
  // Adding the colours lets the glowing symbol brighten the tile behind it instead of hiding it.
  cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
  cairo_paint(cr);
  cairo_restore(cr);
  WritePicture(run_dir, icon.help, canvas, PictureType::Jpeg);
}

}  // namespace

// Writes the shared frame first, then both pictures of each symbol; every writer makes its own
// canvases, so nothing is carried from one picture to the next.
void WriteIconPictures(const std::filesystem::path& run_dir) {
  WriteIconFrame(run_dir);
  for (const IconName& icon : kIcons) {
    WriteBoardIcon(run_dir, icon);
    WriteHelpIcon(run_dir, icon);
  }
}

}  // namespace assetgen
