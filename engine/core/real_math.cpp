#include "engine/core/real_math.h"

#include <cmath>
#include <cstdint>

#include "engine/core/js_math.h"

namespace kelmarn {
namespace {

// ln 2 split so that k × kLn2Hi is exact for |k| < 2^11.
constexpr double kLn2Hi = 6.93147180369123816490e-01;
constexpr double kLn2Lo = 1.90821492927058770002e-10;
constexpr double kInvLn2 = 1.44269504088896338700e+00;
constexpr double kSqrtHalf = 0.70710678118654752440;

// Splits x (> 0, finite) into m × 2^e with m in [sqrt(1/2), sqrt(2)), by the bits of the double.
inline double splitMantissa(double x, int& e) noexcept {
  std::uint64_t bits = __builtin_bit_cast(std::uint64_t, x);
  int exponent = static_cast<int>((bits >> 52) & 0x7FF);
  if (exponent == 0) {
    // Subnormal: scale into the normal range first (exact).
    bits = __builtin_bit_cast(std::uint64_t, x * 18014398509481984.0);  // 2^54
    exponent = static_cast<int>((bits >> 52) & 0x7FF) - 54;
  }
  e = exponent - 1022;  // m in [0.5, 1)
  double m = __builtin_bit_cast(double, (bits & 0x800FFFFFFFFFFFFFull) | 0x3FE0000000000000ull);
  if (m < kSqrtHalf) {
    m *= 2;
    --e;
  }
  return m;
}

// 2^k as a double for k in the normal exponent range.
inline double powerOfTwo(int k) noexcept {
  return __builtin_bit_cast(double, static_cast<std::uint64_t>(k + 1023) << 52);
}

// log(m) for m in [sqrt(1/2), sqrt(2)) as hi + lo, through 2·atanh(s) with s = (m − 1) / (m + 1).
inline void logMantissa(double m, double& hi, double& lo) noexcept {
  const double f = m - 1.0;  // exact (Sterbenz)
  const double s = f / (2.0 + f);
  const double z = s * s;
  // 2·atanh(s) = 2s + 2s³/3 + 2s⁵/5 + …; |s| ≤ 0.1716, so 11 terms reach below 1e-18 relative.
  double r = 2.0 / 23;
  r = r * z + 2.0 / 21;
  r = r * z + 2.0 / 19;
  r = r * z + 2.0 / 17;
  r = r * z + 2.0 / 15;
  r = r * z + 2.0 / 13;
  r = r * z + 2.0 / 11;
  r = r * z + 2.0 / 9;
  r = r * z + 2.0 / 7;
  r = r * z + 2.0 / 5;
  r = r * z + 2.0 / 3;
  // log(1 + f) = f − (f²/2 − s·(f²/2 + z·r)); the big term f − f²/2 is kept as hi and what it lost
  // in rounding goes into lo with the small series term.
  const double halfF2 = 0.5 * f * f;
  hi = f - halfF2;
  lo = ((f - hi) - halfF2) + s * (halfF2 + z * r);
}

// e^r for |r| ≤ ln2/2 + a little, by its Taylor series (degree 13 keeps the error below 1e-17).
inline double expSmall(double r) noexcept {
  double p = 1.0 / 87178291200.0;  // 1/14!
  p = p * r + 1.0 / 6227020800.0;
  p = p * r + 1.0 / 479001600.0;
  p = p * r + 1.0 / 39916800.0;
  p = p * r + 1.0 / 3628800.0;
  p = p * r + 1.0 / 362880.0;
  p = p * r + 1.0 / 40320.0;
  p = p * r + 1.0 / 5040.0;
  p = p * r + 1.0 / 720.0;
  p = p * r + 1.0 / 120.0;
  p = p * r + 1.0 / 24.0;
  p = p * r + 1.0 / 6.0;
  p = p * r + 0.5;
  // 1 + r + r²·p, with the 1 added last so the small terms keep their bits.
  return 1.0 + (r + r * r * p);
}

// e^(hi + lo) where lo is a small correction to hi.
inline double expSplit(double hi, double lo) noexcept {
  if (hi > 709.79) return kInfinity;
  if (hi < -745.2) return 0.0;
  const double k = std::floor(hi * kInvLn2 + 0.5);
  const double rHi = hi - k * kLn2Hi;
  const double r = rHi - k * kLn2Lo + lo;
  const double e = expSmall(r);
  // Scale by 2^k in two steps so subnormal results and k near the exponent limit stay exact.
  const int ki = static_cast<int>(k);
  if (ki > -1020 && ki < 1020) return e * powerOfTwo(ki);
  // Near the ends of the exponent range: two exact steps, the second one possibly into subnormals.
  const int half = ki / 2;
  return (e * powerOfTwo(half)) * powerOfTwo(ki - half);
}

}  // namespace

double realLog(double x) noexcept {
  if (x != x || x < 0) return kNaN;
  if (x == 0) return -kInfinity;
  if (x == kInfinity) return kInfinity;
  int e = 0;
  const double m = splitMantissa(x, e);
  double hi = 0, lo = 0;
  logMantissa(m, hi, lo);
  const double k = e;
  return k * kLn2Hi + (hi + (lo + k * kLn2Lo));
}

double realExp(double x) noexcept {
  if (x != x) return x;
  return expSplit(x, 0.0);
}

double realPow(double x, double y) noexcept {
  if (y == 0) return 1.0;
  if (x != x || y != y) return kNaN;
  if (x == 1.0) return 1.0;
  bool negate = false;
  if (x < 0) {
    if (std::floor(y) != y) return kNaN;
    if (std::isinf(x)) {
      // (−∞)^y: like +∞ with the sign of an odd integer power.
      const bool odd = std::fabs(y) < 9007199254740992.0 && std::fmod(std::fabs(y), 2.0) == 1.0;
      const double r = y > 0 ? kInfinity : 0.0;
      return odd ? -r : r;
    }
    negate = std::fabs(y) < 9007199254740992.0 && std::fmod(std::fabs(y), 2.0) == 1.0;
    x = -x;
  }
  if (x == 0) return y > 0 ? (negate ? -0.0 : 0.0) : (negate ? -kInfinity : kInfinity);
  if (std::isinf(x)) return y > 0 ? kInfinity : 0.0;
  if (std::isinf(y)) {
    if (x == 1.0) return kNaN;
    return (x > 1.0) == (y > 0) ? kInfinity : 0.0;
  }
  // y·log(x) carried as hi + lo so the exponential sees about 70 bits of the product.
  int e = 0;
  const double m = splitMantissa(x, e);
  double mHi = 0, mLo = 0;
  logMantissa(m, mHi, mLo);
  const double k = e;
  // log(x) = (k·ln2hi + mHi) + (k·ln2lo + mLo), the first sum rounded and its error kept.
  const double a = k * kLn2Hi;
  const double logHi = a + mHi;
  const double logLo = ((a - logHi) + mHi) + (mLo + k * kLn2Lo);
  // Split y and logHi into 26-bit halves for an exact product (no fused multiply-add).
  const double splitter = 134217729.0;  // 2^27 + 1
  const double yc = y * splitter;
  const double yH = yc - (yc - y);
  const double yL = y - yH;
  const double lc = logHi * splitter;
  const double lH = lc - (lc - logHi);
  const double lL = logHi - lH;
  const double pHi = y * logHi;
  const double pErr = ((yH * lH - pHi) + yH * lL + yL * lH) + yL * lL;
  const double pLo = pErr + y * logLo;
  const double r = expSplit(pHi, pLo);
  return negate ? -r : r;
}

}  // namespace kelmarn
