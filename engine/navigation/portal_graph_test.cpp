/*
 * Checks the portal graph on small drawn lands with known answers and on seeded random lands
 * against independent searches. Walks are verified step by step, since a route through regions
 * need not be the cheapest and so cannot be compared with one fixed path. The invalidation tests
 * keep one graph across edits and compare it with a graph built afresh, which works because labels
 * and crossings depend only on the land and the options. Graphs marked as notified must be told of
 * each edit by the test itself.
 */
#include "engine/navigation/portal_graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/navigation/path_checks.h"
#include "engine/navigation/test_land.h"

namespace kelmarn {
namespace {

using testing::TestLand;

// walkFault fills in cost while it checks the path, so the cost comparison has to come second. An
// empty string means it found no fault.
void expectLegalWalk(const WalkableSurface& land, const PathResult& r, Tile start, Tile goal,
                     std::int32_t maxStep = kDefaultMaxStep) {
  std::int64_t cost = 0;
  EXPECT_EQ(testing::walkFault(land, r.path, start, goal, cost, maxStep), "");
  EXPECT_EQ(r.cost, static_cast<double>(cost));
}

bool passes(const PathResult& r, Tile t) { return std::find(r.path.begin(), r.path.end(), t) != r.path.end(); }

// Both ends lie in chunk 1, whose rows end at y = 15, so the gap joins the two sides inside that
// chunk and a single bounded search answers. Column 20 is open at (20, 15) alone, so a legal walk
// has to pass it.
TEST(PortalGraph, FindsTheOneGapInAWallAtAChunkBorder) {
  TestLand land(32, 32);
  for (std::int32_t y = 0; y < 32; ++y) {
    if (y != 15) land.setBlocked(20, y, true);
  }
  PortalGraph graph(land);
  const PathResult r = graph.findPath({18, 2}, {24, 2});
  ASSERT_TRUE(r.found);
  expectLegalWalk(land, r, {18, 2}, {24, 2});
  EXPECT_TRUE(passes(r, {20, 15}));
}

TEST(PortalGraph, StartEqualToGoalAndUnwalkableEnds) {
  TestLand land = TestLand::fromRows({"..#.", "...."});
  PortalGraph graph(land);
  const PathResult same = graph.findPath({1, 1}, {1, 1});
  EXPECT_TRUE(same.found);
  EXPECT_EQ(same.path, (std::vector<Tile>{{1, 1}}));
  EXPECT_EQ(same.cost, 0);
  // In order: a blocked start, a blocked goal, a goal outside the land and a start outside it.
  for (const auto& [start, goal] : std::vector<std::pair<Tile, Tile>>{{{2, 0}, {0, 0}}, {{0, 0}, {2, 0}}, {{0, 0}, {9, 9}}, {{-1, 0}, {0, 0}}}) {
    const PathResult r = graph.findPath(start, goal);
    EXPECT_FALSE(r.found);
    EXPECT_TRUE(r.path.empty());
  }
  EXPECT_FALSE(graph.componentOf(2, 0).has_value());
  EXPECT_FALSE(graph.componentOf(-1, 0).has_value());
  EXPECT_FALSE(graph.componentOf(4, 0).has_value());
}

// The wall at x = 5 spans the full height of the land, so there is no way round it through another
// chunk.
TEST(PortalGraph, AWallAcrossAChunkSplitsItsRegionAndRemovingOneStoneJoinsIt) {
  TestLand land(32, 16);
  PortalGraph graph(land);
  graph.setNotified(true);
  EXPECT_EQ(graph.componentOf(2, 2)->text(), "0:0");
  EXPECT_EQ(graph.componentOf(8, 2)->text(), "0:0");
  EXPECT_EQ(graph.componentCount(0, 0), 1);
  for (std::int32_t y = 0; y < 16; ++y) {
    land.setBlocked(5, y, true);
    // Reported after each edit, because a notified graph does not drop its caches on a version
    // change.
    graph.onColumnChanged(5, y);
  }
  EXPECT_EQ(graph.componentOf(2, 2)->text(), "0:0");
  // Labels follow row order: (0, 0) seeds component 0 and (6, 0), the first open tile past the
  // wall, seeds component 1.
  EXPECT_EQ(graph.componentOf(8, 2)->text(), "0:1");
  EXPECT_EQ(graph.componentCount(0, 0), 2);
  EXPECT_FALSE(graph.findPath({2, 2}, {8, 2}).found);
  // The left region touches no other chunk, so the region search runs out after its first node.
  EXPECT_FALSE(graph.findPath({2, 2}, {30, 2}).found);

  land.setBlocked(5, 9, false);
  graph.onColumnChanged(5, 9);
  EXPECT_EQ(graph.componentCount(0, 0), 1);
  const PathResult r = graph.findPath({2, 2}, {30, 2});
  ASSERT_TRUE(r.found);
  expectLegalWalk(land, r, {2, 2}, {30, 2});
  EXPECT_TRUE(passes(r, {5, 9}));
}

// The wall splits the upper chunk into 0:0 and 0:1, while the lower chunk is the single region
// 1:0. The route hops 0:0 to 1:0 to 0:1, crossing down at (0, 15) and back up at (9, 16), the
// first facing pair for each pair of regions.
TEST(PortalGraph, ARouteMayLeaveAChunkAndComeBack) {
  TestLand land(16, 32);
  for (std::int32_t y = 0; y < 16; ++y) land.setBlocked(8, y, true);
  PortalGraph graph(land);
  EXPECT_EQ(graph.componentCount(0, 0), 2);
  EXPECT_EQ(graph.componentCount(0, 1), 1);
  const PathResult r = graph.findPath({2, 2}, {12, 2});
  ASSERT_TRUE(r.found);
  expectLegalWalk(land, r, {2, 2}, {12, 2});
  EXPECT_TRUE(std::any_of(r.path.begin(), r.path.end(), [](Tile t) { return t.y >= 16; }));
}

TEST(PortalGraph, RegionsThatTouchAlongABorderShareOneCrossingAtItsSmallestCoordinate) {
  struct Row {
    const char* name;
    std::vector<Tile> blocked;
    std::int32_t c1, r1, c2, r2;
    std::vector<Tile> crossings;  // pairs: this side, other side
  };
  std::vector<Tile> firstFive;
  // Blocks the eastern side of the border for y from 0 to 4, which moves the first crossing to y =
  // 5.
  for (std::int32_t y = 0; y < 5; ++y) firstFive.push_back({16, y});
  std::vector<Tile> splitEast;
  // Row 8 cuts the eastern chunk in two, so the one western region gets two crossings: at y = 0
  // for the upper part and at y = 9 for the lower.
  for (std::int32_t x = 16; x < 32; ++x) splitEast.push_back({x, 8});
  const std::vector<Row> rows = {
      {"open border", {}, 0, 0, 1, 0, {{15, 0}, {16, 0}}},
      {"asked from the other side", {}, 1, 0, 0, 0, {{16, 0}, {15, 0}}},
      {"vertical neighbours", {}, 0, 0, 0, 1, {{0, 15}, {0, 16}}},
      {"the first rows blocked", firstFive, 0, 0, 1, 0, {{15, 5}, {16, 5}}},
      {"two regions on one side", splitEast, 0, 0, 1, 0, {{15, 0}, {16, 0}, {15, 9}, {16, 9}}},
      {"not neighbours", {}, 0, 0, 1, 1, {}},
      {"outside the chunk grid", {}, 1, 0, 2, 0, {}},
  };
  for (const Row& row : rows) {
    TestLand land(32, 32);
    for (const Tile t : row.blocked) land.setBlocked(t.x, t.y, true);
    PortalGraph graph(land);
    std::vector<Tile> got;
    for (const Crossing& k : graph.crossingsBetween(row.c1, row.r1, row.c2, row.r2)) {
      got.push_back({k.x1, k.y1});
      got.push_back({k.x2, k.y2});
    }
    EXPECT_EQ(got, row.crossings) << row.name;
  }
}

// The four components are the lone tile (0, 0), the open right part of the top row, the terrace,
// and (1, 1) together with the bottom row. The whole drawing fits in one chunk, so chunk column 1
// is outside the grid and counts 0.
TEST(PortalGraph, ComponentsJoinOnlyByStraightStepsWithinTheStepLimit) {
  // Two walkable tiles touching only at a corner, and a terrace three units up.
  const TestLand land = TestLand::fromRows({".#...", "#.555", "..000"}, 0);
  PortalGraph graph(land);
  EXPECT_NE(graph.componentOf(0, 0)->text(), graph.componentOf(1, 1)->text());
  EXPECT_NE(graph.componentOf(2, 1)->text(), graph.componentOf(2, 2)->text());
  EXPECT_EQ(graph.componentOf(1, 1)->text(), graph.componentOf(0, 2)->text());
  EXPECT_EQ(graph.componentCount(0, 0), 4);
  EXPECT_EQ(graph.componentCount(1, 0), 0);
}

// A seeded land of rolling heights with cliffs, scattered walls and a few floors.
TestLand randomLand(std::uint32_t seed, std::int32_t width, std::int32_t height, double wallShare) {
  TestLand land(width, height, 10);
  SeededRandom random = createSeededRandom(seed);
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      const double n = valueNoise2(seed, x / 4.0, y / 4.0);
      land.setColumnHeight(x, y, 6 + static_cast<std::int32_t>(n * 10));
      // One draw decides between wall, special ground and plain tile; a second is taken only for
      // special ground. Changing the number of draws would alter the rest of the land for the same
      // seed.
      const double r = random.next();
      if (r < wallShare) land.setBlocked(x, y, true);
      else if (r < wallShare + 0.05) land.setGround(x, y, static_cast<Ground>(1 + static_cast<int>(random.next() * 3)));
    }
  }
  return land;
}

TEST(PortalGraph, AgreesWithAPlainSearchOnRandomLands) {
  double worstRatio = 1;
  int routes = 0;
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    // Sizes vary from 20 to 64 wide and 18 to 57 high. Seed 1 gives 27 by 29, which with chunk
    // size 5 makes 6 by 6 chunks, the last column 2 tiles wide and the last row 4 high.
    const std::int32_t width = 20 + static_cast<std::int32_t>(seed * 7 % 45);
    const std::int32_t height = 18 + static_cast<std::int32_t>(seed * 11 % 40);
    // The wall share cycles through 0.12, 0.32 and 0.52, so both open and badly broken lands are
    // covered.
    const TestLand land = randomLand(seed, width, height, 0.12 + 0.2 * (seed % 3));
    // Chunks of several sizes (edge chunks cut short) and two step limits.
    const std::int32_t chunkSize = seed % 3 == 0 ? 16 : seed % 3 == 1 ? 5 : 8;
    const std::int32_t maxStep = seed % 2 == 0 ? 2 : 3;
    PortalGraph graph(land, {maxStep, chunkSize});
    TileSearchOptions options;
    options.maxStep = maxStep;
    TileSearcher searcher;
    SeededRandom picks = createSeededRandom(seed * 977);
    for (int q = 0; q < 25; ++q) {
      const Tile start{static_cast<std::int32_t>(picks.next() * width), static_cast<std::int32_t>(picks.next() * height)};
      const Tile goal{static_cast<std::int32_t>(picks.next() * width), static_cast<std::int32_t>(picks.next() * height)};
      const auto best = testing::cheapestCost(land, start, goal, maxStep);
      const PathResult viaRegions = graph.findPath(start, goal);
      const PathResult direct = searcher.find(land, start, goal, options);
      const std::string where = "seed " + std::to_string(seed) + " from " + std::to_string(start.x) + "," +
                                std::to_string(start.y) + " to " + std::to_string(goal.x) + "," + std::to_string(goal.y);
      // Agreement here also checks that labelling by straight steps is enough: if a diagonal step
      // could join two otherwise separate regions, the reference would find a walk that the graph
      // misses.
      ASSERT_EQ(viaRegions.found, best.has_value()) << where;
      ASSERT_EQ(direct.found, best.has_value()) << where;
      if (!best) continue;
      ++routes;
      EXPECT_EQ(direct.cost, static_cast<double>(*best)) << where;
      expectLegalWalk(land, direct, start, goal, maxStep);
      expectLegalWalk(land, viaRegions, start, goal, maxStep);
      // The reference cost is a lower bound for the graph's walk, while the direct search above
      // must match it exactly.
      EXPECT_GE(viaRegions.cost, static_cast<double>(*best)) << where;
      // A query whose start equals its goal costs 0 and would divide by zero.
      if (*best > 0) worstRatio = std::max(worstRatio, viaRegions.cost / static_cast<double>(*best));
    }
  }
  // Keeps the test from passing on unreachable pairs alone: of 40 * 25 = 1000 queries, more than
  // 300 must have a route.
  EXPECT_GT(routes, 300);
  std::printf("portal routes checked: %d, worst cost over the cheapest: %.3f\n", routes, worstRatio);
  ::testing::Test::RecordProperty("worst_cost_ratio", std::to_string(worstRatio));
}

// Every answer of a graph that was told about each change equals a graph built afresh.
void expectSameAsFresh(const TestLand& land, PortalGraph& kept, SeededRandom& picks, const std::string& when) {
  // Built with default options, so the kept graph must use them too, or chunk and component
  // numbers would not be comparable.
  PortalGraph fresh(land);
  for (std::int32_t y = 0; y < land.height(); ++y) {
    for (std::int32_t x = 0; x < land.width(); ++x) {
      const auto a = kept.componentOf(x, y);
      const auto b = fresh.componentOf(x, y);
      // A failed ASSERT returns from this helper only; the calling test carries on with its next
      // round.
      ASSERT_EQ(a.has_value(), b.has_value()) << when << " at " << x << "," << y;
      if (a) {
        ASSERT_EQ(a->text(), b->text()) << when << " at " << x << "," << y;
      }
    }
  }
  for (std::int32_t r = 0; r < fresh.chunkRows(); ++r) {
    for (std::int32_t c = 0; c < fresh.chunkColumns(); ++c) {
      // Asking in all four directions also covers the lists that are turned round for the caller.
      // Off the grid, both graphs return an empty list.
      for (const Offset d : kCardinalOffsets) {
        const auto ka = kept.crossingsBetween(c, r, c + d.dx, r + d.dy);
        const auto kb = fresh.crossingsBetween(c, r, c + d.dx, r + d.dy);
        ASSERT_EQ(ka.size(), kb.size()) << when;
        for (std::size_t i = 0; i < ka.size(); ++i) {
          EXPECT_TRUE(ka[i].x1 == kb[i].x1 && ka[i].y1 == kb[i].y1 && ka[i].c1 == kb[i].c1 && ka[i].c2 == kb[i].c2) << when;
        }
      }
    }
  }
  for (int q = 0; q < 30; ++q) {
    const Tile start{static_cast<std::int32_t>(picks.next() * land.width()), static_cast<std::int32_t>(picks.next() * land.height())};
    const Tile goal{static_cast<std::int32_t>(picks.next() * land.width()), static_cast<std::int32_t>(picks.next() * land.height())};
    const PathResult a = kept.findPath(start, goal);
    const PathResult b = fresh.findPath(start, goal);
    ASSERT_EQ(a.found, b.found) << when;
    // Whole paths are compared, not just costs, because equal regions and crossings visited in the
    // same order should lead to the same walk.
    EXPECT_EQ(a.path, b.path) << when;
  }
}

TEST(PortalGraph, EditsBetweenQueriesInvalidateExactlyWhatTheyMust) {
  for (std::uint32_t seed = 3; seed <= 8; ++seed) {
    TestLand land = randomLand(seed, 48, 40, 0.25);
    PortalGraph kept(land);
    kept.setNotified(true);
    // The same generator supplies the edits and the queries inside the helper, so changing the
    // number of queries also changes later edits.
    SeededRandom picks = createSeededRandom(seed + 100);
    expectSameAsFresh(land, kept, picks, "before edits");
    for (int round = 0; round < 6; ++round) {
      for (int e = 0; e < 12; ++e) {
        const std::int32_t x = static_cast<std::int32_t>(picks.next() * land.width());
        const std::int32_t y = static_cast<std::int32_t>(picks.next() * land.height());
        if (picks.next() < 0.6) {
          land.setBlocked(x, y, !land.isWalkable(x, y));
        } else {
          land.setColumnHeight(x, y, land.columnHeight(x, y) + (picks.next() < 0.5 ? -3 : 3));
        }
        // The edited column is reported before the next query, which a notified graph depends on.
        kept.onColumnChanged(x, y);
      }
      expectSameAsFresh(land, kept, picks, "seed " + std::to_string(seed) + " round " + std::to_string(round));
    }
  }
}

TEST(PortalGraph, AGraphThatHearsNoChangesDropsItsCachesWhenTheLandMoves) {
  TestLand land(32, 16);
  PortalGraph graph(land);
  // This first query fills the caches, so the one after the edit would still find the old route if
  // they were kept.
  ASSERT_TRUE(graph.findPath({2, 2}, {30, 2}).found);
  for (std::int32_t y = 0; y < 16; ++y) land.setBlocked(20, y, true);
  EXPECT_FALSE(graph.findPath({2, 2}, {30, 2}).found);
  // The wall at x = 20 runs through chunk 1, so tiles 19 and 21 are in the same chunk but must now
  // carry different component numbers.
  EXPECT_NE(graph.componentOf(19, 0)->text(), graph.componentOf(21, 0)->text());
}

}  // namespace
}  // namespace kelmarn
