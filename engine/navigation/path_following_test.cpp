/*
 * Checks path following from adopting a path to arriving at its end, using straight rows of tiles
 * and budgets small enough to work out by hand. Where land is given, its letters choose the ground
 * and so the speed; a null land means full speed.
 */
#include "engine/navigation/path_following.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "engine/navigation/test_land.h"

namespace kelmarn {
namespace {

using testing::TestLand;

// Both ends are included, so from 3 to 3 gives a single tile.
std::vector<Tile> straightPath(std::int32_t from, std::int32_t to) {
  std::vector<Tile> path;
  for (std::int32_t x = from; x <= to; ++x) path.push_back({x, 0});
  return path;
}

TEST(PathFollowing, AdoptingAPath) {
  struct Row {
    const char* name;
    double x, y;
    std::optional<std::vector<Tile>> path;
    bool moving;
    std::int32_t index;
  };
  const std::vector<Row> rows = {
      {"no path", 3, 0, std::nullopt, false, 0},
      {"an empty path", 3, 0, std::vector<Tile>{}, false, 0},
      {"standing on the first tile", 3, 0, straightPath(3, 5), true, 1},
      {"within the tolerance of the first tile", 3 + 5e-7, -5e-7, straightPath(3, 5), true, 1},
      {"between tiles walks to the first tile first", 3.4, 0, straightPath(3, 5), true, 0},
      {"a one-tile path under the walker", 3, 0, straightPath(3, 3), true, 0},
  };
  for (const Row& row : rows) {
    // The walker starts with an older path and index 1, so the rows that expect no path also prove
    // that both are cleared.
    PathWalker walker{row.x, row.y, straightPath(0, 1), 1};
    EXPECT_EQ(adoptPath(walker, row.path), row.moving) << row.name;
    EXPECT_EQ(walker.pathIndex, row.index) << row.name;
    EXPECT_EQ(walker.path.has_value(), row.moving) << row.name;
  }
}

TEST(PathFollowing, WalkersMoveFasterOnFloors) {
  struct Row {
    char ground;
    double tilesPerSecond;
  };
  // Thirty steps of 1/30 second at speed 10 give a budget of 10, so the distance covered is 10
  // times the ground's factor. Bare ground gives 10 × 13 / 18, about 7.22 tiles.
  const std::vector<Row> rows = {{'.', 10.0 * 13 / 18}, {'f', 10}, {'t', 10.0 * 13 / 14}, {'g', 10.0 * 13 / 15}};
  for (const Row& row : rows) {
    const TestLand land = TestLand::fromRows({std::string(30, row.ground)});
    PathWalker walker;
    adoptPath(walker, straightPath(0, 29));
    for (int step = 0; step < 30; ++step) stepAlongPath(walker, stepBudget(10, 1.0 / 30, false), &land, nullptr);
    EXPECT_NEAR(walker.x, row.tilesPerSecond, 1e-9) << row.ground;
    EXPECT_EQ(walker.y, 0);
  }
}

TEST(PathFollowing, WanderingIsSlowerAndNoLandMeansFullSpeed) {
  PathWalker walker;
  adoptPath(walker, straightPath(0, 29));
  for (int step = 0; step < 30; ++step) stepAlongPath(walker, stepBudget(10, 1.0 / 30, true), nullptr, nullptr);
  // 10 × 0.45 = 4.5 tiles in one second.
  EXPECT_NEAR(walker.x, 4.5, 1e-9);
}

TEST(PathFollowing, DiagonalsAreWalkedAlongTheStraightLine) {
  PathWalker walker;
  adoptPath(walker, std::vector<Tile>{{0, 0}, {1, 1}});
  // The leg is √2 long, so a budget of 0.5 stops part way with equal shares on both axes, and the
  // index still points at (1, 1).
  advanceAlongPath(walker, 0.5, nullptr, nullptr);
  EXPECT_NEAR(walker.x, 0.5 / std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(walker.y, 0.5 / std::sqrt(2.0), 1e-12);
  EXPECT_EQ(walker.pathIndex, 1);
}

class RecordingWear final : public WornGround {
 public:
  std::map<std::pair<int, int>, double> factors;
  std::vector<Tile> touched;
  double speedFactorAt(std::int32_t x, std::int32_t y) const override {
    const auto it = factors.find({x, y});
    // Unlisted tiles answer the bare ground factor, so they never speed the walker up.
    return it == factors.end() ? 13.0 / 18.0 : it->second;
  }
  void touch(std::int32_t x, std::int32_t y) override { touched.push_back({x, y}); }
};

TEST(PathFollowing, WornGroundSpeedsUpTheWayToItAndIsTouchedOnArrival) {
  const TestLand land = TestLand::fromRows({"....f....."});
  RecordingWear wear;
  wear.factors[{2, 0}] = 0.85;   // faster than bare ground: used
  wear.factors[{4, 0}] = 0.85;   // slower than the flagstone there: ignored
  PathWalker walker;
  adoptPath(walker, straightPath(0, 5));
  // To (1, 0) at bare speed, to (2, 0) at the worn speed, to (3, 0) bare, to (4, 0) on flagstone.
  const double budget = 18.0 / 13 + 1 / 0.85 + 18.0 / 13 + 1.0;
  // The budget is the exact sum of four legs, so a wrong factor on one of them would stop the
  // walker elsewhere. The starting tile is not touched, because adopting the path skips it.
  advanceAlongPath(walker, budget, &land, &wear);
  EXPECT_EQ(walker.x, 4);
  EXPECT_EQ(walker.pathIndex, 5);
  EXPECT_EQ(wear.touched, (std::vector<Tile>{{1, 0}, {2, 0}, {3, 0}, {4, 0}}));
}

TEST(PathFollowing, ArrivingPlacesTheWalkerExactlyOnTheLastTile) {
  PathWalker walker{0.0, 0.0, std::nullopt, 0};
  adoptPath(walker, straightPath(0, 2));
  // This ends halfway between tiles 1 and 2, so the path is kept.
  EXPECT_FALSE(stepAlongPath(walker, 1.5, nullptr, nullptr));
  EXPECT_TRUE(walker.path.has_value());
  // The extra 1e-7 must not carry the walker past the last tile.
  EXPECT_TRUE(stepAlongPath(walker, 0.5 + 1e-7, nullptr, nullptr));
  EXPECT_EQ(walker.x, 2);
  EXPECT_EQ(walker.y, 0);
  EXPECT_FALSE(walker.path.has_value());
  EXPECT_EQ(walker.pathIndex, 0);
}

TEST(PathFollowing, AWalkersTileRoundsHalvesUp) {
  // Halves go towards positive infinity, not away from zero: -2.5 becomes -2.
  EXPECT_EQ(walkerTile(2.5, -2.5), (Tile{3, -2}));
  EXPECT_EQ(walkerTile(2.49, 7.5000001), (Tile{2, 8}));
}

}  // namespace
}  // namespace kelmarn
