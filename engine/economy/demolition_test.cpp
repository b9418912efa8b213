/*
 * Runs demolition against real stores, queue and world, with only the roof callback replaced by a
 * recorder. Each test builds its own small colony, places things, marks them and, where the
 * outcome matters, completes the job through the queue so that the handler set by the mark does
 * the work. The tests cover refunds per kind, refusal of repeated or empty marks, the way farm
 * jobs yield or block, and the agreement between describing a tile and marking it.
 */
#include "engine/economy/demolition.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/calendar.h"
#include "engine/economy/test_colony.h"

namespace kelmarn {
namespace {

using testing::TestColony;

// A flat colony with everything demolition can take down, a zone at (1, 1) for the refunds, and a
// worker to complete the marks through the queue.
struct Wreckers {
  // The callbacks below capture this object and the parts hold references into it, so a Wreckers
  // is built in place and not moved.
  Wreckers() : colony(30, 30) {
    for (std::int32_t y = 0; y < 30; ++y) {
      // Columns from x = 14 eastward become fertile ground for the plots at (16, 16) and (20, 20);
      // the other things are placed west of it.
      for (std::int32_t x = 14; x < 30; ++x) colony.world->fillColumn(colony.world->indexOf(x, y), 10, Material::FertileGrass);
    }
    fires = std::make_unique<Fires>(*colony.world, [] { return Season::Summer; }, [](std::int32_t, std::int32_t) { return false; });
    beds = std::make_unique<Beds>(*colony.world);
    torches = std::make_unique<Torches>(*colony.world, [] { return phaseAt(100); });
    racks = std::make_unique<Racks>(*colony.world);
    stations = std::make_unique<Stations>(*colony.world);
    farming = std::make_unique<Farming>(*colony.world, *colony.queue, random, [](std::int32_t, std::int32_t) {},
                                        [](const Colonist&, Tile, Good, double) {}, [] { return 1.0; }, [] { return false; });
    // The parts take references to the objects made above, so this must come after them.
    demolition = std::make_unique<Demolition>(Demolition::Parts{
        *colony.world, *colony.queue, *fires, *farming, *beds, *torches, *racks, *stations, *colony.storage,
        [this](std::int32_t x, std::int32_t y) { roofChecks.push_back({x, y}); },
        [this](double id) { beds->removeBed(id); }});
    colony.paint(1, 1);
    worker = &colony.addColonist(5, 5);
  }

  // Marks the tile and completes the mark's job; the zone's goods afterwards.
  bool demolish(std::int32_t x, std::int32_t y) {
    // Completing the job runs the handler markAt attached. The finished job is then swept out, so
    // a second call on the same tile starts without the old mark.
    Job* job = demolition->markAt(x, y);
    if (job == nullptr) return false;
    colony.queue->completeJob(*job, *worker);
    colony.queue->removeDone();
    return true;
  }
  double stored(Good g) const { return colony.storage->amountOf(g); }

  // Declared first and so destroyed last: the members below hold references into its world, queue
  // and storage.
  TestColony colony;
  SeededRandom random{7};
  std::unique_ptr<Fires> fires;
  std::unique_ptr<Beds> beds;
  std::unique_ptr<Torches> torches;
  std::unique_ptr<Racks> racks;
  std::unique_ptr<Stations> stations;
  std::unique_ptr<Farming> farming;
  std::unique_ptr<Demolition> demolition;
  // Tiles handed to the roof callback, in call order.
  std::vector<Tile> roofChecks;
  Colonist* worker = nullptr;
};

TEST(Demolition, EachThingGivesBackItsRefund) {
  struct Refund {
    Good good;
    double qty;
  };
  struct Case {
    std::string_view what;
    // Sets the thing up and returns the tile to click, which need not be its anchor.
    std::function<Tile(Wreckers&)> build;
    std::vector<Refund> refunds;
  };
  const std::vector<Case> cases = {
      {"campfire at 12.6 fuel",
       [](Wreckers& w) {
         // 12.6 fuel rounds to 13 wood, and with the 3 stone the zone must hold 16 units.
         w.fires->placeFire(8, 8)->fuel = 12.6;
         return Tile{8, 8};
       },
       {{Good::Wood, 13}, {Good::Stone, 3}}},
      {"wall",
       [](Wreckers& w) {
         w.colony.wall(8, 8);
         return Tile{8, 8};
       },
       {}},
      {"door, marked on a middle cell",
       [](Wreckers& w) {
         // The click at (8, 8) is the third cell; the job goes to the anchor (8, 6).
         w.colony.world->addDoor(Door{{8, 6}, Orientation::NorthSouth, Swing::Positive, {{8, 6}, {8, 7}, {8, 8}, {8, 9}}});
         return Tile{8, 8};
       },
       {{Good::Timber, 2}}},
      {"gate",
       [](Wreckers& w) {
         Gate g;
         g.anchor = {5, 10};
         // Cells run from (5, 10) to (10, 10), so the click at (7, 10) is away from the anchor.
         for (std::int32_t i = 0; i < 6; ++i) g.cells.push_back({5 + i, 10});
         g.orientation = Orientation::EastWest;
         w.colony.world->addGate(g);
         return Tile{7, 10};
       },
       {{Good::Wood, 3}, {Good::Timber, 1}}},
      {"forge",
       [](Wreckers& w) {
         w.stations->placeStation(StationType::Forge, 8, 8, Facing::North);
         return Tile{8, 8};
       },
       {{Good::StoneBlock, 3}, {Good::Timber, 1}}},
      {"bench",
       [](Wreckers& w) {
         w.stations->placeStation(StationType::Bench, 8, 8, Facing::North);
         return Tile{8, 8};
       },
       {{Good::Timber, 2}}},
      {"rack",
       [](Wreckers& w) {
         w.racks->placeRack(8, 8, Facing::North);
         return Tile{8, 10};
       },
       {{Good::Timber, 2}}},
      {"bed",
       [](Wreckers& w) {
         w.beds->placeBed(6, 6, Facing::North);
         return Tile{7, 9};
       },
       {}},
      {"wall torch with 5.4 fuel",
       [](Wreckers& w) {
         w.colony.wall(8, 8);
         // 5.4 fuel rounds down to 5 wood. The wall stays and adds nothing.
         w.torches->placeWallTorch(8, 8, Facing::South)->fuel = 5.4;
         return Tile{8, 8};
       },
       {{Good::Wood, 5}}},
  };
  for (const Case& c : cases) {
    // A fresh colony per case keeps one refund from counting towards the next.
    Wreckers w;
    const Tile at = c.build(w);
    ASSERT_TRUE(w.demolish(at.x, at.y)) << c.what;
    double total = 0;
    for (const Refund& r : c.refunds) {
      EXPECT_EQ(w.stored(r.good), r.qty) << c.what << " " << goodKey(r.good);
      total += r.qty;
    }
    // The total catches goods that the case does not list; for the wall and the bed it must be 0.
    EXPECT_EQ(w.colony.storage->storedUnits(), total) << c.what;
    EXPECT_TRUE(w.fires->fires().empty() && w.beds->beds().empty() && w.racks->racks().empty() &&
                w.stations->stations().empty() && w.colony.world->gates().empty() && w.colony.world->doors().empty())
        << c.what;
  }
  // The torch went alone; the wall it hung on stands until a second mark.
  Wreckers w;
  w.colony.wall(8, 8);
  w.torches->placeWallTorch(8, 8, Facing::South);
  ASSERT_TRUE(w.demolish(8, 8));
  EXPECT_EQ(w.colony.world->getStructure(8, 8), StructureKind::Wall);
  ASSERT_TRUE(w.demolish(8, 8));
  EXPECT_EQ(w.colony.world->getStructure(8, 8), std::nullopt);
  // A single entry shows that taking the torch alone asked for no roof check; only the wall's
  // removal did.
  EXPECT_EQ(w.roofChecks, (std::vector<Tile>{{8, 8}}));
}

TEST(Demolition, MarksOnceAndOnlyWhereSomethingStands) {
  Wreckers w;
  // Bare ground has no target, so no job is made.
  EXPECT_EQ(w.demolition->markAt(8, 8), nullptr);
  w.fires->placeFire(8, 8);
  Job* job = w.demolition->markAt(8, 8);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->workDuration, kDemolishSeconds);
  // The fire blocks its tile: the worker stands beside it.
  ASSERT_TRUE(job->access);
  EXPECT_EQ(w.demolition->markAt(8, 8), nullptr);
  EXPECT_TRUE(w.demolition->isMarkedAt(8, 8));
  EXPECT_EQ(w.demolition->markedTiles(), (std::vector<Tile>{{8, 8}}));
  // One task after three calls: neither the mark on bare ground nor the repeated one left a task
  // behind.
  EXPECT_EQ(w.colony.queue->tasks().size(), 1u);
  EXPECT_EQ(w.colony.queue->tasks().front().type, "demolish");
}

TEST(Demolition, APlotsSowJobGivesWayButItsClearJobRefusesTheMark) {
  Wreckers w;
  ASSERT_NE(w.farming->placeFarm(20, 20, nullptr), nullptr);
  Job* till = w.colony.queue->activeJobAt(20, 20);
  ASSERT_NE(till, nullptr);
  // The job that came with the new plot has to be finished before sowing can be ordered.
  w.colony.queue->completeJob(*till, *w.worker);
  w.colony.queue->removeDone();
  w.farming->setPlotOrder(20, 20, PlotOrder::Sow);
  // One short tick is enough for the farm to turn the order into a job.
  w.farming->tick(1.0 / 30);
  Job* sow = w.colony.queue->activeJobAt(20, 20);
  ASSERT_NE(sow, nullptr);
  ASSERT_EQ(sow->type, "farm-sow");
  // Held by the worker: released when the mark takes the tile.
  sow->state = JobState::Claimed;
  // Both sides of the claim are set by hand, the job's worker and the worker's job, so that the
  // release can be seen below.
  sow->assignedTo = w.worker->id;
  w.worker->jobId = sow->id;
  // The click is inside the plot but off its anchor; the mark must still land on (20, 20).
  Job* mark = w.demolition->markAt(21, 22);
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->target, (Tile{20, 20}));
  EXPECT_FALSE(w.worker->jobId);
  // Only the mark is left, so the sow job was removed and not merely released.
  EXPECT_EQ(w.colony.queue->jobs().size(), 1u);
  w.colony.queue->completeJob(*mark, *w.worker);
  EXPECT_TRUE(w.farming->plots().empty());

  Wreckers other;
  ASSERT_NE(other.farming->placeFarm(20, 20, nullptr), nullptr);
  // The plot's first job is taken away to free the tile for the one added below.
  other.colony.queue->removeJob(other.colony.queue->activeJobAt(20, 20)->id);
  NewJob clear;
  // This type is not among the three farm jobs that markAt removes, so the mark is refused before
  // a task is added.
  clear.type = "farm-clear";
  clear.target = {20, 20};
  clear.workDuration = 10;
  ASSERT_NE(other.colony.queue->addJob(clear), nullptr);
  EXPECT_EQ(other.demolition->markAt(20, 20), nullptr);
  EXPECT_EQ(other.colony.queue->tasks().size(), 0u);
  EXPECT_EQ(other.farming->plots().size(), 1u);
}

}  // namespace
}  // namespace kelmarn

namespace kelmarn {
namespace {

TEST(Demolition, DescribesWhatAClickWouldMarkWithEveryTileItCovers) {
  Wreckers w;
  w.fires->placeFire(8, 8);
  ASSERT_NE(w.beds->placeBed(2, 12, Facing::East), nullptr);
  Door door;
  door.anchor = {8, 20};
  door.orientation = Orientation::EastWest;
  for (std::int32_t i = 0; i < 4; ++i) door.cells.push_back({8 + i, 20});
  w.colony.world->addDoor(door);
  // Two walls, one bare and one with a torch, show that a torch is described ahead of the wall
  // carrying it.
  w.colony.wall(10, 3);
  w.colony.wall(11, 3);
  ASSERT_NE(w.torches->placeWallTorch(11, 3, Facing::South), nullptr);
  ASSERT_NE(w.farming->placeFarm(16, 16, [](std::int32_t, std::int32_t) { return false; }), nullptr);

  struct Case {
    Tile click;
    std::string_view kind;
    Tile anchor;
    std::size_t tiles;
  };
  // Clicks on the bed, door and plot are off the anchor: (18, 19) lies in the plot's 4 by 4 square
  // from (16, 16), hence 16 tiles.
  for (const Case c : {Case{{8, 8}, "campfire", {8, 8}, 1}, Case{{5, 13}, "bed", {2, 12}, 15},
                       Case{{10, 20}, "door", {8, 20}, 4}, Case{{10, 3}, "wall", {10, 3}, 1},
                       Case{{11, 3}, "torch", {11, 3}, 1}, Case{{18, 19}, "plot", {16, 16}, 16}}) {
    const std::optional<DemolitionTarget> target = w.demolition->describeAt(c.click.x, c.click.y);
    ASSERT_TRUE(target) << c.kind;
    EXPECT_EQ(target->kind, c.kind);
    EXPECT_EQ(target->anchor, c.anchor) << c.kind;
    // Both lookups walk their own chain of checks; this fails if their orders drift apart.
    EXPECT_EQ(target->anchor, *w.demolition->targetAt(c.click.x, c.click.y)) << c.kind;
    EXPECT_EQ(target->tiles.size(), c.tiles) << c.kind;
    EXPECT_NE(std::find(target->tiles.begin(), target->tiles.end(), c.click), target->tiles.end()) << c.kind;
    EXPECT_FALSE(target->marked) << c.kind;
  }
  EXPECT_FALSE(w.demolition->describeAt(3, 3));
  // A tile outside the world gives nothing, just like bare ground.
  EXPECT_FALSE(w.demolition->describeAt(-1, 3));
  // Marked through one door cell and read through another: both resolve to the anchor (8, 20),
  // where the job is.
  ASSERT_NE(w.demolition->markAt(9, 20), nullptr);
  EXPECT_TRUE(w.demolition->describeAt(11, 20)->marked);
}

}  // namespace
}  // namespace kelmarn
