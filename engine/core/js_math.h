#pragma once
// Number helpers that behave exactly like the JavaScript operations the game's arithmetic was designed
// with. Every game rule uses these instead of casts, std::round, std::max or the % operator, so native
// and WebAssembly builds produce the same doubles bit for bit.
//
// Limits: no libm transcendental functions here or anywhere in the engine (their rounding differs
// between glibc and the WebAssembly libc). floor, ceil, trunc, sqrt and fmod are exact by IEEE rules
// and may be used freely.

#include <cmath>
#include <cstdint>
#include <limits>

namespace kelmarn {

inline constexpr double kInfinity = std::numeric_limits<double>::infinity();
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ToUint32: NaN and ±Infinity give 0; otherwise truncate and wrap modulo 2^32.
// A plain cast of an out-of-range double is undefined in C++ and traps in WebAssembly.
inline std::uint32_t toUint32(double x) noexcept {
  if (x >= 0.0 && x < 4294967296.0) return static_cast<std::uint32_t>(x);
  if (x > -2147483649.0 && x < 0.0) return static_cast<std::uint32_t>(static_cast<std::int32_t>(x));
  if (!(x == x) || x == kInfinity || x == -kInfinity) return 0;
  const double t = x < 0 ? -std::floor(-x) : std::floor(x);
  double m = std::fmod(t, 4294967296.0);
  if (m < 0) m += 4294967296.0;
  return static_cast<std::uint32_t>(m);
}

// ToInt32 (the `|0` of JavaScript): the ToUint32 bits read as signed.
inline std::int32_t toInt32(double x) noexcept {
  if (x > -2147483649.0 && x < 2147483648.0) return static_cast<std::int32_t>(x);
  return static_cast<std::int32_t>(toUint32(x));
}

// Math.round: halves go toward +Infinity (-2.5 → -2), NaN stays NaN, -0.4 → -0.
inline double jsRound(double x) noexcept {
  if (!std::isfinite(x)) return x;
  const double f = std::floor(x);
  const double r = (x - f >= 0.5) ? f + 1.0 : f;
  return (r == 0.0 && std::signbit(x)) ? -0.0 : r;
}

// Math.max / Math.min: a NaN argument makes the result NaN (std::max does not), and +0 beats -0.
inline double jsMax(double a, double b) noexcept {
  if (a != a || b != b) return kNaN;
  if (a == b) return std::signbit(a) ? b : a;
  return a > b ? a : b;
}
inline double jsMin(double a, double b) noexcept {
  if (a != a || b != b) return kNaN;
  if (a == b) return std::signbit(a) ? a : b;
  return a < b ? a : b;
}

// JavaScript's % on doubles: the sign follows the dividend (exact, like fmod).
inline double jsRemainder(double a, double b) noexcept { return std::fmod(a, b); }

// "Modulo, made non-negative": ((a % b) + b) % b, on doubles.
inline double modNonNegative(double a, double b) noexcept { return std::fmod(std::fmod(a, b) + b, b); }

// Floor division on doubles: floor(a / b), with the division rounded first as in JavaScript.
inline double floorDiv(double a, double b) noexcept { return std::floor(a / b); }

// Floor division and modulo on integers (toward -infinity), for tile and chunk arithmetic.
constexpr std::int32_t floorDivInt(std::int32_t a, std::int32_t b) noexcept {
  const std::int32_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
constexpr std::int32_t modNonNegativeInt(std::int32_t a, std::int32_t b) noexcept {
  const std::int32_t r = a % b;
  return r < 0 ? r + (b < 0 ? -b : b) : r;
}

// x ** n for an integer exponent, by repeated multiplication in a fixed order (left to right), so the
// result does not depend on a library pow.
constexpr double powInt(double x, int n) noexcept {
  if (n < 0) return 1.0 / powInt(x, -n);
  double r = 1.0;
  for (int i = 0; i < n; ++i) r *= x;
  return r;
}

// Math.imul on 32-bit patterns.
constexpr std::uint32_t imul(std::uint32_t a, std::uint32_t b) noexcept { return a * b; }

}  // namespace kelmarn
