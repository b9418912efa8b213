/*
 * Checks farming against a real world, job queue and dispatcher on a 24 × 24 colony. A fixture
 * wires the component's callbacks to recorded lists and a season field, so a test sets the scene,
 * drives it and then reads plots, jobs, yields and generator state. Plots reach the state under
 * test either by placing, tilling and sowing, or by restoring a JSON record. Completion handlers
 * only change plots. A test that needs the job an order leads to must run a farming tick first,
 * and the dispatcher can hand out work only after that.
 */
#include "engine/economy/farming.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/colonists/behaviour.h"
#include "engine/core/calendar.h"
#include "engine/core/errors.h"
#include "engine/core/json_reader.h"
#include "engine/core/json_writer.h"
#include "engine/economy/resource_store.h"
#include "engine/economy/test_colony.h"

namespace kelmarn {
namespace {

using testing::TestColony;

constexpr double kStep = 1.0 / 30;

// Keeps just the good and the amount of a yield callback. The defaulted equality lets a whole list
// of loads, order included, be compared in one check.
struct Yielded {
  Good good;
  double amount;
  bool operator==(const Yielded&) const = default;
};

// A colony on flat ground, fertile for x below `fertileUpTo`, with farming wired into its dispatcher.
struct Farm {
  // The callbacks capture this, so a Farm must stay where it was built; the tests make it as a
  // local and never move it.
  explicit Farm(std::int32_t fertileUpTo = 24) : colony(24, 24) {
    for (std::int32_t y = 0; y < 24; ++y) {
      // Height 10 is the level that the uneven-ground and levelling tests measure against. Columns
      // from fertileUpTo on keep the ground the colony gave them.
      for (std::int32_t x = 0; x < fertileUpTo; ++x) colony.world->fillColumn(colony.world->indexOf(x, y), 10, Material::FertileGrass);
    }
    // The two season callbacks read the field on every call, so a test changes the season by
    // assigning it, with no need to rebuild the component.
    farming = std::make_unique<Farming>(
        *colony.world, *colony.queue, random, [this](std::int32_t x, std::int32_t y) { changed.push_back({x, y}); },
        [this](const Colonist&, Tile, Good good, double amount) { yields.push_back({good, amount}); },
        [this] { return seasonGrowthFactor(season); }, [this] { return season == Season::Winter; });
    // groups() returns a fresh list by value, so its ids and job lists can be moved out. The jobs
    // themselves stay owned by the queue.
    colony.dispatcher->setFarmGroups([this] {
      std::vector<WorkDispatcher::ExtraGroup> groups;
      for (FarmGroup& g : farming->groups()) groups.push_back({std::move(g.id), std::move(g.jobs)});
      return groups;
    });
  }

  // Completes the job of a type at an anchor through the queue, or, where there is none, runs the type's
  // completion as the queue would.
  void complete(std::string_view type, Tile anchor, Colonist& worker) {
    // The type must match as well as the place: a plot waiting to be sown has a farm-sow job at
    // the same anchor where a test may complete "farm" again, and that case has to fall through to
    // the bare handler.
    if (Job* active = colony.queue->activeJobAt(anchor.x, anchor.y); active != nullptr && active->type == type) {
      colony.queue->completeJob(*active, worker);
      colony.queue->removeDone();
      return;
    }
    // This job never enters the queue; it carries only the type and the anchor.
    Job job;
    job.type = std::string(type);
    job.target = anchor;
    farming->handlerFor(type)(job, worker);
  }

  void run(double seconds) {
    // The small slack absorbs rounding in the summed time, which could otherwise leave t a hair
    // under the end and run one step too many.
    for (double t = 0; t < seconds - 1e-9; t += kStep) farming->tick(kStep);
  }

  // A tilled plot sown at (4, 4).
  const Plot& sown(Colonist& worker) {
    // No tick runs between tilling and sowing, so no sow job is queued yet and the second
    // completion goes straight to the handler. The returned reference points into the plot list
    // and holds only until a plot is added or removed.
    EXPECT_NE(farming->placeFarm(4, 4, nullptr), nullptr);
    complete("farm", {4, 4}, worker);
    complete("farm-sow", {4, 4}, worker);
    return *farming->plotAt(4, 4);
  }

  void restore(const std::string& json) { farming->restore(parseJson(json)); }

  // Farming keeps references to the colony's world and queue and to the generator. It is declared
  // last so that it is destroyed first, while they still exist.
  TestColony colony;
  SeededRandom random{99};
  Season season = Season::Summer;
  std::vector<Tile> changed;
  std::vector<Yielded> yields;
  std::unique_ptr<Farming> farming;
};

TEST(Farming, GrowsBySeasonAndWithersWhenWinterComes) {
  struct Case {
    Season season;
    double notYet;
    double ripe;
  };
  // Growth takes 3000 s at factor 1. The fall bounds of 5990 and 6001 s bracket 6000 s, which is a
  // factor of one half.
  for (const Case& c : {Case{Season::Summer, 2990, 3001}, Case{Season::Spring, 2990, 3001}, Case{Season::Fall, 5990, 6001}}) {
    Farm farm;
    farm.season = c.season;
    Colonist& worker = farm.colony.addColonist(2, 2);
    const Plot& plot = farm.sown(worker);
    ASSERT_EQ(plot.state, PlotState::Growing);
    // In summer half of 2990 s is 1495 s, a growth of about 0.498, so the plot is still in stage 1
    // just short of halfway. The second half brings it to about 0.997, stage 3 but not yet mature.
    farm.run(c.notYet / 2);
    EXPECT_EQ(plot.stage, 1) << static_cast<int>(c.season);
    farm.run(c.notYet / 2);
    EXPECT_EQ(plot.state, PlotState::Growing) << static_cast<int>(c.season);
    EXPECT_EQ(plot.stage, 3);
    // The last 11 s pass the ripening point by one second, which leaves room for rounding.
    // Uncapped growth would end slightly above 1, so the exact comparison below also checks the
    // cap.
    farm.run(c.ripe - c.notYet);
    EXPECT_EQ(plot.state, PlotState::Mature) << static_cast<int>(c.season);
    EXPECT_EQ(plot.growth, 1);
  }

  Farm farm;
  farm.season = Season::Winter;
  Colonist& worker = farm.colony.addColonist(2, 2);
  const Plot& plot = farm.sown(worker);
  // At factor 1 these 600 s would give a growth of 0.2; zero shows that the crop stands still in
  // winter.
  farm.run(600);
  EXPECT_EQ(plot.growth, 0);
  farm.farming->setPlotOrder(4, 4, PlotOrder::Sow);
  farm.farming->freezeCrops();
  EXPECT_EQ(plot.state, PlotState::Withered);
  EXPECT_FALSE(plot.order.has_value());
}

TEST(Farming, ThatchByTierTakesOneDrawPerStepOfItsRange) {
  struct Case {
    double points;
    double low;
    double high;
  };
  // The points pick both the range and the chance per draw: 1000 points give 1 to 4 at one half,
  // 2000 give 2 to 6 at two thirds, and 3000 and 9000 both give 4 to 8 at the cap of 0.85.
  for (const Case& c : {Case{0, 0, 1}, Case{1000, 1, 4}, Case{2000, 2, 6}, Case{3000, 4, 8}, Case{9000, 4, 8}}) {
    SeededRandom random(7);
    double lowest = c.high;
    double highest = c.low;
    for (int i = 0; i < 300; ++i) {
      // The copy is taken before the roll and then advanced once per step of the range, three
      // times for 1 to 4. Equal states prove that the number of draws does not depend on how they
      // fall, which keeps later rolls reproducible.
      SeededRandom probe = random;
      const double thatch = rollThatch(random, c.points);
      for (double d = c.low; d < c.high; ++d) probe.next();
      ASSERT_EQ(probe.getState(), random.getState()) << c.points;
      lowest = std::min(lowest, thatch);
      highest = std::max(highest, thatch);
    }
    // Only the high end must be reached. At 0.85 per draw a low roll of 4 needs four misses, about
    // 1 in 2000, so 300 rolls cannot be relied on to show it.
    EXPECT_GE(lowest, c.low) << c.points;
    EXPECT_LE(highest, c.high) << c.points;
    EXPECT_EQ(highest, c.high) << c.points;
  }
  // A beginner's chance is one half: both ends come up.
  SeededRandom random(3);
  std::set<double> seen;
  for (int i = 0; i < 50; ++i) seen.insert(rollThatch(random, 0));
  EXPECT_EQ(seen, (std::set<double>{0, 1}));
}

TEST(Farming, TwentyGrainTakeTwoJobsThatchFirst) {
  Farm farm;
  Colonist& worker = farm.colony.addColonist(2, 2);
  // The pending amounts are already set, as in a save made after the roll, so both harvest jobs
  // below must use them and leave the generator alone.
  farm.restore(R"({"plots":[{"x":4,"y":4,"span":4,"state":"mature","growth":1,"stage":3,"order":"harvest",
                   "pendingHarvest":20,"harvestTotal":20,"pendingThatch":1}]})");
  const SeededRandom before = farm.random;
  farm.complete("farm-harvest", {4, 4}, worker);
  const Plot& plot = *farm.farming->plotAt(4, 4);
  EXPECT_EQ(plot.state, PlotState::Mature);
  EXPECT_EQ(plot.order, PlotOrder::Harvest);
  // The first load is 1 thatch and 11 grain, which leaves 20 − 11 = 9. The total stays at 20 until
  // the last load is taken.
  EXPECT_EQ(plot.pendingHarvest, 9);
  EXPECT_EQ(plot.harvestTotal, 20);
  worker.carry.empty();
  farm.complete("farm-harvest", {4, 4}, worker);
  EXPECT_EQ(farm.yields, (std::vector<Yielded>{{Good::Thatch, 1}, {Good::Grain, 11}, {Good::Grain, 9}}));
  EXPECT_EQ(plot.state, PlotState::Tilled);
  EXPECT_FALSE(plot.order || plot.pendingHarvest || plot.harvestTotal || plot.pendingThatch);
  // The rest of a rolled harvest draws nothing.
  EXPECT_EQ(farm.random.getState(), before.getState());

  // A crop's first harvest job rolls grain 12 … 24 and a beginner's thatch: two draws.
  Farm fresh;
  Colonist& beginner = fresh.colony.addColonist(2, 2);
  // The record leaves out the span and the pending fields; restore accepts that, and the missing
  // harvest amounts make this the crop's first harvest job.
  fresh.restore(R"({"plots":[{"x":4,"y":4,"state":"mature","growth":1,"stage":3,"order":"harvest"}]})");
  SeededRandom probe = fresh.random;
  fresh.complete("farm-harvest", {4, 4}, beginner);
  const Plot& rolled = *fresh.farming->plotAt(4, 4);
  // The last load clears the total, as seen above, so finding it set also means that this seed's
  // roll left grain for a second job.
  ASSERT_TRUE(rolled.harvestTotal.has_value());
  EXPECT_GE(*rolled.harvestTotal, 12);
  EXPECT_LE(*rolled.harvestTotal, 24);
  probe.next();
  probe.next();
  EXPECT_EQ(probe.getState(), fresh.random.getState());
  // A harvest arriving at a plot in another state changes nothing.
  fresh.farming->freezeCrops();
  fresh.complete("farm-harvest", {4, 4}, beginner);
  EXPECT_EQ(rolled.state, PlotState::Withered);
}

TEST(Farming, PreviewSnapsAcrossTheNearestEdge) {
  Farm farm;
  ASSERT_NE(farm.farming->placeFarm(8, 8, nullptr), nullptr);
  struct Case {
    Tile pointer;
    Tile anchor;
  };
  // The plot covers 8 to 11 both ways. Pointer (9, 8) lies on its top row but one tile in from the
  // left, so the anchor moves up by 4 to (8, 4). The corners (8, 8) and (11, 11) are ties, which
  // go to left and right before top and bottom.
  for (const Case& c : {Case{{2, 3}, {2, 3}}, Case{{8, 9}, {4, 8}}, Case{{11, 9}, {12, 8}}, Case{{9, 8}, {8, 4}},
                        Case{{9, 11}, {8, 12}}, Case{{8, 8}, {4, 8}}, Case{{11, 11}, {12, 8}}}) {
    const FarmPreview preview = farm.farming->preview(c.pointer.x, c.pointer.y, nullptr);
    EXPECT_EQ(preview.anchor, c.anchor) << c.pointer.x << "," << c.pointer.y;
  }
  EXPECT_TRUE(farm.farming->preview(9, 11, nullptr).ok);
  // The pointer is outside the plot, so it is not snapped, and a square from 6 to 9 would share
  // tiles 8 and 9 with it.
  EXPECT_FALSE(farm.farming->preview(6, 6, nullptr).ok) << "a square reaching into the plot";
}

TEST(Farming, PlacementRefusesUnfitGround) {
  // Fertile for x below 10 only.
  Farm farm(10);
  farm.colony.world->fillColumn(farm.colony.world->indexOf(3, 14), 11, Material::FertileGrass);
  const Farming::IsBlocked stockpileAt15 = [](std::int32_t x, std::int32_t y) { return x == 1 && y == 15; };
  ASSERT_NE(farm.farming->placeFarm(0, 0, stockpileAt15), nullptr);
  struct Case {
    Tile anchor;
    const char* why;
  };
  // Anchor (8, 4) reaches x 10 and 11, beyond the fertile ground. The square at (2, 12) holds the
  // column raised to 11. From 21 a span of 4 ends at 25, past the 24 tiles of the world.
  for (const Case& c : {Case{{8, 4}, "half on plain grass"}, Case{{2, 12}, "uneven"}, Case{{0, 13}, "blocked"},
                        Case{{2, 2}, "overlaps a plot"}, Case{{21, 21}, "leaves the world"}}) {
    EXPECT_EQ(farm.farming->placeFarm(c.anchor.x, c.anchor.y, stockpileAt15), nullptr) << c.why;
  }
  EXPECT_EQ(farm.farming->plots().size(), 1U);
  // One job for one plot: a refused placement must not leave a till job behind.
  EXPECT_EQ(farm.colony.queue->jobs().size(), 1U);
  EXPECT_NE(farm.farming->placeFarm(4, 4, stockpileAt15), nullptr);
}

TEST(Farming, TillingLevelsTheSquareAndClearsSmallContents) {
  Farm farm;
  Colonist& worker = farm.colony.addColonist(2, 2);
  ASSERT_NE(farm.farming->placeFarm(4, 4, nullptr), nullptr);
  World& world = *farm.colony.world;
  // The ground is disturbed only after placing, since an uneven square would have been refused.
  // One column up and one down make tilling level in both directions.
  world.raiseColumn(5, 5);
  world.lowerColumn(7, 7);
  world.setContents(4, 5, ContentRecord::grass(GrassVariant::Tall));
  world.setContents(6, 6, ContentRecord::of(ContentKind::Flower));
  world.setContents(7, 4, ContentRecord::of(ContentKind::Mushroom));
  world.setContents(5, 7, ContentRecord::of(ContentKind::BerryBush));
  // Placing reports tiles too, so the list is emptied to count only those of the till: 4 × 4 = 16.
  farm.changed.clear();
  farm.complete("farm", {4, 4}, worker);
  for (std::int32_t y = 4; y < 8; ++y) {
    for (std::int32_t x = 4; x < 8; ++x) EXPECT_EQ(world.getHeight(x, y), 10) << x << "," << y;
  }
  EXPECT_EQ(world.getContents(4, 5), nullptr);
  EXPECT_EQ(world.getContents(6, 6), nullptr);
  EXPECT_EQ(world.getContents(7, 4), nullptr);
  ASSERT_NE(world.getContents(5, 7), nullptr) << "a bush is not ground cover";
  EXPECT_EQ(farm.changed.size(), 16U);
  const Plot& plot = *farm.farming->plotAt(4, 4);
  EXPECT_EQ(plot.state, PlotState::Tilled);
  EXPECT_EQ(plot.order, PlotOrder::Sow);
  // The next tick offers the sow job; a second till changes nothing.
  farm.farming->tick(kStep);
  ASSERT_NE(farm.colony.queue->activeJobAt(4, 4), nullptr);
  EXPECT_EQ(farm.colony.queue->activeJobAt(4, 4)->type, "farm-sow");
  // The active job here is now farm-sow, so this runs the till handler directly on a plot that is
  // already tilled.
  farm.complete("farm", {4, 4}, worker);
  EXPECT_EQ(plot.order, PlotOrder::Sow);
}

TEST(Farming, CancellingAPlannedPlotMidTillFreesItsTiller) {
  Farm farm;
  Colonist& tiller = farm.colony.addColonist(2, 2);
  ASSERT_NE(farm.farming->placeFarm(4, 4, nullptr), nullptr);
  farm.colony.dispatcher->tick(2);
  ASSERT_TRUE(tiller.jobId.has_value());
  // Allows up to 20 s of walking and stops as soon as the tiller starts to work.
  for (int i = 0; i < 30 * 20 && tiller.jobPhase != JobPhase::Work; ++i) {
    moveColonists(farm.colony.colonists, kStep, farm.colony.planner->surface(), nullptr);
    farm.colony.dispatcher->progress(kStep);
  }
  // Five more seconds put the till well under way; the check after it makes sure that the job has
  // not finished, or the cancel would meet a tilled plot.
  for (int i = 0; i < 30 * 5; ++i) farm.colony.dispatcher->progress(kStep);
  ASSERT_EQ(tiller.jobPhase, JobPhase::Work);
  EXPECT_FALSE(farm.farming->cancelFarm(5, 5)) << "only by its anchor";
  EXPECT_TRUE(farm.farming->cancelFarm(4, 4));
  EXPECT_FALSE(tiller.jobId.has_value());
  EXPECT_EQ(tiller.jobPhase, JobPhase::None);
  EXPECT_TRUE(farm.colony.queue->jobs().empty());
  EXPECT_TRUE(farm.farming->plots().empty());
  // A tilled plot is not cancelled (demolition removes it).
  farm.farming->placeFarm(4, 4, nullptr);
  farm.complete("farm", {4, 4}, tiller);
  EXPECT_FALSE(farm.farming->cancelFarm(4, 4));
}

TEST(Farming, OrderGroupCancelReleasesHoldersAndClearsTheOrder) {
  Farm farm;
  Colonist& worker = farm.colony.addColonist(2, 2);
  farm.restore(R"({"plots":[{"x":4,"y":4,"state":"mature","growth":1,"stage":3,"order":"harvest"},
                            {"x":12,"y":4,"state":"mature","growth":1,"stage":3,"order":"harvest"}]})");
  farm.farming->tick(kStep);
  const std::vector<FarmGroup> groups = farm.farming->groups();
  ASSERT_EQ(groups.size(), 1U);
  EXPECT_EQ(groups[0].id, "harvest:all");
  EXPECT_EQ(groups[0].jobs.size(), 2U);
  // The single worker takes one of the two jobs, so the cancel has to deal with a held job and an
  // open one.
  farm.colony.dispatcher->tick(2);
  ASSERT_TRUE(worker.jobId.has_value());
  // The result counts plots whose order was cleared, not workers released: two here, though only
  // one job was held.
  EXPECT_EQ(farm.farming->cancelOrders(PlotOrder::Harvest), 2);
  EXPECT_FALSE(worker.jobId.has_value());
  EXPECT_TRUE(farm.colony.queue->jobs().empty());
  EXPECT_TRUE(farm.farming->groups().empty());
}

// Farm groups come after the tasks unless the player's group order names them first.
TEST(Farming, GroupOrderPutsTheHarvestBeforeTasks) {
  for (const bool harvestFirst : {false, true}) {
    Farm farm;
    Colonist& farmer = farm.colony.addColonist(2, 2);
    farm.restore(R"({"plots":[{"x":12,"y":12,"state":"mature","growth":1,"stage":3,"order":"harvest"}]})");
    farm.farming->tick(kStep);
    const double task = farm.colony.queue->addTask("forage").id;
    // The forage job lies one tile from the colonist and the plot about ten tiles away, so taking
    // the harvest in the second pass shows that group order outweighs distance.
    const double forage = farm.colony.addJob("forage", {3, 2}, task).id;
    if (harvestFirst) farm.colony.queue->setGroupOrder({"harvest:all"});
    farm.colony.dispatcher->tick(2);
    ASSERT_TRUE(farmer.jobId.has_value());
    EXPECT_EQ(*farmer.jobId == forage, !harvestFirst);
    EXPECT_EQ(farm.colony.queue->jobById(*farmer.jobId)->type, harvestFirst ? "farm-harvest" : "forage");
  }
}

// A late-fall sow job, open or held, goes at the winter freeze: no plot is sown in winter, and a freeze
// run again (as a load in winter does) changes nothing.
TEST(Farming, WinterFreezeRemovesSowJobsOfTilledPlots) {
  Farm farm;
  farm.season = Season::Fall;
  Colonist& sower = farm.colony.addColonist(2, 2);
  // Two sow orders and one worker leave one job held and one open at the freeze; the growing plot
  // is there to wither beside them.
  farm.restore(R"({"plots":[{"x":4,"y":4,"state":"tilled","growth":0,"stage":0,"order":"sow"},
                            {"x":12,"y":4,"state":"tilled","growth":0,"stage":0,"order":"sow"},
                            {"x":4,"y":12,"state":"growing","growth":0.5,"stage":2,"order":null}]})");
  farm.farming->tick(kStep);
  ASSERT_EQ(farm.colony.queue->jobs().size(), 2U);
  farm.colony.dispatcher->tick(2);
  ASSERT_TRUE(sower.jobId.has_value());
  farm.season = Season::Winter;
  farm.farming->freezeCrops();
  EXPECT_TRUE(farm.colony.queue->jobs().empty());
  EXPECT_FALSE(sower.jobId.has_value());
  EXPECT_EQ(farm.farming->plotAt(4, 4)->state, PlotState::Tilled);
  EXPECT_EQ(farm.farming->plotAt(4, 4)->order, PlotOrder::Sow) << "the order waits for spring";
  EXPECT_EQ(farm.farming->plotAt(4, 12)->state, PlotState::Withered);

  JsonWriter first;
  farm.farming->dump(first);
  const std::string firstText = first.take();
  // The sow orders are still set, so this tick would queue their jobs again if winter did not hold
  // them back. The dump contains plots only, which is why the queue is checked separately below.
  farm.farming->tick(kStep);
  farm.farming->freezeCrops();
  JsonWriter again;
  farm.farming->dump(again);
  EXPECT_EQ(again.take(), firstText);
  EXPECT_TRUE(farm.colony.queue->jobs().empty());
  farm.season = Season::Spring;
  // The orders outlived the freeze, so one spring tick brings both sow jobs back without the
  // player ordering again.
  farm.farming->tick(kStep);
  EXPECT_EQ(farm.colony.queue->jobs().size(), 2U);
}

TEST(Farming, RestoreRefusesASpoiltRecord) {
  // This valid plot comes first in every record, so the messages must name plots[1], and the
  // overlap case has something to collide with at tiles 6 and 7.
  const std::string good = R"({"x":4,"y":4,"state":"growing","growth":0.5,"stage":2,"order":null})";
  struct Case {
    std::string plot;
    std::string message;
  };
  // The highest valid x is 20, the world's 24 tiles less the span of 4.
  const std::vector<Case> cases = {
      {R"({"x":21,"y":4,"state":"tilled","growth":0,"stage":0})", "farming.plots[1].x must be a whole number from 0 to 20"},
      {R"({"x":0,"y":0,"state":"ripe","growth":0,"stage":0})", "farming.plots[1].state must be one of planned"},
      {R"({"x":0,"y":0,"state":"tilled","growth":"NaN","stage":0})", "farming.plots[1].growth must be a number from 0 to 1"},
      {R"({"x":0,"y":0,"state":"tilled","growth":1.5,"stage":0})", "farming.plots[1].growth must be a number"},
      {R"({"x":0,"y":0,"state":"tilled","growth":0,"stage":0,"order":"plough"})", "farming.plots[1].order must be one of sow"},
      {R"({"x":0,"y":0,"state":"mature","growth":1,"stage":3,"pendingHarvest":2.5})",
       "farming.plots[1].pendingHarvest must be a whole number"},
      {R"({"x":0,"y":0,"state":"mature","growth":1,"stage":3,"pendingThatch":-1})",
       "farming.plots[1].pendingThatch must be a whole number"},
      {R"({"x":6,"y":6,"state":"tilled","growth":0,"stage":0})", "farming.plots[1] must not overlap another plot"},
      {R"({"x":0,"y":0,"span":5,"state":"tilled","growth":0,"stage":0})", "farming.plots[1].span must be 4"},
  };
  for (const Case& c : cases) {
    Farm farm;
    try {
      farm.restore(R"({"plots":[)" + good + "," + c.plot + "]}");
      ADD_FAILURE() << c.plot;
    } catch (const GameError& e) {
      // Searches for the start of the message, since several expected texts stop before the list
      // of allowed values.
      EXPECT_NE(std::string(e.what()).find("Invalid save: " + c.message), std::string::npos) << e.what();
    }
  }
  Farm farm;
  farm.restore(R"({"plots":[)" + good + "]}");
  JsonWriter w;
  farm.farming->dump(w);
  // The input had no span and no pending fields; the dump writes them out as 4 and null, so a
  // saved plot always carries the full set.
  EXPECT_EQ(w.take(), R"({"plots":[{"x":4,"y":4,"span":4,"state":"growing","growth":0.5,"stage":2,"order":null,)"
                     R"("pendingHarvest":null,"harvestTotal":null,"pendingThatch":null}]})");
}

}  // namespace
}  // namespace kelmarn
