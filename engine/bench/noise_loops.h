#pragma once
// The noise loops timed natively (Google Benchmark) and in WebAssembly (the bench module under node):
// one source, so the two figures measure the same work. Each loop returns a sum so nothing is optimised
// away; coordinates walk a fixed lattice like world generation does.

#include <cstdint>
#include <string_view>

#include "engine/core/random.h"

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

// By name, for the WebAssembly side; 0 iterations for an unknown name.
inline double runNoiseLoop(std::string_view name, std::int64_t n) {
  if (name == "hashInts") return hashIntsLoop(n);
  if (name == "valueNoise2") return valueNoise2Loop(n);
  if (name == "valueNoise3") return valueNoise3Loop(n);
  if (name == "fractalNoise2_4oct") return fractalNoise2Loop(n);
  return 0;
}

}  // namespace kelmarn::bench
