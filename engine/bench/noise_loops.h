#pragma once
// The noise loops timed natively (Google Benchmark) and in WebAssembly (the bench module under node):
// one source, so the two figures measure the same work. Each loop returns a sum so nothing is optimised
// away; coordinates walk a fixed lattice like world generation does.

#include <cstdint>
#include <string_view>

#include "engine/core/random.h"
#include "engine/core/real_trig.h"

namespace kelmarn::bench {

inline double hashIntsLoop(std::int64_t n) {
  double sum = 0;
  for (std::int64_t i = 0; i < n; ++i) sum += hashInts(12345, {static_cast<double>(i & 1023), static_cast<double>(i >> 10), 300});
  return sum;
}

inline double valueNoise2Loop(std::int64_t n) {
  double sum = 0;
  for (std::int64_t i = 0; i < n; ++i) sum += valueNoise2(12345, (i & 1023) * 0.043, (i >> 10) * 0.057);
  return sum;
}

inline double valueNoise3Loop(std::int64_t n) {
  double sum = 0;
  for (std::int64_t i = 0; i < n; ++i) sum += valueNoise3(12345, (i & 1023) / 6.0, (i >> 10) / 6.0, 13 / 6.0);
  return sum;
}

inline double fractalNoise2Loop(std::int64_t n) {
  double sum = 0;
  for (std::int64_t i = 0; i < n; ++i) sum += fractalNoise2(12345, (i & 1023) * 0.013, (i >> 10) * 0.017, 4);
  return sum;
}

// The terrain look hash's sine alone, at arguments of the size it meets: lattice places of a chunk in the
// middle of the world, the salts of wall-patch draws and a world seed. A full-detail chunk asks for thousands
// of these, so this figure times a floor under the mesher's full level.
inline double lookSineLoop(std::int64_t n) {
  double sum = 0;
  for (std::int64_t i = 0; i < n; ++i) {
    const double x = static_cast<double>(960 + i % 37);
    const double z = static_cast<double>(992 + (i / 37) % 41);
    const double salt = static_cast<double>(300 + i % 613);
    sum += realSin((x + 1) * 12.9898 + (z + 1) * 78.233 + salt * 37.719 + 12345 * 0.013);
  }
  return sum;
}

// By name, for the WebAssembly side; 0 iterations for an unknown name.
inline double runNoiseLoop(std::string_view name, std::int64_t n) {
  if (name == "hashInts") return hashIntsLoop(n);
  if (name == "valueNoise2") return valueNoise2Loop(n);
  if (name == "valueNoise3") return valueNoise3Loop(n);
  if (name == "fractalNoise2_4oct") return fractalNoise2Loop(n);
  if (name == "lookSine") return lookSineLoop(n);
  return 0;
}

}  // namespace kelmarn::bench
