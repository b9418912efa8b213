/*
 * Pins the number helpers to JavaScript's results at the points where plain C++ arithmetic would
 * differ: wrapping to 32 bits, rounding of halves, signed zeros, NaN, and division of negative
 * numbers. The conversion and rounding tests run over tables of inputs and expected results; the
 * others check single calls.
 */
#include "engine/core/js_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kelmarn {
namespace {

TEST(JsMath, ToInt32AndToUint32WrapLikeJavaScript) {
  struct Case {
    double in;
    std::int32_t i32;
    std::uint32_t u32;
  };
  // 4294967297.5 is truncated and then loses 2^32, leaving 1. -1.9 truncates to -1, whose unsigned
  // reading is 4294967295. The smallest int32 is written as -2147483647 - 1 because 2147483648
  // does not fit an int.
  const std::vector<Case> cases = {
      {0, 0, 0u},
      {-0.0, 0, 0u},
      {1.9, 1, 1u},
      {-1.9, -1, 4294967295u},
      {2147483647, 2147483647, 2147483647u},
      {2147483648.0, -2147483647 - 1, 2147483648u},
      {4294967295.0, -1, 4294967295u},
      {4294967296.0, 0, 0u},
      {4294967297.5, 1, 1u},
      {-4294967297.0, -1, 4294967295u},
      {1e20, 1661992960, 1661992960u},
      {-1e20, -1661992960, 2632974336u},
      {kNaN, 0, 0u},
      {kInfinity, 0, 0u},
      {-kInfinity, 0, 0u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toInt32(c.in), c.i32) << c.in;
    EXPECT_EQ(toUint32(c.in), c.u32) << c.in;
  }
}

TEST(JsMath, RoundSendsHalvesTowardPositiveInfinity) {
  struct Case {
    double in;
    double out;
  };
  // The last row holds inputs on which floor(x + 0.5) would fail: the sum for 0.49999999999999994
  // rounds up to 1, and the one for 4503599627370497 rounds to the next even integer.
  const std::vector<Case> cases = {
      {0.5, 1}, {1.5, 2}, {2.5, 3}, {-0.5, -0.0}, {-1.5, -1}, {-2.5, -2}, {-2.6, -3},
      {0.49999999999999994, 0}, {4503599627370497.0, 4503599627370497.0}, {-0.2, -0.0},
  };
  for (const Case& c : cases) {
    const double r = jsRound(c.in);
    EXPECT_EQ(r, c.out) << c.in;
    // -0.0 == 0.0 is true, so the sign of a zero needs its own check.
    EXPECT_EQ(std::signbit(r), std::signbit(c.out)) << c.in;
  }
  EXPECT_TRUE(std::isnan(jsRound(kNaN)));
}

TEST(JsMath, MaxAndMinPropagateNaNAndPreferPositiveZero) {
  EXPECT_TRUE(std::isnan(jsMax(kNaN, 1)));
  EXPECT_TRUE(std::isnan(jsMax(1, kNaN)));
  EXPECT_TRUE(std::isnan(jsMin(kNaN, 1)));
  // Both argument orders are tested because jsMax takes its equal-values branch for the two zeros
  // and has to pick by sign, not by position.
  EXPECT_FALSE(std::signbit(jsMax(-0.0, 0.0)));
  EXPECT_FALSE(std::signbit(jsMax(0.0, -0.0)));
  EXPECT_TRUE(std::signbit(jsMin(0.0, -0.0)));
  EXPECT_EQ(jsMax(-3, 2), 2);
  EXPECT_EQ(jsMin(-3, 2), -3);
}

TEST(JsMath, ModuloAndFloorDivisionRules) {
  EXPECT_EQ(jsRemainder(-7, 3), -1);
  // -7 % 3 is -1; adding 3 gives 2, and the second modulo leaves it there.
  EXPECT_EQ(modNonNegative(-7, 3), 2);
  EXPECT_EQ(modNonNegative(7, 3), 1);
  EXPECT_EQ(modNonNegative(-0.5, 300), 299.5);
  EXPECT_EQ(floorDiv(-7, 2), -4);
  EXPECT_EQ(floorDivInt(-7, 2), -4);
  // An exact division must not be lowered by one: -8 / 2 stays -4, while -7 / 2 truncates to -3
  // and is corrected to -4.
  EXPECT_EQ(floorDivInt(-8, 2), -4);
  EXPECT_EQ(floorDivInt(7, 2), 3);
  EXPECT_EQ(modNonNegativeInt(-1, 16), 15);
  EXPECT_EQ(modNonNegativeInt(-16, 16), 0);
  EXPECT_EQ(powInt(1.5, 3), 1.5 * 1.5 * 1.5);
  EXPECT_EQ(powInt(2, -2), 0.25);
  EXPECT_EQ(powInt(7, 0), 1);
}

}  // namespace
}  // namespace kelmarn
