/*
 * Tests the tile planner and the step costs on small drawn lands. A table of maps fixes whether a
 * path exists, its cost and sometimes its exact tiles, and each path found is also walked again by
 * a separate check. Other tests compare the planner's cost with testing::cheapestCost, so they
 * hold without a sum worked out by hand. The reuse test runs several searches through one
 * searcher, where leftovers of an earlier search would show.
 */
#include "engine/navigation/tile_search.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/navigation/path_checks.h"
#include "engine/navigation/test_land.h"

namespace kelmarn {
namespace {

using testing::TestLand;

// Turns a missing cost into infinity, the value PathResult carries when nothing is found, so both
// outcomes compare with one EXPECT_EQ.
double cheapestCostOr(const WalkableSurface& land, Tile start, Tile goal) {
  const auto cost = testing::cheapestCost(land, start, goal);
  return cost ? static_cast<double>(*cost) : std::numeric_limits<double>::infinity();
}

// The cost column is ignored for refused cases: it reads 0 there, while the result must be
// infinite.
struct SearchCase {
  const char* name;
  std::vector<std::string> rows;
  Tile start;
  Tile goal;
  TileSearchOptions options;
  bool found;
  double cost;                  // checked when found
  std::vector<Tile> path;       // checked when not empty
};

// Like the two helpers below, sets a single limit and leaves the others unset, so a refusal in the
// table comes from that limit or from the map.
TileSearchOptions radius(std::int32_t r) {
  TileSearchOptions o;
  o.maxRadius = r;
  return o;
}
TileSearchOptions expansions(std::int64_t n) {
  TileSearchOptions o;
  o.maxExpansions = n;
  return o;
}
TileSearchOptions bounds(TileBounds b) {
  TileSearchOptions o;
  o.bounds = b;
  return o;
}

TEST(TileSearch, AnswersTheTableOfSmallMaps) {
  const std::vector<std::string> open6 = {"......", "......", "......", "......"};
  // Sums use 18 per straight and 25 per diagonal step onto bare ground: (0, 0) to (3, 1) is 18 +
  // 18 + 25 = 61. The detour round the three-tile wall is 3 south, 2 east and 3 north, 8 * 18 =
  // 144, since the wall's end bars both diagonals; its lowest row is 3 tiles from the start, so a
  // radius of 2 forbids it. In the row of 12 tiles, 11 are expanded before the goal is popped, so
  // a limit of 11 suffices and 10 does not.
  const std::vector<SearchCase> cases = {
      {"start equal to goal", open6, {2, 2}, {2, 2}, {}, true, 0, {{2, 2}}},
      {"one diagonal and two straight steps; ties settled by the open list", open6, {0, 0}, {3, 1}, {}, true, 61,
       {{0, 0}, {1, 0}, {2, 0}, {3, 1}}},
      {"start blocked", {"#....."}, {0, 0}, {3, 0}, {}, false, 0, {}},
      {"goal blocked", {".....#"}, {0, 0}, {5, 0}, {}, false, 0, {}},
      {"walled off", {"..#...", "..#...", "..#..."}, {0, 1}, {5, 1}, {}, false, 0, {}},
      {"a column two units higher can be stepped onto", {"0002000"}, {0, 0}, {3, 0}, {}, true, 54, {}},
      {"a column three units higher cannot", {"0003000"}, {0, 0}, {3, 0}, {}, false, 0, {}},
      {"up two and down two again", {"..2..", "..4.."}, {0, 0}, {4, 0}, {}, true, 72, {}},
      {"the way round a cliff", {"00300", "00000"}, {1, 0}, {3, 0}, {}, true, 72, {}},
      {"no corner cutting past a wall", {".#", ".."}, {0, 0}, {1, 1}, {}, true, 36, {{0, 0}, {0, 1}, {1, 1}}},
      {"no corner cutting past a cliff", {"05", "00"}, {0, 0}, {1, 1}, {}, true, 36, {}},
      {"entering gravel costs 15", {"gt"}, {1, 0}, {0, 0}, {}, true, 15, {}},
      {"entering timber diagonally costs 19", {"..", ".t"}, {0, 0}, {1, 1}, {}, true, 19, {}},
      {"a goal beyond the radius is refused", {std::string(40, '.')}, {0, 0}, {33, 0}, radius(32), false, 0, {}},
      {"a radius as large as 32 bits go", {std::string(40, '.')}, {39, 0}, {0, 0}, radius(2147483647), true, 39 * 18, {}},
      {"a goal at the radius is fine", {std::string(40, '.')}, {0, 0}, {32, 0}, radius(32), true, 32 * 18, {}},
      {"the radius keeps the search from a detour", {".#.", ".#.", ".#.", "..."}, {0, 0}, {2, 0}, radius(2), false, 0, {}},
      {"the same detour without a radius", {".#.", ".#.", ".#.", "..."}, {0, 0}, {2, 0}, {}, true, 18 * 8, {}},
      {"too few expansions", {std::string(12, '.')}, {0, 0}, {11, 0}, expansions(5), false, 0, {}},
      {"one expansion short", {std::string(12, '.')}, {0, 0}, {11, 0}, expansions(10), false, 0, {}},
      {"just enough expansions", {std::string(12, '.')}, {0, 0}, {11, 0}, expansions(11), true, 11 * 18, {}},
      {"an end outside the bounds", {"....."}, {0, 0}, {4, 0}, bounds({0, 0, 4, 1}), false, 0, {}},
      {"bounds forbid the way round", {".#.", "..."}, {0, 0}, {2, 0}, bounds({0, 0, 3, 1}), false, 0, {}},
  };
  for (const SearchCase& c : cases) {
    // Level 0 puts '.' at the same height as the digit 0. At the default of 10, a '2' beside a '.'
    // would be a cliff of 8.
    const TestLand land = TestLand::fromRows(c.rows, 0);
    const PathResult r = findTilePath(land, c.start, c.goal, c.options);
    EXPECT_EQ(r.found, c.found) << c.name;
    if (!c.found) {
      EXPECT_TRUE(r.path.empty()) << c.name;
      EXPECT_EQ(r.cost, std::numeric_limits<double>::infinity()) << c.name;
      continue;
    }
    EXPECT_EQ(r.cost, c.cost) << c.name;
    if (!c.path.empty()) {
      EXPECT_EQ(r.path, c.path) << c.name;
    }
    std::int64_t walked = 0;
    // Done for every path found, even where the table lists no tiles: the walk must show no fault
    // and its summed cost must match the table.
    EXPECT_EQ(testing::walkFault(land, r.path, c.start, c.goal, walked), "") << c.name;
    EXPECT_EQ(walked, static_cast<std::int64_t>(c.cost)) << c.name;
  }
}

TEST(StepRules, CostsAndSpeedByGround) {
  const TestLand land = TestLand::fromRows({".ftg"});
  struct Row {
    Tile tile;
    std::int32_t cardinal, diagonal;
    double speed;
  };
  // The last two tiles lie outside the land and count as bare ground. The speeds are written as
  // the same divisions the code performs, so exact comparison of doubles works.
  const std::vector<Row> rows = {
      {{0, 0}, 18, 25, 13.0 / 18.0}, {{1, 0}, 13, 18, 1.0},         {{2, 0}, 14, 19, 13.0 / 14.0},
      {{3, 0}, 15, 21, 13.0 / 15.0}, {{-1, 0}, 18, 25, 13.0 / 18.0}, {{4, 7}, 18, 25, 13.0 / 18.0},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(cardinalStepCost(land, r.tile.x, r.tile.y), r.cardinal) << r.tile.x;
    EXPECT_EQ(diagonalStepCost(land, r.tile.x, r.tile.y), r.diagonal) << r.tile.x;
    EXPECT_EQ(floorSpeedFactor(land, r.tile.x, r.tile.y), r.speed) << r.tile.x;
  }
}

TEST(TileSearch, PrefersAFlagstoneRoadWhenItIsCheaper) {
  // Straight along the bottom row costs 9 * 18 = 162. Going up by two diagonals, along the road
  // and down again costs 25 + 18 + 5 * 13 + 25 + 25 = 158, so the detour pays.
  const TestLand land = TestLand::fromRows({"ffffffffff", "..........", ".........."});
  const PathResult r = findTilePath(land, {0, 2}, {9, 2});
  ASSERT_TRUE(r.found);
  EXPECT_LT(r.cost, 9 * 18);
  EXPECT_EQ(r.cost, cheapestCostOr(land, {0, 2}, {9, 2}));
  bool onRoad = false;
  // The cost alone does not tell where the path ran, so at least one tile must lie on the
  // flagstone row.
  for (const Tile t : r.path) onRoad = onRoad || t.y == 0;
  EXPECT_TRUE(onRoad);
}

TEST(TileSearch, RefusesAGoalBeyondTheRadiusWithoutSearching) {
  // Open ground 80 tiles wide, so the goal is walkable and reachable; only its distance of 33
  // against a radius of 32 can refuse it.
  const TestLand land(80, 3, 10);
  const PathResult r = findTilePath(land, {0, 1}, {33, 1}, radius(32));
  EXPECT_FALSE(r.found);
  EXPECT_EQ(r.expansions, 0);
}

TEST(TileSearch, AReusedSearcherForgetsThePreviousSearch) {
  TestLand land = TestLand::fromRows({"......", "......", "......"}, 0);
  TileSearcher searcher;
  EXPECT_EQ(searcher.find(land, {0, 0}, {5, 2}).cost, cheapestCostOr(land, {0, 0}, {5, 2}));
  // Blocks (3, 0) and (3, 1) and leaves (3, 2) open, so the second search has to pass through the
  // bottom row. Costs or closed marks kept from the first search would spoil its result.
  for (std::int32_t y = 0; y < 3; ++y) land.setBlocked(3, y, y != 2);
  const PathResult second = searcher.find(land, {0, 0}, {5, 0});
  ASSERT_TRUE(second.found);
  EXPECT_EQ(second.cost, cheapestCostOr(land, {0, 0}, {5, 0}));
  // A window 3 tiles wide instead of 6 gives the same array slots to other tiles. Two steps of 18
  // make the 36 expected.
  const PathResult bounded = searcher.find(land, {0, 0}, {2, 0}, bounds({0, 0, 3, 3}));
  EXPECT_EQ(bounded.cost, 36);
}

}  // namespace
}  // namespace kelmarn
