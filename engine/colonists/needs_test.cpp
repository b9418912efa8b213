/*
 * Steps hunger, cold, tiredness, health, sleep and stocking by hand on a small colony and checks
 * what each leaves on the colonist records. One fixture owns the systems, and they all work on the
 * same colonist list and storage. A test sets a few fields, ticks the step under test and then
 * reads the record, or the meals, deaths and drains that the hooks noted down. Nothing advances
 * unless a test ticks it, so a need that would normally rise stays put while another step runs.
 */
#include "engine/colonists/needs.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/colonists/behaviour.h"
#include "engine/colonists/sleep.h"
#include "engine/core/errors.h"
#include "engine/core/json_reader.h"
#include "engine/economy/beds.h"
#include "engine/economy/stocking.h"
#include "engine/economy/test_colony.h"

namespace kelmarn {
namespace {

using testing::TestColony;

// Loops below count in these steps: 30 of them make one second, so 91 come to about 3.03 s.
constexpr double kStep = 1.0 / 30;

// A colony with everything the needs and the night routine read, wired as the session wires them.
struct Needs {
  // Fires, torches and beds come first because the later systems are handed references to them.
  // The lambdas capture this, so a test may change season, phase or phaseElapsed after
  // construction and the next tick sees it; for the same reason a fixture must stay where it was
  // built.
  Needs() {
    fires = std::make_unique<Fires>(*colony.world, [this] { return season; }, [](std::int32_t, std::int32_t) { return false; });
    torches = std::make_unique<Torches>(*colony.world, [this] { return PhaseRecord{phase, 0, phaseElapsed, 60}; });
    beds = std::make_unique<Beds>(*colony.world);
    const auto release = [this](Colonist& c) { releaseColonist(c, *colony.queue); };
    hunger = std::make_unique<Hunger>(colony.colonists, *colony.storage, *colony.planner, [this](Colonist&) { ++meals; }, release);
    cold = std::make_unique<Cold>(colony.colonists, *fires, [this] { return season; }, *colony.world, *colony.planner,
                                  release, *colony.storage);
    // The day is fixed at 12, which comes back as daysSurvived. The death hook dereferences
    // deathCause, so health must have set a cause before it calls the hook.
    health = std::make_unique<Health>(
        colony.colonists, [] { return 12.0; }, [this](Colonist& dead) { deaths.push_back(*dead.deathCause); },
        [this](Colonist&, const std::string& cause) { drains.push_back(cause); }, [] {});
    sleep = std::make_unique<SleepRoutine>(
        colony.colonists, [this] { return PhaseRecord{phase, 0, phaseElapsed, 60}; }, [this] { return season; }, *fires,
        *colony.world, *colony.planner, *beds, [] { return Tile{20, 20}; }, [](Colonist&) {}, release);
    stocking = std::make_unique<Stocking>(*colony.world, *colony.planner, colony.colonists, *colony.storage, *fires, *torches);
  }

  // The reference points into the colonist vector, so adding or removing a colonist may leave it
  // dangling.
  Colonist& add(double x, double y, double hungerValue = 0) {
    Colonist& c = colony.addColonist(x, y);
    c.hunger = hungerValue;
    return c;
  }

  // Declared first and so destroyed last: the systems below hold references into it.
  TestColony colony;
  Season season = Season::Spring;
  Phase phase = Phase::Day;
  double phaseElapsed = 30;
  int meals = 0;
  std::vector<std::string> deaths;
  std::vector<std::string> drains;
  std::unique_ptr<Fires> fires;
  std::unique_ptr<Torches> torches;
  std::unique_ptr<Beds> beds;
  std::unique_ptr<Hunger> hunger;
  std::unique_ptr<Cold> cold;
  std::unique_ptr<Health> health;
  std::unique_ptr<SleepRoutine> sleep;
  std::unique_ptr<Stocking> stocking;
};

TEST(Health, RecoversOnlyWhenFedAndWarm) {
  struct Case {
    double health, hunger, cold, perSecond;
  };
  // Recovery is faster the lower health is: 0.14 per second at 50 and 0.21 close to 0. The second
  // case starts at 0.0001 because a colonist at 0 would count as dead. Hunger 100 or cold 30 is
  // enough to stop recovery, yet starts no drain.
  for (const Case k : {Case{50, 0, 0, 0.14}, Case{0.0001, 0, 0, 0.21}, Case{50, 100, 0, 0}, Case{50, 0, 30, 0},
                       Case{100, 0, 0, 0}}) {
    Needs n;
    Colonist& c = n.add(3, 3, k.hunger);
    c.health = k.health;
    c.cold = k.cold;
    // The rate depends on health, so a short step is used and its gain divided by 0.01 to get the
    // rate at the starting value.
    n.health->tick(0.01);
    EXPECT_NEAR((n.colony.colonists[0].health - k.health) / 0.01, k.perSecond, 1e-3) << k.health << " " << k.hunger << " " << k.cold;
    EXPECT_TRUE(n.drains.empty());
  }
}

TEST(Health, DrainsNameTheirCauseAndTheLastDeathEndsTheGame) {
  struct Case {
    double hunger, cold, tiredness;
    bool asleep;
    const char* cause;
    double perSecond;
  };
  // Exposure is the sum of its two parts, 0.1 for starvation and 0.4 for cold. The last case is as
  // hungry as the second, but sleep spares it the drain.
  const Case cases[] = {
      {300, 300, 0, false, "exposure", 0.5}, {300, 0, 0, false, "starvation", 0.1}, {0, 300, 0, false, "cold", 0.4},
      {0, 0, 95, false, "exhaustion", 0.05}, {300, 0, 0, true, "", 0},
  };
  for (const Case& k : cases) {
    Needs n;
    Colonist& c = n.add(3, 3, k.hunger);
    c.cold = k.cold;
    c.tiredness = k.tiredness;
    if (k.asleep) c.state = ActivityState::Sleeping;
    n.health->tick(1);
    n.health->tick(1);
    EXPECT_NEAR(100 - n.colony.colonists[0].health, 2 * k.perSecond, 1e-9) << k.cause;
    // A drain warns once, however long it lasts.
    EXPECT_EQ(n.drains, std::string(k.cause).empty() ? std::vector<std::string>{} : std::vector<std::string>{k.cause});
    if (k.asleep) continue;
    // The slowest drain, 0.05 per second, needs 2000 s to use up 100 health, so 3000 ticks of one
    // second are enough for every cause.
    for (int i = 0; i < 3000 && !n.colony.colonists.empty(); ++i) n.health->tick(1);
    // The colonist has been removed by now and c no longer refers to it, so the checks use the
    // hook's notes and health's own record.
    EXPECT_EQ(n.deaths, std::vector<std::string>{k.cause});
    EXPECT_TRUE(n.health->gameOver());
    EXPECT_EQ(n.health->daysSurvived(), 12);
    EXPECT_EQ(*n.health->lastDeathCause(), k.cause);
  }
}

TEST(Health, AWolfsKillStandsWhateverTheNeeds) {
  Needs n;
  n.add(3, 3, 300);
  Colonist& bitten = n.add(5, 5, 300);
  // Hunger 300 would give "starvation"; a cause that is already set must win over it.
  bitten.deathCause = "mauled";
  bitten.health = 0;
  n.health->tick(kStep);
  EXPECT_EQ(n.deaths, std::vector<std::string>{"mauled"});
  EXPECT_EQ(n.colony.colonists.size(), 1u);
  // The other colonist is still alive, and only the loss of the last one ends the game.
  EXPECT_FALSE(n.health->gameOver());
  // Once over, nothing changes any more.
  n.colony.colonists[0].health = 0;
  n.health->tick(kStep);
  EXPECT_TRUE(n.health->gameOver());
  n.add(3, 3).health = 0;
  n.health->tick(kStep);
  EXPECT_EQ(n.colony.colonists.size(), 1u);
}

TEST(Hunger, ACarrierEatsASpoilingBerryBeforeAFreshFishWhereItStands) {
  Needs n;
  // Just short of 100, so the rise within this one step has to carry hunger over the threshold
  // before the step looks for food.
  Colonist& c = n.add(3, 3, 99.99);
  c.carry.food().addCohort(Good::Fish, 1);
  c.carry.food().addCohort(Good::Berries, 1, 2.5, FoodStage::Spoiling);
  n.hunger->tick(kStep);
  // 40 marks a spoiling meal; the fresh fish would have left 0.
  EXPECT_EQ(c.hunger, 40);
  EXPECT_EQ(c.state, ActivityState::Eating);
  EXPECT_EQ(c.carry.amountOf(Good::Berries), 0);
  EXPECT_EQ(c.carry.amountOf(Good::Fish), 1);
  EXPECT_FALSE(c.errand.has_value());
  EXPECT_EQ(n.meals, 1);
  // A meal takes 3 s, which is 90 steps; one more allows for rounding in the sum.
  for (int i = 0; i < 91; ++i) n.hunger->tick(kStep);
  EXPECT_EQ(c.state, ActivityState::Idle);
}

TEST(Hunger, AWorkerFinishesItsJobUntilVeryHungry) {
  Needs n;
  n.colony.paint(10, 10);
  n.colony.storage->addGood(Good::Grain, 5);
  Colonist& c = n.add(3, 3, 150);
  // A claim is written on both sides, the job's state and assignedTo and the colonist's jobId, so
  // that the release can be seen to undo both.
  Job& job = n.colony.addJob("chop", {6, 6});
  job.state = JobState::Claimed;
  job.assignedTo = c.id;
  c.jobId = job.id;
  n.hunger->tick(kStep);
  EXPECT_EQ(c.jobId, job.id);
  // 150 lies between hungry (100) and very hungry (200) and leaves the job alone; at exactly 200
  // the job is given back and the walk to food begins.
  c.hunger = 200;
  n.hunger->tick(kStep);
  EXPECT_FALSE(c.jobId.has_value());
  EXPECT_EQ(job.state, JobState::Open);
  ASSERT_TRUE(c.errand.has_value());
  EXPECT_EQ(c.errand->kind, "eat");
}

TEST(Needs, ErrandsWhoseZoneIsGoneWithNoZoneLeftDoNothing) {
  Needs n;
  Colonist& c = n.add(3, 3, 150);
  Fire* fire = n.fires->placeFire(8, 8, 2);
  ASSERT_NE(fire, nullptr);
  // No zone has been painted, so id 4 matches nothing and there is no first zone to fall back on.
  // All three arrivals must then leave hunger, carry and fuel as they were.
  const Errand eat{"eat", 3, 3, {{"zoneId", JsonValue::makeNumber(4)}}};
  const Errand stock{"stock", 3, 3, {{"fire", tileValue({8, 8})}, {"leg", JsonValue::makeString("load")}, {"zoneId", JsonValue::makeNumber(4)}}};
  const Errand fireStock{"fire-stock", 3, 3, {{"fire", tileValue({8, 8})}, {"leg", JsonValue::makeString("load")}, {"zoneId", JsonValue::makeNumber(4)}}};
  n.hunger->eatResolver(c, eat);
  n.cold->stockResolver(c, stock);
  n.stocking->arriveFireStock(c, fireStock);
  EXPECT_EQ(c.hunger, 150);
  EXPECT_EQ(c.state, ActivityState::Idle);
  EXPECT_FALSE(c.errand.has_value());
  EXPECT_TRUE(c.carry.isEmpty());
  EXPECT_EQ(fire->fuel, 2);
}

TEST(Needs, ALoadNeverGoesBelowNothingWhenTheCarryIsOverfull) {
  Needs n;
  n.colony.paint(10, 10);
  n.colony.storage->addGood(Good::Wood, 10);
  Colonist& c = n.add(3, 3);
  c.carry.addMaterial(Good::Stone, 9);  // 27 weight, past the 25 a carry holds
  n.fires->placeFire(8, 8, 2);
  const Errand stock{"stock", 3, 3, {{"fire", tileValue({8, 8})}, {"leg", JsonValue::makeString("load")}, {"zoneId", JsonValue::makeNumber(1)}}};
  n.cold->stockResolver(c, stock);
  // The free weight is 25 − 27 = −2. The load has to stop at 0 instead of following it below, so
  // storage keeps all 10 wood.
  EXPECT_EQ(c.carry.amountOf(Good::Wood), 0);
  EXPECT_EQ(n.colony.storage->amountOf(Good::Wood), 10);
}

TEST(Cold, JitterMovesTheColdAtWhichAColonistSeeksWarmth) {
  struct Case {
    double jitter, seeksAt;
  };
  // Both cases fit a threshold of 30 plus the jitter: 30 − 10 = 20 and 30 + 10 = 40.
  for (const Case k : {Case{-10, 20}, Case{10, 40}}) {
    Needs n;
    n.season = Season::Winter;
    n.fires->placeFire(3, 3, 24);
    Colonist& c = n.add(18, 18);
    c.coldJitter = k.jitter;
    // Starting 0.5 below the threshold, a quarter of a second must not reach it and three quarters
    // must, which holds for a rise of between about 0.67 and 2 per second.
    c.cold = k.seeksAt - 0.5;
    n.cold->tick(0.25);
    EXPECT_FALSE(c.errand.has_value()) << k.jitter;
    n.cold->tick(0.5);
    ASSERT_TRUE(c.errand.has_value()) << k.jitter;
    EXPECT_EQ(c.errand->kind, "warm");
    EXPECT_TRUE(c.warming);
    // The spot lies in the fire's ring, as far out as it goes.
    EXPECT_EQ(chebyshev({c.errand->tx, c.errand->ty}, {3, 3}), 4);
  }
}

TEST(Sleep, RestedInBedWhileStillNightThenHeldUntilMorning) {
  Needs n;
  n.phase = Phase::Night;
  Bed* bed = n.beds->placeBed(2, 2, Facing::North);
  ASSERT_NE(bed, nullptr);
  // Close enough to the bed to be asleep in it after a single step, with no walk to wait for.
  Colonist& c = n.add(3, 4);
  c.tiredness = 60;
  n.sleep->tick(kStep);
  EXPECT_EQ(c.state, ActivityState::Sleeping);
  EXPECT_EQ(c.restQuality, 1.1);
  EXPECT_EQ(bed->claimedBy, c.id);
  double asleep = 0;
  // The limit of 120 s ends the loop if the sleeper never wakes.
  while (c.state == ActivityState::Sleeping && asleep < 120) {
    // The fixture has no calendar, so the phase clock is moved by hand; it stays night until the
    // test changes phase.
    n.phaseElapsed += kStep;
    // Sleep runs before tiredness, so waking is noticed one step after tiredness reaches 0, well
    // within the 0.2 s tolerance below.
    n.sleep->tick(kStep);
    tickTiredness(n.colony.colonists, kStep);
    asleep += kStep;
  }
  // 60 / (1.1 × 1.1) is about 49.6 s.
  EXPECT_NEAR(asleep, 49.6, 0.2);
  EXPECT_EQ(c.state, ActivityState::Idle);
  EXPECT_TRUE(c.nightHold);
  EXPECT_FALSE(bed->claimedBy.has_value());
  n.phase = Phase::Morning;
  n.sleep->tick(kStep);
  EXPECT_FALSE(c.nightHold);
  EXPECT_FALSE(c.sleptThisNight);
}

TEST(Sleep, GreatHungerWakesASleeperOnceANight) {
  Needs n;
  n.phase = Phase::Night;
  // Just under 200, and it stays there: only the sleep step is ticked here, so hunger changes only
  // where the test sets it.
  Colonist& c = n.add(20, 20, 199.99);
  c.tiredness = 50;
  n.sleep->tick(kStep);
  ASSERT_EQ(c.state, ActivityState::Sleeping);
  // 0.6 is the quality of sleep without a bed, against 1.1 in one.
  EXPECT_EQ(c.restQuality, 0.6);
  c.hunger = 200;
  n.sleep->tick(kStep);
  EXPECT_EQ(c.state, ActivityState::Idle);
  EXPECT_TRUE(c.hungerRoused);
  // No food anywhere: it lies down again, hungry, and hunger does not wake it a second time tonight.
  n.sleep->tick(kStep);
  EXPECT_EQ(c.state, ActivityState::Sleeping);
  for (int i = 0; i < 30; ++i) n.sleep->tick(kStep);
  EXPECT_EQ(c.state, ActivityState::Sleeping);
  // The stagger depends on the id alone, and the first colonist of a colony has id 1. It lies from
  // 0 up to, but not including, 10.
  EXPECT_EQ(bedtimeStagger(c.id), bedtimeStagger(1));
  EXPECT_GE(bedtimeStagger(7), 0);
  EXPECT_LT(bedtimeStagger(7), 10);
}

TEST(Colonist, RestoredNeedsAreCheckedAndClamped) {
  const auto world = TestColony::makeWorld(8, 8);
  // Builds the smallest record that loads, an id and a position, plus the one field under test.
  const auto restore = [&world](const std::string& field, JsonValue value) {
    JsonValue record = JsonValue::makeObject({{"id", JsonValue::makeNumber(1)}, {"x", JsonValue::makeNumber(2)},
                                             {"y", JsonValue::makeNumber(2)}, {field, std::move(value)}});
    return restoreColonist(record, "colonists[0]", *world, [] { return 1.0; });
  };
  struct Case {
    const char* field;
    double value;
    double Colonist::*meter;
    double wanted;
  };
  // Hunger has no upper limit here, while tiredness stops at 100. The jitter becomes a whole
  // number within its limit, so 12.7 gives 10 and −3.5 gives −4. A rest quality of 0.9 is not kept
  // and falls back to 0.6, and a recovery rate of 0 becomes 1.
  const Case cases[] = {
      {"hunger", -5, &Colonist::hunger, 0},         {"hunger", 400, &Colonist::hunger, 400},
      {"cold", -1, &Colonist::cold, 0},             {"tiredness", 150, &Colonist::tiredness, 100},
      {"health", -3, &Colonist::health, 0},         {"coldJitter", 12.7, &Colonist::coldJitter, 10},
      {"coldJitter", -3.5, &Colonist::coldJitter, -4}, {"sleepRecoveryRate", 0, &Colonist::sleepRecoveryRate, 1},
      {"restQuality", 1.1, &Colonist::restQuality, 1.1}, {"restQuality", 0.9, &Colonist::restQuality, 0.6},
      {"sleepElapsed", -8, &Colonist::sleepElapsed, 0},  {"eatRemaining", -1, &Colonist::eatRemaining, 0},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(restore(k.field, JsonValue::makeNumber(k.value)).*k.meter, k.wanted) << k.field << " " << k.value;
  }
  // A value of the wrong type is treated as absent and gives the default; a number that is not
  // finite rejects the save instead.
  EXPECT_EQ(restore("hunger", JsonValue::makeString("lots")).hunger, 0);
  EXPECT_EQ(restore("health", JsonValue::makeBoolean(true)).health, 100);
  try {
    restore("hunger", JsonValue::makeNumber(INFINITY));
    ADD_FAILURE() << "an infinite hunger loaded";
  } catch (const GameError& e) {
    EXPECT_STREQ(e.what(), "Invalid save: colonists[0].hunger must be a finite number");
  }
  EXPECT_THROW(restore("health", JsonValue::makeNumber(NAN)), GameError);
}

TEST(Duty, TheSelfEndingDutiesGoBackToWorkAtFullRestAndFullHealth) {
  // rest-until-rested set at tiredness 80, asleep in a bed: still resting until tiredness reaches 0.
  Needs rested;
  Colonist& sleeper = rested.add(3, 3);
  sleeper.duty = "rest-until-rested";
  sleeper.tiredness = 80;
  sleeper.state = ActivityState::Sleeping;
  sleeper.restQuality = 1.1;
  int steps = 0;
  // Tiredness falls by 1.1 × 1.1 = 1.21 per second, so 80 takes about 66 s, inside the limit of
  // 120 s.
  while (sleeper.tiredness > 0 && steps < 30 * 120) {
    // Checked before each step, so that a duty ending too early fails here.
    EXPECT_EQ(sleeper.duty, "rest-until-rested");
    tickTiredness(rested.colony.colonists, kStep);
    rested.health->tick(kStep);  // full health does not end this duty
    ++steps;
  }
  EXPECT_EQ(sleeper.tiredness, 0);
  EXPECT_EQ(sleeper.duty, "work");

  // rest-until-healed at health 100 returns in the next health step; below it, once healed. Plain
  // "rest" and the rested duty stay as they are at full health and no tiredness.
  struct Case {
    const char* duty;
    double health;
    const char* after;
  };
  // Within the 2 s of health steps below, 99.99 can reach 100, but 50 gains only about 0.28 at
  // 0.14 per second and so keeps its duty.
  for (const Case k : {Case{"rest-until-healed", 100, "work"}, Case{"rest-until-healed", 99.99, "work"},
                       Case{"rest-until-healed", 50, "rest-until-healed"}, Case{"rest", 100, "rest"}}) {
    Needs n;
    Colonist& c = n.add(3, 3);
    c.duty = k.duty;
    c.health = k.health;
    c.tiredness = 0;
    tickTiredness(n.colony.colonists, kStep);
    EXPECT_EQ(c.duty, k.duty) << k.duty << " " << k.health;  // tiredness 0 ends only the rested duty
    for (int i = 0; i < 30 * 2; ++i) n.health->tick(kStep);
    EXPECT_EQ(c.duty, k.after) << k.duty << " " << k.health;
  }
}

TEST(Duty, FireStockingFollowsTheHaulingPriorityAndDuty) {
  struct Case {
    int hauling;
    const char* duty;
    bool stocks;
  };
  // Priority 0 means never, and 3 is the last in order but still does the work. Being off duty
  // blocks stocking even at priority 1.
  for (const Case k : {Case{0, "work", false}, Case{3, "work", true}, Case{1, "rest", false}}) {
    Needs n;
    n.colony.paint(10, 10);
    n.colony.storage->addGood(Good::Wood, 10);
    n.fires->placeFire(16, 16, 2);
    Colonist& c = n.add(3, 3);
    c.workPriorities[kHaulingWork] = k.hauling;
    c.duty = k.duty;
    // Goes through the levels from first to last, so that a colonist of any priority from 1 to 3
    // gets its turn.
    for (int level = 1; level <= 3; ++level) n.stocking->fireStock(level);
    EXPECT_EQ(c.errand.has_value() && c.errand->kind == "fire-stock", k.stocks) << k.hauling << " " << k.duty;
  }
}

}  // namespace
}  // namespace kelmarn
