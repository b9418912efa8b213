/*
 * These tests move a `day` variable that the cycles read through a lambda, tick the cycle, and
 * then compare the world's records and the repaint counts with expected values. `meadow` builds
 * the small map they share, and `Passes` counts what the repaint callback reports. The cycles keep
 * state between ticks, so the steps inside a test depend on their order. The yearly draws are
 * recomputed here from the same seed and tile coordinates, which pins the exact hash inputs as
 * well as the stages.
 */
#include "engine/world/flora.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/calendar.h"
#include "engine/core/random.h"
#include "engine/world/foraging.h"

namespace kelmarn {
namespace {

// Goes both into the world and into the direct `hashInts` calls below, and the two must agree.
// Changing it also changes which mushroom tiles fruit, and one test needs a tile in the row that
// fruits two years running.
constexpr double kSeed = 9091;

// A 10 × 10 meadow: a row of flowers, a row of mushrooms, a row of grass and two berry bushes.
std::unique_ptr<World> meadow() {
  auto world = std::make_unique<World>(10, 10);
  world->setSeed(kSeed);
  for (std::int32_t i = 0; i < 100; ++i) world->fillColumn(i, 10, Material::PlainGrass);
  for (std::int32_t x = 0; x < 10; ++x) {
    world->setContents(x, 1, ContentRecord::of(ContentKind::Flower));
    world->setContents(x, 3, ContentRecord::of(ContentKind::Mushroom));
    world->setContents(x, 5, ContentRecord::grass(GrassVariant::Tall));
  }
  world->setContents(2, 7, ContentRecord::of(ContentKind::BerryBush));
  world->setContents(6, 7, ContentRecord::of(ContentKind::BerryBush));
  return world;
}

// Totals over all passes of a test, never reset between them. The callback captures `this`, so the
// object must stay in place and outlive whatever holds the callback.
struct Passes {
  int count = 0;
  std::size_t tiles = 0;
  RepaintTiles callback() {
    return [this](std::vector<Tile> t) {
      ++count;
      tiles += t.size();
    };
  }
};

// The rows sit in pairs on either side of a boundary. Day 7 is day of the year 6, still bud, and
// day 8 is 7, the first of bloom. Day 121 is day of the year 0 again, so it repeats the start of
// spring.
TEST(Flora, StagesOverTheCalendarBoundaries) {
  struct Row {
    double day;
    GrassStage grass;
    FlowerStage flower;
    MushroomStage mushroom;
  };
  using G = GrassStage;
  using F = FlowerStage;
  using M = MushroomStage;
  // Day numbers; the day of the year is one less.
  const std::vector<Row> rows = {
      {7, G::Green, F::Bud, M::Dormant},        {8, G::Green, F::Bloom, M::Dormant},
      {23, G::Green, F::Bloom, M::Dormant},     {24, G::Green, F::Wilt, M::Dormant},
      {30, G::Green, F::Wilt, M::Dormant},      {31, G::Green, F::Dormant, M::Dormant},
      {49, G::Green, F::Dormant, M::Dormant},   {50, G::Dry, F::Dormant, M::Dormant},
      {60, G::Dry, F::Dormant, M::Dormant},     {61, G::Dry, F::Dormant, M::Emerging},
      {67, G::Dry, F::Dormant, M::Emerging},    {68, G::Dry, F::Dormant, M::Mature},
      {89, G::Dry, F::Dormant, M::Mature},      {90, G::Dormant, F::Dormant, M::Mature},
      {91, G::Dormant, F::Dormant, M::Decay},   {100, G::Dormant, F::Dormant, M::Decay},
      {101, G::Dormant, F::Dormant, M::Dormant}, {121, G::Green, F::Bud, M::Dormant},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(grassStageOf(row.day), row.grass) << "day " << row.day;
    EXPECT_EQ(flowerStageOf(row.day), row.flower) << "day " << row.day;
    EXPECT_EQ(mushroomStageOf(row.day), row.mushroom) << "day " << row.day;
  }
}

// Every day of two years, the flower and mushroom records equal the yearly draws worked out directly.
TEST(Flora, FlowersAndMushroomsFollowTheYearlyDraws) {
  auto world = meadow();
  double day = 1;
  Passes flowerPasses;
  Passes mushroomPasses;
  FlowerCycle flowers(*world, [&] { return day; }, flowerPasses.callback());
  MushroomCycle mushrooms(*world, [&] { return day; }, mushroomPasses.callback());
  // The loop reuses the outer `day` because both lambdas captured it by reference; a loop variable
  // of its own would leave the cycles at day 1.
  for (day = 1; day <= 240; ++day) {
    flowers.tick();
    mushrooms.tick();
    // Day 120 gives floor(119 / 120) = 0 and d = 119, the last day of year 0; day 121 gives year 1
    // and d = 0.
    const double year = std::floor((day - 1) / 120);
    const double d = day - 1 - year * 120;
    for (std::int32_t x = 0; x < 10; ++x) {
      const ContentRecord* flower = world->getContents(x, 1);
      const bool flowerSeason = d < 30;
      const bool blooms = hashInts(kSeed, {double(x), 1, year, 101}) < 0.6;
      // The last hash input separates the draws: 101 decides whether the tile blooms, 102 which
      // variety it gets. A draw of 0.5 gives 1 + floor(2.5) = 3. Out of season the variety must go
      // back to 0 along with the stage.
      const int flowerVariety = blooms && flowerSeason ? 1 + int(std::floor(hashInts(kSeed, {double(x), 1, year, 102}) * 5)) : 0;
      const int flowerStage = !(flowerSeason && blooms) ? 0 : d < 7 ? 1 : d < 23 ? 2 : 3;
      ASSERT_EQ(flower->stage, flowerStage) << "day " << day << " x " << x;
      ASSERT_EQ(flower->variety, flowerVariety) << "day " << day << " x " << x;

      const ContentRecord* mushroom = world->getContents(x, 3);
      const bool mushroomSeason = d >= 60 && d < 100;
      const bool fruits = hashInts(kSeed, {double(x), 3, year, 201}) < 0.55;
      const int mushroomVariety =
          fruits && mushroomSeason ? 1 + int(std::floor(hashInts(kSeed, {double(x), 3, year, 202}) * 4)) : 0;
      const int mushroomStage = !(mushroomSeason && fruits) ? 0 : d < 67 ? 1 : d < 90 ? 2 : 3;
      ASSERT_EQ(mushroom->stage, mushroomStage) << "day " << day << " x " << x;
      ASSERT_EQ(mushroom->variety, mushroomVariety) << "day " << day << " x " << x;
    }
  }
  // One pass per change of year or stage: bud, bloom, wilt, dormancy each year; the mushrooms' first
  // dormant key, emerging, mature, decay, dormancy, and the new year's dormancy.
  EXPECT_LE(flowerPasses.count, 8);
  // These are upper bounds because a pass that changes no tile makes no callback and so goes
  // uncounted.
  EXPECT_LE(mushroomPasses.count, 10);
  EXPECT_GT(flowerPasses.tiles, 0u);
}

TEST(Flora, AForagedMushroomStaysSpentUntilTheNextFall) {
  auto world = meadow();
  // A mushroom tile that fruits in both years.
  std::int32_t x = 0;
  while (hashInts(kSeed, {double(x), 3, 0, 201}) >= 0.55 || hashInts(kSeed, {double(x), 3, 1, 201}) >= 0.55) ++x;
  // The search above tests hashes alone and could run past the end of the row, so this stops the
  // test before it touches a tile that is not there.
  ASSERT_LT(x, 10);
  double day = 68;  // fall day 8: mature
  // With no repaint callback the cycle holds an empty `std::function`, which throws when called,
  // so this also exercises passes that change tiles without one.
  MushroomCycle mushrooms(*world, [&] { return day; }, nullptr);
  mushrooms.tick();
  ContentRecord picked = *world->getContents(x, 3);
  ASSERT_EQ(picked.stage, static_cast<std::uint8_t>(MushroomStage::Mature));
  // Stands in for a forager's pick: flag and stage are set together on a copy, which is then
  // written back.
  picked.spent = true;
  picked.stage = static_cast<std::uint8_t>(MushroomStage::Spent);
  world->updateContentsInPlace(x, 3, picked);
  const auto stageOn = [&](double d) {
    day = d;
    mushrooms.tick();
    return static_cast<MushroomStage>(*world->getContents(x, 3)->stage);
  };
  // Day 89 is still mature in the same year, so no new pass is due. Day 95 brings the decay pass,
  // which must respect the flag.
  EXPECT_EQ(stageOn(89), MushroomStage::Spent);
  EXPECT_EQ(stageOn(95), MushroomStage::Spent);   // winter: decay, still spent
  EXPECT_EQ(stageOn(101), MushroomStage::Dormant);
  EXPECT_EQ(stageOn(150), MushroomStage::Dormant);  // next summer
  // Day 181 is day of the year 60 in year 1, the start of emerging. The tile shows again only
  // because its year 1 draw fruits too, hence the search over both years.
  EXPECT_EQ(stageOn(181), MushroomStage::Emerging);
  // An absent flag would read as true and fail, so the pass has to leave an explicit false.
  EXPECT_FALSE(world->getContents(x, 3)->spent.value_or(true));
  EXPECT_EQ(stageOn(188), MushroomStage::Mature);
}

TEST(Flora, GrassPassesOnlyOnStageChangesAndALoadedGameKeepsItsFlags) {
  auto world = meadow();
  ContentRecord harvested = *world->getContents(4, 5);
  harvested.dormant = true;
  world->updateContentsInPlace(4, 5, harvested);  // saved that way in summer
  double day = 55;
  Passes passes;
  // The final `true` marks a restored game: the first tick takes day 55's dry stage as already
  // applied. Day 70 is still dry, so neither tick reports a pass.
  GrassCycle grass(*world, [&] { return day; }, passes.callback(), true);
  grass.tick();
  day = 70;
  grass.tick();
  EXPECT_EQ(passes.count, 0);
  EXPECT_TRUE(world->getContents(4, 5)->dormant);
  EXPECT_FALSE(world->getContents(3, 5)->dry);  // a loaded game trusts its saved flags
  day = 90;  // dormant: every tile but the harvested one changes
  grass.tick();
  EXPECT_EQ(passes.count, 1);
  EXPECT_EQ(passes.tiles, 9u);
  day = 121;
  grass.tick();
  EXPECT_FALSE(world->getContents(4, 5)->dormant);
  // The total accumulates: 9 tiles went dormant, then all 10 turned green, the harvested one
  // included.
  EXPECT_EQ(passes.tiles, 19u);
}

TEST(Flora, SeasonWatcherAndTheLoadedWinter) {
  struct Row {
    const char* name;
    bool loaded;
    int starts;
  };
  for (const Row& row : {Row{"new game in winter", false, 1}, Row{"restored in winter", true, 0}}) {
    auto world = meadow();
    bool winter = true;
    int starts = 0;
    int freezes = 0;
    Passes passes;
    SeasonWatcher watcher(*world, [&] { return winter; }, passes.callback(), [&] { ++starts; }, [&] { ++freezes; },
                          row.loaded);
    watcher.tick();
    EXPECT_EQ(starts, row.starts) << row.name;
    EXPECT_EQ(freezes, 1) << row.name;
    EXPECT_TRUE(*world->getContents(2, 7)->barren) << row.name;
    // Winter has not changed since the last tick, so this one must do nothing; the final counts
    // would show an extra call.
    watcher.tick();
    winter = false;
    watcher.tick();
    EXPECT_FALSE(*world->getContents(6, 7)->barren) << row.name;
    winter = true;
    watcher.tick();  // the next winter starts in full, loaded or not
    EXPECT_EQ(starts, row.starts + 1) << row.name;
    EXPECT_EQ(freezes, 2) << row.name;
    // Three changes of the bushes: the first winter tick, the thaw and the second winter. The
    // restored game counts the same, since its first tick still sets the bushes.
    EXPECT_EQ(passes.count, 3) << row.name;
  }
}

TEST(Flora, APickedBushRegrowsAfterNineHundredSecondsOutsideWinter) {
  auto world = meadow();
  ContentRecord bush = *world->getContents(2, 7);
  bush.depleted = true;
  world->updateContentsInPlace(2, 7, bush);
  double day = 90;  // the last day of fall
  Passes passes;
  Foraging foraging(*world, [&] { return seasonOf(day) == Season::Winter; }, passes.callback());
  foraging.addSite(2, 7);
  foraging.tick(100);
  day = 91;
  // 30 ticks of 300 s are 9000 s, far more than the 800 s left, so any leak in the pause would
  // ripen the bush.
  for (int i = 0; i < 30; ++i) foraging.tick(300);  // a whole winter of ticks changes nothing
  EXPECT_EQ(foraging.siteAt(2, 7)->regrow, 800);
  day = 121;
  // 799 of the 800 s leave 1, and the bush stays picked; the next second brings the count to
  // exactly 0, which is enough to ripen it.
  foraging.tick(799);
  EXPECT_TRUE(*world->getContents(2, 7)->depleted);
  foraging.tick(1);
  EXPECT_FALSE(*world->getContents(2, 7)->depleted);
  EXPECT_EQ(foraging.siteAt(2, 7), nullptr);
  EXPECT_EQ(passes.count, 1);
}

}  // namespace
}  // namespace kelmarn
