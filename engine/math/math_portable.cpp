#include "engine/math/math_portable.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

// The polynomials are the classic minimax fits on [-pi/4, pi/4] (sine, cosine) and of the arc sine's
// rational form on [0, 0.5], good to within a unit in the last place of a double.
namespace {

constexpr double kDegToRad = 0.017453292519943295769;

// sin(x + y) for |x| <= pi/4 (a little beyond is fine), y a tail far below x's last bit.
double KernelSin(double x, double y) {
  constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                   S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                   S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
  const double z = x * x;
  const double w = z * z;
  const double r = S2 + z * (S3 + z * S4) + z * w * (S5 + z * S6);
  const double v = z * x;
  return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

double KernelCos(double x, double y) {
  constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
                   C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
                   C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;
  const double z = x * x;
  const double w = z * z;
  const double r = z * (C1 + z * (C2 + z * C3)) + w * w * (C4 + z * (C5 + z * C6));
  const double hz = 0.5 * z;
  const double u = 1.0 - hz;
  return u + (((1.0 - u) - hz) + (z * r - x * y));
}

// An angle in degrees as radians within [-pi/4, pi/4] (as a value and its tail) and the quarter
// turns taken off, 0 to 3. The reduction in degrees is exact: fmod is, and so is taking a multiple
// of 90 from an angle below 360.
struct TReduced {
  double X, Y;
  int Quarter;
};

TReduced Reduce(double degrees) {
  const double turn = std::fmod(degrees, 360.0);
  const double quarters = std::nearbyint(turn / 90.0);
  const double rest = turn - quarters * 90.0;
  // rest * (pi / 180) with the constant split into a head of 24 bits, whose product with an angle of
  // float precision is exact, and a tail; the sum keeps what a single rounding would lose.
  constexpr double kHead = 0x1.1df46ap-6;
  const double tail = kDegToRad - kHead;
  const double head = rest * kHead;
  const double x = head + rest * tail;
  const double y = (head - x) + rest * tail;
  const int quarter = static_cast<int>(quarters) & 3;
  return {x, y, quarter};
}

double SinOfReduced(const TReduced& r) {
  switch (r.Quarter) {
    case 0: return KernelSin(r.X, r.Y);
    case 1: return KernelCos(r.X, r.Y);
    case 2: return -KernelSin(r.X, r.Y);
    default: return -KernelCos(r.X, r.Y);
  }
}

// The arc sine's rational approximation: asin(x) = x + x * R(x * x) for |x| <= 0.5.
double AsinRatio(double z) {
  constexpr double pS0 = 1.66666666666666657415e-01, pS1 = -3.25565818622400915405e-01,
                   pS2 = 2.01212532134862925881e-01, pS3 = -4.00555345006794114027e-02,
                   pS4 = 7.91534994289814532176e-04, pS5 = 3.47933107596021167570e-05,
                   qS1 = -2.40339491173441421878e+00, qS2 = 2.02094576023350569471e+00,
                   qS3 = -6.88283971605453293030e-01, qS4 = 7.70381505559019352791e-02;
  const double p = z * (pS0 + z * (pS1 + z * (pS2 + z * (pS3 + z * (pS4 + z * pS5)))));
  const double q = 1.0 + z * (qS1 + z * (qS2 + z * (qS3 + z * qS4)));
  return p / q;
}

}  // namespace

namespace kmath {

double SinDegrees(double degrees) {
  if (!std::isfinite(degrees)) return std::numeric_limits<double>::quiet_NaN();
  return SinOfReduced(Reduce(degrees));
}

double CosDegrees(double degrees) {
  if (!std::isfinite(degrees)) return std::numeric_limits<double>::quiet_NaN();
  TReduced r = Reduce(degrees);
  r.Quarter = (r.Quarter + 1) & 3;  // cos a = sin(a + 90)
  return SinOfReduced(r);
}

double Acos(double x) {
  constexpr double kPi = 3.14159265358979311600e+00;
  constexpr double kHalfPiHigh = 1.57079632679489655800e+00, kHalfPiLow = 6.12323399573676603587e-17;
  if (std::isnan(x) || x > 1.0 || x < -1.0) return std::numeric_limits<double>::quiet_NaN();
  if (x == 1.0) return 0.0;
  if (x == -1.0) return kPi + 2.0 * kHalfPiLow;
  if (std::fabs(x) < 0.5) {
    const double r = AsinRatio(x * x);
    return kHalfPiHigh - (x - (kHalfPiLow - x * r));
  }
  if (x < 0.0) {
    const double z = (1.0 + x) * 0.5;
    const double s = std::sqrt(z);
    const double w = AsinRatio(z) * s - kHalfPiLow;
    return kPi - 2.0 * (s + w);
  }
  // acos x = 2 asin(sqrt((1 - x) / 2)), with the square root split into a head of 32 bits and a
  // correction, so that the sum keeps its last bits.
  const double z = (1.0 - x) * 0.5;
  const double s = std::sqrt(z);
  const double head = std::bit_cast<double>(std::bit_cast<uint64_t>(s) & 0xffffffff00000000ull);
  const double correction = (z - head * head) / (s + head);
  return 2.0 * (head + (AsinRatio(z) * s + correction));
}

}  // namespace kmath
