/*
 * Checks world generation in four ways: a full 1088 by 1088 world against fixed reference values
 * and placement rules, the normalising of seeds, very thin worlds, and the height lookup against
 * its exact computation. The fixture generates the full world once for its whole suite and hands
 * it out as const, so its tests share one input and cannot disturb each other. The remaining tests
 * use no fixture and build small worlds or call the height code directly.
 */
#include "engine/world/generation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <map>
#include <vector>

#include "engine/core/json_writer.h"
#include "engine/world/land_heights.h"
#include "engine/world/world_record.h"

namespace kelmarn {
namespace {

// One full-size world, generated once for the tests that look at a whole world.
class GeneratedWorld : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so the world lives in a static member.
  // release() gives up the unique_ptr's ownership, and TearDownTestSuite deletes the world.
  static void SetUpTestSuite() { world_ = generateWorld({1088, 1088, 12345}).release(); }
  static void TearDownTestSuite() {
    delete world_;
    world_ = nullptr;
  }
  static const World& world() { return *world_; }

 private:
  static World* world_;
};
World* GeneratedWorld::world_ = nullptr;

TEST_F(GeneratedWorld, MatchesThePublishedReference) {
  EXPECT_EQ(world().oceanEdge(), Direction::East);
  EXPECT_EQ(world().seed(), 12345u);
  EXPECT_EQ(world().version(), 0u);
  const std::string text = dumpWorldRecord(world());
  // The hash covers the whole dumped text, so a change to any dumped value breaks it. The counts
  // further down help to tell which kind of content moved.
  EXPECT_EQ(fnv1a64Hex(text), "28945a7c90a8d6ed");
  EXPECT_GT(text.size(), 1800000u);
  EXPECT_LT(text.size(), 2000000u);
  std::map<ContentKind, int> counts;
  for (std::int32_t i = 0; i < world().tileCount(); ++i) {
    if (const ContentRecord* c = world().contentAtIndex(i)) ++counts[c->type];
  }
  EXPECT_EQ(counts[ContentKind::BerryBush], 4319);
  EXPECT_EQ(counts[ContentKind::Tree], 8891);
  EXPECT_EQ(counts[ContentKind::Grass], 5737);
  EXPECT_EQ(counts[ContentKind::Flower], 1617);
  EXPECT_EQ(counts[ContentKind::Mushroom], 2201);
  EXPECT_EQ(counts[ContentKind::Boulder], 2513);
}

TEST_F(GeneratedWorld, HeightsAndTheSea) {
  const World& w = world();
  for (std::int32_t y = 0; y < w.height(); ++y) {
    for (std::int32_t x = 0; x < w.width(); ++x) {
      const int h = w.heights()[static_cast<std::size_t>(y * w.width() + x)];
      ASSERT_NE(h, 5) << x << "," << y;
      ASSERT_LE(h, 26) << x << "," << y;
      ASSERT_FALSE(w.getColumn(x, y).dry);
    }
    // The ocean edge (east) is water all along.
    ASSERT_EQ(w.getHeight(w.width() - 1, y), 0);
  }
}

TEST_F(GeneratedWorld, ContentFollowsItsRules) {
  const World& w = world();
  // Gives the tree at a tile, or null for other content, an empty tile or a tile outside the grid.
  // The bounds check comes first because getContents throws outside the grid, and the scans below
  // reach two tiles past the edge.
  const auto tree = [&](int x, int y) -> const ContentRecord* {
    if (!w.inBounds(x, y)) return nullptr;
    const ContentRecord* c = w.getContents(x, y);
    return c != nullptr && c->type == ContentKind::Tree ? c : nullptr;
  };
  for (std::int32_t y = 0; y < w.height(); ++y) {
    for (std::int32_t x = 0; x < w.width(); ++x) {
      const ContentRecord* c = w.getContents(x, y);
      if (c == nullptr) continue;
      const Material m = w.getMaterial(x, y);
      if (c->type == ContentKind::Boulder) {
        ASSERT_FALSE(w.isWater(x, y)) << x << "," << y;
        continue;
      }
      ASSERT_TRUE(isGrassland(m)) << x << "," << y;
      if (c->type == ContentKind::Flower) ASSERT_EQ(m, Material::FertileGrass);
      if (c->type == ContentKind::Grass) {
        // The equality binds both ways: short grass must stand on fertile ground, and every other
        // variant must stand elsewhere.
        ASSERT_EQ(c->variant == GrassVariant::Short, m == Material::FertileGrass) << x << "," << y;
      }
      if (c->type == ContentKind::Tree) {
        // Spacing is the larger of the two axis distances, and the stricter tree of a pair
        // decides. A sapling and a grown tree at offset (2, 1) are 2 apart but need 3, so they
        // fail, while two saplings there pass. The largest reach is 3, so scanning two tiles each
        // way finds every violation.
        const int reach = c->size == TreeSize::Sapling ? 2 : 3;
        for (int dy = -2; dy <= 2; ++dy) {
          for (int dx = -2; dx <= 2; ++dx) {
            const ContentRecord* other = (dx || dy) ? tree(x + dx, y + dy) : nullptr;
            if (other == nullptr) continue;
            const int otherReach = other->size == TreeSize::Sapling ? 2 : 3;
            ASSERT_GE(std::max(std::abs(dx), std::abs(dy)), std::max(reach, otherReach)) << x << "," << y;
          }
        }
      }
      if (c->type == ContentKind::Mushroom) {
        bool near = false;
        for (int dy = -2; dy <= 2 && !near; ++dy) {
          for (int dx = -2; dx <= 2 && !near; ++dx) near = tree(x + dx, y + dy) != nullptr;
        }
        ASSERT_TRUE(near) << x << "," << y;
      }
    }
  }
}

TEST(WorldGeneration, SeedsAreNormalised) {
  struct Case {
    double seed;
    std::uint32_t normalised;
  };
  // Flooring comes before the wrap to 32 bits: -1.5 becomes -2 and then 4294967294, while 2^32 + 5
  // wraps to 5.
  const Case cases[] = {{0, 1}, {1, 1}, {7.9, 7}, {-1, 4294967295u}, {-1.5, 4294967294u}, {4294967296.0 + 5, 5}};
  for (const Case& c : cases) EXPECT_EQ(normaliseWorldSeed(c.seed), c.normalised) << c.seed;
  EXPECT_EQ(worldChecksum(*generateWorld({160, 120, 0})), worldChecksum(*generateWorld({160, 120, 1})));
  EXPECT_NE(worldChecksum(*generateWorld({160, 120, 2})), worldChecksum(*generateWorld({160, 120, 1})));
}

TEST(WorldGeneration, SmallAndThinWorldsStayDefined) {
  // One tile across the ocean axis: the whole strip is ocean edge, so it is all water.
  for (const double seed : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0}) {
    for (const auto& size : {std::pair{1.0, 40.0}, std::pair{40.0, 1.0}, std::pair{1.0, 1.0}}) {
      const auto w = generateWorld({size.first, size.second, seed});
      for (const std::uint8_t h : w->heights()) ASSERT_LE(h, 26);
    }
  }
}

}  // namespace
}  // namespace kelmarn

namespace kelmarn {
namespace {

TEST(LandHeights, ReadingCrossingsGivesTheFullComputation) {
  const LandHeights heights;
  // A fine sweep, plus values a few units in the last place around every crossing.
  std::vector<double> ts;
  for (int k = 0; k <= 200000; ++k) ts.push_back(k / 200001.0);
  // Each crossing solves 6 + 20 * t^0.7 = level for t; level 16, for example, gives 0.5^(1/0.7),
  // about 0.37. Rounding errors would show up right beside these values, so 40 neighbouring
  // doubles are tried on each side.
  for (int level = 7; level <= 26; ++level) {
    const double c = realPow((level - 6) / 20.0, 1 / 0.7);
    double below = c, above = c;
    for (int step = 0; step < 40; ++step) {
      ts.push_back(below);
      ts.push_back(above);
      below = std::nextafter(below, 0.0);
      above = std::nextafter(above, 1.0);
    }
  }
  for (const double t : ts) {
    // Level 26 has its crossing at t = 1, outside the half-open range, so only the values just
    // below it are compared.
    if (t < 0 || t >= 1) continue;
    for (const bool terraced : {false, true}) {
      ASSERT_EQ(heights.height(t, terraced), LandHeights::exact(t, terraced)) << t << " " << terraced;
    }
  }
  EXPECT_EQ(heights.height(0, false), 6);
  EXPECT_EQ(heights.height(0, true), 8);
  EXPECT_EQ(heights.height(0.9999, true), 24);
}

}  // namespace
}  // namespace kelmarn
