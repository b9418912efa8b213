#include "engine/core/real_trig.h"

#include <cmath>
#include <cstdint>

namespace kelmarn {
namespace {

// π/2 in pieces of 24 significant bits: n × piece is exact for |n| < 2^29.
constexpr double kHalfPiPieces[] = {
    0x1.921fb4p+0,   0x1.4442d0p-24,  0x1.846988p-48,  0x1.8cc516p-72,
    0x1.01b838p-96,  0x1.a25204p-120, 0x1.382228p-145,
};
constexpr double kTwoOverPi = 6.36619772367581382433e-01;
constexpr double kQuarterPi = 7.85398163397448278999e-01;

// Minimax coefficients of sin and cos on [-π/4, π/4].
constexpr double kS1 = -1.66666666666666324348e-01;
constexpr double kS2 = 8.33333333332248946124e-03;
constexpr double kS3 = -1.98412698298579493134e-04;
constexpr double kS4 = 2.75573137070700676789e-06;
constexpr double kS5 = -2.50507602534068634195e-08;
constexpr double kS6 = 1.58969099521155010221e-10;
constexpr double kC1 = 4.16666666666666019037e-02;
constexpr double kC2 = -1.38888888888741095749e-03;
constexpr double kC3 = 2.48015872894767294178e-05;
constexpr double kC4 = -2.75573143513906633035e-07;
constexpr double kC5 = 2.08757232129817482790e-09;
constexpr double kC6 = -1.13596475577881948265e-11;

// sin(x + y) for |x| ≤ π/4, y a tail far below x's last bit.
inline double sinKernel(double x, double y) noexcept {
  const double z = x * x;
  const double w = z * z;
  const double r = kS2 + z * (kS3 + z * kS4) + z * w * (kS5 + z * kS6);
  const double v = z * x;
  return x - ((z * (0.5 * y - v * r) - y) - v * kS1);
}

// cos(x + y) for |x| ≤ π/4.
inline double cosKernel(double x, double y) noexcept {
  const double z = x * x;
  const double w = z * z;
  const double r = z * (kC1 + z * (kC2 + z * kC3)) + w * w * (kC4 + z * (kC5 + z * kC6));
  const double hz = 0.5 * z;
  const double one = 1.0 - hz;
  return one + (((1.0 - one) - hz) + (z * r - x * y));
}

// Adds b to the double-double (hi, lo), keeping every bit of the sum of hi and b.
inline void addToPair(double& hi, double& lo, double b) noexcept {
  const double s = hi + b;
  const double bb = s - hi;
  const double err = (hi - (s - bb)) + (b - bb);
  const double tail = lo + err;
  hi = s + tail;
  lo = tail - (hi - s);
}

// x − n·π/2 as hi + lo; returns n mod 4.
inline int reduce(double x, double& hi, double& lo) noexcept {
  const double n = std::floor(x * kTwoOverPi + 0.5);
  hi = x;
  lo = 0.0;
  for (const double piece : kHalfPiPieces) addToPair(hi, lo, -(n * piece));
  if (std::fabs(n) < 2147483648.0) return static_cast<int>(static_cast<std::int32_t>(n) & 3);
  const double q = std::fmod(n, 4.0);
  return static_cast<int>(q < 0 ? q + 4 : q);
}

}  // namespace

double realSin(double x) noexcept {
  if (!std::isfinite(x)) return x - x;
  if (std::fabs(x) <= kQuarterPi) return sinKernel(x, 0.0);
  double hi = 0;
  double lo = 0;
  switch (reduce(x, hi, lo)) {
    case 0: return sinKernel(hi, lo);
    case 1: return cosKernel(hi, lo);
    case 2: return -sinKernel(hi, lo);
    default: return -cosKernel(hi, lo);
  }
}

double realCos(double x) noexcept {
  if (!std::isfinite(x)) return x - x;
  if (std::fabs(x) <= kQuarterPi) return cosKernel(x, 0.0);
  double hi = 0;
  double lo = 0;
  switch (reduce(x, hi, lo)) {
    case 0: return cosKernel(hi, lo);
    case 1: return -sinKernel(hi, lo);
    case 2: return -cosKernel(hi, lo);
    default: return sinKernel(hi, lo);
  }
}

}  // namespace kelmarn
