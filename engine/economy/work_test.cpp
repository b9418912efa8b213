/*
 * Checks who gets which job, how work is carried out and what completion credits, on small maps
 * built through TestColony. A test places colonists and jobs, runs dispatch passes by hand, then
 * reads the outcome from the colonist's jobId or the job's state. Work priorities left untouched
 * sit at level 2, so a lone tick(2) is enough to offer ordinary jobs. Where a rule must beat
 * distance, the job that should lose is placed nearer, so a plain nearest-first choice would fail.
 * Tests that need work finished alternate moveColonists and progress in fixed steps of 1/30.
 */
#include "engine/economy/work.h"

#include <gtest/gtest.h>

#include "engine/colonists/behaviour.h"
#include "engine/colonists/settings.h"
#include "engine/economy/test_colony.h"

namespace kelmarn {
namespace {

using testing::TestColony;

// The lookup result is dereferenced unchecked, so the name must be a known work type.
std::size_t work(std::string_view type) { return *workTypeIndex(type); }

// Walls all around (x, y) at Chebyshev distance 1, so the tile cannot be reached.
void enclose(TestColony& colony, std::int32_t x, std::int32_t y) {
  for (std::int32_t dy = -1; dy <= 1; ++dy) {
    for (std::int32_t dx = -1; dx <= 1; ++dx) {
      // The centre is skipped: the job's own tile stays free and only the eight tiles around it
      // block the way.
      if (dx != 0 || dy != 0) colony.wall(x + dx, y + dy);
    }
  }
}

TEST(WorkDispatcher, PriorityLevelsDecideBeforeDistance) {
  TestColony colony;
  Colonist& miner = colony.addColonist(5, 5);
  miner.workPriorities[work("mining")] = 1;
  const double chop = colony.addJob("chop", {6, 5}).id;
  const double mine = colony.addJob("mine", {15, 5}).id;
  // Only mining is at level 1, so this pass cannot offer the chop job one tile away and takes the
  // mine job ten tiles away.
  colony.dispatcher->tick(1);
  EXPECT_EQ(miner.jobId, mine);
  EXPECT_EQ(colony.queue->jobById(chop)->state, JobState::Open);

  TestColony never;
  Colonist& idle = never.addColonist(5, 5);
  idle.workPriorities[work("mining")] = 0;
  never.addJob("mine", {6, 5});
  // Priority 0 equals none of the levels 1 to 3, so the adjacent job is passed over each time.
  for (int level = 1; level <= 3; ++level) never.dispatcher->tick(level);
  EXPECT_FALSE(idle.jobId.has_value());
}

TEST(WorkDispatcher, NightShiftUnderSixtyTirednessMayWork) {
  // The limit is exclusive: exactly 60 is refused and 59.9 is accepted.
  for (const auto& [tiredness, claims] : {std::pair{60.0, false}, std::pair{59.9, true}}) {
    TestColony colony;
    colony.night = true;
    Colonist& c = colony.addColonist(5, 5);
    c.nightShift = true;
    c.tiredness = tiredness;
    colony.addJob("forage", {7, 5});
    colony.dispatcher->tick(2);
    EXPECT_EQ(c.jobId.has_value(), claims) << tiredness;
  }
}

TEST(WorkDispatcher, StoredOutputNeedsAnAcceptingZone) {
  TestColony colony;
  colony.paint(10, 10);
  const double zone = colony.storage->zones().front()->id;
  // The only zone now refuses wood, so the chop job has nowhere to put its output and the farther
  // mine job wins.
  colony.storage->setZoneFilter(zone, "wood", false);
  Colonist& a = colony.addColonist(5, 5);
  const double chop = colony.addJob("chop", {6, 5}).id;
  const double mine = colony.addJob("mine", {12, 5}).id;
  colony.dispatcher->tick(2);
  EXPECT_EQ(a.jobId, mine);
  EXPECT_EQ(colony.queue->jobById(chop)->state, JobState::Open);
}

TEST(WorkDispatcher, WalledOffJobIsTriedOncePerRegionAndWorldVersion) {
  TestColony colony;
  Colonist& c = colony.addColonist(3, 3);
  const double task = colony.queue->addTask("mine").id;
  const double job = colony.addJob("mine", {12, 12}, task).id;
  enclose(colony, 12, 12);
  colony.dispatcher->tick(2);
  EXPECT_FALSE(c.jobId.has_value());
  EXPECT_TRUE(colony.dispatcher->taskUnreachable(task));
  // Taken after the first failed pass. An unchanged count after the second shows that the memo
  // dropped the job before the planner was asked again.
  const std::size_t failures = colony.planner->rememberedFailures();
  colony.dispatcher->tick(2);
  EXPECT_EQ(colony.planner->rememberedFailures(), failures);  // no new search
  // Opening the wall north of the job changes the world version, which makes the memo stale. The
  // task stops counting as unreachable at once, before another pass has run.
  colony.world->setStructure(12, 11, std::nullopt);
  EXPECT_FALSE(colony.dispatcher->taskUnreachable(task));
  colony.dispatcher->tick(2);
  EXPECT_EQ(c.jobId, job);
}

TEST(WorkDispatcher, NineUnreachableNearerJobsThenTheReachableOne) {
  TestColony colony(40, 24);
  Colonist& c = colony.addColonist(2, 2);
  std::vector<double> walled;
  for (std::int32_t i = 0; i < 9; ++i) {
    // The jobs stand at x = 4, 7, …, 28, so their rings touch without covering a neighbour's job
    // tile. Together they wall x 3 to 29, leaving columns on both sides to walk round.
    const Tile t{4 + 3 * i, 6};
    enclose(colony, t.x, t.y);
    walled.push_back(colony.addJob("mine", t).id);
  }
  // Farther from the colonist than all nine walled jobs, so it comes last in the distance order.
  const double open = colony.addJob("mine", {30, 20}).id;
  colony.dispatcher->tick(2);
  EXPECT_FALSE(c.jobId.has_value());  // eight tried, all walled off
  // The eight failures are now remembered and use up no tries, which leaves room for the ninth
  // walled job and then the open one.
  colony.dispatcher->tick(2);
  EXPECT_EQ(c.jobId, open);
}

TEST(WorkDispatcher, PlayerOrderComesFirstThenCollectionOrder) {
  TestColony colony;
  Colonist& c = colony.addColonist(5, 5);
  const double near = colony.queue->addTask("forage").id;
  colony.addJob("forage", {6, 5}, near);
  const double far = colony.queue->addTask("forage").id;
  const double farJob = colony.addJob("forage", {15, 15}, far).id;
  // The order names groups by id as text; "2" is the second task, which moves ahead of the first
  // although its job is farther away.
  colony.queue->setGroupOrder({"2"});
  colony.dispatcher->tick(2);
  EXPECT_EQ(c.jobId, farJob);
  EXPECT_EQ(colony.queue->tasks().front().id, far);
}

TEST(WorkDispatcher, AFullCarryClaimsOnlyJobsClaimableWhenFull) {
  TestColony colony;
  Colonist& c = colony.addColonist(5, 5);
  c.carry.addMaterial(Good::Wood, 8);  // 24 weight: less than 3 free
  colony.addJob("forage", {6, 5});
  colony.dispatcher->tick(2);
  EXPECT_FALSE(c.jobId.has_value());
  NewJob newJob;
  newJob.type = "craft-timber";
  newJob.target = {9, 9};
  newJob.workDuration = 10;
  // This flag is what lets the job through: the load is the same as when the forage job was
  // refused.
  newJob.claimableWhenFull = true;
  const double id = colony.queue->addJob(newJob)->id;
  colony.dispatcher->tick(2);
  EXPECT_EQ(c.jobId, id);
}

TEST(JobQueue, CompletionCreditsSkillTierAndAttributeOnce) {
  TestColony colony;
  Colonist& c = colony.addColonist(5, 5);
  // Two short of the tier at 1000. One completion adds 1, so the first job gives 999 and the
  // second reaches it.
  c.skills[static_cast<std::size_t>(Skill::Carpentry)] = 998;
  const double task = colony.queue->addTask("craft-timber").id;
  const double first = colony.addJob("craft-timber", {6, 5}, task).id;
  const double second = colony.addJob("craft-timber", {7, 5}, task).id;
  colony.queue->completeJob(*colony.queue->jobById(first), c);
  // If the repeat were credited, the skill would reach 1000 here and the empty skillUps check
  // below would fail.
  colony.queue->completeJob(*colony.queue->jobById(first), c);  // already done: nothing
  EXPECT_TRUE(colony.skillUps.empty());
  colony.queue->completeJob(*colony.queue->jobById(second), c);
  ASSERT_EQ(colony.skillUps.size(), 1u);
  EXPECT_EQ(colony.skillUps[0].tier, Tier::Novice);
  EXPECT_EQ("⬆ " + tierTitle(colony.skillUps[0].tier), "⬆ Novice");
  EXPECT_DOUBLE_EQ(c.attributes.dexterity, 1.004);
  EXPECT_EQ(colony.queue->tasksCompleted(), 1);
  colony.queue->removeDone();
  EXPECT_TRUE(colony.queue->tasks().empty());
  EXPECT_TRUE(colony.queue->jobs().empty());
  // The count of finished jobs outlives the jobs themselves, which removeDone has just dropped
  // from the queue.
  EXPECT_EQ(colony.queue->jobsDone(), 2);
}

TEST(JobQueue, CancellingAHeldTaskFreesTheHolder) {
  TestColony colony;
  Colonist& c = colony.addColonist(5, 5);
  const double task = colony.queue->addTask("forage").id;
  colony.addJob("forage", {8, 5}, task);
  NewJob again;
  again.type = "forage";
  again.target = {8, 5};
  EXPECT_EQ(colony.queue->addJob(again), nullptr);  // one job per tile
  colony.dispatcher->tick(2);
  // Stops the test if nothing was claimed; otherwise the checks for a freed holder would pass
  // without a holder.
  ASSERT_TRUE(c.jobId.has_value());
  EXPECT_TRUE(colony.queue->removeTask(task));
  EXPECT_FALSE(c.jobId.has_value());
  EXPECT_EQ(c.jobPhase, JobPhase::None);
  EXPECT_FALSE(c.path.has_value());
  EXPECT_TRUE(colony.queue->jobs().empty());
  // The task is already gone, so a second removal reports false.
  EXPECT_FALSE(colony.queue->removeTask(task));
}

TEST(WorkRate, ProductOfItsFactors) {
  // One row sets a colonist's state, the job type and day or night; rate is the expected product.
  // Rows move a single factor away from 1, so a failure points at that factor.
  struct Case {
    const char* name;
    std::string type;
    double cold, health, tiredness, carpentry;
    bool night;
    double rate;
  };
  for (const Case& k : {
           // Baseline row, with all factors at 1. Of the others, "hurt to 10" works out as 0.4 +
           // 0.6 × 10 / 25 = 0.64, and the master carpenter as 1 / 0.55, about 1.82 times the base
           // speed.
           Case{"rested beginner by day", "forage", 0, 100, 0, 0, false, 1},
           Case{"cold at its threshold", "forage", 100, 100, 0, 0, false, 0.66},
           Case{"hurt to 10", "forage", 0, 10, 0, 0, false, 0.4 + 0.6 * 10 / 25},
           Case{"tired 80", "forage", 0, 100, 80, 0, false, 0.75},
           Case{"worn out", "forage", 0, 100, 100, 0, false, 0.5},
           Case{"chop without a tool", "chop", 0, 100, 0, 0, false, 0.4},
           Case{"in the dark", "forage", 0, 100, 0, 0, true, 0.4},
           Case{"master carpenter", "craft-timber", 0, 100, 0, 3000, false, 1 / 0.55},
       }) {
    Colonist c = createColonist(1, 1, 1, nullptr, [] { return 1.0; });
    c.cold = k.cold;
    c.health = k.health;
    c.tiredness = k.tiredness;
    c.skills[static_cast<std::size_t>(Skill::Carpentry)] = k.carpentry;
    Job job;
    job.type = k.type;
    // The light factor is passed in directly, so neither a dispatcher nor a light source is
    // needed.
    EXPECT_DOUBLE_EQ(workRate(c, job, k.night ? 0.4 : 1), k.rate) << k.name;
  }
}

TEST(WorkProgress, WalksToTheJobWorksAndCompletes) {
  TestColony colony;
  Colonist& c = colony.addColonist(5, 5);
  const double job = colony.addJob("forage", {9, 5}, std::nullopt, 2).id;
  colony.dispatcher->tick(2);
  ASSERT_EQ(c.jobId, job);
  const double dt = 1.0 / 30;
  // At most 120 steps, or 4 seconds; losing the jobId ends the loop early, and the check after it
  // tells completion from running out of steps.
  for (int i = 0; i < 30 * 4 && c.jobId; ++i) {
    // Movement comes first, so progress sees the position reached in this same step.
    moveColonists(colony.colonists, dt, colony.planner->surface());
    colony.dispatcher->progress(dt);
  }
  EXPECT_FALSE(c.jobId.has_value());
  EXPECT_EQ(c.tile(), (Tile{9, 5}));
  // One finished job is worth exactly one point of its skill.
  EXPECT_EQ(c.skills[static_cast<std::size_t>(Skill::Foraging)], 1);
}

// One step's dispatch: the passes at levels 1, 2 and 3.
void dispatchStep(TestColony& colony) {
  // Levels must run upwards: a colonist that claims in an earlier pass is no longer available in
  // the later ones, which is how 1 outranks 3.
  for (int level = 1; level <= 3; ++level) colony.dispatcher->tick(level);
}

TEST(WorkPriorities, SetOnTheCardTheyDecideWhichPassTakesTheJob) {
  // Chop nearest, forage farther, mine farthest: with chopping last and mining first, one step's passes
  // give the mine job, though the other two are nearer.
  TestColony colony;
  Colonist& c = colony.addColonist(5, 5);
  ColonistSettings settings(colony.colonists);
  ASSERT_TRUE(settings.setWorkPriority(c.id, "lumberjacking", 3));
  ASSERT_TRUE(settings.setWorkPriority(c.id, "mining", 1));
  colony.addJob("chop", {6, 5});
  const double forage = colony.addJob("forage", {9, 5}).id;
  const double mine = colony.addJob("mine", {15, 5}).id;
  dispatchStep(colony);
  EXPECT_EQ(c.jobId, mine);

  // The next claim, mining set to "–": the default pass's forage job before the last pass's chop.
  releaseColonist(c, *colony.queue);
  ASSERT_TRUE(settings.setWorkPriority(c.id, "mining", 0));
  dispatchStep(colony);
  EXPECT_EQ(c.jobId, forage);

  // With foraging and chopping also "–", nothing is ever taken, whatever pass is run.
  releaseColonist(c, *colony.queue);
  ASSERT_TRUE(settings.setWorkPriority(c.id, "foraging", 0));
  ASSERT_TRUE(settings.setWorkPriority(c.id, "lumberjacking", 0));
  // Level 0 is the telling one, since it equals the stored priorities and a bare equality test
  // would match them.
  for (int level = -1; level <= 4; ++level) colony.dispatcher->tick(level);
  EXPECT_FALSE(c.jobId.has_value());
}

TEST(WorkPriorities, NoPassServesNoughtNotEvenFarmWork) {
  // Farm jobs go by list order without the work-type filter of other groups; a pass at level 0 must
  // still give a "–" farmer nothing.
  TestColony colony;
  Colonist& c = colony.addColonist(5, 5);
  c.workPriorities[work("farming")] = 0;
  Job& till = colony.addJob("farm", {7, 5});
  // The callback runs again at each pass and holds the job by reference, so the job must stay in
  // place while passes run.
  colony.dispatcher->setFarmGroups([&till] {
    return std::vector<WorkDispatcher::ExtraGroup>{{"farm:7,5", {&till}}};
  });
  colony.dispatcher->tick(0);
  dispatchStep(colony);
  EXPECT_FALSE(c.jobId.has_value());
  // Raising only the priority makes the same job claimable, in the last of the three passes, so
  // the refusal above came from the priority alone.
  c.workPriorities[work("farming")] = 3;
  dispatchStep(colony);
  EXPECT_EQ(c.jobId, till.id);
}

TEST(Duty, OffDutyFinishesTheJobInHandAndTakesNoOther) {
  TestColony colony;
  Colonist& c = colony.addColonist(5, 5);
  ColonistSettings settings(colony.colonists);
  const double first = colony.addJob("forage", {7, 5}, std::nullopt, 2).id;
  dispatchStep(colony);
  ASSERT_EQ(c.jobId, first);
  ASSERT_TRUE(settings.setDuty(c.id, "rest"));
  const double second = colony.addJob("forage", {9, 5}, std::nullopt, 2).id;
  const double dt = 1.0 / 30;
  for (int i = 0; i < 30 * 6; ++i) {
    moveColonists(colony.colonists, dt, colony.planner->surface());
    colony.dispatcher->progress(dt);
    // Dispatching right after progress offers the second job in the very step that frees the
    // colonist, and in all steps after it.
    dispatchStep(colony);
  }
  // The finished job can still be looked up because removeDone has not been called.
  EXPECT_EQ(colony.queue->jobById(first)->state, JobState::Done);
  EXPECT_FALSE(c.jobId.has_value());
  EXPECT_EQ(colony.queue->jobById(second)->state, JobState::Open);
  // Back on duty, the next pass takes it.
  ASSERT_TRUE(settings.setDuty(c.id, "work"));
  dispatchStep(colony);
  EXPECT_EQ(c.jobId, second);
}

TEST(Duty, TheNightShiftClaimsAtNightOnlyBelowSixtyTiredness) {
  TestColony colony;
  colony.night = true;
  Colonist& c = colony.addColonist(5, 5);
  ColonistSettings settings(colony.colonists);
  colony.addJob("forage", {7, 5});
  // Well under the tiredness limit, so the refusal that follows can come only from the day shift.
  c.tiredness = 30;
  dispatchStep(colony);
  EXPECT_FALSE(c.jobId.has_value());  // the day shift takes nothing at night
  ASSERT_TRUE(settings.setNightShift(c.id, true));
  c.tiredness = 60;
  dispatchStep(colony);
  EXPECT_FALSE(c.jobId.has_value());
  c.tiredness = 59.9;
  dispatchStep(colony);
  EXPECT_TRUE(c.jobId.has_value());
}

}  // namespace
}  // namespace kelmarn
