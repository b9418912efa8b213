#include "engine/colonists/behaviour.h"

#include <gtest/gtest.h>

#include "engine/economy/test_colony.h"

namespace kelmarn {
namespace {

using testing::TestColony;

std::vector<Tile> crate(std::int32_t x, std::int32_t y) { return {{x, y}, {x + 1, y}, {x, y + 1}, {x + 1, y + 1}}; }

struct Town : TestColony {
  // The lambda reads night through this at each call, so a test can change it between steps. It is
  // bound to this one Town, so a copy would still read the first one's flag.
  Town() : errands(*world, *planner, colonists, *storage, *piles, [this] { return night; }) {}
  // One simulation step of the parts this unit owns, in the game's order.
  void step(double dt = 1.0 / 30) {
    moveColonists(colonists, dt, planner->surface());
    errands.restock();
    errands.resolveArrivals();
    for (int level = 1; level <= 3; ++level) errands.pilePickup(level);
    errands.triggerHauls();
    stepAside(colonists, *planner, *world);
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) step();
  }
  ColonistErrands errands;
};

TEST(Behaviour, TwoIdleOnOneTileTheLaterStepsAside) {
  Town town;
  town.addColonist(5, 5);
  town.addColonist(5, 5);
  stepAside(town.colonists, *town.planner, *town.world);
  EXPECT_FALSE(town.colonists[0].path.has_value());
  ASSERT_TRUE(town.colonists[1].path.has_value());
  EXPECT_EQ(town.colonists[1].path->back(), (Tile{4, 4}));  // the first free tile of the ring, north-west
  EXPECT_EQ(town.colonists[1].state, ActivityState::Moving);

  Town rescue;
  Colonist& c = rescue.addColonist(5, 5);
  c.errand = Errand{"haul", 9, 9, {}};
  // The wall goes up on the tile the colonist stands on. No movement step runs here, so the new
  // position asserted below comes from stepAside alone, which also drops the errand.
  rescue.wall(5, 5);
  stepAside(rescue.colonists, *rescue.planner, *rescue.world);
  EXPECT_EQ(c.tile(), (Tile{4, 4}));
  EXPECT_FALSE(c.errand.has_value());
}

TEST(Behaviour, HaulDepositsByRoomNotFilterThenRestockMovesTheRefusedGoods) {
  Town town;
  town.storage->paintZone(crate(10, 4));
  // Only berries are refused. Wood still makes the zone a valid haul target, and once there the
  // whole mixed load of 4 and 2 is put down.
  town.storage->setZoneFilter(1, "berries", false);
  Colonist& c = town.addColonist(4, 4);
  loadIntoCarry(c.carry, Good::Berries, 4);
  loadIntoCarry(c.carry, Good::Wood, 2);
  town.step();
  ASSERT_TRUE(c.errand.has_value());
  EXPECT_EQ(c.errand->kind, "haul");
  // At 1/30 s a step, 60 steps are 2 s of game time.
  town.steps(60);
  EXPECT_TRUE(c.carry.isEmpty());
  const StorageZone& first = *town.storage->zones()[0];
  EXPECT_EQ(first.store.foodOf(Good::Berries), 4);
  EXPECT_EQ(first.store.material(Good::Wood), 2);
  // A second zone that takes berries: the berries are restocked there, the wood stays.
  town.storage->paintZone(crate(4, 12));
  town.steps(200);
  EXPECT_EQ(town.storage->zones()[0]->store.foodOf(Good::Berries), 0);
  EXPECT_EQ(town.storage->zones()[1]->store.foodOf(Good::Berries), 4);
  EXPECT_EQ(town.storage->zones()[0]->store.material(Good::Wood), 2);
}

TEST(Behaviour, EveryZoneDeletedWhileAHaulerWalks) {
  Town town;
  town.storage->paintZone(crate(14, 4));
  Colonist& c = town.addColonist(4, 4);
  loadIntoCarry(c.carry, Good::Wood, 3);
  town.step();
  ASSERT_TRUE(c.errand.has_value());
  // Removes the only zone after the haul was handed out, so the walk has no place to end.
  EXPECT_TRUE(town.storage->removeSection(14, 4).ok);
  town.steps(90);
  // The load must survive the lost target: nothing is dropped or destroyed, and the colonist is
  // marked stuck.
  EXPECT_EQ(c.carry.material(Good::Wood), 3);
  EXPECT_FALSE(c.errand.has_value());
  EXPECT_TRUE(c.stuck);
}

TEST(Behaviour, AFilterFlippedMidHaulStillDeposits) {
  Town town;
  town.storage->paintZone(crate(12, 4));
  Colonist& c = town.addColonist(4, 4);
  loadIntoCarry(c.carry, Good::Stone, 2);
  town.step();
  // The first step has already assigned the haul, so this filter change arrives while the colonist
  // is on its way.
  town.storage->setZoneFilter(1, "stone", false);
  town.steps(60);
  EXPECT_TRUE(c.carry.isEmpty());
  EXPECT_EQ(town.storage->zones()[0]->store.material(Good::Stone), 2);
  EXPECT_FALSE(c.stuck);
}

TEST(Behaviour, PilesArePickedUpAndHauled) {
  Town town;
  town.storage->paintZone(crate(12, 4));
  town.addColonist(4, 4);
  town.piles->dropPile(6, 8, Good::Wood, 5);
  town.piles->dropPile(7, 8, Good::Stone, 5);
  town.steps(300);
  // Either outcome proves a pickup, without fixing how many trips fit into 300 steps.
  EXPECT_TRUE(town.piles->piles().empty() || town.piles->piles().front().qty < 5);
  EXPECT_GT(town.storage->storedUnits(), 0);
}

TEST(Behaviour, WanderingStaysWithinSixteenAndPauses) {
  Town town;
  Colonist& c = town.addColonist(12, 12);
  SeededRandom random(99);
  int strolls = 0;
  for (int i = 0; i < 40; ++i) {
    // Clearing both the path and the pause makes each round choose afresh. Nothing moves the
    // colonist, so distances are always measured from (12, 12).
    c.stop();
    c.wanderPause = 0;
    wander(town.colonists, 1.0 / 30, *town.planner, *town.world, random);
    // Six draws may all land outside this small world: then a pause of 1 s.
    if (!c.path) {
      EXPECT_EQ(c.wanderPause, 1);
      continue;
    }
    ++strolls;
    EXPECT_EQ(c.state, ActivityState::Wandering);
    EXPECT_LE(std::abs(c.path->back().x - 12), 16);
    EXPECT_LE(std::abs(c.path->back().y - 12), 16);
    EXPECT_GE(c.wanderPause, 3);
    EXPECT_LE(c.wanderPause, 9);
  }
  // At most 9 of the 40 rounds may end in the short pause, so that branch cannot hide a wander
  // that rarely finds a target.
  EXPECT_GT(strolls, 30);
}

// A pause that does not divide into steps ends at 0, not below it, so the saved colonist reloads unchanged.
TEST(Behaviour, AWanderPauseRunsOutAtZero) {
  Town town;
  Colonist& c = town.addColonist(12, 12);
  SeededRandom random(99);
  c.wanderPause = 0.05;
  for (int i = 0; i < 2; ++i) wander(town.colonists, 1.0 / 30, *town.planner, *town.world, random);
  EXPECT_EQ(c.wanderPause, 0);
}

TEST(Behaviour, HaulingPriorityGovernsPilesAndRestockingButNotAColonistsOwnLoad) {
  // One pile: the farther colonist with hauling first is served in the first pass, before the nearer one
  // with hauling last.
  Town town;
  town.storage->paintZone(crate(16, 4));
  town.addColonist(6, 6).workPriorities[kHaulingWork] = 3;
  town.addColonist(14, 14).workPriorities[kHaulingWork] = 1;
  const Colonist& near = town.colonists[0];
  const Colonist& far = town.colonists[1];
  town.piles->dropPile(7, 7, Good::Wood, 2);
  for (int level = 1; level <= 3; ++level) town.errands.pilePickup(level);
  ASSERT_TRUE(far.errand.has_value());
  EXPECT_EQ(far.errand->kind, "pile-pickup");
  EXPECT_FALSE(near.errand.has_value());

  // Hauling "–": no pile, no restocking, yet its own load still goes to storage.
  Town off;
  off.storage->paintZone(crate(12, 4));
  off.storage->setZoneFilter(1, "stone", false);
  off.storage->zones()[0]->store.addMaterial(Good::Stone, 3);
  off.storage->paintZone(crate(4, 14));
  off.addColonist(4, 4).workPriorities[kHaulingWork] = 0;
  off.addColonist(5, 4).workPriorities[kHaulingWork] = 0;
  loadIntoCarry(off.colonists[1].carry, Good::Berries, 2);
  off.piles->dropPile(6, 8, Good::Wood, 2);
  off.step();
  EXPECT_FALSE(off.colonists[0].errand.has_value());
  ASSERT_TRUE(off.colonists[1].errand.has_value());
  EXPECT_EQ(off.colonists[1].errand->kind, "haul");
  // The same colonist at the default priority restocks the refused stone.
  off.colonists[0].workPriorities[kHaulingWork] = 2;
  off.step();
  ASSERT_TRUE(off.colonists[0].errand.has_value());
  EXPECT_EQ(off.colonists[0].errand->kind, "restock");
}

}  // namespace
}  // namespace kelmarn
