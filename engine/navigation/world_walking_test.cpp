/*
 * GoogleTest cases that pin down which tiles can be walked, what steps cost, where a worker
 * stands, and whether the route planners stay right while the world changes. The small cases start
 * from a flat grass world, edit it, and compare the answers with values worked out by hand. The
 * larger ones build random worlds from fixed seeds and compare the planners with a plain search,
 * or a long-lived graph with one built fresh. Planners and graphs are mostly created before the
 * edits, so a stale answer shows up as a failure. The world is declared ahead of whatever refers
 * to it, so it is destroyed last.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/navigation/path_checks.h"
#include "engine/navigation/path_planner.h"
#include "engine/navigation/world_surface.h"

namespace kelmarn {
namespace {

// Flat grassland at height 10, with no one listening yet.
std::unique_ptr<World> flatWorld(std::int32_t width, std::int32_t height, int level = 10) {
  auto world = std::make_unique<World>(width, height);
  // Columns are numbered row by row, so the index runs from 0 to width * height - 1.
  for (std::int32_t i = 0; i < width * height; ++i) world->fillColumn(i, level, Material::PlainGrass);
  return world;
}

// Builds the cells southward from the anchor, matching the north-south orientation: anchor (3, 1)
// with length 4 gives (3, 1) to (3, 4). The first and last cells are the posts, so only (3, 2) and
// (3, 3) let walkers through, and a length of 2 leaves no way in.
Door door(Tile anchor, std::int32_t length) {
  Door d;
  d.anchor = anchor;
  d.orientation = Orientation::NorthSouth;
  for (std::int32_t k = 0; k < length; ++k) d.cells.push_back({anchor.x, anchor.y + k});
  return d;
}

// Laid out like a door, but the cells between the posts can only be walked after the gate is
// opened. With anchor (3, 1) and length 6 the posts are (3, 1) and (3, 6).
Gate gate(Tile anchor, std::int32_t length) {
  Gate g;
  g.anchor = anchor;
  g.orientation = Orientation::NorthSouth;
  for (std::int32_t k = 0; k < length; ++k) g.cells.push_back({anchor.x, anchor.y + k});
  return g;
}

// The range is half open: y0 gets a wall and y1 does not. A door or gate of length n placed at y1
// therefore continues the line, and the next wall starts at y1 + n.
void wallColumn(World& world, std::int32_t x, std::int32_t y0, std::int32_t y1) {
  for (std::int32_t y = y0; y < y1; ++y) world.setStructure(x, y, StructureKind::Wall);
}

TEST(Walkability, WhatBarsTheWay) {
  struct Row {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything; all they work
    // on is the world passed in.
    void (*build)(World&);
    Tile tile;
    bool walkable;
  };
  // Several rows come in pairs that differ in one detail. Height 5 counts as water when set
  // directly, but the same pit is dry once floodAfterDig has run with no water beside it. A block
  // bars a doorway but not an open gate's cell, because gate cells answer from their passability
  // mark alone.
  const std::vector<Row> rows = {
      {"open grass", [](World&) {}, {3, 3}, true},
      {"outside the world", [](World&) {}, {-1, 3}, false},
      {"outside the world, east", [](World&) {}, {8, 3}, false},
      {"water", [](World& w) { w.setHeight(3, 3, 5); }, {3, 3}, false},
      {"a dry pit below water level", [](World& w) { w.setHeight(3, 3, 5); w.floodAfterDig(3, 3); }, {3, 3}, true},
      {"a wall", [](World& w) { w.setStructure(3, 3, StructureKind::Wall); }, {3, 3}, false},
      {"a palisade", [](World& w) { w.setStructure(3, 3, StructureKind::Palisade); }, {3, 3}, false},
      {"a floor", [](World& w) { w.setStructure(3, 3, StructureKind::Floor, FloorMaterial::Gravel); }, {3, 3}, true},
      {"a fire or station", [](World& w) { w.addStructureBlock(3, 3); }, {3, 3}, false},
      {"a fire taken away again", [](World& w) { w.addStructureBlock(3, 3); w.removeStructureBlock(3, 3); }, {3, 3}, true},
      {"a sapling's own tile", [](World& w) { w.setContents(3, 3, ContentRecord::tree(TreeSpecies::Pine, TreeSize::Sapling)); }, {3, 3}, false},
      {"beside a sapling", [](World& w) { w.setContents(3, 3, ContentRecord::tree(TreeSpecies::Pine, TreeSize::Sapling)); }, {4, 4}, true},
      {"under a medium tree's crown", [](World& w) { w.setContents(3, 3, ContentRecord::tree(TreeSpecies::Maple, TreeSize::Medium)); }, {4, 4}, false},
      {"beyond a large tree's crown", [](World& w) { w.setContents(3, 3, ContentRecord::tree(TreeSpecies::Maple, TreeSize::Large)); }, {5, 3}, true},
      {"grass", [](World& w) { w.setContents(3, 3, ContentRecord::grass(GrassVariant::Tall)); }, {3, 3}, true},
      {"a boulder", [](World& w) { w.setContents(3, 3, ContentRecord::of(ContentKind::Boulder)); }, {3, 3}, false},
      {"door post, first cell", [](World& w) { w.addDoor(door({3, 1}, 4)); }, {3, 1}, false},
      {"doorway, second cell", [](World& w) { w.addDoor(door({3, 1}, 4)); }, {3, 2}, true},
      {"doorway, third cell", [](World& w) { w.addDoor(door({3, 1}, 4)); }, {3, 3}, true},
      {"door post, last cell", [](World& w) { w.addDoor(door({3, 1}, 4)); }, {3, 4}, false},
      {"a two-cell door is all posts", [](World& w) { w.addDoor(door({3, 1}, 2)); }, {3, 2}, false},
      {"a blocked doorway", [](World& w) { w.addDoor(door({3, 1}, 4)); w.addStructureBlock(3, 2); }, {3, 2}, false},
      {"closed gate, opening cell", [](World& w) { w.addGate(gate({3, 1}, 6)); }, {3, 3}, false},
      {"open gate, opening cell", [](World& w) { w.setGateOpen(w.addGate(gate({3, 1}, 6)).id, true); }, {3, 3}, true},
      {"open gate, end post", [](World& w) { w.setGateOpen(w.addGate(gate({3, 1}, 6)).id, true); }, {3, 1}, false},
      {"open gate, last post", [](World& w) { w.setGateOpen(w.addGate(gate({3, 1}, 6)).id, true); }, {3, 6}, false},
      {"an open gate ignores blocks on its cells",
       [](World& w) { w.addStructureBlock(3, 3); w.setGateOpen(w.addGate(gate({3, 1}, 6)).id, true); }, {3, 3}, true},
      {"an opening cell whose gate was built over",
       [](World& w) { w.addGate(gate({3, 1}, 6)); w.setStructure(3, 3, StructureKind::Floor); }, {3, 3}, false},
  };
  for (const Row& row : rows) {
    // A new world for each row, so that one row's edits cannot change the next row's answer.
    auto world = flatWorld(8, 8);
    row.build(*world);
    EXPECT_EQ(isWalkable(*world, row.tile.x, row.tile.y), row.walkable) << row.name;
  }
}

TEST(Walkability, FloorsSetTheStepCosts) {
  auto world = flatWorld(6, 2);
  world->setStructure(1, 0, StructureKind::Floor, FloorMaterial::Flagstone);
  world->setStructure(2, 0, StructureKind::Floor, FloorMaterial::Gravel);
  world->setStructure(3, 0, StructureKind::Floor);
  world->setStructure(4, 0, StructureKind::Wall);
  struct Row {
    Tile tile;
    std::int32_t cardinal, diagonal;
  };
  // Each entry is a tile with its straight and diagonal cost. The wall at (4, 0) and the tile
  // outside the world at (9, 9) are charged like bare grass: the cost functions do not tell
  // whether a tile can be entered.
  for (const Row& r : std::vector<Row>{{{0, 0}, 18, 25}, {{1, 0}, 13, 18}, {{2, 0}, 15, 21}, {{3, 0}, 14, 19}, {{4, 0}, 18, 25}, {{9, 9}, 18, 25}}) {
    EXPECT_EQ(cardinalStepCost(*world, r.tile.x, r.tile.y), r.cardinal) << r.tile.x;
    EXPECT_EQ(diagonalStepCost(*world, r.tile.x, r.tile.y), r.diagonal) << r.tile.x;
  }
  // The factor is flagstone's straight cost, 13, over this floor's 14. Exact comparison of doubles
  // works here because both sides come out as the same quotient.
  EXPECT_EQ(floorSpeedFactor(*world, 3, 0), 13.0 / 14.0);

  PathPlanner planner(*world);
  // Walking straight on over grass costs 54. The detour over the floors in row 0 costs 18 + 15 +
  // 25 = 58, so the straight row has to win.
  EXPECT_EQ(planner.findTilePath({0, 1}, {3, 1}).cost, 3 * 18);
  for (std::int32_t x = 1; x <= 3; ++x) world->setStructure(x, 1, StructureKind::Floor, FloorMaterial::Flagstone);
  EXPECT_EQ(planner.findTilePath({0, 1}, {3, 1}).cost, 3 * 13);
  world->setFloorMaterial(2, 1, FloorMaterial::Gravel);
  // A step is charged for the tile it enters: 13 + 15 + 13 = 41 for tiles 1, 2 and 3. Charging the
  // tile being left would give 18 + 13 + 15 = 46. The planner is older than the floor edits, so
  // this also shows that it follows them.
  EXPECT_EQ(planner.findTilePath({0, 1}, {3, 1}).cost, 13 + 15 + 13);
}

// The columns stand at 10, 12, 15 and 10. The default limit allows the rise of 2 and refuses the
// rise of 3, which passes once maxStep is 3. The last check steps off the eastern edge.
TEST(Walkability, StepsUpAndDownTheColumns) {
  auto world = flatWorld(4, 1);
  world->setHeight(1, 0, 12);
  world->setHeight(2, 0, 15);
  EXPECT_TRUE(canStep(*world, 0, 0, 1, 0));
  EXPECT_FALSE(canStep(*world, 1, 0, 2, 0));
  EXPECT_TRUE(canStep(*world, 1, 0, 2, 0, 3));
  EXPECT_FALSE(canStep(*world, 3, 0, 4, 0));
}

// The step from (1, 1) to (2, 2) passes the corners (2, 1) and (1, 2). One blocked corner is
// enough to forbid it, in both directions, though both end tiles are open. The step from (1, 2) to
// (2, 3) has both corners free.
TEST(Walkability, NoDiagonalPastAWallCorner) {
  auto world = flatWorld(4, 4);
  world->setStructure(2, 1, StructureKind::Wall);
  EXPECT_TRUE(isWalkable(*world, 1, 1) && isWalkable(*world, 2, 2));
  EXPECT_FALSE(canStepDiagonal(*world, 1, 1, 2, 2));
  EXPECT_FALSE(canStepDiagonal(*world, 2, 2, 1, 1));
  EXPECT_TRUE(canStepDiagonal(*world, 1, 2, 2, 3));
}

TEST(StandTiles, TheOrderCallersTryThemIn) {
  struct Row {
    const char* name;
    ContentRecord content;
    std::vector<Tile> blocked;
    std::vector<Tile> tiles;
  };
  // Reach 1 gives the square from 9 to 11 on both axes. Its first tile, (9, 9), contributes its
  // west neighbour (8, 9) and then its north one (9, 8); (10, 9) adds (10, 8); (11, 9) adds (12,
  // 9) and then (11, 8). Outer corners such as (8, 8) never appear, since they adjoin no tile of
  // the square. The order matters because callers take the first tile that suits them.
  const std::vector<Tile> bushRing = {{8, 9},  {9, 8},  {10, 8}, {12, 9},  {11, 8},  {8, 10},
                                      {12, 10}, {8, 11}, {9, 12}, {10, 12}, {12, 11}, {11, 12}};
  const std::vector<Row> rows = {
      {"a berry bush on open ground", ContentRecord::of(ContentKind::BerryBush), {}, bushRing},
      {"a tree stands the same way", ContentRecord::tree(TreeSpecies::Pine, TreeSize::Sapling), {}, bushRing},
      {"a log is worked from beside it", ContentRecord::of(ContentKind::Log), {}, {{11, 10}, {9, 10}, {10, 11}, {10, 9}}},
      {"nothing there", ContentRecord{}, {}, {{11, 10}, {9, 10}, {10, 11}, {10, 9}}},
      {"walls leave out their tiles", ContentRecord::of(ContentKind::Boulder), {{11, 10}, {10, 9}}, {{9, 10}, {10, 11}}},
      {"a bush against walls", ContentRecord::of(ContentKind::BerryBush), {{8, 9}, {9, 8}, {10, 8}, {12, 9}},
       {{11, 8}, {8, 10}, {12, 10}, {8, 11}, {9, 12}, {10, 12}, {12, 11}, {11, 12}}},
  };
  for (const Row& row : rows) {
    auto world = flatWorld(20, 20);
    if (row.content.type != ContentKind::None) world->setContents(10, 10, row.content);
    for (const Tile t : row.blocked) world->setStructure(t.x, t.y, StructureKind::Wall);
    EXPECT_EQ(accessTiles(*world, 10, 10), row.tiles) << row.name;
    const auto first = firstAccessTile(*world, 10, 10);
    // Must be an ASSERT: it leaves the test before the next line would dereference an empty
    // optional.
    ASSERT_TRUE(first.has_value()) << row.name;
    EXPECT_EQ(*first, row.tiles.front()) << row.name;
  }
}

TEST(StandTiles, AtTheEdgeOfTheWorldAndBeyondIt) {
  auto world = flatWorld(20, 20);
  world->setContents(0, 0, ContentRecord::of(ContentKind::BerryBush));
  // The square around (0, 0) spans -1 to 1, and the stand tiles north and west of it fall outside
  // the world. What remains comes from (1, 0), then (0, 1), then (1, 1), which gives both (2, 1)
  // and (1, 2).
  EXPECT_EQ(accessTiles(*world, 0, 0), (std::vector<Tile>{{2, 0}, {0, 2}, {2, 1}, {1, 2}}));
  EXPECT_TRUE(accessTiles(*world, -1, 4).empty());
  EXPECT_FALSE(firstAccessTile(*world, 25, 4).has_value());
  world->setContents(5, 5, ContentRecord::of(ContentKind::Log));
  for (const Tile t : std::vector<Tile>{{6, 5}, {4, 5}, {5, 6}, {5, 4}}) world->setStructure(t.x, t.y, StructureKind::Wall);
  // The target is inside the world, but its four neighbours are walled, so there is no stand tile
  // here either.
  EXPECT_FALSE(firstAccessTile(*world, 5, 5).has_value());
}

// Walls and door fill column 20 from top to bottom, which leaves (20, 11) and (20, 12) as the only
// crossing. The tile search, the region graph and the combined planner must each find it.
TEST(WorldRoutes, AFourCellDoorLetsWalkersThroughItsMiddle) {
  auto world = flatWorld(32, 32);
  wallColumn(*world, 20, 0, 10);
  world->addDoor(door({20, 10}, 4));
  wallColumn(*world, 20, 14, 32);
  PathPlanner planner(*world);
  WorldPortalGraph pack(*world);
  for (const PathResult& r : {planner.findTilePath({17, 3}, {24, 3}), pack.findPath({17, 3}, {24, 3}), planner.planPath({17, 3}, {24, 3})}) {
    ASSERT_TRUE(r.found);
    std::int64_t cost = 0;
    // walkFault returns an empty text for a sound walk from start to goal; otherwise the text it
    // returns appears in the failure message.
    EXPECT_EQ(testing::walkFault(planner.surface(), r.path, {17, 3}, {24, 3}, cost), "");
    const bool throughDoorway = std::any_of(r.path.begin(), r.path.end(), [](Tile t) { return t.x == 20 && (t.y == 11 || t.y == 12); });
    EXPECT_TRUE(throughDoorway);
  }
}

TEST(WorldRoutes, OpeningAGateJoinsTheRegionsAndClosingItPartsThem) {
  auto world = flatWorld(32, 16);
  wallColumn(*world, 10, 0, 5);
  const std::int32_t id = world->addGate(gate({10, 5}, 6)).id;
  wallColumn(*world, 10, 11, 16);
  PathPlanner planner(*world);
  // The reference is taken once and used across the edits below, so the graph itself has to notice
  // the gate changing. The components are dereferenced unchecked, which relies on both tiles being
  // open grass.
  PortalGraph& graph = planner.sharedPortalGraph();
  EXPECT_NE(graph.componentOf(2, 2)->text(), graph.componentOf(14, 2)->text());
  EXPECT_FALSE(planner.planPath({2, 2}, {14, 2}).found);
  EXPECT_EQ(planner.rememberedFailures(), 1u);

  world->setGateOpen(id, true);
  EXPECT_EQ(graph.componentOf(2, 2)->text(), graph.componentOf(14, 2)->text());
  const PathResult open = planner.planPath({2, 2}, {14, 2});
  ASSERT_TRUE(open.found);
  // Planning after the edit has dropped the remembered failure; otherwise the pair that failed
  // above could still be refused with the gate open.
  EXPECT_EQ(planner.rememberedFailures(), 0u);
  // The gate covers y from 5 to 10, so its posts are (10, 5) and (10, 10), and a route may only
  // cross between them.
  EXPECT_TRUE(std::none_of(open.path.begin(), open.path.end(), [](Tile t) { return t == Tile{10, 5} || t == Tile{10, 10}; }));

  world->toggleGate(id);
  EXPECT_NE(graph.componentOf(2, 2)->text(), graph.componentOf(14, 2)->text());
  EXPECT_FALSE(planner.planPath({2, 2}, {14, 2}).found);
}

TEST(WorldRoutes, ADugTileThatFloodsCutsTheWay) {
  // A causeway one tile wide across a lake, dug through next to the water.
  auto world = flatWorld(20, 9, 3);
  for (std::int32_t x = 0; x < 20; ++x) {
    for (std::int32_t y = 0; y < 9; ++y) {
      // Both shores and row 4 are raised to 8, above the water; the rest stays at 3 as lake bed.
      if (x < 3 || x >= 17 || y == 4) world->fillColumn(y * 20 + x, 8, Material::Dirt);
    }
  }
  PathPlanner planner(*world);
  ASSERT_TRUE(planner.planPath({1, 4}, {18, 4}).found);
  world->setHeight(9, 4, 5);
  // Unlike the dry pit in the walkability table, this one has lake tiles to its north and south,
  // so it fills. The returned list holds just the tiles that were flooded.
  EXPECT_EQ(world->floodAfterDig(9, 4), (std::vector<Tile>{{9, 4}}));
  // Checked separately from the routes: climbing from 5 back to 8 is a rise of 3, which canStep
  // refuses by default, so a missing route alone would not prove that the tile flooded.
  EXPECT_FALSE(isWalkable(*world, 9, 4));
  EXPECT_FALSE(planner.planPath({1, 4}, {18, 4}).found);
  EXPECT_FALSE(planner.sharedPortalGraph().findPath({1, 4}, {18, 4}).found);
}

TEST(WorldRoutes, TheErrandPlannerFallsBackToTheRegionsAndRemembersHopelessGoals) {
  // A long wall with one gap far to the south: a small search gives up, the regions find the way.
  auto world = flatWorld(96, 96);
  wallColumn(*world, 40, 0, 90);
  PathPlanner planner(*world);
  TileSearchOptions small;
  // The goal is four tiles away, but the only way round is the gap at y 90 to 95, some 85 rows
  // south. A search limited to 800 expansions runs out before it gets there.
  small.maxExpansions = 800;
  EXPECT_FALSE(planner.findTilePath({38, 5}, {42, 5}, small).found);
  const PathResult r = planner.planPath({38, 5}, {42, 5});
  ASSERT_TRUE(r.found);
  std::int64_t cost = 0;
  EXPECT_EQ(testing::walkFault(planner.surface(), r.path, {38, 5}, {42, 5}, cost), "");

  // Shut the gap: hopeless. Asked again from the same region it fails without searching; after any edit it
  // searches again.
  wallColumn(*world, 40, 90, 96);
  EXPECT_FALSE(planner.planPath({38, 5}, {42, 5}).found);
  EXPECT_EQ(planner.rememberedFailures(), 1u);
  // A different start tile in the same region as (38, 5): the count stays at 1 because failures
  // are remembered by the start's region, not its tile. The start at (30, 50) below lies in
  // another region and adds a second entry.
  EXPECT_FALSE(planner.planPath({36, 10}, {42, 5}).found);
  EXPECT_EQ(planner.rememberedFailures(), 1u);
  EXPECT_FALSE(planner.planPath({30, 50}, {42, 5}).found);
  EXPECT_EQ(planner.rememberedFailures(), 2u);
  world->setStructure(40, 95, std::nullopt);
  // The edit alone does not empty the memory. The stale entries are dropped by the next plan, so
  // the count falls to 0 only after the call below.
  EXPECT_EQ(planner.rememberedFailures(), 2u);
  EXPECT_TRUE(planner.planPath({38, 5}, {42, 5}).found);
  EXPECT_EQ(planner.rememberedFailures(), 0u);
}

TEST(WorldRoutes, AGraphStopsListeningWhenItIsGone) {
  auto world = flatWorld(32, 16);
  {
    WorldPortalGraph pack(*world);
    ASSERT_TRUE(pack.findPath({1, 1}, {30, 1}).found);
  }
  // A graph still subscribed after its end would be called here on freed memory.
  wallColumn(*world, 20, 0, 16);
  // The wall spans all 16 rows, so a graph built now must find no way across.
  WorldPortalGraph later(*world);
  EXPECT_FALSE(later.findPath({1, 1}, {30, 1}).found);
}

TEST(WorldRoutes, PlanAndAdoptLeavesTheWalkerAloneOnFailure) {
  auto world = flatWorld(10, 10);
  PathPlanner planner(*world);
  // The walker stands at a fractional position, y 2.4, and its path has to begin at tile (2, 2).
  PathWalker walker{2.0, 2.4, std::nullopt, 0};
  ASSERT_TRUE(planner.planAndAdopt(walker, {5, 2}));
  EXPECT_EQ(walker.path->front(), (Tile{2, 2}));
  EXPECT_EQ(walker.pathIndex, 0);
  world->setStructure(7, 7, StructureKind::Wall);
  // The copy is taken after a path was adopted, so the comparisons show that a failed plan neither
  // clears the old path nor resets its index.
  const PathWalker before = walker;
  EXPECT_FALSE(planner.planAndAdopt(walker, {7, 7}));
  EXPECT_EQ(walker.path, before.path);
  EXPECT_EQ(walker.pathIndex, before.pathIndex);
}

// Random heights with cliffs, walls, doors, gates, trees and a little water.
void roughen(World& world, std::uint32_t seed) {
  SeededRandom random = createSeededRandom(seed);
  for (std::int32_t y = 0; y < world.height(); ++y) {
    for (std::int32_t x = 0; x < world.width(); ++x) {
      // Dividing by 5 stretches the noise over several tiles, so that heights change gradually
      // instead of jumping at each column.
      const double n = valueNoise2(seed, x / 5.0, y / 5.0);
      world.setHeight(x, y, 4 + n * 12);
      // One draw picks what the tile gets, so the limits add up: 14% walls, 2% trees, 3% floors,
      // the rest bare. Floors use a second draw for the material, giving 1 to 3. Adding or
      // reordering draws changes the worlds of all the seeds.
      const double r = random.next();
      if (r < 0.14) world.setStructure(x, y, StructureKind::Wall);
      else if (r < 0.16) world.setContents(x, y, ContentRecord::tree(TreeSpecies::Pine, TreeSize::Medium));
      else if (r < 0.19) world.setStructure(x, y, StructureKind::Floor, static_cast<FloorMaterial>(1 + static_cast<int>(random.next() * 3)));
    }
  }
}

Tile randomTile(SeededRandom& random, const World& world) {
  // Braces evaluate from left to right, so x is drawn before y on any compiler. As function
  // arguments the order would be open, and a seed could give different tiles.
  return {static_cast<std::int32_t>(random.next() * world.width()), static_cast<std::int32_t>(random.next() * world.height())};
}

TEST(WorldRoutes, ThePlannersAgreeWithAPlainSearchOnRandomWorlds) {
  double worst = 1;
  int routes = 0;
  for (std::uint32_t seed = 11; seed <= 30; ++seed) {
    // The sizes vary with the seed: seed 11 gives 40 + 1 * 9 = 49 wide and 36 + 2 * 13 = 62 high.
    auto world = flatWorld(40 + static_cast<std::int32_t>(seed % 5) * 9, 36 + static_cast<std::int32_t>(seed % 3) * 13);
    roughen(*world, seed);
    PathPlanner planner(*world);
    SeededRandom picks = createSeededRandom(seed * 31);
    for (int q = 0; q < 30; ++q) {
      const Tile start = randomTile(picks, *world);
      const Tile goal = randomTile(picks, *world);
      const auto best = testing::cheapestCost(planner.surface(), start, goal);
      const std::string where = "seed " + std::to_string(seed) + " query " + std::to_string(q);
      const PathResult planned = planner.planPath(start, goal);
      const PathResult direct = planner.findTilePath(start, goal);
      // Both planners must agree with the plain search about whether a route exists, including
      // when there is none.
      ASSERT_EQ(planned.found, best.has_value()) << where;
      ASSERT_EQ(direct.found, best.has_value()) << where;
      if (!best) continue;
      ++routes;
      std::int64_t cost = 0;
      EXPECT_EQ(testing::walkFault(planner.surface(), planned.path, start, goal, cost), "") << where;
      // The combined planner may return a dearer route than the best, but the cost it reports must
      // be that of its own path. Only the direct search is held to the cheapest cost.
      EXPECT_EQ(planned.cost, static_cast<double>(cost)) << where;
      EXPECT_EQ(direct.cost, static_cast<double>(*best)) << where;
      // Skips routes that cost nothing, as when start and goal are the same tile, which would
      // divide by zero. The ratio is printed and has no limit set on it.
      if (*best > 0) worst = std::max(worst, planned.cost / static_cast<double>(*best));
    }
  }
  // Of the 600 queries, enough must have a route; otherwise the cost checks above could pass
  // without testing much.
  EXPECT_GT(routes, 150);
  std::printf("planned routes checked: %d, worst cost over the cheapest: %.3f\n", routes, worst);
}

TEST(WorldRoutes, AfterEditsTheSharedGraphAnswersLikeAFreshOne) {
  for (std::uint32_t seed = 41; seed <= 44; ++seed) {
    auto world = flatWorld(48, 40);
    roughen(*world, seed);
    std::vector<std::int32_t> gates;
    // The three gates stand at x 5, 20 and 35, each covering y 10 to 15. Their ids are kept for
    // toggling.
    for (std::int32_t k = 0; k < 3; ++k) gates.push_back(world->addGate(gate({5 + 15 * k, 10}, 6)).id);
    PathPlanner planner(*world);
    SeededRandom picks = createSeededRandom(seed);
    for (int round = 0; round < 8; ++round) {
      for (int e = 0; e < 10; ++e) {
        const Tile t = randomTile(picks, *world);
        // Chooses the edit: 30% switch a wall, 15% toggle a gate, 15% dig and flood, 10% raise the
        // ground, 10% switch a large tree, 10% add a block and 10% remove one.
        const double r = picks.next();
        if (r < 0.3) world->setStructure(t.x, t.y, world->getStructure(t.x, t.y) == StructureKind::Wall ? std::nullopt : std::optional(StructureKind::Wall));
        else if (r < 0.45) world->toggleGate(gates[static_cast<std::size_t>(picks.next() * 3)]);
        else if (r < 0.6) { world->lowerColumn(t.x, t.y); world->floodAfterDig(t.x, t.y); }
        else if (r < 0.7) world->raiseColumn(t.x, t.y);
        else if (r < 0.8) world->setContents(t.x, t.y, world->getContents(t.x, t.y) ? std::nullopt : std::optional(ContentRecord::tree(TreeSpecies::Maple, TreeSize::Large)));
        else if (r < 0.9) world->addStructureBlock(t.x, t.y);
        else world->removeStructureBlock(t.x, t.y);
      }
      const WorldSurface surface(*world);
      // Built from nothing after this round's edits, so it carries no history. The kept graph has
      // been through all the edits and the earlier rounds' queries, and any difference means that
      // it missed a change.
      PortalGraph fresh(surface);
      PortalGraph& kept = planner.sharedPortalGraph();
      for (std::int32_t y = 0; y < world->height(); ++y) {
        for (std::int32_t x = 0; x < world->width(); ++x) {
          const auto a = kept.componentOf(x, y);
          const auto b = fresh.componentOf(x, y);
          ASSERT_EQ(a.has_value(), b.has_value()) << seed << " " << round << " at " << x << "," << y;
          if (a) {
            // The labels themselves must match, not just the grouping of tiles, so naming a
            // component must not depend on the order of past edits.
            ASSERT_EQ(a->text(), b->text()) << seed << " " << round << " at " << x << "," << y;
          }
        }
      }
      for (int q = 0; q < 20; ++q) {
        const Tile start = randomTile(picks, *world);
        const Tile goal = randomTile(picks, *world);
        const PathResult a = kept.findPath(start, goal);
        const PathResult b = fresh.findPath(start, goal);
        ASSERT_EQ(a.found, b.found);
        // The paths must match tile for tile, so a choice between equally cheap routes must not
        // depend on history either. The combined planner may take another route, so below only its
        // success is compared.
        EXPECT_EQ(a.path, b.path);
        EXPECT_EQ(planner.planPath(start, goal).found, b.found);
      }
    }
  }
}

}  // namespace
}  // namespace kelmarn
