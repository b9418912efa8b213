#pragma once
// Land heights of world generation (used by generation and its tests).

#include <cmath>

#include "engine/core/js_math.h"
#include "engine/core/real_math.h"

namespace kelmarn {

inline constexpr double kElevationExponent = 0.7;
inline constexpr int kLowestLand = 6;
inline constexpr int kHighestLand = 26;
inline constexpr double kTerraceStep = 8;

// The height of a land tile from its elevation above the sea t = (v − 0.3) ÷ 0.7 in [0, 1):
// L = 6 + t^0.7 × 20, snapped to the nearest multiple of 8 (halves up) on terraces, floored and clamped to
// 6…26. Only which whole height L lands in matters, so the answer is read from the values of t where L
// crosses a whole height (or a terrace midpoint), found once. A t within a hair of such a crossing takes
// the full computation, so every result is the one the full computation gives.
class LandHeights {
 public:
  LandHeights() noexcept {
    for (int k = 0; k < kFloorCount; ++k) floorCrossings_[k] = crossing(kLowestLand + 1 + k);
    terraceCrossings_[0] = crossing(12);  // L ÷ 8 reaches 1.5
    terraceCrossings_[1] = crossing(20);  // L ÷ 8 reaches 2.5
  }

  static int exact(double t, bool terraced) noexcept {
    double level = kLowestLand + realPow(t, kElevationExponent) * 20;
    if (terraced) level = jsRound(level / kTerraceStep) * kTerraceStep;
    const double floored = std::floor(level);
    return static_cast<int>(floored < kLowestLand ? kLowestLand : (floored > kHighestLand ? kHighestLand : floored));
  }

  int height(double t, bool terraced) const noexcept {
    if (terraced) {
      int steps = 1;
      for (const double c : terraceCrossings_) {
        if (near(t, c)) return exact(t, terraced);
        if (t >= c) ++steps;
      }
      return steps * static_cast<int>(kTerraceStep);
    }
    int k = 0;
    while (k < kFloorCount && t >= floorCrossings_[k]) ++k;
    if ((k > 0 && near(t, floorCrossings_[k - 1])) || (k < kFloorCount && near(t, floorCrossings_[k]))) {
      return exact(t, terraced);
    }
    return kLowestLand + k;
  }

 private:
  static constexpr int kFloorCount = kHighestLand - kLowestLand;  // crossings of L = 7 … 26

  // t where 6 + t^0.7 × 20 = level.
  static double crossing(int level) noexcept {
    return realPow((level - kLowestLand) / 20.0, 1 / kElevationExponent);
  }
  // Far wider than the few units in the last place the power and the sums can be off by.
  static bool near(double t, double crossing) noexcept { return std::fabs(t - crossing) < 1e-9; }

  double floorCrossings_[kFloorCount];
  double terraceCrossings_[2];
};

}  // namespace kelmarn
