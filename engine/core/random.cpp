/*
 * Produces numbers in two ways: a generator whose 32-bit state advances with each draw, and hashes
 * that depend only on the seed and values passed in. Value noise blends the hashes of the
 * surrounding lattice corners, and fractal noise sums 2D value noise over octaves. Mixing runs in
 * unsigned 32-bit arithmetic, where overflow wraps, and the final division by 2^32 keeps draws and
 * hashes below 1.
 */
#include "engine/core/random.h"

#include <cmath>

#include "engine/core/js_math.h"

namespace kelmarn {
namespace {

constexpr std::uint32_t kMulberryIncrement = 0x6D2B79F5u;
constexpr std::uint32_t kPrimeX = 0x165667B1u;
constexpr std::uint32_t kPrimeY = 0x27D4EB2Fu;
constexpr std::uint32_t kPrimeZ = 0x85EBCA77u;
constexpr std::uint32_t kFinalMultiplier = 0x4BF19F61u;
constexpr double kTwoTo32 = 4294967296.0;

// The last two mixing steps shared by every hash.
inline double finishHash(std::uint32_t h) noexcept {
  // The shifts carry high bits down into low ones, which multiplication cannot do because its
  // carries only move up.
  h = (h ^ (h >> 13)) * kFinalMultiplier;
  return static_cast<double>(h ^ (h >> 16)) / kTwoTo32;
}

inline std::uint32_t bits(double v) noexcept { return static_cast<std::uint32_t>(toInt32(v)); }

inline double fade(double f) noexcept { return f * f * (3 - 2 * f); }

inline double lerp(double a, double b, double t) noexcept { return a + (b - a) * t; }

}  // namespace

SeededRandom::SeededRandom(double seed) noexcept : state_(toUint32(seed)) {}

double SeededRandom::next() noexcept {
  state_ += kMulberryIncrement;
  const std::uint32_t s = state_;
  // The OR with 1 keeps the multiplier odd, since an even one would force zeros into the low bits;
  // 61 does the same in the next step.
  std::uint32_t t = (s ^ (s >> 15)) * (1u | s);
  t = (t + ((t ^ (t >> 7)) * (61u | t))) ^ t;
  return static_cast<double>(t ^ (t >> 14)) / kTwoTo32;
}

void SeededRandom::setState(double value) noexcept { state_ = static_cast<std::uint32_t>(toInt32(value)); }

SeededRandom createSeededRandom(double seed) noexcept { return SeededRandom(seed); }

double randomInt(SeededRandom& generator, double lo, double hi) noexcept {
  // The + 1 makes hi reachable: for -2 to 2, a draw of 0.99 gives floor(4.95) = 4 and so 2.
  return lo + std::floor(generator.next() * (hi - lo + 1));
}

double hashInts(double seed, std::span<const double> values) noexcept {
  std::uint32_t h = bits(seed);
  for (const double v : values) {
    // Multiplying after each value makes order count, so {1, 2} and {2, 1} differ. An empty list
    // leaves just the seed to finishHash.
    h = (h ^ bits(v)) * kPrimeY;
    h ^= h >> 15;
  }
  return finishHash(h);
}

double hashCoord2(double seed, double x, double y) noexcept {
  return finishHash(bits(seed) ^ (bits(x) * kPrimeX) ^ (bits(y) * kPrimeY));
}

double hashCoord3(double seed, double x, double y, double z) noexcept {
  return finishHash(bits(seed) ^ (bits(x) * kPrimeX) ^ (bits(y) * kPrimeY) ^ (bits(z) * kPrimeZ));
}

double valueNoise2(double seed, double x, double y) noexcept {
  // Floor, not truncation, keeps the fraction from going negative: -0.5 lies in the cell starting
  // at -1, with fraction 0.5.
  const double x0 = std::floor(x);
  const double y0 = std::floor(y);
  const double fx = fade(x - x0);
  const double fy = fade(y - y0);
  const double a = hashCoord2(seed, x0, y0);
  const double b = hashCoord2(seed, x0 + 1, y0);
  const double c = hashCoord2(seed, x0, y0 + 1);
  const double d = hashCoord2(seed, x0 + 1, y0 + 1);
  const double bottom = lerp(a, b, fx);
  const double top = lerp(c, d, fx);
  return lerp(bottom, top, fy);
}

double valueNoise3(double seed, double x, double y, double z) noexcept {
  const double x0 = std::floor(x);
  const double y0 = std::floor(y);
  const double z0 = std::floor(z);
  const double fx = fade(x - x0);
  const double fy = fade(y - y0);
  const double fz = fade(z - z0);
  const double x1 = x0 + 1;
  const double y1 = y0 + 1;
  const double z1 = z0 + 1;
  // The eight corners shrink to four values along x, then two along y, then one along z.
  const double nearY0 = lerp(hashCoord3(seed, x0, y0, z0), hashCoord3(seed, x1, y0, z0), fx);
  const double nearY1 = lerp(hashCoord3(seed, x0, y1, z0), hashCoord3(seed, x1, y1, z0), fx);
  const double farY0 = lerp(hashCoord3(seed, x0, y0, z1), hashCoord3(seed, x1, y0, z1), fx);
  const double farY1 = lerp(hashCoord3(seed, x0, y1, z1), hashCoord3(seed, x1, y1, z1), fx);
  const double nearZ = lerp(nearY0, nearY1, fy);
  const double farZ = lerp(farY0, farY1, fy);
  return lerp(nearZ, farZ, fz);
}

double fractalNoise2(double seed, double x, double y, double octaves) noexcept {
  double sum = 0;
  double amplitudeSum = 0;
  double amplitude = 1;
  double frequency = 1;
  for (double c = 0; c < octaves; ++c) {
    // A seed per octave keeps the layers apart; with a shared one, every octave would read the
    // same corner at the origin.
    sum += amplitude * valueNoise2(seed + c * 1013, x * frequency, y * frequency);
    amplitudeSum += amplitude;
    amplitude *= 0.5;
    frequency *= 2;
  }
  // Four octaves weigh 1.875 in total, and dividing by that restores the range of a single octave.
  // octaves must be above 0, or this is 0 / 0.
  return sum / amplitudeSum;
}

}  // namespace kelmarn
