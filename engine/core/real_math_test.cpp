/*
 * Checks the power, logarithm and exponential functions against reference values, an algebraic
 * identity and their special cases. Most errors are counted in units of the last place, because
 * the results run from about 1e-210 to 1e304 and no single absolute tolerance would fit them.
 */
#include "engine/core/real_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/js_math.h"

namespace kelmarn {
namespace {

// Distance in units of the last place between two finite doubles of the same sign.
std::int64_t ulpDistance(double a, double b) {
  // Read as integers, neighbouring doubles of one sign differ by 1, so the difference counts the
  // steps between them.
  const auto ia = __builtin_bit_cast(std::int64_t, a);
  const auto ib = __builtin_bit_cast(std::int64_t, b);
  return ia > ib ? ia - ib : ib - ia;
}

TEST(RealMath, PowMatchesCorrectlyRoundedValuesWithinAnUlp) {
  // Reference values as a JavaScript engine prints Math.pow for them.
  struct Case {
    double x, y, expected;
  };
  const Case cases[] = {
      {0.5, 0.7, 0.6155722066724582},       {0.1, 0.7, 0.19952623149688797},
      {1e-300, 0.7, 1.0000000000000308e-210}, {0.9999999, 0.7, 0.999999929999999},
      {0.3, 2.5, 0.049295030175464945},     {0.0001, 0.7, 0.0015848931924611143},
      {2, 0.5, 1.4142135623730951},         {10, -1.5, 0.03162277660168379},
      {123.456, 0.7, 29.111094974052545},   {10000000000, 0.3, 999.9999999999998},
      {0.7, 0.7, 0.779055912670449},
  };
  for (const Case& c : cases) {
    EXPECT_LE(ulpDistance(realPow(c.x, c.y), c.expected), 1) << c.x << " ** " << c.y;
  }
}

TEST(RealMath, PowOverTheElevationRangeAgreesWithIntegerPowers) {
  // (x^0.7)^10 = x^7 within the rounding of seventeen multiplications: checks the whole range generation
  // uses, without any library pow.
  for (int k = 1; k <= 2000; ++k) {
    const double x = k / 2000.0;
    const double p = realPow(x, 0.7);
    // Compared as a ratio because x^7 falls to about 7.8e-24 at k = 1, where an absolute tolerance
    // would accept almost anything.
    EXPECT_NEAR(powInt(p, 10) / powInt(x, 7), 1.0, 5e-15) << x;
  }
}

TEST(RealMath, SpecialCases) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double x, y, expected;
  };
  // Equal infinities have equal bits and so distance 0, which lets them share this table. 1e-320
  // is subnormal and takes the scaling branch of splitMantissa.
  const Case cases[] = {{0, 0.7, 0},    {1, 123.4, 1}, {5, 0, 1},       {0, -1, inf},
                        {-8, 3, -512},  {-2, 2, 4},    {inf, 0.5, inf}, {0.5, inf, 0},
                        {2, -inf, 0},   {4, 0.5, 2},   {1e-320, 0.5, 9.99994433575849e-161}};
  for (const Case& c : cases) {
    EXPECT_LE(ulpDistance(realPow(c.x, c.y), c.expected), 1) << c.x << " ** " << c.y;
  }
  EXPECT_TRUE(std::isnan(realPow(-2, 0.5)));
  EXPECT_TRUE(std::isnan(realPow(kNaN, 2)));
  // realPow tests y == 0 before it looks for NaN, so the exponent wins.
  EXPECT_EQ(realPow(kNaN, 0), 1);
}

TEST(RealMath, LogAndExp) {
  EXPECT_LE(ulpDistance(realLog(0.3), -1.2039728043259361), 1);
  EXPECT_LE(ulpDistance(realLog(1e-300), -690.7755278982137), 1);
  EXPECT_LE(ulpDistance(realExp(-3.5), 0.0301973834223185), 1);
  EXPECT_LE(ulpDistance(realExp(700), 1.0142320547350045e+304), 1);
  // Exact, because 1 splits into m = 1 and e = 0 and each term becomes 0.
  EXPECT_EQ(realLog(1), 0);
  EXPECT_EQ(realExp(0), 1);
  // -800 and 800 lie beyond the cutoffs in expSplit, which returns before the series runs.
  EXPECT_EQ(realExp(-800), 0);
  EXPECT_TRUE(std::isinf(realExp(800)));
  EXPECT_TRUE(std::isnan(realLog(-1)));
}

}  // namespace
}  // namespace kelmarn
