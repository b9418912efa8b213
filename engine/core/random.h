#pragma once
// Seeded randomness for the simulation: the mulberry32 generator shared by every system of a session,
// and positional hashes and value noise for everything that must not depend on call order.
//
// All arguments are JavaScript numbers (doubles): seeds and coordinates become 32-bit integers inside,
// with ToInt32, exactly where the game's arithmetic takes `|0`. Results in [0, 1) are unsigned 32-bit
// values divided by 2^32.

#include <cstdint>
#include <initializer_list>
#include <span>

namespace kelmarn {

class SeededRandom {
 public:
  // The state starts at the seed taken as an unsigned 32-bit value.
  explicit SeededRandom(double seed) noexcept;

  // Advances the state and returns a number in [0, 1).
  double next() noexcept;
  double operator()() noexcept { return next(); }

  // The state as a signed 32-bit integer: what a saved game stores.
  std::int32_t getState() const noexcept { return static_cast<std::int32_t>(state_); }
  void setState(double value) noexcept;

 private:
  std::uint32_t state_;
};

SeededRandom createSeededRandom(double seed) noexcept;

// lo + floor(draw × (hi − lo + 1)): an integer in [lo, hi], one draw.
double randomInt(SeededRandom& generator, double lo, double hi) noexcept;

double hashInts(double seed, std::span<const double> values) noexcept;
inline double hashInts(double seed, std::initializer_list<double> values) noexcept {
  return hashInts(seed, std::span<const double>(values.begin(), values.size()));
}

double hashCoord2(double seed, double x, double y) noexcept;
double hashCoord3(double seed, double x, double y, double z) noexcept;

double valueNoise2(double seed, double x, double y) noexcept;
double valueNoise3(double seed, double x, double y, double z) noexcept;

// Octaves halve in amplitude and double in frequency; octave c uses seed + c × 1013.
double fractalNoise2(double seed, double x, double y, double octaves) noexcept;

}  // namespace kelmarn
