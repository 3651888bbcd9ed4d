// Pictures of the playing screen: board frame, paddle, ball, crystal, impacts, trail, warp,
// background sprites, particles and the flower-power overlay.
#include "assetgen.h"
#include "assetgen_neon.h"

#include <cmath>
#include <string>

namespace assetgen {

namespace {

using namespace palette;

// Makes the canvas span [-half, half] in both directions around its centre.
void Centered(cairo_t* cr, const Canvas& canvas, double half) {
  // Example: a 128-pixel canvas with half 35 is translated to (64, 64) and scaled by 128 / 70 ≈
  // 1.83, so x = 35 lands on pixel 128.
  cairo_translate(cr, canvas.width() / 2.0, canvas.height() / 2.0);
  cairo_scale(cr, canvas.width() / (2.0 * half), canvas.height() / (2.0 * half));
}

// The board is 560 units square; walls at 95 and 465, goal lines at 10 and 550 (board-local).
constexpr double kBoardUnits = 560.0;
constexpr double kWallTop = 95.0;
constexpr double kWallBottom = 465.0;
// Also serves as the width of each goal zone in WriteBoard.
constexpr double kGoalLeft = 10.0;
constexpr double kGoalRight = 550.0;

// Fills the band y0..y1 across the full board width. The top band shades from kNight at its outer
// edge to kDusk by the wall; the bottom band is the reverse.
void FramePanel(cairo_t* cr, double y0, double y1, bool top) {
  // Darkest at the outer edge, a little lighter towards the wall.
  const Rgb start = top ? kNight : kDusk;
  const Rgb end = top ? kDusk : kNight;
  cairo_pattern_t* shade = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgb(shade, 0, start.r, start.g, start.b);
  cairo_pattern_add_color_stop_rgb(shade, 1, end.r, end.g, end.b);
  cairo_rectangle(cr, 0, y0, kBoardUnits, y1 - y0);
  cairo_set_source(cr, shade);
  cairo_fill(cr);
  cairo_pattern_destroy(shade);
  // Fine diagonal ribbing.
  cairo_save(cr);
  cairo_rectangle(cr, 0, y0, kBoardUnits, y1 - y0);
  // The clip keeps the slanted ribs inside the band. save/restore drops the clip before the caller
  // draws again.
  cairo_clip(cr);
  cairo_set_line_width(cr, 0.8);
  SetColor(cr, kViolet, 0.07);
  // Each rib runs at 45° across the band. Starting 120 units left of the board fills the
  // lower-left corner for bands up to 120 units tall; both bands here are 91.
  for (double x = -120; x < kBoardUnits + 120; x += 7) {
    cairo_move_to(cr, x, y0);
    cairo_line_to(cr, x + (y1 - y0), y1);
  }
  // All ribs share one path and one stroke.
  cairo_stroke(cr);
  cairo_restore(cr);
}

// Draws in board units on a 1024-pixel canvas: k = 1024 / 560 ≈ 1.83 pixels per unit. The frames
// cover 0..91 and 469..560, leaving the 4-unit edge outside the walls at 95 and 465.
void WriteBoard(const std::filesystem::path& run_dir) {
  Canvas canvas(1024, 1024);
  const double k = canvas.width() / kBoardUnits;
  cairo_t* cr = canvas.cr();
  cairo_scale(cr, k, k);
  const double edge = 4.0;  // the frames stop this far outside the walls
  FramePanel(cr, 0, kWallTop - edge, true);
  FramePanel(cr, kWallBottom + edge, kBoardUnits, false);
  // Score panel: a recessed band behind the names and the score.
  RoundedRect(cr, 36, 29, 488, 42, 10);
  SetColor(cr, {0.0, 0.0, 0.02}, 0.75);
  // fill_preserve keeps the path so the same rectangle can be outlined.
  cairo_fill_preserve(cr);
  SetColor(cr, kViolet, 0.35);
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  // Goal zones beyond the goal lines: translucent, so a ball that scores is still seen.
  for (double x0 : {0.0, kGoalRight}) {
    // Zones span x 0..10 and 550..560, and y from 91 to 469, matching the frames' inner edges.
    cairo_rectangle(cr, x0, kWallTop - edge, kGoalLeft, kWallBottom - kWallTop + 2 * edge);
    SetColor(cr, kMagenta, 0.28);
    cairo_fill(cr);
  }
  // Faint centre markings over the playfield.
  cairo_set_line_width(cr, 1.5);
  SetColor(cr, kViolet, 0.10);
  // Dashes 8 units long every 16 units, from y 103 up to below 457.
  for (double y = kWallTop + 8; y < kWallBottom - 8; y += 16) {
    cairo_move_to(cr, kBoardUnits / 2, y);
    cairo_line_to(cr, kBoardUnits / 2, y + 8);
  }
  // Stroking clears the path, so the circle below is a separate shape with the same width and
  // colour.
  cairo_stroke(cr);
  cairo_arc(cr, kBoardUnits / 2, kBoardUnits / 2, 48, 0, 2 * M_PI);
  cairo_stroke(cr);

  // Five board units expressed in pixels, about 9.1.
  const double glow = 5.0 * k;
  // Walls: cyan fading to magenta towards the goals.
  for (double wall : {kWallTop, kWallBottom}) {
    const double y = wall < kBoardUnits / 2 ? wall - edge / 2 : wall + edge / 2;  // on the frame's edge
    // Each wall is drawn on its own layer, so the glow is built from that wall alone before the
    // layer is added on top.
    Canvas layer(canvas.width(), canvas.height());
    cairo_t* lc = layer.cr();
    cairo_scale(lc, k, k);
    // Magenta at both ends and cyan across the middle half, x 140..420.
    cairo_pattern_t* grad = cairo_pattern_create_linear(0, 0, kBoardUnits, 0);
    cairo_pattern_add_color_stop_rgb(grad, 0.0, kMagenta.r, kMagenta.g, kMagenta.b);
    cairo_pattern_add_color_stop_rgb(grad, 0.25, kCyan.r, kCyan.g, kCyan.b);
    cairo_pattern_add_color_stop_rgb(grad, 0.75, kCyan.r, kCyan.g, kCyan.b);
    cairo_pattern_add_color_stop_rgb(grad, 1.0, kMagenta.r, kMagenta.g, kMagenta.b);
    cairo_set_source(lc, grad);
    cairo_set_line_width(lc, 2.6);
    cairo_move_to(lc, kGoalLeft, y);
    cairo_line_to(lc, kGoalRight, y);
    cairo_stroke(lc);
    cairo_pattern_destroy(grad);
    cairo_set_line_width(lc, 0.9);
    SetColor(lc, kWhite, 0.9);
    // The white core stops 6 units short of each goal line.
    cairo_move_to(lc, kGoalLeft + 6, y);
    cairo_line_to(lc, kGoalRight - 6, y);
    cairo_stroke(lc);
    canvas.AddGlow(layer, glow, 1.4);
    canvas.Add(layer, 1.0);
  }
  // Goal lines.
  for (double x : {kGoalLeft, kGoalRight}) {
    NeonStroke(
        canvas,
        [&](cairo_t* c) {
          cairo_scale(c, k, k);
          cairo_move_to(c, x, kWallTop - edge);
          cairo_line_to(c, x, kWallBottom + edge);
        },
        kMagenta, 1.6, glow, 1.2);
  }
  // Lights along the frames.
  Canvas lights(canvas.width(), canvas.height());
  cairo_t* lc = lights.cr();
  cairo_scale(lc, k, k);
  for (int i = 0; i < 12; ++i) {
    // Example: 12 lights step 480 / 11 ≈ 43.6 units from x 40 to 520. Even i is magenta and odd i
    // is cyan.
    const double x = 40 + i * 480.0 / 11;
    const Rgb c = i % 2 ? kCyan : kMagenta;
    // y 81 lies in the top frame and y 494 in the bottom one.
    for (double y : {81.0, 494.0}) {
      SetColor(lc, Mix(c, kWhite, 0.4));
      cairo_arc(lc, x, y, 1.6, 0, 2 * M_PI);
      cairo_fill(lc);
    }
  }
  // Bottom frame: a row of chevrons pointing at both goals.
  cairo_set_line_width(lc, 1.6);
  // Six chevrons at x 130..190, each paired with its mirror at 560 − x. Opacity rises from 0.3 to
  // 0.8.
  for (int i = 0; i < 6; ++i) {
    const double x = 130 + i * 12;
    SetColor(lc, kViolet, 0.3 + 0.1 * i);
    cairo_move_to(lc, kBoardUnits - x + 4, 474);
    cairo_line_to(lc, kBoardUnits - x, 480);
    cairo_line_to(lc, kBoardUnits - x + 4, 486);
    cairo_move_to(lc, x - 4, 474);
    cairo_line_to(lc, x, 480);
    cairo_line_to(lc, x - 4, 486);
    // Stroked inside the loop because each chevron pair has its own opacity.
    cairo_stroke(lc);
  }
  // One glow covers both the lights and the chevrons on this layer.
  canvas.AddGlow(lights, 3.0 * k, 1.5);
  canvas.Add(lights, 1.0);
  WritePicture(run_dir, "textures\\objects\\board", canvas, PictureType::PngAlpha);
}

// The paddle faces +x (player 1); player 2 and concave paddles draw it mirrored.
void WritePaddle(const std::filesystem::path& run_dir) {
  Canvas canvas(128, 128);
  const double half = 35.0;
  // Pixels per unit, about 1.83, so the glow radii below scale with the drawing.
  const double px = canvas.width() / (2 * half);
  // A bow through (2, 0) and (-4, ±31): centre (-81.08, 0), radius 83.08.
  const double cx = -81.08, radius = 83.08;
  // Example: asin(31 / 83.08) ≈ 0.382 rad. The arc ends are then at x = −81.08 + 83.08·cos(0.382)
  // ≈ −4 and y = ±31.
  const double spread = std::asin(31.0 / radius);
  auto bow = [&](cairo_t* cr) {
    Centered(cr, canvas, half);
    cairo_arc(cr, cx, 0, radius, -spread, spread);
  };
  NeonStroke(canvas, bow, kViolet, 7.0, 2.5 * px, 1.2);
  // A bright rim on the striking face.
  NeonStroke(
      canvas,
      [&](cairo_t* cr) {
        Centered(cr, canvas, half);
        // The rim sits 2.6 units further out, about x 4.6 at the centre line, and covers 92% of
        // the bow's angle.
        cairo_arc(cr, cx, 0, radius + 2.6, -spread * 0.92, spread * 0.92);
      },
      kCyan, 1.4, 1.5 * px, 1.0);
  WritePicture(run_dir, "textures\\objects\\paddle", canvas, PictureType::Tga32);
}

void WriteBall(const std::filesystem::path& run_dir) {
  Canvas canvas(64, 64);
  cairo_t* cr = canvas.cr();
  // Spans [-1, 1], so the ball's radius of 0.66 leaves room for the glow.
  Centered(cr, canvas, 1.0);
  Canvas core(64, 64);
  cairo_t* cc = core.cr();
  Centered(cc, core, 1.0);
  // The gradient's inner circle is offset up and left of the centre, which puts the white
  // highlight there.
  cairo_pattern_t* body = cairo_pattern_create_radial(-0.18, -0.22, 0.02, 0, 0, 0.66);
  cairo_pattern_add_color_stop_rgb(body, 0.0, 1, 1, 1);
  cairo_pattern_add_color_stop_rgb(body, 0.35, 0.85, 0.97, 1.0);
  cairo_pattern_add_color_stop_rgb(body, 0.8, kCyan.r, kCyan.g, kCyan.b);
  cairo_pattern_add_color_stop_rgb(body, 1.0, kViolet.r * 0.7, kViolet.g * 0.7, kViolet.b * 0.9);
  cairo_set_source(cc, body);
  cairo_arc(cc, 0, 0, 0.66, 0, 2 * M_PI);
  cairo_fill(cc);
  cairo_pattern_destroy(body);
  // The glow is built from the separate core layer, and the core is then added over it.
  canvas.AddGlow(core, 3.0, 0.9);
  canvas.Add(core, 1.0);
  WritePicture(run_dir, "textures\\objects\\ball", canvas, PictureType::PngAlpha);
}

// A six-sided cut gem; the board draws it turned at random.
void DrawGem(Canvas& canvas, double half, double radius, uint32_t seed) {
  Noise noise(seed);
  Canvas body(canvas.width(), canvas.height());
  cairo_t* cr = body.cr();
  Centered(cr, body, half);
  const Rgb shades[] = {{0.45, 0.20, 0.95}, {0.20, 0.55, 1.0}, {0.75, 0.25, 0.95},
                        {0.15, 0.30, 0.80}, {0.40, 0.65, 1.0}, {0.35, 0.15, 0.70}};
  const double inner = radius * 0.45;
  for (int i = 0; i < 6; ++i) {
    // Example: i = 0 gives a0 = −90° and a1 = −30°, so the first vertex is straight up.
    const double a0 = (i * 60 - 90) * M_PI / 180;
    const double a1 = ((i + 1) * 60 - 90) * M_PI / 180;
    // Outer facet.
    cairo_move_to(cr, radius * std::cos(a0), radius * std::sin(a0));
    cairo_line_to(cr, radius * std::cos(a1), radius * std::sin(a1));
    cairo_line_to(cr, inner * std::cos(a1), inner * std::sin(a1));
    cairo_line_to(cr, inner * std::cos(a0), inner * std::sin(a0));
    cairo_close_path(cr);
    // Each outer facet is darkened toward kNight by an amount from the noise source, with limits 0
    // and 0.25.
    SetColor(cr, Mix(shades[i], kNight, noise.Uniform(0.0, 0.25)), 0.92);
    cairo_fill(cr);
    // Table facet.
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, inner * std::cos(a0), inner * std::sin(a0));
    cairo_line_to(cr, inner * std::cos(a1), inner * std::sin(a1));
    cairo_close_path(cr);
    // The inner triangle takes the shade three places round from its outer facet, lightened 15%.
    SetColor(cr, Mix(shades[(i + 3) % 6], kWhite, 0.15), 0.95);
    cairo_fill(cr);
  }
  canvas.AddGlow(body, canvas.width() / 20.0, 0.9);
  canvas.Add(body, 1.0);
  NeonStroke(
      canvas,
      [&](cairo_t* c) {
        Centered(c, canvas, half);
        for (int i = 0; i < 6; ++i) {
          const double a = (i * 60 - 90) * M_PI / 180;
          if (i == 0) cairo_move_to(c, radius * std::cos(a), radius * std::sin(a));
          else cairo_line_to(c, radius * std::cos(a), radius * std::sin(a));
        }
        cairo_close_path(c);
        // Spokes join each outer vertex to the matching inner one.
        for (int i = 0; i < 6; ++i) {
          const double a = (i * 60 - 90) * M_PI / 180;
          cairo_move_to(c, radius * std::cos(a), radius * std::sin(a));
          cairo_line_to(c, inner * std::cos(a), inner * std::sin(a));
        }
      },
      {0.75, 0.9, 1.0}, radius * 0.05, canvas.width() / 40.0, 0.6);
}

void WriteCrystal(const std::filesystem::path& run_dir) {
  Canvas canvas(128, 128);
  DrawGem(canvas, 1.0, 0.86, 7);
  WritePicture(run_dir, "textures\\objects\\crystal", canvas, PictureType::PngAlpha);
}

// Splash along a wall; the frame covers the half beyond the wall, so it may be symmetric.
void WriteWallImpact(const std::filesystem::path& run_dir) {
  Canvas canvas(128, 128);
  cairo_t* cr = canvas.cr();
  Centered(cr, canvas, 1.0);
  cairo_save(cr);
  // Squashes the larger glow into an ellipse 0.98 wide and about 0.44 tall. restore returns the
  // small glow to a circle.
  cairo_scale(cr, 1.0, 0.45);
  RadialGlow(cr, 0, 0, 0.98, kWhite, kCyan, 0.9);
  cairo_restore(cr);
  RadialGlow(cr, 0, 0, 0.35, kWhite, kCyan, 0.8);
  WritePicture(run_dir, "textures\\objects\\wallimpact", canvas, PictureType::Tga32);
}

// A shock front bulging towards +x, the side the ball leaves to.
void WritePaddleImpact(const std::filesystem::path& run_dir) {
  Canvas canvas(128, 128);
  for (int i = 0; i < 3; ++i) {
    NeonStroke(
        canvas,
        [&](cairo_t* c) {
          Centered(c, canvas, 1.0);
          // Example: i = 0, 1, 2 give radii 0.55, 0.72 and 0.89, half-angles 0.95, 0.87 and 0.79
          // rad, and widths 0.06, 0.048 and 0.036. The outermost arc reaches x ≈ 0.54.
          const double r = 0.55 + 0.17 * i;
          cairo_arc(c, -0.35, 0, r, -0.95 + 0.08 * i, 0.95 - 0.08 * i);
        },
        Mix(kMagenta, kCyan, i / 2.0), 0.06 - 0.012 * i, 4.0, 1.0 - 0.2 * i);
  }
  cairo_t* cr = canvas.cr();
  Centered(cr, canvas, 1.0);
  // Drawn after the arcs, so it lies over them.
  RadialGlow(cr, 0.1, 0, 0.55, kWhite, kMagenta, 0.5);
  WritePicture(run_dir, "textures\\objects\\paddleimpact", canvas, PictureType::PngAlpha);
}

// The trail strip samples one column: the profile across the strip, bright in the middle.
void WriteTrail(const std::filesystem::path& run_dir) {
  Canvas canvas(32, 32);
  cairo_t* cr = canvas.cr();
  cairo_pattern_t* profile = cairo_pattern_create_linear(0, 0, 0, 32);
  // The stops are symmetric about the middle row: black at both ends, dim violet at 0.2 and 0.8,
  // cyan at 0.4 and 0.6, and white at 0.5.
  cairo_pattern_add_color_stop_rgb(profile, 0.0, 0, 0, 0);
  cairo_pattern_add_color_stop_rgb(profile, 0.2, kViolet.r * 0.6, kViolet.g * 0.6, kViolet.b * 0.6);
  cairo_pattern_add_color_stop_rgb(profile, 0.4, kCyan.r, kCyan.g, kCyan.b);
  cairo_pattern_add_color_stop_rgb(profile, 0.5, 1, 1, 1);
  cairo_pattern_add_color_stop_rgb(profile, 0.6, kCyan.r, kCyan.g, kCyan.b);
  cairo_pattern_add_color_stop_rgb(profile, 0.8, kViolet.r * 0.6, kViolet.g * 0.6, kViolet.b * 0.6);
  cairo_pattern_add_color_stop_rgb(profile, 1.0, 0, 0, 0);
  cairo_set_source(cr, profile);
  // paint covers the whole canvas, so every column is identical.
  cairo_paint(cr);
  cairo_pattern_destroy(profile);
  WritePicture(run_dir, "textures\\objects\\trail", canvas, PictureType::Bmp);
}

void WriteWarp(const std::filesystem::path& run_dir) {
  Canvas canvas(128, 128);
  NeonStroke(
      canvas,
      [&](cairo_t* c) {
        Centered(c, canvas, 1.0);
        cairo_arc(c, 0, 0, 0.78, 0, 2 * M_PI);
      },
      kCyan, 0.09, 6.0, 1.6);
  NeonStroke(
      canvas,
      [&](cairo_t* c) {
        Centered(c, canvas, 1.0);
        cairo_arc(c, 0, 0, 0.55, 0, 2 * M_PI);
      },
      kViolet, 0.04, 4.0, 0.8);
  WritePicture(run_dir, "textures\\objects\\warp", canvas, PictureType::Jpeg);
}

void WriteMonkey(const std::filesystem::path& run_dir) {
  Canvas canvas(256, 256);
  const double glow = 5.0;
  auto in_frame = [&](cairo_t* c) { Centered(c, canvas, 1.0); };
  // Ears, head, face mask, eyes, nostrils and grin.
  NeonStroke(
      canvas,
      [&](cairo_t* c) {
        in_frame(c);
        // Each new sub-path stops the arcs from being joined by lines: ears at x ±0.66 and the
        // head centred at y −0.05.
        cairo_new_sub_path(c);
        cairo_arc(c, -0.66, -0.02, 0.2, 0, 2 * M_PI);
        cairo_new_sub_path(c);
        cairo_arc(c, 0.66, -0.02, 0.2, 0, 2 * M_PI);
        cairo_new_sub_path(c);
        cairo_arc(c, 0, -0.05, 0.56, 0, 2 * M_PI);
      },
      kMagenta, 0.07, glow, 1.3);
  NeonStroke(
      canvas,
      [&](cairo_t* c) {
        in_frame(c);
        cairo_move_to(c, 0, -0.25);
        // The four curves mirror each other across x = 0 and close back at the start point (0,
        // −0.25).
        cairo_curve_to(c, -0.2, -0.48, -0.5, -0.35, -0.4, -0.05);
        cairo_curve_to(c, -0.5, 0.25, -0.3, 0.45, 0, 0.45);
        cairo_curve_to(c, 0.3, 0.45, 0.5, 0.25, 0.4, -0.05);
        cairo_curve_to(c, 0.5, -0.35, 0.2, -0.48, 0, -0.25);
        cairo_close_path(c);
      },
      kGold, 0.05, glow, 1.0);
  NeonFill(
      canvas,
      [&](cairo_t* c) {
        in_frame(c);
        // Eyes at x ±0.17 and nostrils at x ±0.06, filled rather than outlined.
        cairo_new_sub_path(c);
        cairo_arc(c, -0.17, -0.16, 0.065, 0, 2 * M_PI);
        cairo_new_sub_path(c);
        cairo_arc(c, 0.17, -0.16, 0.065, 0, 2 * M_PI);
        cairo_new_sub_path(c);
        cairo_arc(c, -0.06, 0.07, 0.03, 0, 2 * M_PI);
        cairo_new_sub_path(c);
        cairo_arc(c, 0.06, 0.07, 0.03, 0, 2 * M_PI);
      },
      kCyan, glow, 1.0);
  NeonStroke(
      canvas,
      [&](cairo_t* c) {
        in_frame(c);
        cairo_move_to(c, -0.2, 0.22);
        cairo_curve_to(c, -0.1, 0.34, 0.1, 0.34, 0.2, 0.22);
      },
      kCyan, 0.04, glow, 1.0);
  WritePicture(run_dir, "textures\\objects\\monkey", canvas, PictureType::Jpeg);
}

void WriteBanana(const std::filesystem::path& run_dir) {
  Canvas canvas(256, 256);
  auto outline = [&](cairo_t* c) {
    Centered(c, canvas, 1.0);
    // The turn is applied inside the lambda, so the fill and the stroke below trace the same
    // rotated outline.
    cairo_rotate(c, -0.5);
    cairo_move_to(c, -0.62, -0.32);
    cairo_curve_to(c, -0.55, 0.35, 0.35, 0.55, 0.78, 0.05);
    cairo_curve_to(c, 0.3, 0.32, -0.3, 0.15, -0.5, -0.38);
    cairo_close_path(c);
  };
  NeonFill(
      canvas,
      [&](cairo_t* c) {
        outline(c);
      },
      Mix(kGold, kNight, 0.55), 6.0, 0.5);
  NeonStroke(canvas, outline, kGold, 0.06, 5.0, 1.3);
  NeonStroke(
      canvas,
      [&](cairo_t* c) {
        Centered(c, canvas, 1.0);
        // Repeats the outline's transform so the stem and ridge line up with it.
        cairo_rotate(c, -0.5);
        cairo_move_to(c, -0.56, -0.35);
        cairo_line_to(c, -0.62, -0.52);
        cairo_move_to(c, -0.45, 0.0);
        cairo_curve_to(c, -0.25, 0.3, 0.2, 0.38, 0.55, 0.16);
      },
      kMagenta, 0.045, 4.0, 1.0);
  WritePicture(run_dir, "textures\\objects\\banana", canvas, PictureType::Jpeg);
}

void WriteBallSparks(const std::filesystem::path& run_dir) {
  Canvas canvas(64, 64);
  cairo_t* cr = canvas.cr();
  Centered(cr, canvas, 1.0);
  RadialGlow(cr, 0, 0, 1.0, kWhite, kCyan, 1.0);
  // The second, smaller glow gives a solid white core of radius 0.3.
  RadialGlow(cr, 0, 0, 0.3, kWhite, kWhite, 1.0);
  WritePicture(run_dir, "textures\\particles\\ballsparks", canvas, PictureType::Tga24);
}

// Splinters of the gem: each a different sharp polygon.
void WriteShards(const std::filesystem::path& run_dir) {
  for (int i = 1; i <= 5; ++i) {
    Canvas canvas(64, 64);
    Noise noise(100 + i);
    // Example: i = 1..5 gives 4, 5, 3, 4 and 5 corners.
    const int corners = 3 + i % 3;
    std::vector<std::pair<double, double>> points;
    double angle = noise.Uniform(0, 2 * M_PI);
    for (int c = 0; c < corners; ++c) {
      // The first corner always reaches 0.95; the others take radii from the noise source, with
      // limits 0.35 and 0.8.
      const double r = c == 0 ? 0.95 : noise.Uniform(0.35, 0.8);
      points.emplace_back(r * std::cos(angle), r * std::sin(angle));
      // Each step is an even share of the circle, with a jitter of at most ±0.4 rad.
      angle += 2 * M_PI / corners + noise.Uniform(-0.4, 0.4);
    }
    // Shard 1 is violet and shard 5 is cyan, in steps of 0.25.
    const Rgb color = Mix(kViolet, kCyan, (i - 1) / 4.0);
    auto shape = [&](cairo_t* c) {
      Centered(c, canvas, 1.0);
      for (size_t p = 0; p < points.size(); ++p) {
        if (p == 0) cairo_move_to(c, points[p].first, points[p].second);
        else cairo_line_to(c, points[p].first, points[p].second);
      }
      cairo_close_path(c);
    };
    NeonFill(canvas, shape, Mix(color, kNight, 0.2), 2.0, 0.6);
    NeonStroke(canvas, shape, Mix(color, kWhite, 0.5), 0.06, 1.5, 0.6);
    WritePicture(run_dir, "textures\\particles\\shard" + std::to_string(i), canvas, PictureType::Tga32);
  }
}

// Six rounded petals around a golden heart.
void DrawFlower(Canvas& canvas, double half, Rgb petal, Rgb heart, double glow) {
  Canvas layer(canvas.width(), canvas.height());
  cairo_t* cr = layer.cr();
  Centered(cr, layer, half);
  for (int i = 0; i < 6; ++i) {
    // cairo keeps the petal path in device space, so restoring the transform before filling leaves
    // the ellipse in place. The gradient set afterwards uses the unrotated centred space.
    cairo_save(cr);
    cairo_rotate(cr, i * M_PI / 3);
    cairo_translate(cr, 0, -0.48);
    // Each petal is an ellipse 0.26 by 0.42, centred 0.48 from the middle, turned in 60° steps.
    cairo_scale(cr, 0.26, 0.42);
    cairo_arc(cr, 0, 0, 1.0, 0, 2 * M_PI);
    cairo_restore(cr);
    // Lighter near the heart, from 60% white at radius 0.1 to the plain petal colour at 0.95.
    cairo_pattern_t* shade = cairo_pattern_create_radial(0, 0, 0.1, 0, 0, 0.95);
    cairo_pattern_add_color_stop_rgb(shade, 0, Mix(petal, kWhite, 0.6).r, Mix(petal, kWhite, 0.6).g,
                                     Mix(petal, kWhite, 0.6).b);
    cairo_pattern_add_color_stop_rgb(shade, 1, petal.r, petal.g, petal.b);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);
  }
  cairo_arc(cr, 0, 0, 0.22, 0, 2 * M_PI);
  SetColor(cr, heart);
  cairo_fill(cr);
  // A highlight up and left on the heart.
  cairo_arc(cr, -0.05, -0.05, 0.09, 0, 2 * M_PI);
  SetColor(cr, Mix(heart, kWhite, 0.7));
  cairo_fill(cr);
  canvas.AddGlow(layer, glow, 0.8);
  canvas.Add(layer, 1.0);
}

void WriteFlower(const std::filesystem::path& run_dir) {
  Canvas canvas(128, 128);
  DrawFlower(canvas, 1.0, kMagenta, kGold, 3.0);
  WritePicture(run_dir, "textures\\objects\\flower", canvas, PictureType::PngAlpha);
}

// Spread over the screen by the flower pass, which blends it in by its alpha and lets it drift:
// blossoms on a clear ground, repeating seamlessly at the edges.
void WriteFlowerPower(const std::filesystem::path& run_dir) {
  Canvas canvas(512, 512);
  cairo_t* cr = canvas.cr();
  Noise noise(42);
  const Rgb petals[] = {kMagenta, kGold, kCyan, kRed, kViolet};
  for (int i = 0; i < 30; ++i) {
    // x and y are the centre in pixels, and r is the blossom radius.
    const double x = noise.Uniform(0, 512), y = noise.Uniform(0, 512), r = noise.Uniform(24, 58);
    const double turn = noise.Uniform(0, M_PI);
    // Rendered once and painted nine times below.
    Canvas bloom(128, 128);
    // Gold petals (i % 5 == 1) get a magenta heart; all others get gold.
    DrawFlower(bloom, 1.0, petals[i % 5], i % 5 == 1 ? kMagenta : kGold, 2.0);
    // Copies offset by ±512 pixels bring back any part of a blossom cut by an edge on the opposite
    // side, so the tile repeats without seams.
    for (int dx = -1; dx <= 1; ++dx) {
      for (int dy = -1; dy <= 1; ++dy) {
        cairo_save(cr);
        cairo_translate(cr, x + dx * 512, y + dy * 512);
        cairo_rotate(cr, turn);
        // r / 64 scales the 128-pixel bloom to 2r pixels across, and the −64 offset centres it on
        // (x, y).
        cairo_scale(cr, r / 64, r / 64);
        cairo_set_source_surface(cr, bloom.surface(), -64, -64);
        cairo_paint_with_alpha(cr, 0.9);
        cairo_restore(cr);
      }
    }
  }
  WritePicture(run_dir, "textures\\objects\\flowerpower", canvas, PictureType::PngAlpha);
}

}  // namespace

// Every writer builds its own canvases and writes its own resources, so none uses another's
// drawing state.
void WriteBoardPictures(const std::filesystem::path& run_dir) {
  WriteBoard(run_dir);
  WritePaddle(run_dir);
  WriteBall(run_dir);
  WriteCrystal(run_dir);
  WriteWallImpact(run_dir);
  WritePaddleImpact(run_dir);
  WriteTrail(run_dir);
  WriteWarp(run_dir);
  WriteMonkey(run_dir);
  WriteBanana(run_dir);
  WriteBallSparks(run_dir);
  WriteShards(run_dir);
  WriteFlower(run_dir);
  WriteFlowerPower(run_dir);
}

}  // namespace assetgen
