/*
 * Tests fires and torches on a small colony: warm rings, fireplace rooms, fuel, light, and the
 * loading of saved fires. Each test builds its own Hearth, places what it needs, then changes the
 * world, the season or the phase and asks again. Cached rooms and light therefore have to follow a
 * change made after the first answer. The save test runs a table of records, some that load and
 * some that must be refused with a given message.
 */
#include "engine/economy/fires.h"

#include <gtest/gtest.h>

#include "engine/colonists/colonist.h"
#include "engine/core/errors.h"
#include "engine/core/json_reader.h"
#include "engine/core/json_writer.h"
#include "engine/economy/test_colony.h"
#include "engine/economy/torches.h"

namespace kelmarn {
namespace {

using testing::TestColony;

// A colony with fires, torches and light wired together. The callbacks read season and phase from
// this object each time they are called, so a test switches either by assigning the field. They
// capture this, so a Hearth must stay where it was built.
struct Hearth {
  explicit Hearth(std::int32_t size = 24) : colony(size, size) {
    // Reservations always answer no, so sites are refused only because of the world or other
    // fires. Light takes references to the other two and has to be created last.
    fires = std::make_unique<Fires>(*colony.world, [this] { return season; }, [](std::int32_t, std::int32_t) { return false; });
    torches = std::make_unique<Torches>(*colony.world, [this] { return PhaseRecord{phase, 0, 0, 60}; });
    light = std::make_unique<Light>(*colony.world, *fires, *torches);
  }

  // A closed room: walls on the ring around [x0, x1] × [y0, y1], every tile inside roofed.
  void room(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    for (std::int32_t y = y0 - 1; y <= y1 + 1; ++y) {
      for (std::int32_t x = x0 - 1; x <= x1 + 1; ++x) {
        // Outside the given rectangle but within one tile of it: room(5, 5, 12, 12) roofs 8 × 8 =
        // 64 tiles and sets 36 walls around them.
        if (x < x0 || x > x1 || y < y0 || y > y1) {
          colony.wall(x, y);
        } else {
          colony.world->setRoofed(x, y, true);
        }
      }
    }
  }

  // Asks about each tile of the world, so warmth leaking to an unexpected place changes the count
  // too.
  std::size_t warmCount() {
    std::size_t n = 0;
    for (std::int32_t y = 0; y < colony.world->height(); ++y) {
      for (std::int32_t x = 0; x < colony.world->width(); ++x) n += fires->isWarm(x, y) ? 1 : 0;
    }
    return n;
  }

  // Declared first and so destroyed last: the Fires destructor still calls into the world to
  // remove its listeners.
  TestColony colony;
  Season season = Season::Winter;
  Phase phase = Phase::Night;
  std::unique_ptr<Fires> fires;
  std::unique_ptr<Torches> torches;
  std::unique_ptr<Light> light;
};

TEST(Fires, WarmRingFollowsTheFuel) {
  struct Case {
    double fuel;
    std::int32_t radius;
  };
  // One fuel for each radius: 20 is above 0.66 of 24, 12 lies between 0.33 and 0.66, and 5 is
  // below 0.33.
  for (const Case k : {Case{20, 4}, Case{12, 3}, Case{5, 2}, Case{0, 0}}) {
    Hearth h;
    Fire* fire = h.fires->placeFire(10, 10, k.fuel);
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(warmRadius(fire->fuel), k.radius) << k.fuel;
    if (k.radius == 0) {
      EXPECT_EQ(h.warmCount(), 0u);
      EXPECT_TRUE(h.fires->warmTilesAround(*fire).empty());
    } else {
      const std::size_t side = static_cast<std::size_t>(2 * k.radius + 1);
      // A square of 9, 7 or 5 tiles a side. At (10, 10) even radius 4 spans only 6 to 14, so the
      // world's edge cuts nothing off the count.
      EXPECT_EQ(h.warmCount(), side * side) << k.fuel;
      // The corner is warm because distance is Chebyshev; one step past the side is not.
      EXPECT_TRUE(h.fires->isWarm(10 + k.radius, 10 - k.radius));
      EXPECT_FALSE(h.fires->isWarm(10 + k.radius + 1, 10));
      // Where a cold colonist may stand: the ring without the fire's own tile.
      EXPECT_EQ(h.fires->warmTilesAround(*fire).size(), side * side - 1) << k.fuel;
    }
  }
}

TEST(Fires, AFireplaceWarmsItsClosedRoofedRoomInWinterAndARingOnceTheRoofLeaks) {
  Hearth h;
  h.room(5, 5, 12, 12);
  // Pointing at the middle of the north row: the wall is behind it, to the north.
  Fire* fire = h.fires->placeFireplace({8, 5});
  ASSERT_NE(fire, nullptr);
  EXPECT_EQ(fire->orientation, Facing::North);
  EXPECT_EQ(fire->at, (Tile{8, 6}));
  ASSERT_EQ(fire->cells.size(), 6u);
  EXPECT_EQ(fire->cells.front(), (Tile{7, 5}));
  EXPECT_EQ(fire->cells.back(), (Tile{9, 6}));
  h.fires->stock(*fire, 20);
  ASSERT_NE(h.fires->roomOf(*fire), nullptr);
  // All 64 roofed tiles, including the six under the fireplace, which the flood enters from their
  // neighbours.
  EXPECT_EQ(h.fires->roomOf(*fire)->size(), 64u);
  EXPECT_EQ(h.warmCount(), 64u);
  EXPECT_TRUE(h.fires->isWarm(12, 12));
  // Only three tiles from the nearest cell (8, 5) and within the ring of 4, but outside the room,
  // which replaces the ring here.
  EXPECT_FALSE(h.fires->isWarm(8, 2));
  // The flood's first tiles: the neighbours of the first cell, east, west, south, north.
  EXPECT_EQ(h.fires->roomOf(*fire)->front(), (Tile{6, 5}));

  h.colony.world->setRoofed(12, 12, false);
  // The room was cached by the calls above, so this passes only if the roof change dropped it.
  EXPECT_EQ(h.fires->roomOf(*fire), nullptr);
  // Six rows from the nearest cell, (9, 6), so the ring of 4 does not get there.
  EXPECT_FALSE(h.fires->isWarm(12, 12));
  EXPECT_TRUE(h.fires->isWarm(8, 2));  // the ring of 4 reaches over the wall
  // Outside winter a fireplace warms its ring even in a good room.
  h.colony.world->setRoofed(12, 12, true);
  // Nothing needs to be invalidated: the season is asked on every query, and the cached room is
  // just not used outside winter.
  h.season = Season::Fall;
  EXPECT_TRUE(h.fires->isWarm(8, 2));
  EXPECT_FALSE(h.fires->isWarm(12, 12));
}

TEST(Fires, ARoomOfFiveHundredTilesWarmsOnlyTheFirstFourHundredReached) {
  // The walls reach x = 22 and y = 27, which would not fit the default 24 × 24 world.
  Hearth h(32);
  h.room(2, 2, 21, 26);  // 20 × 25
  Fire* fire = h.fires->placeFireplace({10, 2});
  ASSERT_NE(fire, nullptr);
  h.fires->stock(*fire, 24);
  ASSERT_NE(h.fires->roomOf(*fire), nullptr);
  // 500 tiles stay below the search limit of 1024, so the room exists, but only 400 are kept.
  EXPECT_EQ(h.fires->roomOf(*fire)->size(), kRoomWarmLimit);
  EXPECT_EQ(h.warmCount(), kRoomWarmLimit);
  EXPECT_FALSE(h.fires->isWarm(21, 26));  // the far corner is reached last
}

TEST(Fires, AnUnfedFireStopsAtZeroFuelAndTakesOnlyWhatFitsAgain) {
  Hearth h;
  Fire* fire = h.fires->placeFire(10, 10, 1);
  ASSERT_NE(fire, nullptr);
  // The first tick already needs 6 fuel where 1 is left; the rest show that a dead fire stays at
  // exactly 0.
  for (int i = 0; i < 300; ++i) h.fires->tick(100);  // far longer than a year of burning
  EXPECT_EQ(fire->fuel, 0);
  EXPECT_FALSE(fire->burning());
  EXPECT_FALSE(h.fires->isWarm(11, 10));
  EXPECT_EQ(h.fires->nearestFueledFire({0, 0}), nullptr);
  EXPECT_FALSE(h.light->isFixedLit(11, 10));
  // Logs go in whole and the fire takes no more than it holds.
  EXPECT_EQ(h.fires->stock(*fire, 100.7), 24);
  EXPECT_EQ(fire->fuel, 24);
  EXPECT_EQ(h.fires->stock(*fire, 3), 0);
}

TEST(Fires, AWallBetweenAFireAndAColonistLeavesItInTheDark) {
  Hearth h;
  h.fires->placeFire(5, 10, 24);
  Colonist c = createColonist(8, 10, 1, nullptr, [] { return 1.0; });
  EXPECT_EQ(h.light->lightTierFor(c), LightTier::Fixed);
  EXPECT_EQ(h.light->workFactorFor(c, true), 1);
  h.colony.wall(6, 10);
  // The tiles between the ends are (6, 10) and (7, 10), and the wall stands on the first.
  EXPECT_FALSE(hasLineOfSight(*h.colony.world, {5, 10}, {8, 10}));
  EXPECT_EQ(h.light->lightTierFor(c), LightTier::Dark);
  EXPECT_EQ(h.light->workFactorFor(c, true), 0.4);
  EXPECT_EQ(h.light->workFactorFor(c, false), 1);
  // Its own torch with fuel lights it at 0.75; the ends of a line never block it.
  h.torches->equipTorch(c.id, c.tile());
  EXPECT_EQ(h.light->workFactorFor(c, true), 0.75);
  // The same wall is now the starting tile, so only (7, 10) is tested.
  EXPECT_TRUE(hasLineOfSight(*h.colony.world, {6, 10}, {8, 10}));
}

TEST(Torches, WallTorchesBurnOnlyAtNightAndStopAtZero) {
  Hearth h;
  h.colony.wall(3, 3);
  Torch* torch = h.torches->placeWallTorch(3, 3, Facing::South);
  ASSERT_NE(torch, nullptr);
  // The same side of the same wall takes no second torch.
  EXPECT_EQ(h.torches->placeWallTorch(3, 3, Facing::South), nullptr);
  EXPECT_EQ(h.torches->placeWallTorch(4, 4, Facing::South), nullptr);  // not a wall
  h.phase = Phase::Day;
  h.torches->tick(60);
  // A tick by day leaves the fuel at its starting 12.
  EXPECT_EQ(torch->fuel, 12);
  EXPECT_FALSE(h.torches->isLit(*torch));
  h.phase = Phase::Night;
  EXPECT_TRUE(h.torches->isLit(*torch));
  // 3600 steps of 1/30 make 120 seconds, which use up the 12 fuel, or 0.1 a second. Adding up that
  // many fractions leaves a rounding error, hence the tolerance; the long tick after it must land
  // on exactly 0.
  for (int i = 0; i < 120 * 30; ++i) h.torches->tick(1.0 / 30);
  EXPECT_NEAR(torch->fuel, 0, 1e-9);
  h.torches->tick(50);
  EXPECT_EQ(torch->fuel, 0);
  EXPECT_FALSE(h.torches->isLit(*torch));
  EXPECT_EQ(h.torches->stock(*torch, 20), 12);
}

TEST(Fires, SavedFiresAreCheckedAndTheirFuelClamped) {
  struct Case {
    // Each record is loaded into a fresh Hearth of 24 × 24, which is why x = 40 is out of range.
    // The fuel column matters only for the records that load.
    const char* record;
    const char* error;  // empty: loads
    double fuel;
  };
  const Case cases[] = {
      {R"({"nextId":2,"fires":[{"id":1,"kind":"campfire","x":4,"y":4,"fuel":-2000}]})", "", 0},
      {R"({"nextId":2,"fires":[{"id":1,"kind":"campfire","x":4,"y":4,"fuel":90}]})", "", 24},
      {R"({"fires":[{"id":1,"kind":"campfire","x":4,"y":4}]})", "", 0},
      {R"({"fires":[{"id":1,"kind":"bonfire","x":4,"y":4}]})", "Invalid save: fires.fires[0].kind must be", 0},
      {R"({"fires":[{"id":1,"kind":"campfire","x":40,"y":4}]})", "Invalid save: fires.fires[0].x must be", 0},
      {R"({"fires":[{"id":1,"kind":"fireplace","x":4,"y":4,"orientation":"n","cells":[{"x":4,"y":4}]}]})",
       "Invalid save: fires.fires[0].cells must hold 6 tiles", 0},
      {R"({"fires":[{"id":1,"kind":"fireplace","x":4,"y":4,"orientation":"up"}]})",
       "Invalid save: fires.fires[0].orientation must be", 0},
      {R"({"fires":[{"id":1,"kind":"campfire","x":4,"y":4},{"id":2,"kind":"campfire","x":4,"y":4}]})",
       "Invalid save: fires.fires[1] overlaps another fire", 0},
  };
  for (const Case& k : cases) {
    Hearth h;
    if (std::string(k.error).empty()) {
      h.fires->restore(parseJson(k.record));
      ASSERT_EQ(h.fires->fires().size(), 1u) << k.record;
      EXPECT_EQ(h.fires->fires()[0].fuel, k.fuel) << k.record;
      // None of the records names keepStocked, so this checks the default.
      EXPECT_TRUE(h.fires->fires()[0].keepStocked);
      EXPECT_TRUE(h.colony.world->isStructureBlocked(4, 4));
      continue;
    }
    try {
      h.fires->restore(parseJson(k.record));
      // Reached only when restore() returned without throwing.
      ADD_FAILURE() << "loaded: " << k.record;
    } catch (const GameError& e) {
      // rfind from position 0 finds the text only at the very start, so this compares a prefix and
      // leaves the rest of the message free.
      EXPECT_EQ(std::string(e.what()).rfind(k.error, 0), 0u) << e.what();
    }
  }
}

}  // namespace
}  // namespace kelmarn
