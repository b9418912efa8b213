/*
 * Runs the wear tracker against a real 12 × 12 world with a clock that moves only when a test
 * moves it. Each case builds its own Field, touches tiles, shifts `now`, and then compares what
 * the tracker answers, what it reported and the band bytes the page would read. Because time
 * stands still otherwise, the expected wear can be worked out by hand at 0.01 per second. The
 * later tests cover saving, the limit on work per tick, and a walker whose speed and touches both
 * go through the tracker.
 */
#include "engine/world/ground_wear.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/errors.h"
#include "engine/core/json_writer.h"
#include "engine/navigation/world_surface.h"

namespace kelmarn {
namespace {

// One call of the band callback. The defaulted equality lets a test compare a whole list of
// reports, so an extra or repeated report fails too.
struct Report {
  std::int32_t x, y;
  WearBand band;
  bool operator==(const Report&) const = default;
};

// A 12 × 12 field of bare ground with a pond at (0, 0) and a wall at (1, 0), and a wear tracker on a
// clock the test moves.
struct Field {
  // Declared before `wear` and so destroyed after it: the tracker keeps a reference to this world.
  std::unique_ptr<World> world = std::make_unique<World>(12, 12);
  double now = 0;
  std::vector<Report> reports;
  std::unique_ptr<GroundWear> wear;

  // The three callbacks capture `this`, so a Field has to stay where it was built.
  Field() {
    for (std::int32_t i = 0; i < 144; ++i) world->fillColumn(i, 10, Material::PlainGrass);
    // Index 0 is tile (0, 0), so this replaces the grass the loop has just put there.
    world->fillColumn(0, 2, Material::Water);
    world->setStructure(1, 0, StructureKind::Wall);
    wear = std::make_unique<GroundWear>(
        *world, [this] { return now; }, [this](std::int32_t x, std::int32_t y) { return isWalkable(*world, x, y); },
        [this](std::int32_t x, std::int32_t y, WearBand band) { reports.push_back({x, y, band}); });
  }
  // The clock moves between touches, not before the first or after the last: 8 touches 10 s apart
  // end 70 s later.
  void touch(std::int32_t x, std::int32_t y, int times, double every = 0) {
    for (int i = 0; i < times; ++i) {
      if (i > 0) now += every;
      wear->touch(x, y);
    }
  }
  std::string dump() const {
    JsonWriter w;
    wear->dump(w);
    return w.text();
  }
};

TEST(GroundWear, TouchingFadingAndBands) {
  {
    SCOPED_TRACE("eight touches at one time: trodden, reported on the eighth");
    Field f;
    f.touch(3, 3, 7);
    EXPECT_TRUE(f.reports.empty());
    f.touch(3, 3, 1);
    EXPECT_EQ(f.reports, (std::vector<Report>{{3, 3, WearBand::Trodden}}));
    EXPECT_EQ(f.wear->bands()[3 * 12 + 3], 1);
  }
  {
    SCOPED_TRACE("ten seconds apart: fading keeps it below 8 until the ninth touch");
    Field f;
    f.touch(3, 3, 8, 10);
    // Seven gaps of 10 s fade 0.1 each, so 8 touches leave 8 − 0.7 = 7.3.
    EXPECT_NEAR(f.wear->wearAt(3, 3), 7.3, 1e-9);
    EXPECT_EQ(f.wear->bandAt(3, 3), WearBand::Pristine);
    f.now += 10;
    // 7.3 fades to 7.2 and the touch makes it 8.2, past the 8 where trodden begins.
    f.touch(3, 3, 1);
    EXPECT_EQ(f.wear->bandAt(3, 3), WearBand::Trodden);
  }
  {
    SCOPED_TRACE("one touch every 100 s stays constant");
    Field f;
    f.touch(4, 4, 50, 100);
    // A gap of 100 s fades 100 × 0.01 = 1, the whole unit, so each touch starts from 0 again.
    EXPECT_EQ(f.wear->wearAt(4, 4), 1);
  }
  {
    SCOPED_TRACE("160 touches: hard-packed, worn after 8000 s, untracked after 16 000 s");
    Field f;
    // The last 40 touches go over the cap and add nothing.
    f.touch(5, 5, 200);
    EXPECT_EQ(f.wear->wearAt(5, 5), 160);
    EXPECT_EQ(f.wear->speedFactorAt(5, 5), 0.85);
    f.now = 8000;
    f.wear->tick();
    // 160 − 8000 × 0.01 = 80 is still hard-packed, so 80 itself belongs to the upper band; a
    // second later the wear is 79.99.
    EXPECT_EQ(f.wear->bandAt(5, 5), WearBand::Hardpacked);
    f.now = 8001;
    EXPECT_EQ(f.wear->bandAt(5, 5), WearBand::Worn);  // reads fade at once, before any tick
    f.wear->tick();
    f.now = 16000;
    f.wear->tick();
    EXPECT_EQ(f.wear->trackedCount(), 0u);
    EXPECT_EQ(f.reports.back(), (Report{5, 5, WearBand::Pristine}));
    EXPECT_EQ(f.wear->bands()[5 * 12 + 5], 0);
  }
  {
    SCOPED_TRACE("a floor laid on a worn tile reports pristine and ends its wear");
    Field f;
    f.touch(6, 6, 40);
    f.world->setStructure(6, 6, StructureKind::Floor, FloorMaterial::Flagstone);
    // No time has passed and no tick has run, so this report comes from the world's own change,
    // not from fading.
    EXPECT_EQ(f.reports.back(), (Report{6, 6, WearBand::Pristine}));
    EXPECT_EQ(f.wear->wearAt(6, 6), 0);
    f.touch(6, 6, 10);
    EXPECT_EQ(f.wear->wearAt(6, 6), 0);
  }
  {
    SCOPED_TRACE("water, walls and tiles outside the grid are ignored");
    Field f;
    f.touch(0, 0, 20);
    f.touch(1, 0, 20);
    f.touch(-1, 4, 20);
    // The bounds test has to come before indexing: 4 × 12 + 12 = 60 would otherwise be tile (0,
    // 5).
    f.touch(12, 4, 20);
    EXPECT_EQ(f.wear->trackedCount(), 0u);
    EXPECT_TRUE(f.reports.empty());
  }
}

TEST(GroundWear, DumpSkipsFadedTilesAndRestoreReportsNothing) {
  Field f;
  f.touch(2, 5, 3);
  f.now = 100;
  f.touch(9, 4, 40);
  f.now = 400;  // (2, 5) has faded to 0, though no tick has looked at it
  // The dump holds the stored 40 and its stamp, not the 37 it has faded to by now.
  EXPECT_EQ(f.dump(), R"({"tiles":[{"x":9,"y":4,"value":40,"stamp":100}]})");

  Field loaded;
  loaded.now = 400;
  loaded.wear->restore(parseJson(
      R"({"tiles":[{"x":9,"y":4,"value":40,"stamp":100},{"x":0,"y":0,"value":9,"stamp":1},{"x":40,"y":2,"value":9,"stamp":1}]})"));
  EXPECT_TRUE(loaded.reports.empty());
  EXPECT_EQ(loaded.wear->trackedCount(), 1u);  // the pond and the tile off the grid are skipped
  // The saved 40 gives band 2 directly, so the page's view is right even though nothing was
  // reported.
  EXPECT_EQ(loaded.wear->bands()[4 * 12 + 9], 2);
  EXPECT_EQ(loaded.dump(), f.dump());
}

TEST(GroundWear, SavedWearIsChecked) {
  // Each row pairs a save with the start of its expected message. The values sit just outside the
  // half-open range (0 and 160.5), and 1e999 is too large for a finite double.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {R"({"tiles":[{"x":1,"y":1,"value":"high","stamp":0}]})", "Invalid save: wear.tiles[0].value must be a number in (0, 160]"},
      {R"({"tiles":[{"x":1,"y":1,"value":0,"stamp":0}]})", "Invalid save: wear.tiles[0].value must be a number in (0, 160]"},
      {R"({"tiles":[{"x":1,"y":1,"value":160.5,"stamp":0}]})", "Invalid save: wear.tiles[0].value must be a number in (0, 160]"},
      {R"({"tiles":[{"x":1,"y":1,"value":3,"stamp":"now"}]})", "Invalid save: wear.tiles[0].stamp must be"},
      {R"({"tiles":[{"x":1,"y":1,"value":3,"stamp":1e999}]})", "Invalid save: wear.tiles[0].stamp must be"},
      {R"({"tiles":[{"x":1.5,"y":1,"value":3,"stamp":0}]})", "Invalid save: wear.tiles[0].x must be"},
      {R"({"tiles":{}})", "Invalid save: wear.tiles must be a list"},
  };
  for (const auto& [text, message] : rows) {
    Field f;
    try {
      f.wear->restore(parseJson(text));
      // Without this, a bad save that restore accepted would pass the test unnoticed.
      ADD_FAILURE() << text << " was accepted";
    } catch (const GameError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << text << " → " << e.what();
    }
  }
}

TEST(GroundWear, NoTickLooksAtMoreThanSixtyFourTiles) {
  Field f;
  // Ten rows of 12 tiles give 120 tracked tiles; starting at row 2 keeps clear of the pond and the
  // wall.
  for (std::int32_t y = 2; y < 12; ++y) {
    for (std::int32_t x = 0; x < 12; ++x) f.wear->touch(x, y);
  }
  ASSERT_EQ(f.wear->trackedCount(), 120u);
  f.now = 1000;  // everything has faded
  f.wear->tick();
  EXPECT_EQ(f.wear->lastTickEvaluated(), 64);
  // Each tile looked at has faded to 0 and is dropped, which leaves 120 − 64 = 56.
  EXPECT_EQ(f.wear->trackedCount(), 56u);
  f.wear->tick();
  EXPECT_EQ(f.wear->lastTickEvaluated(), 56);  // the rest of the round, then a fresh round is empty
  EXPECT_EQ(f.wear->trackedCount(), 0u);
}

TEST(GroundWear, AColonistOnHardPackedGroundWalksEightAndAHalfTilesASecond) {
  Field f;
  for (std::int32_t x = 0; x < 12; ++x) f.touch(x, 8, 160);
  const WorldSurface land(*f.world);
  PathWalker walker{0, 8, std::vector<Tile>{}, 1};
  for (std::int32_t x = 0; x < 12; ++x) walker.path->push_back({x, 8});
  for (int step = 0; step < 30; ++step) advanceAlongPath(walker, 10.0 / 30, &land, f.wear.get());
  // The thirty steps add up to 10, and the hard-packed factor 0.85 turns that into 8.5 tiles.
  EXPECT_NEAR(walker.x, 8.5, 1e-9);
  EXPECT_EQ(f.wear->wearAt(5, 8), 160);  // touched on arrival, capped
}

}  // namespace
}  // namespace kelmarn
