/*
 * Pins the generator, hashes and noises to exact doubles, so that a changed constant or mixing
 * step fails at once. The other tests check relations instead: restored state against the
 * original, converted arguments against plain ones, noise against the hashes it is blended from.
 * Seeds are fixed, so each run sees the same draws.
 */
#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace kelmarn {
namespace {

TEST(SeededRandom, MatchesPublishedMulberry32Draws) {
  struct Case {
    double seed;
    std::vector<double> draws;
  };
  const std::vector<Case> cases = {
      {12345, {0.9797282677609473, 0.3067522644996643, 0.484205421525985}},
      {0, {0.26642920868471265, 0.0003297457005828619, 0.2232720274478197}},
  };
  for (const Case& c : cases) {
    SeededRandom random = createSeededRandom(c.seed);
    // Exact comparison works because a draw is a 32-bit integer over 2^32, which a double holds
    // without rounding.
    for (const double expected : c.draws) EXPECT_EQ(random.next(), expected) << "seed " << c.seed;
  }
}

TEST(SeededRandom, SeedIsTakenAsUnsigned32Bit) {
  // -1, 2^32 - 1 and 2^32 * 3 - 1 all name the same 32-bit pattern.
  SeededRandom a = createSeededRandom(-1);
  SeededRandom b = createSeededRandom(4294967295.0);
  SeededRandom c = createSeededRandom(3 * 4294967296.0 - 1);
  for (int i = 0; i < 10; ++i) {
    const double expected = a.next();
    EXPECT_EQ(b.next(), expected);
    EXPECT_EQ(c.next(), expected);
  }
}

TEST(SeededRandom, RestoredStateContinuesTheSameSequence) {
  SeededRandom original = createSeededRandom(987654321);
  // Moves the state away from the seed, so the test covers a position in mid-sequence.
  for (int i = 0; i < 17; ++i) original.next();
  // A different seed, so a setState without effect would fail the comparison.
  SeededRandom restored = createSeededRandom(0);
  restored.setState(original.getState());
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(restored.next(), original.next()) << "draw " << i;
}

TEST(SeededRandom, StateIsReportedSigned) {
  SeededRandom random = createSeededRandom(0);
  random.setState(4294967295.0);
  EXPECT_EQ(random.getState(), -1);
  random.setState(2147483648.0);
  // Written as a subtraction because 2147483648 does not fit an int, and negating it would start
  // from a wider type.
  EXPECT_EQ(random.getState(), -2147483647 - 1);
}

TEST(RandomInt, CoversBothEndsWithOneDrawEach) {
  SeededRandom random = createSeededRandom(42);
  SeededRandom shadow = createSeededRandom(42);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(randomInt(random, 3, 3), 3);
    shadow.next();
  }
  // Equal states show that a range of one value still uses up one draw per call, which keeps later
  // draws in step.
  EXPECT_EQ(random.getState(), shadow.getState());

  bool sawLow = false;
  bool sawHigh = false;
  // With five possible values, 2000 draws leave practically no chance of missing an end.
  for (int i = 0; i < 2000; ++i) {
    const double v = randomInt(random, -2, 2);
    ASSERT_GE(v, -2);
    ASSERT_LE(v, 2);
    sawLow = sawLow || v == -2;
    sawHigh = sawHigh || v == 2;
  }
  EXPECT_TRUE(sawLow);
  EXPECT_TRUE(sawHigh);
}

TEST(Hashes, MatchReferenceValues) {
  EXPECT_EQ(hashInts(12345, {}), 0.9169602107722312);
  EXPECT_EQ(hashInts(12345, {1, 2}), 0.9616319448687136);
  // The same values as above in the other order must give another hash.
  EXPECT_EQ(hashInts(12345, {2, 1}), 0.0038189394399523735);
  // 4000000000 lies beyond the signed range and wraps to -294967296.
  EXPECT_EQ(hashInts(4000000000.0, {-7, 300}), 0.04390019830316305);
  EXPECT_EQ(hashCoord2(99, -3, 5), 0.24844330502673984);
  EXPECT_EQ(hashCoord3(99, -3, 5, 17), 0.36138981743715703);
}

TEST(Hashes, ArgumentsAreConvertedWithToInt32) {
  // Fractions truncate toward zero, NaN counts as 0 and large values wrap, as `|0` does.
  EXPECT_EQ(hashInts(12345.9, {1.7, -2.9}), hashInts(12345, {1, -2}));
  EXPECT_EQ(hashInts(std::numeric_limits<double>::quiet_NaN(), {}), hashInts(0, {}));
  // Shifting an argument by a full 2^32 leaves its low 32 bits alone, so the hash must not move.
  EXPECT_EQ(hashCoord2(99 + 4294967296.0, -3 - 4294967296.0, 5), hashCoord2(99, -3, 5));
}

TEST(ValueNoise, CornersAndEdgesFollowTheLattice) {
  EXPECT_EQ(valueNoise2(7, 1.5, 2.25), 0.588048068126227);
  EXPECT_EQ(valueNoise3(2654435769.0, 10.0 / 6, 20.0 / 6, 13.0 / 6), 0.20170062198534303);
  for (int x = -3; x <= 3; ++x) {
    for (int y = -3; y <= 3; ++y) {
      // At whole coordinates the fractions are 0 and each lerp returns its first argument, so
      // equality is exact.
      EXPECT_EQ(valueNoise2(11, x, y), hashCoord2(11, x, y));
      EXPECT_EQ(valueNoise3(11, x, y, 2), hashCoord3(11, x, y, 2));
      // fade(0.5) is 0.5, so the midpoint of an edge is the mean of its two corners; only rounding
      // may differ.
      const double halfway = (hashCoord2(11, x, y) + hashCoord2(11, x + 1, y)) / 2;
      EXPECT_NEAR(valueNoise2(11, x + 0.5, y), halfway, 1e-15);
    }
  }
}

TEST(FractalNoise, IsANormalisedSumOfOctaves) {
  EXPECT_EQ(fractalNoise2(12345, 1.2, 2.4, 4), 0.3858814168630272);
  EXPECT_EQ(fractalNoise2(12345, 1.2, 2.4, 1), valueNoise2(12345, 1.2, 2.4));
  // The second octave by hand: seed raised by 1013, coordinates doubled, weight 0.5, and 1.5 as
  // the sum of weights.
  const double two = (valueNoise2(5, 0.3, 0.7) + 0.5 * valueNoise2(5 + 1013, 0.6, 1.4)) / 1.5;
  EXPECT_EQ(fractalNoise2(5, 0.3, 0.7, 2), two);
  for (int i = 0; i < 200; ++i) {
    const double v = fractalNoise2(77, i * 0.37, i * -0.61, 5);
    ASSERT_GE(v, 0);
    // A weighted mean of values in [0, 1) stays in that range.
    ASSERT_LT(v, 1);
  }
}

}  // namespace
}  // namespace kelmarn
