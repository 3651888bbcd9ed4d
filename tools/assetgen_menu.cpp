// Pictures of the menus and of the goal messages.
#include "assetgen.h"
#include "assetgen_neon.h"

#include <cmath>
#include <string>

namespace assetgen {

namespace {

using namespace palette;

// Adds `text` as a path centred on (cx, cy), scaled to `width` wide at most.
void CenteredTextPath(cairo_t* cr, const std::string& text, double cx, double cy, double size, double width) {
  cairo_set_font_face(cr, DejaVuFace("DejaVuSans-Bold.ttf"));
  cairo_set_font_size(cr, size);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  if (extents.width > width) {
    size *= width / extents.width;
    cairo_set_font_size(cr, size);
    cairo_text_extents(cr, text.c_str(), &extents);
  }
  cairo_move_to(cr, cx - extents.width / 2 - extents.x_bearing, cy - extents.height / 2 - extents.y_bearing);
  cairo_text_path(cr, text.c_str());
}

// Neon lettering: dark filled letters inside a bright tube, with a wide glow.
void NeonText(Canvas& canvas, const std::string& text, double cx, double cy, double size, double width,
              Rgb tube, Rgb fill) {
  auto path = [&](cairo_t* c) { CenteredTextPath(c, text, cx, cy, size, width); };
  NeonFill(canvas, path, fill, size / 10, 0.5);
  NeonStroke(canvas, path, tube, size / 22, size / 9, 1.3);
}

void Rays(cairo_t* cr, double cx, double cy, double radius, Rgb color, int count) {
  for (int i = 0; i < count; ++i) {
    const double a = i * 2 * M_PI / count;
    cairo_pattern_t* fade = cairo_pattern_create_radial(cx, cy, radius * 0.1, cx, cy, radius);
    cairo_pattern_add_color_stop_rgba(fade, 0, color.r, color.g, color.b, 0.45);
    cairo_pattern_add_color_stop_rgba(fade, 1, color.r, color.g, color.b, 0.0);
    cairo_set_source(cr, fade);
    cairo_move_to(cr, cx, cy);
    cairo_arc(cr, cx, cy, radius, a - 0.07, a + 0.07);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_pattern_destroy(fade);
  }
}

// A striped sun setting behind the horizon at `horizon`.
void Sun(Canvas& canvas, double cx, double horizon, double radius) {
  Canvas sun(canvas.width(), canvas.height());
  cairo_t* cr = sun.cr();
  cairo_rectangle(cr, 0, 0, canvas.width(), horizon);
  cairo_clip(cr);
  cairo_pattern_t* shade = cairo_pattern_create_linear(0, horizon - radius, 0, horizon);
  cairo_pattern_add_color_stop_rgba(shade, 0, kGold.r, kGold.g, kGold.b, 0.75);
  cairo_pattern_add_color_stop_rgba(shade, 1, kMagenta.r, kMagenta.g, kMagenta.b, 0.75);
  cairo_set_source(cr, shade);
  cairo_arc(cr, cx, horizon, radius, M_PI, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(shade);
  // Bands cut out of the lower half, wider towards the horizon.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  for (int band = 0; band < 6; ++band) {
    const double thickness = 2.0 + band * 1.6;
    const double y = horizon - radius * 0.55 + band * radius * 0.1;
    cairo_rectangle(cr, cx - radius, y, 2 * radius, thickness);
  }
  cairo_fill(cr);
  canvas.AddGlow(sun, 10.0, 0.6);
  canvas.Add(sun, 1.0);
}

// A floor grid running from the horizon towards the viewer, fading out before the menu entries.
void Floor(Canvas& canvas, double horizon, double bottom) {
  Canvas grid(canvas.width(), canvas.height());
  cairo_t* cr = grid.cr();
  cairo_set_line_width(cr, 1.4);
  SetColor(cr, kCyan);
  for (int i = -12; i <= 12; ++i) {
    cairo_move_to(cr, 256 + i * 14, horizon);
    cairo_line_to(cr, 256 + i * 70, bottom);
  }
  for (int row = 1; row <= 7; ++row) {
    const double y = horizon + (bottom - horizon) * std::pow(row / 7.0, 1.8);
    cairo_move_to(cr, 0, y);
    cairo_line_to(cr, canvas.width(), y);
  }
  cairo_stroke(cr);
  // Fade with distance from the horizon, and towards the sides.
  cairo_pattern_t* fade = cairo_pattern_create_linear(0, horizon, 0, bottom);
  cairo_pattern_add_color_stop_rgba(fade, 0, 0, 0, 0, 0.9);
  cairo_pattern_add_color_stop_rgba(fade, 1, 0, 0, 0, 0.0);
  cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
  cairo_set_source(cr, fade);
  cairo_paint(cr);
  cairo_pattern_destroy(fade);
  cairo_pattern_t* sides = cairo_pattern_create_radial(256, horizon, 40, 256, horizon, 260);
  cairo_pattern_add_color_stop_rgba(sides, 0, 0, 0, 0, 1);
  cairo_pattern_add_color_stop_rgba(sides, 1, 0, 0, 0, 0);
  cairo_set_source(cr, sides);
  cairo_paint(cr);
  cairo_pattern_destroy(sides);
  canvas.AddGlow(grid, 3.0, 0.8);
  canvas.Add(grid, 1.0);
}

// The menu lists its entries over the lower third of this picture, so the art stays above.
void WriteLogo(const std::filesystem::path& run_dir) {
  Canvas canvas(512, 512);
  constexpr double kHorizon = 262;
  RadialGlow(canvas.cr(), 256, 180, 230, kViolet, kNight, 0.35);
  Sun(canvas, 256, kHorizon, 150);
  Floor(canvas, kHorizon, 340);
  // The ball's orbit around the title, with the ball on its way.
  NeonStroke(
      canvas,
      [](cairo_t* c) {
        cairo_translate(c, 256, 180);
        cairo_scale(c, 1.0, 0.36);
        cairo_arc(c, 0, 0, 215, M_PI * 0.92, M_PI * 1.62);
      },
      kCyan, 3.0, 6.0, 1.0);
  NeonFill(
      canvas,
      [](cairo_t* c) {
        const double a = M_PI * 1.62;
        cairo_arc(c, 256 + 215 * std::cos(a), 180 + 0.36 * 215 * std::sin(a), 10, 0, 2 * M_PI);
      },
      kWhite, 8.0, 1.6);
  NeonText(canvas, "KAROM", 256, 190, 120, 360, kCyan, Mix(kNight, kViolet, 0.2));
  NeonStroke(
      canvas,
      [kHorizon](cairo_t* c) {
        cairo_move_to(c, 60, kHorizon);
        cairo_line_to(c, 452, kHorizon);
      },
      kCyan, 2.5, 6.0, 1.0);
  // Two paddles framing the title.
  for (double x : {34.0, 478.0}) {
    NeonStroke(
        canvas,
        [x](cairo_t* c) {
          cairo_move_to(c, x, 140);
          cairo_line_to(c, x, 240);
        },
        kViolet, 10.0, 6.0, 1.1);
  }
  WritePicture(run_dir, "textures\\menu\\logo", canvas, PictureType::PngAlpha);
  WriteWindowsIcon(run_dir / "karom.ico", canvas);
}

void WriteGoal(const std::filesystem::path& run_dir, const std::string& resource, bool own_goal) {
  Canvas canvas(512, 512);
  cairo_t* cr = canvas.cr();
  const Rgb tube = own_goal ? kRed : kCyan;
  const Rgb ray = own_goal ? kGold : kMagenta;
  Rays(cr, 256, 256, 250, ray, 18);
  RadialGlow(cr, 256, 256, 200, Mix(tube, kWhite, 0.3), kNight, 0.35);
  if (own_goal) {
    NeonText(canvas, "OWN", 256, 190, 120, 300, kGold, Mix(kNight, kRed, 0.35));
    NeonText(canvas, "GOAL!", 256, 320, 130, 450, tube, Mix(kNight, tube, 0.35));
  } else {
    NeonText(canvas, "GOAL!", 256, 256, 150, 460, tube, Mix(kNight, tube, 0.35));
  }
  WritePicture(run_dir, resource, canvas, PictureType::PngAlpha);
}

}  // namespace

void WriteMenuPictures(const std::filesystem::path& run_dir) {
  WriteLogo(run_dir);
  WriteGoal(run_dir, "textures\\menu\\score", false);
  WriteGoal(run_dir, "textures\\menu\\owngoal", true);
}

}  // namespace assetgen
