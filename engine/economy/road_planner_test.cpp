#include "engine/economy/road_planner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "engine/core/calendar.h"
#include "engine/economy/test_colony.h"

namespace kelmarn {
namespace {

using testing::TestColony;

// A flat 48 × 48 colony with the building component the road checks its tiles against.
struct RoadSite {
  RoadSite() : colony(48, 48) {
    fires = std::make_unique<Fires>(*colony.world, [] { return Season::Summer; },
                                    [](std::int32_t, std::int32_t) { return false; });
    beds = std::make_unique<Beds>(*colony.world);
    torches = std::make_unique<Torches>(*colony.world, [] { return phaseAt(100); });
    racks = std::make_unique<Racks>(*colony.world);
    stations = std::make_unique<Stations>(*colony.world);
    building = std::make_unique<Building>(Building::Parts{
        *colony.world, *colony.planner, colony.colonists, *colony.storage, *colony.piles, *fires, *beds, *torches,
        *racks, *stations, *colony.queue, [] { return false; },
        [this](std::int32_t x, std::int32_t y) { return colony.storage->isStockpileTile(x, y); },
        [this](std::int32_t x, std::int32_t y) { return colony.storage->isStockpileTile(x, y); }});
    roads = std::make_unique<RoadPlanner>(*colony.world, *colony.planner, *building);
  }

  TestColony colony;
  std::unique_ptr<Fires> fires;
  std::unique_ptr<Beds> beds;
  std::unique_ptr<Torches> torches;
  std::unique_ptr<Racks> racks;
  std::unique_ptr<Stations> stations;
  std::unique_ptr<Building> building;
  std::unique_ptr<RoadPlanner> roads;
};

std::set<std::pair<std::int32_t, std::int32_t>> asSet(const std::vector<Tile>& tiles) {
  std::set<std::pair<std::int32_t, std::int32_t>> out;
  for (const Tile& t : tiles) out.insert({t.x, t.y});
  return out;
}

TEST(RoadPlanner, TheBrushSpansFromMinusFloorToPlusCeilOfHalfTheWidthLessOne) {
  struct Case {
    std::int32_t width;
    std::int32_t low;
    std::int32_t high;
  };
  for (const Case c : {Case{1, 0, 0}, Case{2, 0, 1}, Case{3, -1, 1}, Case{4, -1, 2}, Case{6, -2, 3}}) {
    RoadSite site;
    const RoadPlan& plan = site.roads->plan({5, 20}, {30, 20}, c.width, FloorMaterial::Timber);
    ASSERT_EQ(plan.status, RoadStatus::Ok) << c.width;
    std::set<std::pair<std::int32_t, std::int32_t>> expected;
    for (std::int32_t x = 5; x <= 30; ++x) {
      for (std::int32_t d = c.low; d <= c.high; ++d) {
        for (std::int32_t e = c.low; e <= c.high; ++e) expected.insert({x + e, 20 + d});
      }
    }
    EXPECT_EQ(asSet(plan.tiles), expected) << c.width;
    EXPECT_EQ(plan.tiles.size(), expected.size()) << "each tile once, width " << c.width;
    // Route order: the first route tile's square comes first, row by row.
    EXPECT_EQ(plan.tiles.front(), (Tile{5 + c.low, 20 + c.low})) << c.width;
  }
}

TEST(RoadPlanner, KeepsPlaceableTilesAndLetsAPassedGatesOpeningCellsThrough) {
  RoadSite site;
  World& w = *site.colony.world;
  // A wall across x = 20 with an open gate at y = 18 … 23; a water tile, a planned wall and a timber floor
  // beside the route.
  for (std::int32_t y = 0; y < 48; ++y) {
    if (y < 18 || y > 23) site.colony.wall(20, y);
  }
  Gate gate;
  gate.anchor = {20, 18};
  for (std::int32_t y = 18; y <= 23; ++y) gate.cells.push_back({20, y});
  w.setGateOpen(w.addGate(gate).id, true);
  w.setHeight(10, 21, 2);
  ASSERT_NE(site.building->placeStructure(12, 19, BlueprintKind::Wall), nullptr);
  w.setStructure(14, 21, StructureKind::Floor, FloorMaterial::Timber);

  const RoadPlan& plan = site.roads->plan({5, 20}, {30, 20}, 4, FloorMaterial::Timber);
  ASSERT_EQ(plan.status, RoadStatus::Ok);
  const auto tiles = asSet(plan.tiles);
  for (const auto& refused : std::vector<std::pair<std::int32_t, std::int32_t>>{{10, 21}, {12, 19}, {14, 21}}) {
    EXPECT_EQ(tiles.count(refused), 0u) << refused.first << "," << refused.second;
  }
  // The gate's opening cells are listed once each; its posts and the wall are not.
  for (std::int32_t y = 19; y <= 22; ++y) EXPECT_EQ(std::count(plan.tiles.begin(), plan.tiles.end(), Tile{20, y}), 1) << y;
  EXPECT_EQ(tiles.count({20, 18}), 0u);
  EXPECT_EQ(tiles.count({20, 23}), 0u);
  // A floor of another material may replace the timber one.
  EXPECT_EQ(asSet(site.roads->plan({5, 20}, {30, 20}, 4, FloorMaterial::Gravel).tiles).count({14, 21}), 1u);
}

TEST(RoadPlanner, AnswersNoRouteAndNothingAndPlansAgainOnlyWhenSomethingMoved) {
  RoadSite site;
  site.colony.wall(39, 39);
  site.colony.wall(41, 39);
  site.colony.wall(40, 38);
  site.colony.wall(40, 40);
  EXPECT_EQ(site.roads->plan({5, 5}, {40, 39}, 2, FloorMaterial::Timber).status, RoadStatus::NoRoute);
  EXPECT_EQ(site.roads->plan({5, 5}, {60, 5}, 2, FloorMaterial::Timber).status, RoadStatus::NoRoute);

  const RoadPlan& first = site.roads->plan({5, 5}, {9, 5}, 1, FloorMaterial::Timber);
  ASSERT_EQ(first.status, RoadStatus::Ok);
  const std::vector<Tile> route = first.tiles;
  ASSERT_EQ(route.size(), 5u);
  ASSERT_TRUE(site.building->placeStructures(route, BlueprintKind::Floor, FloorMaterial::Timber));
  // Same ends and world, but the blueprints moved: nothing is left to pave.
  const RoadPlan& again = site.roads->plan({5, 5}, {9, 5}, 1, FloorMaterial::Timber);
  EXPECT_EQ(again.status, RoadStatus::Nothing);
  EXPECT_TRUE(again.tiles.empty());
  // A width outside 1 … 6 is taken as the nearest.
  EXPECT_EQ(site.roads->plan({5, 5}, {9, 5}, 40, FloorMaterial::Timber).tiles.size(),
            site.roads->plan({5, 5}, {9, 5}, 6, FloorMaterial::Timber).tiles.size());
}

TEST(RoadPlanner, StaysInTheBoxOfBothPointsWidenedBy64) {
  // A 200-wide world split by a wall at x = 100 except a gap far north of the straight line: the detour
  // leaves the box, so there is no route; a wider gap inside the box gives one.
  TestColony colony(200, 200);
  Fires fires(*colony.world, [] { return Season::Summer; }, [](std::int32_t, std::int32_t) { return false; });
  Beds beds(*colony.world);
  Torches torches(*colony.world, [] { return phaseAt(100); });
  Racks racks(*colony.world);
  Stations stations(*colony.world);
  Building building(Building::Parts{*colony.world, *colony.planner, colony.colonists, *colony.storage, *colony.piles,
                                    fires, beds, torches, racks, stations, *colony.queue, [] { return false; },
                                    [](std::int32_t, std::int32_t) { return false; },
                                    [](std::int32_t, std::int32_t) { return false; }});
  RoadPlanner roads(*colony.world, *colony.planner, building);
  for (std::int32_t y = 5; y < 200; ++y) colony.wall(100, y);
  EXPECT_EQ(roads.plan({90, 150}, {110, 150}, 1, FloorMaterial::Timber).status, RoadStatus::NoRoute);
  EXPECT_EQ(roads.plan({90, 30}, {110, 30}, 1, FloorMaterial::Timber).status, RoadStatus::Ok);
}

}  // namespace
}  // namespace kelmarn
