#include "engine/core/real_trig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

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
      // Either side of the reduction's switch between the quick tail (reduced value ≥ 2^-20) and the
      // piece-by-piece sum, and either side of its 2^28 limit on n.
      {0x1.92292d33a45aap+27, 0x1.fffffffffbf76p-1, -0x1.011451caa3bd4p-19},
      {0x1.92292d33a455ap+27, 0x1.ffffffffffc22p-1, 0x1.f75d71aadc9b1p-22},
      {0x1.921fb52feda30p+28, -0x1.e921dd260f08cp-1, 0x1.2e9cda1666771p-2},
      {0x1.921fb58c75905p+28, -0x1.f5cb49641aef3p-1, -0x1.96dff13a5f087p-3},
      // A look-hash argument with a seed near 2^32.
      {0x1.8f9ef4270a3d7p+25, -0x1.869778c7be3a5p-1, -0x1.4b082c20d6487p-1},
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

// The quick reduction against the piece-by-piece one, bit for bit: look-hash arguments with seeds across
// the 32-bit range, arguments up to the quick path's limit, and arguments just off multiples of π/2,
// where the reduction cancels most bits.
TEST(RealTrig, QuickReductionGivesTheCarefulBits) {
  std::mt19937_64 rng(20261216);
  std::uniform_real_distribution<double> unit(0, 1);
  const auto whole = [&](double below) { return std::floor(unit(rng) * below); };
  int mismatches = 0;
  const auto check = [&](double x) {
    if (realSin(x) != realSinCareful(x) || std::signbit(realSin(x)) != std::signbit(realSinCareful(x))) {
      ADD_FAILURE() << "sin " << std::hexfloat << x;
      ++mismatches;
    }
  };
  for (int k = 0; k < 100000 && mismatches < 5; ++k) {
    check((whole(3000) + 1) * 12.9898 + (whole(3000) + 1) * 78.233 + whole(12000) * 37.719 +
          whole(4294967296.0) * 0.013);
    check((unit(rng) * 2 - 1) * 0x1p28);
    const double turn = (whole(0x1p27) + 1) * 1.5707963267948966;
    check(turn + std::ldexp(unit(rng) - 0.5, -2 - static_cast<int>(whole(40))));
  }
}

}  // namespace
}  // namespace kelmarn
