/*
 * Checks the material rule through its results over many tiles, without fixing the noise values
 * themselves. Exact checks cover what must hold for each block, and loose counts cover what holds
 * only for most of them.
 */
#include "engine/world/material_rule.h"

#include <gtest/gtest.h>

namespace kelmarn {
namespace {

TEST(MaterialRule, AtOrAboveTheSurfaceIsTheSurfaceMaterial) {
  struct Case {
    int h, columnHeight;
    Material surface;
  };
  // Pairs both at the surface and above it, with water and ore surfaces among them, so a noise
  // result leaking in would show.
  const Case cases[] = {{10, 10, Material::PlainGrass}, {31, 10, Material::Sand}, {3, 3, Material::Water},
                        {0, 0, Material::Water},         {12, 12, Material::Rock}, {20, 12, Material::Ore}};
  for (const Case& c : cases) {
    EXPECT_EQ(materialAtHeight(12345, 7, 9, c.h, c.columnHeight, c.surface), c.surface) << c.h << " " << c.columnHeight;
  }
}

TEST(MaterialRule, BuriedBlocksFollowDepth) {
  // Over a patch of columns: below a rock surface nothing is dirt; near the bottom almost everything is
  // rock or ore; from height 26 up almost everything is dirt; ore only ever appears where rock would.
  int deepRock = 0, highDirt = 0, total = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) {
      ++total;
      const Material underRock = materialAtHeight(777, x, y, 27, 30, Material::Rock);
      EXPECT_TRUE(underRock == Material::Rock || underRock == Material::Ore);
      const Material deep = materialAtHeight(777, x, y, 0, 30, Material::PlainGrass);
      if (deep != Material::Dirt) ++deepRock;
      const Material high = materialAtHeight(777, x, y, 28, 30, Material::PlainGrass);
      if (high == Material::Dirt) ++highDirt;
      for (int h = 0; h < 30; h += 3) {
        const Material m = materialAtHeight(777, x, y, h, 30, Material::FertileGrass);
        // Comparing the two truth values checks both directions: ore where both noise tests pass,
        // and no ore elsewhere.
        EXPECT_EQ(m == Material::Ore, isOre(777, x, y, h) && isBuriedRock(777, x, y, h));
        EXPECT_EQ(m == Material::Dirt, !isBuriedRock(777, x, y, h));
      }
    }
  }
  // 1440 of the 1600 columns must be exceeded. The noise threshold is 0.95 at height 0 and 0.05 at
  // height 28, so a few exceptions are expected.
  EXPECT_GT(deepRock, total * 9 / 10);
  EXPECT_GT(highDirt, total * 9 / 10);
}

TEST(MaterialRule, DependsOnTheSeed) {
  int differences = 0;
  for (int x = 0; x < 60; ++x) {
    for (int h = 0; h < 26; ++h) {
      if (materialAtHeight(1, x, 3, h, 30, Material::PlainGrass) !=
          materialAtHeight(2, x, 3, h, 30, Material::PlainGrass)) {
        ++differences;
      }
    }
  }
  // One differing block among the 60 × 26 compared is enough.
  EXPECT_GT(differences, 0);
}

}  // namespace
}  // namespace kelmarn
