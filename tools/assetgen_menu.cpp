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

// The menu lists its entries over the lower third of this picture, so the art stays above.
void WriteLogo(const std::filesystem::path& run_dir) {
  Canvas canvas(512, 512);
  cairo_t* cr = canvas.cr();
  RadialGlow(cr, 256, 180, 230, kViolet, kNight, 0.35);
  NeonStroke(
      canvas,
      [](cairo_t* c) {
        cairo_translate(c, 256, 180);
        cairo_scale(c, 1.0, 0.36);
        cairo_arc(c, 0, 0, 225, M_PI * 0.95, M_PI * 2.05);
      },
      kCyan, 3.0, 6.0, 1.0);
  NeonFill(
      canvas,
      [](cairo_t* c) {
        const double a = M_PI * 2.05;
        cairo_arc(c, 256 + 225 * std::cos(a), 180 + 0.36 * 225 * std::sin(a), 11, 0, 2 * M_PI);
      },
      kWhite, 8.0, 1.6);
  NeonText(canvas, "KAROM", 256, 190, 120, 360, kMagenta, Mix(kDusk, kViolet, 0.3));
  NeonStroke(
      canvas,
      [](cairo_t* c) {
        cairo_move_to(c, 90, 268);
        cairo_line_to(c, 422, 268);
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
