#include "engine/core/real_trig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace kelmarn {
namespace {

// Distance in units in the last place between two finite doubles of the same sign.
std::int64_t ulpsApart(double a, double b) {
  if (a == b) return 0;
  std::int64_t ia = 0;
  std::int64_t ib = 0;
  std::memcpy(&ia, &a, sizeof a);
  std::memcpy(&ib, &b, sizeof b);
  if ((ia < 0) != (ib < 0)) return INT64_MAX;
  return ia > ib ? ia - ib : ib - ia;
}

struct TrigCase {
  double x;
  double sinX;  // correctly rounded
  double cosX;
};

// Reference values computed to 300 bits and rounded once. They cover the kernel range, the quadrants,
// arguments next to multiples of π where the reduction cancels most bits, and the magnitudes the
// terrain's look hash meets (a world seed × 0.013 reaches about 5.6e7).
TEST(RealTrig, MatchesCorrectlyRoundedValuesWithinAnUlp) {
  const TrigCase cases[] = {
      {0x1.0000000000000p-1, 0x1.eaee8744b05f0p-2, 0x1.c1528065b7d50p-1},
      {-0x1.0000000000000p+1, -0x1.d18f6ead1b446p-1, -0x1.aa22657537205p-2},
      {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53, -0x1.0000000000000p+0},
      {0x1.921fb54442d18p+0, 0x1.0000000000000p+0, 0x1.1a62633145c07p-54},
      {0x1.9000000000000p+6, -0x1.03425b78c4db8p-1, 0x1.b981dbf665fdfp-1},
      {0x1.81cd6c8b43958p+13, -0x1.687d5890974a5p-1, 0x1.6b94c3bbe24b8p-1},
      {-0x1.81cd6e9e1b08ap+16, -0x1.5a0fd0d209b99p-5, 0x1.ff8afef125a18p-1},
      {0x1.7f7ec53a8d491p+21, -0x1.eacd7c60e9693p-33, 0x1.0000000000000p+0},
      {0x1.9639000000000p+16, -0x1.40efdf1eb8de7p-16, 0x1.fffffffe6da77p-1},
      {0x1.ab3f000fbe76dp+25, -0x1.bc627ea3596b5p-1, 0x1.fc974b0fe537dp-2},
      {0x1.d6f3454000000p+26, 0x1.faf0521c8dc5cp-1, 0x1.1f4077c91589fp-3},
      {0x1.5798ee2308c3ap-27, 0x1.5798ee2308c3ap-27, 0x1.0000000000000p+0},
  };
  for (const TrigCase& c : cases) {
    EXPECT_LE(ulpsApart(realSin(c.x), c.sinX), 1) << "sin " << c.x;
    EXPECT_LE(ulpsApart(realCos(c.x), c.cosX), 1) << "cos " << c.x;
  }
}

TEST(RealTrig, ExactZerosAndNonFiniteArguments) {
  EXPECT_EQ(realSin(0.0), 0.0);
  EXPECT_TRUE(std::signbit(realSin(-0.0)));
  EXPECT_EQ(realCos(0.0), 1.0);
  EXPECT_TRUE(std::isnan(realSin(std::nan(""))));
  EXPECT_TRUE(std::isnan(realSin(INFINITY)));
  EXPECT_TRUE(std::isnan(realCos(-INFINITY)));
}

// sin² + cos² = 1 and odd/even symmetry over a sweep of the hash's argument range.
TEST(RealTrig, IdentitiesHoldAcrossTheHashRange) {
  for (double x = -7.3e7; x < 7.3e7; x += 1.234567e5) {
    const double s = realSin(x);
    const double c = realCos(x);
    EXPECT_NEAR(s * s + c * c, 1.0, 4e-16) << x;
    EXPECT_EQ(realSin(-x), -s) << x;
    EXPECT_EQ(realCos(-x), c) << x;
  }
}

}  // namespace
}  // namespace kelmarn
