/*
 * Draws the neon elements on a Canvas. NeonStroke and NeonFill each render the caller's path on a
 * fresh transparent layer the size of the target. They then add the layer's glow to the target
 * before compositing the layer itself. RadialGlow paints a fading disc straight onto a cairo
 * context, and Noise gives a seeded, repeatable number sequence.
 */
#include "assetgen_neon.h"

#include <cmath>

namespace assetgen {

void NeonStroke(Canvas& target, const PathFn& path, Rgb color, double width, double glow_radius,
                double glow_strength) {
  Canvas layer(target.width(), target.height());
  cairo_t* cr = layer.cr();
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // The path may set its own transform; line widths are in the same units.
  cairo_save(cr);
  path(cr);
  SetColor(cr, color);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
  cairo_restore(cr);
  // cairo_stroke consumed the path and restore dropped any transform the path set, so the path is
  // built again for the pale core at 0.4 of the width.
  cairo_save(cr);
  path(cr);
  SetColor(cr, Mix(color, palette::kWhite, 0.65));
  cairo_set_line_width(cr, width * 0.4);
  cairo_stroke(cr);
  cairo_restore(cr);
  target.AddGlow(layer, glow_radius, glow_strength);
  target.Add(layer, 1.0);
}

void NeonFill(Canvas& target, const PathFn& path, Rgb color, double glow_radius, double glow_strength) {
  Canvas layer(target.width(), target.height());
  path(layer.cr());
  SetColor(layer.cr(), color);
  cairo_fill(layer.cr());
  target.AddGlow(layer, glow_radius, glow_strength);
  // A filled shape is a body, not light: it covers what lies behind it.
  cairo_t* cr = target.cr();
  cairo_save(cr);
  // The identity matrix puts the layer's pixel (0, 0) on the target's (0, 0) whatever transform
  // the target holds. Restore then brings back the target's operator and source.
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, layer.surface(), 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_paint(cr);
  cairo_restore(cr);
}

void RadialGlow(cairo_t* cr, double cx, double cy, double radius, Rgb inner, Rgb outer, double alpha) {
  cairo_pattern_t* pattern = cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius);
  cairo_pattern_add_color_stop_rgba(pattern, 0.0, inner.r, inner.g, inner.b, alpha);
  cairo_pattern_add_color_stop_rgba(pattern, 0.25, Mix(inner, outer, 0.5).r, Mix(inner, outer, 0.5).g,
                                    Mix(inner, outer, 0.5).b, alpha * 0.8);
  // With alpha 0.35 the stops run 0.35, 0.28, 0.105 and 0 from centre to rim. Pixels outside the
  // disc are untouched.
  cairo_pattern_add_color_stop_rgba(pattern, 0.6, outer.r, outer.g, outer.b, alpha * 0.3);
  cairo_pattern_add_color_stop_rgba(pattern, 1.0, outer.r, outer.g, outer.b, 0.0);
  cairo_set_source(cr, pattern);
  cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(pattern);
}

uint32_t Noise::Next() {
  // Three xorshift steps on 32 bits. A zero state would stay zero, which is why the constructor
  // turns seed 0 into 1.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return state_;
}

// Next() / 2^32 lies in [0, 1), so the result runs from lo towards hi. A Next() of 2^31 gives the
// midpoint.
double Noise::Uniform(double lo, double hi) { return lo + (hi - lo) * (Next() / 4294967296.0); }

}  // namespace assetgen
