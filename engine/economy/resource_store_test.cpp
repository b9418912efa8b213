/*
 * Checks ResourceStore and Carry through their calls: how much a store accepts and gives back, how
 * food ages, which food leaves first, and how records are written and read. Stores are built with
 * a decay factor callback and a capacity, filled through the add calls and moved forward in time
 * with tick. Carry and ResourceStore meet in depositFrom, which moves a load into whatever room is
 * left.
 */
#include "engine/economy/resource_store.h"

#include <gtest/gtest.h>

#include "engine/core/errors.h"
#include "engine/core/json_writer.h"

namespace kelmarn {
namespace {

// Length of one day in the unit tick takes; the day counts below are measured against it.
constexpr double kDay = 300;

TEST(ResourceStore, CapacityCountsUnitsNotWeight) {
  ResourceStore zone([] { return 1.0; }, 4 * kUnitsPerStockpileTile);
  EXPECT_EQ(zone.addMaterial(Good::Thatch, 80), 80);
  // The 80 thatch leave room for 20 of the 100 units, so a request for 30 wood is cut to 20 and
  // the return value tells how much went in.
  EXPECT_EQ(zone.addMaterial(Good::Wood, 30), 20);
  EXPECT_EQ(zone.addFood(Good::Berries, 5), 0);
  EXPECT_EQ(zone.remainingCapacity(), 0);
  EXPECT_EQ(zone.takeMaterial(Good::Wood, 50), 20);
  EXPECT_EQ(zone.addMaterial(Good::Wood, -3), 0);
}

TEST(ResourceStore, SpoilageBySeasonAndRoof) {
  struct Case {
    const char* name;
    double factor;
    double spoilingDay;  // 0: never within 10 days
    double goneDay;
  };
  for (const Case& c : {Case{"summer", 1, 2, 4}, Case{"summer under a roof", 0.5, 4, 8}, Case{"winter", 0, 0, 0}}) {
    // The callback reads c by reference, which holds because the store dies before the loop moves
    // to the next case.
    ResourceStore zone([&] { return c.factor; }, 100);
    zone.addFood(Good::Fish, 10);
    zone.addFood(Good::Grain, 3);
    double day = 0;
    std::optional<double> spoiledAt;
    std::optional<double> goneAt;
    while (day < 10) {
      for (int i = 0; i < 4; ++i) zone.tick(kDay / 4);  // quarter days add up exactly
      day += 1;
      // The cohort turns as a whole: 10 fish at factor 0.5 are spoiling after 4 days and gone
      // after 8, twice the 2 and 4 days of factor 1.
      if (!spoiledAt && zone.breakdown(Good::Fish).spoiling == 10) spoiledAt = day;
      if (!goneAt && zone.foodOf(Good::Fish) == 0) goneAt = day;
    }
    EXPECT_EQ(spoiledAt.value_or(0), c.spoilingDay) << c.name;
    EXPECT_EQ(goneAt.value_or(0), c.goneDay) << c.name;
    EXPECT_EQ(zone.breakdown(Good::Grain).fresh, 3) << c.name;
  }
}

TEST(ResourceStore, FoodJoinsAFreshCohortYoungerThanADay) {
  ResourceStore zone([] { return 1.0; }, 100);
  zone.addFood(Good::Fish, 1);
  zone.tick(kDay / 2);
  zone.addFood(Good::Fish, 1);
  EXPECT_EQ(zone.foodCohorts().size(), 1u);
  zone.tick(kDay);
  // The first cohort is 1.5 days old by now, past the one-day limit, so this fish starts a second
  // one.
  zone.addFood(Good::Fish, 1);
  EXPECT_EQ(zone.foodCohorts().size(), 2u);
  EXPECT_EQ(zone.gathered(), 3);
  EXPECT_THROW(
      {
        try {
          zone.addFood("wood", 1);
        } catch (const GameError& e) {
          EXPECT_STREQ(e.what(), "addFood: unknown food type \"wood\"");
          // Rethrown so that EXPECT_THROW still sees the exception after its text was checked.
          throw;
        }
      },
      GameError);
  EXPECT_THROW(zone.addCohort("ore", 1), GameError);
}

TEST(ResourceStore, MealsTakeTheWorstFoodFirstAndDiscardTakesSpoilingOldest) {
  ResourceStore zone([] { return 1.0; }, 100);
  zone.addCohort(Good::Grain, 1);
  zone.addCohort(Good::Fish, 1);
  zone.addCohort(Good::Berries, 1, 2.5, FoodStage::Spoiling);
  EXPECT_EQ(zone.takeMeal(), FoodStage::Spoiling);
  EXPECT_EQ(zone.foodOf(Good::Berries), 0);
  // Fish goes before grain although both are fresh and the grain was added first.
  EXPECT_EQ(zone.takeMeal(), FoodStage::Fresh);
  EXPECT_EQ(zone.foodOf(Good::Fish), 0);
  EXPECT_EQ(zone.takeMeal(), FoodStage::Fresh);
  EXPECT_EQ(zone.takeMeal(), std::nullopt);

  zone.addCohort(Good::Berries, 2, 0.5);
  zone.addCohort(Good::Berries, 2, 1.5);
  zone.addCohort(Good::Berries, 2, 2.2, FoodStage::Spoiling);
  // 3.7 is cut to 3: the 2 spoiling berries go first, then 1 from the older fresh cohort, which
  // leaves 2 aged 0.5 and 1 aged 1.5.
  EXPECT_EQ(zone.discard(Good::Berries, 3.7), 3);
  ASSERT_EQ(zone.foodCohorts().size(), 2u);
  EXPECT_EQ(zone.foodCohorts()[0].ageDays, 0.5);
  EXPECT_EQ(zone.foodCohorts()[1].amount, 1);
}

TEST(Carry, LoadsByWeightAndDepositsWhatFits) {
  struct Case {
    double carried;  // wood already carried
    double berries;  // then berries
    double loadWood;
    bool full;
  };
  // 8 wood + 0 berries = 24 weight: full, no wood. 7 wood + 1 berry = 22: one more wood.
  for (const Case& c : {Case{8, 0, 0, true}, Case{7, 1, 1, false}}) {
    Carry carry([] { return 1.0; });
    carry.addMaterial(Good::Wood, c.carried);
    loadIntoCarry(carry, Good::Berries, c.berries);
    EXPECT_EQ(carry.isFull(), c.full);
    EXPECT_EQ(loadIntoCarry(carry, Good::Wood, 5), c.loadWood);
  }
  Carry carry([] { return 1.0; });
  EXPECT_EQ(loadIntoCarry(carry, Good::Berries, 4), 4);
  EXPECT_EQ(loadIntoCarry(carry, Good::Wood, 2), 2);
  EXPECT_EQ(carry.weight(), 10);
  // The total counts the 4 berries only; the wood adds to the weight.
  EXPECT_EQ(carry.total(), 4);
  ResourceStore zone([] { return 1.0; }, 100);
  zone.addMaterial(Good::Stone, 95);
  // 5 units are free, so the 4 berries and 1 of the 2 wood go in and the other wood stays in the
  // carry.
  EXPECT_EQ(depositFrom(zone, carry), 5);
  EXPECT_EQ(carry.material(Good::Wood), 1);
  EXPECT_EQ(carry.total(), 0);
  zone.takeMaterial(Good::Stone, 10);
  EXPECT_EQ(depositFrom(zone, carry), 1);
  EXPECT_TRUE(carry.isEmpty());
}

TEST(ResourceStore, RecordsRoundTripAndSpoiltCountsAreMended) {
  ResourceStore zone([] { return 1.0; }, 100);
  zone.addFood(Good::Berries, 3);
  zone.addMaterial(Good::StoneBlock, 2);
  JsonWriter w;
  w.beginObject();
  zone.dump(w);
  w.endObject();
  EXPECT_EQ(w.text(),
            R"({"gathered":3,"wood":0,"stone":0,"ore":0,"timber":0,"stoneBlock":2,"thatch":0,)"
            R"("cohorts":[{"type":"berries","amount":3,"ageDays":0,"stage":"fresh"}]})");
  ResourceStore back([] { return 1.0; }, 100);
  // Damaged counts are mended instead of refused: 2.7 wood becomes 2, while negative stone and the
  // text for ore become 0.
  back.restore(parseJson(R"({"wood":2.7,"stone":-4,"ore":"x","cohorts":[{"type":"fish","amount":-2}]})"), "store");
  EXPECT_EQ(back.material(Good::Wood), 2);
  EXPECT_EQ(back.material(Good::Stone), 0);
  EXPECT_EQ(back.material(Good::Ore), 0);
  EXPECT_EQ(back.foodCohorts().at(0).amount, 0);
  EXPECT_EQ(back.foodCohorts().at(0).stage, FoodStage::Fresh);
  EXPECT_THROW(back.restore(parseJson(R"({"cohorts":[{"type":"wood","amount":1}]})"), "store"), GameError);
}

}  // namespace
}  // namespace kelmarn
