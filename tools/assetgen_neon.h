// The shared look of the generated pictures: neon lines and glows on a dark ground.
#pragma once

#include "assetgen_image.h"

#include <functional>

namespace assetgen {

namespace palette {
inline constexpr Rgb kCyan{0.25, 0.85, 1.0};
inline constexpr Rgb kMagenta{1.0, 0.25, 0.85};
inline constexpr Rgb kViolet{0.62, 0.35, 1.0};
inline constexpr Rgb kGold{1.0, 0.72, 0.25};
inline constexpr Rgb kRed{1.0, 0.25, 0.3};
inline constexpr Rgb kWhite{1.0, 1.0, 1.0};
inline constexpr Rgb kNight{0.04, 0.025, 0.10};
inline constexpr Rgb kDusk{0.10, 0.06, 0.20};
}  // namespace palette

using PathFn = std::function<void(cairo_t*)>;

// A line along `path`: a coloured stroke with a pale core and a soft glow around it.
void NeonStroke(Canvas& target, const PathFn& path, Rgb color, double width, double glow_radius,
                double glow_strength = 1.0);
// A filled shape, covering what is behind it, with a glow around it.
void NeonFill(Canvas& target, const PathFn& path, Rgb color, double glow_radius, double glow_strength = 1.0);
// A radial glow: `inner` at the centre fading through `outer` to nothing at `radius`.
void RadialGlow(cairo_t* cr, double cx, double cy, double radius, Rgb inner, Rgb outer, double alpha = 1.0);
// A deterministic pseudo-random sequence for decoration (never the clock).
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed ? seed : 1) {}
  uint32_t Next();
  double Uniform(double lo, double hi);

 private:
  uint32_t state_;
};

}  // namespace assetgen
