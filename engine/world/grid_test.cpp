/*
 * Drives the World grid through its public calls: heights, materials, content footprints,
 * flooding, structures, doors, gates, listeners and the outbox link. Cases build a small World,
 * change it, and compare the state read back with what they expect. Many also check the
 * notifications, which Recorder gathers as strings and take() empties between steps, so an
 * expectation covers just the changes since the last one. The order of those strings is compared
 * too, so visiting tiles in another order makes these tests fail.
 */
#include "engine/world/grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/errors.h"
#include "engine/core/js_math.h"
#include "engine/core/outbox.h"
#include "engine/world/world_outbox.h"

namespace kelmarn {
namespace {

// Records every column, roof and structure notification as "c x,y" / "r x,y" / "s x,y".
struct Recorder {
  // The callbacks hold this Recorder's address and are not unregistered here, so it must stay in
  // place and outlive the last change made to the world it watches.
  explicit Recorder(World& world) {
    world.onColumnChange([this](int x, int y) { log.push_back("c " + std::to_string(x) + "," + std::to_string(y)); });
    world.onRoofChange([this](int x, int y) { log.push_back("r " + std::to_string(x) + "," + std::to_string(y)); });
    world.onStructureChange(
        [this](int x, int y) { log.push_back("s " + std::to_string(x) + "," + std::to_string(y)); });
  }
  // Leaves the log empty, so the next expectation sees only later notifications.
  std::vector<std::string> take() { return std::exchange(log, {}); }
  std::vector<std::string> log;
};

// Builds the expected column notices for a square footprint, row by row with x running fastest.
// square(5, 5, 1) gives nine entries from "c 4,4" to "c 6,6". Nothing is clipped at the grid's
// edge, so it fits only squares that lie fully inside.
std::vector<std::string> square(int cx, int cy, int r) {
  std::vector<std::string> out;
  for (int y = cy - r; y <= cy + r; ++y) {
    for (int x = cx - r; x <= cx + r; ++x) out.push_back("c " + std::to_string(x) + "," + std::to_string(y));
  }
  return out;
}

// A land world (height 10) with a sea column along x = 0.
std::unique_ptr<World> landWithSea(int w = 12, int h = 8) {
  auto world = std::make_unique<World>(w, h);
  for (int y = 0; y < h; ++y) {
    // Height 2 puts the x = 0 column under water and 10 puts the rest well clear of it; in these
    // tests a column at 5 can be water while one at 6 is not.
    for (int x = 0; x < w; ++x) world->fillColumn(y * w + x, x == 0 ? 2 : 10, Material::PlainGrass);
  }
  return world;
}

TEST(WorldGrid, ConstructorAndBounds) {
  const char* message = nullptr;
  struct Case {
    // Doubles, so that 4.5 and NaN reach the constructor as they are instead of being converted on
    // the way.
    double w, h;
    const char* error;
  };
  const Case cases[] = {{0, 5, "World dimensions must be positive integers, got 0x5"},
                        {4.5, 5, "World dimensions must be positive integers, got 4.5x5"},
                        {-3, 2, "World dimensions must be positive integers, got -3x2"},
                        {kNaN, 2, "World dimensions must be positive integers, got NaNx2"},
                        {5000, 2, "World dimensions must be at most 4096, got 5000x2"}};
  for (const Case& c : cases) {
    try {
      World w(c.w, c.h);
      // Reached only when the constructor accepts bad dimensions. The text then stays in message
      // and fails the check after the try block; a GameError resets it to null.
      message = "no error";
    } catch (const GameError& e) {
      EXPECT_STREQ(e.what(), c.error);
      message = nullptr;
    }
    EXPECT_EQ(message, nullptr) << c.error;
  }
  World world(4, 3);
  EXPECT_TRUE(world.inBounds(3, 2));
  EXPECT_FALSE(world.inBounds(4, 0));
  EXPECT_FALSE(world.inBounds(-1, 0));
  // A fractional coordinate belongs to no tile, so it is refused and not rounded to a neighbour.
  EXPECT_FALSE(world.inBounds(1.5, 0.0));
  try {
    // Without a check on x itself this would go unnoticed: 1 * 4 + 4 = 8 is a valid index, but it
    // belongs to tile (0, 2).
    world.getHeight(4, 1);
    FAIL();
  } catch (const RangeError& e) {
    EXPECT_STREQ(e.what(), "Column (4, 1) out of bounds for 4x3 world");
  }
  EXPECT_THROW(world.indexOf(0.5, 1.0), RangeError);
  // Unchecked queries answer false outside the grid instead of reading past the arrays.
  EXPECT_FALSE(world.isContentBlocked(-1, 99));
  EXPECT_FALSE(world.isDoorPost(99, 0));
  EXPECT_FALSE(world.isGatePassable(0, -5));
}

TEST(WorldGrid, HeightsAreFlooredAndClamped) {
  World world(3, 3);
  struct Case {
    double set, stored;
  };
  // 40.7 ends at the upper limit 32, -3 at the lower limit 0, and 7.9 loses its fraction. The last
  // case leaves the column at 12, where the calls below start.
  const Case cases[] = {{40.7, 32}, {-3, 0}, {7.9, 7}, {12, 12}};
  for (const Case& c : cases) EXPECT_EQ(world.setHeight(1, 1, c.set), c.stored);
  // The change is cut toward zero before it is added: -1.9 counts as -1, giving 11. Flooring the
  // sum 10.1 would give 10 instead.
  EXPECT_EQ(world.deformColumn(1, 1, -1.9), 11);
  EXPECT_EQ(world.deformColumn(1, 1, 2.7), 13);
  EXPECT_EQ(world.lowerColumn(1, 1), 12);
  // NaN cannot be clamped to a height, so it is refused and the column keeps its 12.
  EXPECT_THROW(world.setHeight(1, 1, kNaN), RangeError);
  EXPECT_EQ(world.getHeight(1, 1), 12);
  // A fresh column starts under water, and raising it to 6 brings it out.
  EXPECT_TRUE(world.isWater(0, 0));
  world.setHeight(0, 0, 6);
  EXPECT_FALSE(world.isWater(0, 0));
}

TEST(WorldGrid, ChangesRaiseTheVersionAndNotify) {
  World world(4, 4);
  Recorder rec(world);
  world.setHeight(1, 2, 9);
  world.setMaterial(1, 2, "rock");
  EXPECT_EQ(world.getMaterial(1, 2), Material::Rock);
  // Height and material are separate changes, so the same tile is reported twice and the version
  // goes up by two.
  EXPECT_EQ(rec.take(), (std::vector<std::string>{"c 1,2", "c 1,2"}));
  EXPECT_EQ(world.version(), 2u);
  try {
    world.setMaterial(1, 2, "lava");
    FAIL();
  } catch (const GameError& e) {
    EXPECT_STREQ(e.what(), "Invalid material: lava");
  }
  // The bad name is rejected before anything is written, so the version has not moved.
  EXPECT_EQ(world.version(), 2u);
  world.setRoofed(3, 3, true);
  world.setRoofed(3, 3, true);
  // Setting the same roof state again is silent. Roofs have their own notification and leave the
  // version alone.
  EXPECT_EQ(rec.take(), (std::vector<std::string>{"r 3,3"}));
  EXPECT_EQ(world.version(), 2u);
  world.setStructure(0, 0, StructureKind::Wall);
  // One structure change raises two notifications, the column one first.
  EXPECT_EQ(rec.take(), (std::vector<std::string>{"c 0,0", "s 0,0"}));
  world.addStructureBlock(2, 2);
  // Blocks are counted, not flagged: after two adds, one removal still leaves the tile blocked.
  // The third removal finds nothing left to take away and must not make the tile blocked again.
  world.addStructureBlock(2, 2);
  world.removeStructureBlock(2, 2);
  EXPECT_TRUE(world.isStructureBlocked(2, 2));
  world.removeStructureBlock(2, 2);
  world.removeStructureBlock(2, 2);
  EXPECT_FALSE(world.isStructureBlocked(2, 2));
}

TEST(WorldGrid, ContentFootprintsBlockAndNotify) {
  World world(12, 12);
  Recorder rec(world);
  world.setContents(5, 5, ContentRecord::tree(TreeSpecies::Pine, TreeSize::Medium));
  EXPECT_EQ(rec.take(), square(5, 5, 1));
  // A medium tree covers the 3x3 tiles around its own, here 4 to 6 each way. The loop runs one
  // tile further on every side to catch a footprint that is too large.
  for (int y = 3; y <= 7; ++y) {
    for (int x = 3; x <= 7; ++x) {
      EXPECT_EQ(world.isContentBlocked(x, y), x >= 4 && x <= 6 && y >= 4 && y <= 6) << x << "," << y;
    }
  }
  // A sapling in its place blocks only its own tile, and all nine tiles hear of it.
  world.setContents(5, 5, ContentRecord::tree(TreeSpecies::Pine, TreeSize::Sapling));
  // The eight outer tiles were blocked by the old tree and are free now, so their watchers need
  // the notice although the sapling does not cover them.
  EXPECT_EQ(rec.take(), square(5, 5, 1));
  EXPECT_TRUE(world.isContentBlocked(5, 5));
  EXPECT_FALSE(world.isContentBlocked(4, 4));
  // Two overlapping grown trees share (6, 6) until both are gone.
  world.setContents(5, 5, std::nullopt);
  world.setContents(5, 5, ContentRecord::tree(TreeSpecies::Maple, TreeSize::Large));
  world.setContents(7, 7, ContentRecord::tree(TreeSpecies::Maple, TreeSize::Medium));
  // (6, 6) is the corner of both footprints, so it stays blocked by the tree at (7, 7), while (4,
  // 4) was covered only by the tree removed here.
  world.setContents(5, 5, std::nullopt);
  EXPECT_TRUE(world.isContentBlocked(6, 6));
  EXPECT_FALSE(world.isContentBlocked(4, 4));
  world.setContents(7, 7, std::nullopt);
  EXPECT_FALSE(world.isContentBlocked(6, 6));
  rec.take();
  // Ground cover never blocks and notifies only its own tile; a tree on the map's corner stays inside.
  world.setContents(2, 2, ContentRecord::grass(GrassVariant::Tall));
  EXPECT_EQ(rec.take(), (std::vector<std::string>{"c 2,2"}));
  EXPECT_FALSE(world.isContentBlocked(2, 2));
  world.setContents(0, 0, ContentRecord::tree(TreeSpecies::Poplar, TreeSize::Large));
  // Of the nine tiles around (0, 0), five have a negative coordinate and are left out.
  EXPECT_EQ(rec.take(), (std::vector<std::string>{"c 0,0", "c 1,0", "c 0,1", "c 1,1"}));
  // The low four bits of a content code hold the kind.
  EXPECT_EQ(world.contentCodes()[0] & 15, static_cast<int>(ContentKind::Tree));
}

TEST(WorldGrid, InPlaceContentChangesKeepKindAndFootprint) {
  World world(4, 4);
  world.setContents(1, 1, ContentRecord::grass(GrassVariant::Short));
  const auto version = world.version();
  ContentRecord dried = *world.getContents(1, 1);
  dried.dry = true;
  world.updateContentsInPlace(1, 1, dried);
  EXPECT_TRUE(world.getContents(1, 1)->dry);
  // An in-place update leaves the version as it was, unlike the height and material changes tested
  // above.
  EXPECT_EQ(world.version(), version);
  // Tile (1, 1) of a grid four wide has index 1 * 4 + 1 = 5. The shift by 5 is unrelated to that
  // index: it picks the bit that marks dry content.
  EXPECT_NE(world.contentCodes()[5] & (1 << 5), 0);
  // Another kind is refused, and so is a tile with no contents, since there is nothing there to
  // update.
  EXPECT_THROW(world.updateContentsInPlace(1, 1, ContentRecord::of(ContentKind::Boulder)), GameError);
  EXPECT_THROW(world.updateContentsInPlace(2, 2, dried), GameError);
}

TEST(WorldGrid, FloodAfterDig) {
  // Next to the sea: the dug tile floods at once.
  auto world = landWithSea();
  Recorder rec(*world);
  world->setHeight(1, 3, 5);
  // Drops the notice from the digging itself, so that only the flooding is compared.
  rec.take();
  EXPECT_EQ(world->floodAfterDig(1, 3), (std::vector<Tile>{{1, 3}}));
  EXPECT_TRUE(world->isWater(1, 3));
  EXPECT_EQ(rec.take(), (std::vector<std::string>{"c 1,3"}));

  // Inland: the pit stays dry until the tile between it and the sea is dug too.
  world = landWithSea();
  // The first recorder was registered with the world just replaced, so the new one needs its own.
  Recorder rec2(*world);
  world->setHeight(2, 3, 5);
  EXPECT_TRUE(world->floodAfterDig(2, 3).empty());
  // At height 5 this column is as low as the one that flooded above; it is not water because no
  // sea reaches it.
  EXPECT_FALSE(world->isWater(2, 3));
  world->setHeight(1, 3, 4);
  rec2.take();
  // Water enters at (1, 3) and runs on into the waiting pit at (2, 3). The result and the notices
  // both follow that order.
  EXPECT_EQ(world->floodAfterDig(1, 3), (std::vector<Tile>{{1, 3}, {2, 3}}));
  EXPECT_EQ(rec2.take(), (std::vector<std::string>{"c 1,3", "c 2,3"}));
  EXPECT_TRUE(world->isWater(2, 3));

  // Dug above the water level: nothing floods and the column is not dry.
  EXPECT_TRUE(world->floodAfterDig(5, 5).empty());
  EXPECT_FALSE(world->getColumn(5, 5).dry);
}

TEST(WorldGrid, StructuresAndFloors) {
  World world(5, 5);
  EXPECT_THROW(world.setStructure(1, 1, std::optional<std::string_view>("tower"), std::nullopt), GameError);
  try {
    world.setStructure(1, 1, std::optional<std::string_view>("floor"), std::optional<std::string_view>("marble"));
    FAIL();
  } catch (const GameError& e) {
    EXPECT_STREQ(e.what(), "Invalid floor material: marble");
  }
  // "floor" is a valid kind, but the bad material stops the whole call, so no floor without its
  // material is left behind.
  EXPECT_EQ(world.getStructure(1, 1), std::nullopt);
  world.setStructure(1, 1, StructureKind::Floor);
  // A floor set without a material becomes timber, which is why setting "timber" next reports no
  // change.
  EXPECT_EQ(world.getFloorMaterial(1, 1), FloorMaterial::Timber);
  EXPECT_FALSE(world.setFloorMaterial(1, 1, "timber"));
  EXPECT_TRUE(world.setFloorMaterial(1, 1, "gravel"));
  EXPECT_EQ(world.getFloorMaterial(1, 1), FloorMaterial::Gravel);
  try {
    world.setFloorMaterial(2, 2, "gravel");
    FAIL();
  } catch (const GameError& e) {
    EXPECT_STREQ(e.what(), "No floor at (2, 2) to set a floor material on");
  }
  EXPECT_THROW(world.setFloorMaterial(1, 1, "mud"), GameError);
  world.setStructure(3, 3, StructureKind::Wall);
  world.setStructure(0, 4, StructureKind::Palisade);
  world.setStructure(1, 1, StructureKind::Floor, FloorMaterial::Flagstone);  // keeps its place in the order
  world.setStructure(3, 3, std::nullopt);
  world.setStructure(3, 3, StructureKind::Wall);  // removed and set again: now last
  // Indexes are y * 5 + x: (1, 1) is 6, (0, 4) is 20 and (3, 3) is 18. Finding 18 after 20 shows
  // that the list follows the order of placing, not the index.
  const auto list = world.structures();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].first, 6);
  EXPECT_EQ(list[1].first, 20);
  EXPECT_EQ(list[2].first, 18);
  EXPECT_EQ(world.getFloorMaterial(1, 1), FloorMaterial::Flagstone);
}

TEST(WorldGrid, DoorPosts) {
  World world(10, 10);
  const Door& longDoor = world.addDoor({{2, 2}, Orientation::NorthSouth, Swing::Positive, {{2, 2}, {2, 3}, {2, 4}, {2, 5}}});
  EXPECT_EQ(longDoor.cells.size(), 4u);
  world.addDoor({{6, 1}, Orientation::EastWest, Swing::Negative, {{6, 1}, {7, 1}}});
  struct Case {
    int x, y;
    bool post;
  };
  // The posts are the two end cells. The four-cell door has two cells free between them, while
  // both cells of the two-cell door are posts.
  const Case cases[] = {{2, 2, true}, {2, 3, false}, {2, 4, false}, {2, 5, true}, {6, 1, true}, {7, 1, true}};
  for (const Case& c : cases) EXPECT_EQ(world.isDoorPost(c.x, c.y), c.post) << c.x << "," << c.y;
  EXPECT_EQ(world.getStructure(2, 3), StructureKind::Door);
  EXPECT_NE(world.doorAt(2, 4), nullptr);
  // A door reaching outside the grid is refused before anything changes.
  EXPECT_THROW(world.addDoor({{9, 9}, Orientation::EastWest, Swing::Positive, {{9, 9}, {10, 9}}}), RangeError);
  // The first cell, (9, 9), lies inside the grid, so this proves that all cells are checked before
  // one is written.
  EXPECT_EQ(world.getStructure(9, 9), std::nullopt);
  EXPECT_EQ(world.doors().size(), 2u);
  // Copied because after the first removal doors()[0] would be the other door, and the second call
  // would then remove that one.
  const Door copy = world.doors()[0];
  EXPECT_TRUE(world.removeDoor(copy));
  EXPECT_FALSE(world.removeDoor(copy));
  EXPECT_FALSE(world.isDoorPost(2, 2));
  EXPECT_EQ(world.getStructure(2, 3), std::nullopt);
  EXPECT_TRUE(world.isDoorPost(6, 1));
}

TEST(WorldGrid, GatesOpenAndClose) {
  World world(10, 10);
  Recorder rec(world);
  std::vector<Tile> cells;
  for (int x = 1; x <= 6; ++x) cells.push_back({x, 4});
  // An id of 0 asks the world to assign one, starting at 1.
  const std::int32_t id = world.addGate({0, {1, 4}, Orientation::EastWest, Swing::Positive, true, cells}).id;
  EXPECT_EQ(id, 1);
  for (int x = 1; x <= 6; ++x) {
    // Cells 1 and 6 are the posts, so the opening is cells 2 to 5.
    const bool opening = x >= 2 && x <= 5;
    EXPECT_EQ(world.isGateOpeningCell(x, 4), opening);
    EXPECT_EQ(world.isGatePassable(x, 4), opening);
    EXPECT_EQ(world.getStructure(x, 4), StructureKind::Gate);
  }
  rec.take();
  const auto version = world.version();
  EXPECT_TRUE(world.setGateOpen(id, false));
  // The whole gate counts as one change to the version, although each of its four opening cells is
  // notified. The posts are not, since they cannot be passed either way.
  EXPECT_EQ(world.version(), version + 1);
  EXPECT_EQ(rec.take(), (std::vector<std::string>{"c 2,4", "c 3,4", "c 4,4", "c 5,4"}));
  EXPECT_FALSE(world.isGatePassable(3, 4));
  // The gate is already closed, so the call returns false and the version stays.
  EXPECT_FALSE(world.setGateOpen(id, false));
  EXPECT_EQ(world.version(), version + 1);
  EXPECT_TRUE(world.toggleGate(id));
  EXPECT_TRUE(world.isGatePassable(3, 4));
  // A saved id raises the next one; later gates continue after it.
  EXPECT_EQ(world.addGate({7, {0, 8}, Orientation::EastWest, Swing::Positive, false, {{0, 8}, {1, 8}}}).id, 7);
  EXPECT_EQ(world.addGate({0, {0, 9}, Orientation::EastWest, Swing::Positive, false, {{0, 9}, {1, 9}}}).id, 8);
  // Ids stop short of the largest 32-bit integer: once the last is taken, a new gate is refused unchanged.
  const std::size_t gates = world.gates().size();
  EXPECT_EQ(world.addGate({2147483646, {5, 6}, Orientation::EastWest, Swing::Positive, false, {{5, 6}}}).id, 2147483646);
  EXPECT_THROW(world.addGate({0, {5, 7}, Orientation::EastWest, Swing::Positive, false, {{5, 7}}}), GameError);
  // The largest 32-bit value is refused even when given outright, as no next id could follow it.
  EXPECT_THROW(world.addGate({2147483647, {5, 7}, Orientation::EastWest, Swing::Positive, false, {{5, 7}}}), GameError);
  // Only the gate with id 2147483646 was added; the two refused ones left neither a record nor a
  // structure.
  EXPECT_EQ(world.gates().size(), gates + 1);
  EXPECT_EQ(world.getStructure(5, 7), std::nullopt);
  EXPECT_TRUE(world.removeGate(id));
  EXPECT_FALSE(world.removeGate(id));
  EXPECT_FALSE(world.isGateOpeningCell(3, 4));
  EXPECT_EQ(world.getStructure(3, 4), std::nullopt);
  EXPECT_FALSE(world.setGateOpen(99, true));
}

TEST(WorldGrid, ListenersAreOrderedAndRemovable) {
  World world(3, 3);
  std::vector<int> calls;
  const auto first = world.onColumnChange([&](int, int) { calls.push_back(1); });
  // Declared before the call because the lambda refers to it, and its value is known only once
  // onColumnChange has returned.
  World::ListenerId second = 0;
  second = world.onColumnChange([&](int, int) {
    calls.push_back(2);
    world.removeListener(second);  // a listener may remove itself while being called
  });
  world.onColumnChange([&](int, int) { calls.push_back(3); });
  world.setHeight(0, 0, 7);
  world.setHeight(0, 0, 8);
  world.removeListener(first);
  world.setHeight(0, 0, 9);
  // The first change calls 1, 2 and 3: listener 2 removing itself must not make the round skip 3.
  // The second change calls 1 and 3, the last only 3.
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 3, 1, 3, 3}));
}

TEST(WorldGrid, ChangesReachTheOutboxInOrder) {
  World world(6, 6);
  Outbox outbox;
  {
    WorldOutboxLink link(world, outbox);
    world.setHeight(1, 1, 8);
    world.setRoofed(2, 2, true);
    world.setStructure(3, 3, StructureKind::Wall);
  }
  world.setHeight(1, 1, 9);  // the link is gone
  const auto events = outbox.drain();
  std::vector<std::string> seen;
  for (const auto& e : events) seen.push_back(e.type + " " + std::to_string(e.x) + "," + std::to_string(e.y));
  // Three changes give four events, because the wall sends a column event before its structure
  // event. The second height change is absent, as the link had already ended with its block.
  EXPECT_EQ(seen, (std::vector<std::string>{"column 1,1", "roof 2,2", "column 3,3", "structure 3,3"}));
}

}  // namespace
}  // namespace kelmarn
