#include "engine/economy/material_crafting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "engine/economy/test_colony.h"

namespace kelmarn {
namespace {

using testing::TestColony;

struct Crafting {
  Crafting() {
    crafting = std::make_unique<MaterialCrafting>(*colony.queue, *colony.storage, colony.colonists, random,
                                                  [this] { changes += 1; });
  }

  StorageZone& zone() { return *colony.storage->zones().front(); }
  std::vector<Job*> jobsOf(const MaterialOrder& order) {
    std::vector<Job*> out;
    for (Job& j : colony.queue->jobs()) {
      if (j.taskId == order.taskId) out.push_back(&j);
    }
    return out;
  }

  TestColony colony;
  SeededRandom random{99};
  int changes = 0;
  std::unique_ptr<MaterialCrafting> crafting;
};

TEST(MaterialCrafting, TimberByTierWithOneDrawPerStep) {
  struct Case {
    double points;
    std::set<double> outputs;
    int draws;
  };
  for (const Case& c : {
           Case{0, {1}, 1},  // the chance is 0, yet the step still draws
           Case{999, {1, 2}, 1},
           Case{1000, {1, 2, 3}, 2},
           Case{2000, {2, 3}, 1},
           Case{3000, {3, 4}, 1},
       }) {
    SeededRandom random(4242);
    std::set<double> seen;
    for (int i = 0; i < 400; ++i) {
      SeededRandom probe = random;
      seen.insert(rollTimber(c.points, random));
      for (int n = 0; n < c.draws; ++n) probe.next();
      ASSERT_EQ(probe.getState(), random.getState()) << c.points;
    }
    EXPECT_EQ(seen, c.outputs) << c.points;
  }
}

TEST(MaterialCrafting, OrdersRefuseCountsThatAreNotWholeAndAboveZero) {
  Crafting f;
  for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 0.0, 0.99, -3.0}) {
    EXPECT_EQ(f.crafting->addOrder("TIMBER", bad), nullptr) << bad;
  }
  EXPECT_EQ(f.crafting->addOrder("BLOCKS", 3), nullptr);
  EXPECT_TRUE(f.colony.queue->tasks().empty());
  EXPECT_EQ(f.changes, 0);
  const MaterialOrder* order = f.crafting->addOrder("BLOCK", 2.7);
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->requestedOutput, 2);
  EXPECT_EQ(order->remainingOutput, 2);
  const Task* task = f.colony.queue->taskById(order->taskId);
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->type, "craft-block");
  EXPECT_TRUE(task->standing);
  EXPECT_EQ(f.changes, 1);
}

// An order for 10 timber with 3 wood stored and room for 4 timber gets a job anyone may claim; with no wood
// stored and one colonist carrying 2, the job lists 1 wood carried and only that colonist claims it.
TEST(MaterialCrafting, ClaimGatesFollowTheStoredInput) {
  Crafting f;
  f.colony.paint(10, 10);
  f.zone().store.addMaterial(Good::Stone, 93);
  f.zone().store.addMaterial(Good::Wood, 3);
  const MaterialOrder order = *f.crafting->addOrder("TIMBER", 10);
  f.crafting->tick();
  std::vector<Job*> jobs = f.jobsOf(order);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(jobs[0]->claimableWhenFull);
  EXPECT_FALSE(jobs[0]->carriedInputs.has_value());
  EXPECT_EQ(jobs[0]->skill, Skill::Carpentry);
  EXPECT_TRUE(f.colony.storage->isStockpileTile(jobs[0]->target.x, jobs[0]->target.y));
  f.crafting->tick();
  EXPECT_EQ(f.jobsOf(order).size(), 1u);  // one job at a time

  // The same wood with only 2 units of room: storage alone cannot hold a whole batch of 4.
  Crafting cramped;
  cramped.colony.paint(10, 10);
  cramped.zone().store.addMaterial(Good::Stone, 95);
  cramped.zone().store.addMaterial(Good::Wood, 3);
  const MaterialOrder waiting = *cramped.crafting->addOrder("TIMBER", 10);
  cramped.crafting->tick();
  EXPECT_TRUE(cramped.jobsOf(waiting).empty());

  f.zone().store.takeMaterial(Good::Wood, 3);
  f.colony.addColonist(12, 12);
  f.colony.addColonist(18, 18);
  Colonist& empty = f.colony.colonists[0];
  Colonist& carrier = f.colony.colonists[1];
  carrier.carry.addMaterial(Good::Wood, 2);
  f.crafting->tick();
  ASSERT_TRUE(jobs[0]->carriedInputs.has_value());
  ASSERT_EQ(jobs[0]->carriedInputs->size(), 1u);
  EXPECT_EQ((*jobs[0]->carriedInputs)[0].type, Good::Wood);
  EXPECT_EQ((*jobs[0]->carriedInputs)[0].qty, 1);
  f.colony.dispatcher->tick(2);
  EXPECT_FALSE(empty.jobId.has_value());
  EXPECT_EQ(carrier.jobId, jobs[0]->id);
}

TEST(MaterialCrafting, OneCompletionWorksEveryBatchTheCarryAllows) {
  Crafting f;
  f.colony.paint(10, 10);
  f.zone().store.addMaterial(Good::Wood, 10);
  f.zone().store.addMaterial(Good::Stone, 9);
  Colonist& worker = f.colony.addColonist(10, 10);
  worker.skills[static_cast<std::size_t>(Skill::Carpentry)] = 3000;  // a master: 3 or 4 timber per wood
  const MaterialOrder timber = *f.crafting->addOrder("TIMBER", 100);
  const MaterialOrder blocks = *f.crafting->addOrder("BLOCK", 2);
  f.crafting->tick();
  Job& timberJob = *f.jobsOf(timber).front();
  f.colony.queue->completeJob(timberJob, worker);
  // An empty carry holds 8 wood: eight batches, the made timber stored in the zone.
  EXPECT_EQ(f.zone().store.material(Good::Wood), 2);
  const double made = f.zone().store.material(Good::Timber);
  EXPECT_GE(made, 24);
  EXPECT_LE(made, 32);
  EXPECT_EQ(f.crafting->orderById(timber.id)->remainingOutput, 100 - made);
  EXPECT_TRUE(worker.carry.isEmpty());

  // Two batches of 3 stone make the two blocks the order wanted; it ends, and its task goes at removeDone.
  Job* blockJob = nullptr;
  for (Job& j : f.colony.queue->jobs()) {
    if (j.type == "craft-block") blockJob = &j;
  }
  ASSERT_NE(blockJob, nullptr);
  f.colony.queue->completeJob(*blockJob, worker);
  EXPECT_EQ(f.zone().store.material(Good::StoneBlock), 2);
  EXPECT_EQ(f.zone().store.material(Good::Stone), 3);
  EXPECT_EQ(f.crafting->orderById(blocks.id), nullptr);
  f.colony.queue->removeDone();
  EXPECT_EQ(f.colony.queue->taskById(blocks.taskId), nullptr);
  EXPECT_NE(f.colony.queue->taskById(timber.taskId), nullptr);
}

TEST(MaterialCrafting, OutputNoZoneTakesIsCarried) {
  Crafting f;
  f.colony.paint(10, 10);
  f.colony.storage->setZoneFilter(f.zone().id, "timber", false);
  Colonist& worker = f.colony.addColonist(10, 10);
  worker.carry.addMaterial(Good::Wood, 2);
  const MaterialOrder order = *f.crafting->addOrder("TIMBER", 2);
  f.crafting->tick();
  ASSERT_EQ(f.jobsOf(order).size(), 1u);
  f.colony.queue->completeJob(*f.jobsOf(order).front(), worker);
  // A beginner makes 1 timber from each wood; nothing is lost.
  EXPECT_EQ(worker.carry.amountOf(Good::Wood), 0);
  EXPECT_EQ(worker.carry.amountOf(Good::Timber), 2);
  EXPECT_EQ(f.crafting->orderById(order.id), nullptr);
}

// Once the player has destroyed every stockpile there is no stand tile: the order waits without a job.
TEST(MaterialCrafting, NoStorageZoneMeansNoJob) {
  Crafting f;
  Colonist& carrier = f.colony.addColonist(10, 10);
  carrier.carry.addMaterial(Good::Wood, 4);
  const MaterialOrder order = *f.crafting->addOrder("TIMBER", 3);
  EXPECT_TRUE(f.crafting->batchFeasible(MaterialRecipe::Timber, &carrier.carry, carrier.tile()));
  f.crafting->tick();
  EXPECT_TRUE(f.jobsOf(order).empty());
  EXPECT_NE(f.colony.queue->taskById(order.taskId), nullptr);
}

TEST(MaterialCrafting, CancelReleasesTheWorkerAndACancelledTaskComesBack) {
  Crafting f;
  f.colony.paint(10, 10);
  f.zone().store.addMaterial(Good::Wood, 5);
  Colonist& worker = f.colony.addColonist(14, 14);
  const MaterialOrder order = *f.crafting->addOrder("TIMBER", 5);
  f.crafting->tick();
  // Cancelling only the task in the work panel: the standing task returns with the order's next step.
  f.colony.queue->removeTask(order.taskId);
  f.crafting->tick();
  ASSERT_NE(f.colony.queue->taskById(order.taskId), nullptr);
  EXPECT_TRUE(f.colony.queue->taskById(order.taskId)->standing);
  f.crafting->tick();
  ASSERT_EQ(f.jobsOf(order).size(), 1u);
  f.colony.dispatcher->tick(2);
  ASSERT_TRUE(worker.jobId.has_value());
  EXPECT_TRUE(f.crafting->cancelOrder(order.id));
  EXPECT_FALSE(worker.jobId.has_value());
  EXPECT_TRUE(f.colony.queue->jobs().empty());
  EXPECT_EQ(f.colony.queue->taskById(order.taskId), nullptr);
  EXPECT_FALSE(f.crafting->cancelOrder(order.id));
}

// The stored-output check uses the goods each job yields: a berry bush gives berries, a mushroom gives
// mushrooms. Crafting jobs list none: their own batch check counts the room their input frees.
TEST(MaterialCrafting, StoredOutputsAreTheGoodsEachJobYields) {
  struct Case {
    const char* type;
    std::optional<Good> output;
  };
  for (const Case& c : {Case{"forage", Good::Berries}, Case{"forage-mushroom", Good::Mushroom},
                        Case{"harvest-grass", Good::Thatch}, Case{"fishing", Good::Fish}, Case{"chop-log", Good::Wood},
                        Case{"break-boulder", Good::Stone}, Case{"craft-timber", std::nullopt},
                        Case{"craft-block", std::nullopt}}) {
    const JobTypeInfo* info = jobTypeInfo(c.type);
    ASSERT_NE(info, nullptr) << c.type;
    EXPECT_EQ(info->outputs[0], c.output) << c.type;
    EXPECT_FALSE(info->outputs[1].has_value()) << c.type;
  }
}

}  // namespace
}  // namespace kelmarn
