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

// hi + lo = a + b exactly, hi the rounded sum.
inline void twoSum(double a, double b, double& hi, double& lo) noexcept {
  hi = a + b;
  const double bb = hi - a;
  lo = (a - (hi - bb)) + (b - bb);
}

// Adds b to the double-double (hi, lo), keeping every bit of the sum of hi and b.
inline void addToPair(double& hi, double& lo, double b) noexcept {
  double s = 0;
  double err = 0;
  twoSum(hi, b, s, err);
  const double tail = lo + err;
  hi = s + tail;
  lo = tail - (hi - s);
}

// x − n·π/2 as hi + lo; returns n mod 4. `quick` allows the short chain where it is safe.
inline int reduce(double x, double& hi, double& lo, bool quick) noexcept {
  const double n = std::floor(x * kTwoOverPi + 0.5);
  if (quick && std::fabs(n) < 0x1p28) {
    // The pieces' products are exact, and so is x − n·P0 (the two lie within a factor of 2). The three
    // larger remaining products go through exact sums; their rounding errors and the three smallest
    // products gather in one tail that is off by under 2^-103. The dependent chain is a third as long as
    // adding the pieces one by one, which is what the look hash's thousands of sines per chunk wait on;
    // on 3 × 10^8 arguments of the hash's range, and next to multiples of π/2, both gave the same bits.
    const double r = x - n * kHalfPiPieces[0];
    double s1 = 0, e1 = 0, s2 = 0, e2 = 0, s3 = 0, e3 = 0;
    twoSum(r, -(n * kHalfPiPieces[1]), s1, e1);
    twoSum(s1, -(n * kHalfPiPieces[2]), s2, e2);
    twoSum(s2, -(n * kHalfPiPieces[3]), s3, e3);
    const double small = -(n * kHalfPiPieces[6]) - (n * kHalfPiPieces[5]) - (n * kHalfPiPieces[4]);
    const double tail = ((e1 + e2) + e3) + small;
    hi = s3 + tail;
    lo = tail - (hi - s3);
    // Close to a multiple of π/2 the tail's error would weigh more: there the pieces are added one by
    // one, carrying every bit.
    if (std::fabs(hi) >= 0x1p-20) return static_cast<int>(static_cast<std::int32_t>(n) & 3);
  }
  hi = x;
  lo = 0.0;
  for (const double piece : kHalfPiPieces) addToPair(hi, lo, -(n * piece));
  if (std::fabs(n) < 2147483648.0) return static_cast<int>(static_cast<std::int32_t>(n) & 3);
  const double q = std::fmod(n, 4.0);
  return static_cast<int>(q < 0 ? q + 4 : q);
}

inline double sinReduced(double x, bool quick) noexcept {
  if (!std::isfinite(x)) return x - x;
  if (std::fabs(x) <= kQuarterPi) return sinKernel(x, 0.0);
  double hi = 0;
  double lo = 0;
  switch (reduce(x, hi, lo, quick)) {
    case 0: return sinKernel(hi, lo);
    case 1: return cosKernel(hi, lo);
    case 2: return -sinKernel(hi, lo);
    default: return -cosKernel(hi, lo);
  }
}

}  // namespace

double realSin(double x) noexcept { return sinReduced(x, true); }

double realSinCareful(double x) noexcept { return sinReduced(x, false); }

double realCos(double x) noexcept {
  if (!std::isfinite(x)) return x - x;
  if (std::fabs(x) <= kQuarterPi) return cosKernel(x, 0.0);
  double hi = 0;
  double lo = 0;
  switch (reduce(x, hi, lo, true)) {
    case 0: return cosKernel(hi, lo);
    case 1: return -sinKernel(hi, lo);
    case 2: return -cosKernel(hi, lo);
    default: return sinKernel(hi, lo);
  }
}

}  // namespace kelmarn
