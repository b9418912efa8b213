/*
 * Checks the rules for gathering: which tiles can be marked, which way a tree falls, what finished
 * jobs yield, and how logs and fishing spots keep producing work. A Gather fixture connects a
 * Gathering to a test colony's world, queue and storage, with a fixed random seed so results
 * repeat. Tests place tile contents first, then either mark tiles and read the queue, or run a
 * completion handler directly and look at the world and the worker's carry. The number of random
 * draws is checked too, because one extra draw would shift the results that follow.
 */
#include "engine/economy/gathering.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/errors.h"
#include "engine/core/json_reader.h"
#include "engine/core/json_writer.h"
#include "engine/economy/test_colony.h"

namespace kelmarn {
namespace {

using testing::TestColony;

// The callbacks below capture this, so a Gather must stay where it was built and not be moved.
struct Gather {
  explicit Gather(std::int32_t size = 32) : colony(size, size) {
    gathering = std::make_unique<Gathering>(
        *colony.world, *colony.queue, *colony.storage, random, 7,
        [this](std::int32_t x, std::int32_t y) { return colony.storage->isStockpileTile(x, y); },
        [this](OutboxEvent e) { events.push_back(std::move(e)); });
  }

  void put(std::int32_t x, std::int32_t y, ContentRecord r) { colony.world->setContents(x, y, r); }
  void water(std::int32_t x, std::int32_t y) { colony.world->fillColumn(colony.world->indexOf(x, y), 3, Material::Water); }

  // Runs a job type's completion on a tile for a worker; the number of draws it took.
  int complete(std::string_view type, Tile t, Colonist& worker) {
    const SeededRandom before = random;
    // This job is never queued, so the handler runs without completeJob: no skill points are given
    // and no task counts change on that path.
    Job job;
    job.type = std::string(type);
    job.target = t;
    Job::OnComplete handler = gathering->handlerFor(type);
    EXPECT_TRUE(handler) << type;
    handler(job, worker);
    SeededRandom probe = before;
    // Steps a copy of the earlier generator forward until its state equals the live one. A handler
    // that drew nothing matches at n = 0, before any step; one that drew once matches at n = 1.
    for (int n = 0; n < 8; ++n) {
      if (probe.getState() == random.getState()) return n;
      probe.next();
    }
    // More than seven draws, or a state that next() doesn't reach, ends here.
    return -1;
  }

  TestColony colony;
  SeededRandom random{1234};
  std::vector<OutboxEvent> events;
  // Declared last so it is destroyed first, while the colony, generator and event list it was
  // given still exist.
  std::unique_ptr<Gathering> gathering;
};

ContentRecord bush(bool barren = false, bool depleted = false) {
  ContentRecord r = ContentRecord::of(ContentKind::BerryBush);
  if (barren) r.barren = true;
  if (depleted) r.depleted = true;
  return r;
}

ContentRecord grass(bool dry, GrassVariant variant = GrassVariant::Tall) {
  ContentRecord r = ContentRecord::grass(variant);
  r.dry = dry;
  return r;
}

ContentRecord mushroom(MushroomStage stage) {
  ContentRecord r = ContentRecord::of(ContentKind::Mushroom);
  r.stage = static_cast<std::uint8_t>(stage);
  r.variety = 1;
  return r;
}

ContentRecord log(double wood, double length, Direction dir) {
  ContentRecord r = ContentRecord::of(ContentKind::Log);
  r.species = TreeSpecies::Pine;
  r.size = TreeSize::Medium;
  r.wood = wood;
  r.woodMax = wood;
  r.fallDir = dir;
  r.lengthTiles = length;
  return r;
}

TEST(GatheringMarks, ValidityByKind) {
  Gather g;
  g.put(10, 10, bush());
  g.put(11, 10, bush(true));
  g.put(12, 10, bush(false, true));
  g.put(13, 10, grass(true));
  g.put(14, 10, grass(false));
  g.put(15, 10, grass(true, GrassVariant::Short));
  g.put(16, 10, mushroom(MushroomStage::Mature));
  g.put(17, 10, mushroom(MushroomStage::Emerging));
  g.put(18, 10, ContentRecord::of(ContentKind::Boulder));
  // Content-blocked grass beside a grown tree: reachable from the open west, then walled off.
  g.put(5, 20, ContentRecord::tree(TreeSpecies::Maple, TreeSize::Large));
  g.put(4, 20, grass(true));
  g.water(20, 20);
  g.colony.paint(24, 24);
  struct Case {
    const char* what;
    MarkKind kind;
    std::int32_t x, y;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"fresh bush forage", MarkKind::Forage, 10, 10, true},
      {"barren bush forage", MarkKind::Forage, 11, 10, false},
      {"picked bush forage", MarkKind::Forage, 12, 10, false},
      {"dry tall grass", MarkKind::Forage, 13, 10, true},
      {"green grass", MarkKind::Forage, 14, 10, false},
      {"short grass", MarkKind::Forage, 15, 10, false},
      {"ripe mushroom", MarkKind::Forage, 16, 10, true},
      {"young mushroom", MarkKind::Forage, 17, 10, false},
      {"bare ground forage", MarkKind::Forage, 9, 9, false},
      {"blocked grass with a stand tile", MarkKind::Forage, 4, 20, true},
      {"barren bush chop", MarkKind::Chop, 11, 10, true},
      {"tree chop", MarkKind::Chop, 5, 20, true},
      {"grass chop", MarkKind::Chop, 13, 10, false},
      {"ground mine", MarkKind::Mine, 9, 9, true},
      {"boulder mine", MarkKind::Mine, 18, 10, true},
      {"water mine", MarkKind::Mine, 20, 20, false},
      {"stockpile mine", MarkKind::Mine, 24, 24, false},
      {"shore fishing", MarkKind::Fishing, 21, 20, true},
      {"inland fishing", MarkKind::Fishing, 9, 9, false},
      {"off-world mine", MarkKind::Mine, 32, 3, false},
      {"off-world fishing", MarkKind::Fishing, -1, 20, false},
  };
  for (const Case& c : cases) EXPECT_EQ(g.gathering->isValid(c.kind, c.x, c.y), c.valid) << c.what;

  // The walls are the only change since the first check of this tile, so the answer flips for lack
  // of a place to stand, not because of the grass.
  for (const std::int32_t y : {19, 20, 21}) g.colony.wall(3, y);
  EXPECT_FALSE(g.gathering->isValid(MarkKind::Forage, 4, 20)) << "blocked grass walled off";
}

// Five tiles are marked but three jobs appear: the green grass and the off-world tile (40, 40) are
// dropped without an error. The job type follows the tile's content, while the task is shared.
TEST(GatheringMarks, RectangleMakesOneTaskOfMixedJobsAndStrokesToggle) {
  Gather g;
  g.put(10, 10, bush());
  g.put(11, 10, grass(true));
  g.put(12, 10, mushroom(MushroomStage::Decay));
  g.put(13, 10, grass(false));
  const double task = g.gathering->mark(MarkKind::Forage, {{10, 10}, {11, 10}, {12, 10}, {13, 10}, {40, 40}});
  std::vector<std::string> types;
  for (const Job& j : g.colony.queue->jobs()) {
    EXPECT_EQ(j.taskId, task);
    types.push_back(j.type);
  }
  EXPECT_EQ(types, (std::vector<std::string>{"forage", "harvest-grass", "forage-mushroom"}));
  // An empty mark still makes its task.
  const double empty = g.gathering->mark(MarkKind::Fishing, {{9, 9}});
  EXPECT_NE(g.colony.queue->taskById(empty), nullptr);

  g.put(5, 5, ContentRecord::tree(TreeSpecies::Pine, TreeSize::Medium));
  // Auto chooses by the state of the tile: it adds where there is no active job, and the same
  // stroke repeated removes it.
  const StrokeResult first = g.gathering->markStroke(MarkKind::Chop, {5, 5}, std::nullopt, StrokeMode::Auto);
  EXPECT_TRUE(first.changed);
  EXPECT_EQ(first.mode, StrokeMode::Add);
  const Job* chop = g.colony.queue->activeJobAt(5, 5);
  ASSERT_NE(chop, nullptr);
  EXPECT_EQ(chop->workDuration, 30);
  EXPECT_EQ(chop->requiresTool, std::optional<std::string>("axe"));
  const StrokeResult again = g.gathering->markStroke(MarkKind::Chop, {5, 5}, first.taskId, StrokeMode::Auto);
  EXPECT_EQ(again.mode, StrokeMode::Remove);
  EXPECT_TRUE(again.changed);
  EXPECT_EQ(g.colony.queue->activeJobAt(5, 5), nullptr);
  // "add" never removes, and the stroke's task is reused.
  const StrokeResult add = g.gathering->markStroke(MarkKind::Chop, {5, 5}, first.taskId, StrokeMode::Add);
  EXPECT_EQ(add.taskId, first.taskId);
  EXPECT_FALSE(g.gathering->markStroke(MarkKind::Chop, {5, 5}, first.taskId, StrokeMode::Add).changed);
}

// A pine at (15, 15) is about 11.6 tiles long, so a 32-tile world leaves it room in all four
// directions. A feller at x = 14 is to the west, so it falls east. One at y = 16.2 is to the
// south, as y grows southwards, so it falls north.
TEST(GatheringFelling, MediumPineFallsAwayFromItsFellerUnlessBlocked) {
  Gather g;
  const ContentRecord pine = ContentRecord::tree(TreeSpecies::Pine, TreeSize::Medium);
  EXPECT_EQ(g.gathering->fell(15, 15, pine, std::make_pair(14.0, 15.0), 0).fallDir, Direction::East);
  EXPECT_EQ(g.gathering->fell(15, 15, pine, std::make_pair(15.0, 16.2), 0).fallDir, Direction::North);
  // Next to the north edge with water to the east: north runs off the world, east into water, south is clear.
  g.water(11, 1);
  g.water(12, 1);
  EXPECT_EQ(g.gathering->fell(10, 1, pine, std::make_pair(9.0, 1.0), 0).fallDir, Direction::South);
  // Without a feller the tile hash picks the lean; open ground keeps it.
  const double h = hashInts(7, {15, 15, 461329});
  // Seed 7 is the one the fixture passes in. The hash must stay below 1 to index this array: 0.6 ×
  // 4 = 2.4 floors to 2, South, while 1 would give index 4.
  const std::array<Direction, 4> byHash = {Direction::North, Direction::East, Direction::South, Direction::West};
  EXPECT_EQ(g.gathering->fell(15, 15, pine, std::nullopt, 0).fallDir, byHash[static_cast<std::size_t>(std::floor(h * 4))]);
  // Wood: round(18 × 1.25 × (1 + r/100)) over the whole roll.
  const std::vector<std::pair<double, double>> woodByRoll = {{-10, 20}, {0, 23}, {10, 25}};
  for (const auto& [r, wood] : woodByRoll) EXPECT_EQ(g.gathering->fell(15, 15, pine, std::nullopt, r).wood, wood) << r;
  const ContentRecord sapling = ContentRecord::tree(TreeSpecies::Maple, TreeSize::Sapling);
  EXPECT_EQ(g.gathering->fell(15, 15, sapling, std::nullopt, -10).wood, 4);
  // The base length is 3.8 × 3.05 = 11.59. A hash from 0 to 1 becomes a change of -10% to +10%, so
  // lengths run from about 10.43 to 12.75.
  const double len = g.gathering->fell(15, 15, pine, std::nullopt, 0).lengthTiles;
  EXPECT_NEAR(len, 3.8 * 3.05 * (1 + (2 * hashInts(7, {15, 15, 67301}) - 1) * 0.10), 1e-12);
}

TEST(GatheringFelling, FelledTreeBecomesALogEmptiedByThreeChops) {
  Gather g;
  Colonist& worker = g.colony.addColonist(4, 10);
  g.put(5, 10, ContentRecord::tree(TreeSpecies::Pine, TreeSize::Medium));
  EXPECT_EQ(g.complete("chop", {5, 10}, worker), 1);
  const ContentRecord* felled = g.colony.world->getContents(5, 10);
  ASSERT_NE(felled, nullptr);
  EXPECT_EQ(felled->type, ContentKind::Log);
  EXPECT_EQ(felled->fallDir, Direction::East);
  EXPECT_EQ(g.gathering->logCount(), 1u);

  g.put(5, 10, log(20, 6, Direction::East));
  // Wood weighs 3 a unit and a carry holds 25, so a load is at most 8 units and the log goes from
  // 20 to 12, 4 and 0. Its length shrinks in step: 6, then 3.6, then 1.2 tiles. Rounded to 6, 4
  // and 1, these match the stands one tile past the end: 5 + 7 = 12, 5 + 5 = 10 and 5 + 2 = 7.
  const std::vector<std::pair<double, Tile>> chops = {{8, {12, 10}}, {8, {10, 10}}, {4, {7, 10}}};
  for (const auto& [taken, stand] : chops) {
    // The handler is run outside the queue, so an earlier job could still be listed. Clearing
    // first means the one job found after the tick is new, with its access worked out from the
    // shortened log.
    g.colony.queue->jobs().clear();
    g.gathering->tickChopping();
    ASSERT_EQ(g.colony.queue->jobs().size(), 1u);
    const Job& job = g.colony.queue->jobs().front();
    EXPECT_EQ(job.type, "chop-log");
    EXPECT_EQ(job.access, std::optional<Tile>(stand));
    // Eight wood weigh 24 of the 25 allowed, so a load left in the carry would leave no room for
    // the next.
    worker.carry.empty();
    EXPECT_EQ(g.complete("chop-log", {5, 10}, worker), 0);
    EXPECT_EQ(worker.carry.amountOf(Good::Wood), taken);
  }
  EXPECT_EQ(g.colony.world->getContents(5, 10), nullptr);
  g.colony.queue->jobs().clear();
  g.gathering->tickChopping();
  EXPECT_TRUE(g.colony.queue->jobs().empty());
  EXPECT_EQ(g.gathering->logCount(), 0u);
}

// A job whose target has changed must leave the generator untouched as well as give nothing. The
// lower bound of 0 for fish allows an empty catch that still uses its draw.
TEST(GatheringCompletions, DrawOnlyWhenTheCompletionQualifies) {
  struct Case {
    const char* what;
    std::string type;
    std::optional<ContentRecord> content;
    int draws;
    std::optional<Good> good;
    double lo, hi;
  };
  const std::vector<Case> cases = {
      {"bush", "forage", bush(), 1, Good::Berries, 2, 5},
      {"picked bush", "forage", bush(false, true), 0, std::nullopt, 0, 0},
      {"fish", "fishing", std::nullopt, 1, Good::Fish, 0, 3},
      {"boulder", "break-boulder", ContentRecord::of(ContentKind::Boulder), 1, Good::Stone, 2, 4},
      {"boulder gone", "break-boulder", std::nullopt, 0, std::nullopt, 0, 0},
      {"dry grass", "harvest-grass", grass(true), 1, Good::Thatch, 1, 3},
      {"cut grass", "harvest-grass", grass(false), 0, std::nullopt, 0, 0},
      {"ripe mushroom", "forage-mushroom", mushroom(MushroomStage::Mature), 1, Good::Mushroom, 1, 3},
      {"young mushroom", "forage-mushroom", mushroom(MushroomStage::Emerging), 0, std::nullopt, 0, 0},
      {"bush chopped", "chop", bush(), 0, std::nullopt, 0, 0},
  };
  for (const Case& c : cases) {
    // A new fixture restarts the generator from 1234, so one case's draws can't change another's
    // yield.
    Gather g;
    Colonist& worker = g.colony.addColonist(9, 10);
    if (c.content) g.put(10, 10, *c.content);
    EXPECT_EQ(g.complete(c.type, {10, 10}, worker), c.draws) << c.what;
    if (c.good) {
      const double got = worker.carry.amountOf(*c.good);
      EXPECT_GE(got, c.lo) << c.what;
      EXPECT_LE(got, c.hi) << c.what;
    } else {
      EXPECT_EQ(worker.carry.weight(), 0) << c.what;
    }
  }
  // A second pick of the same bush does nothing.
  Gather g;
  Colonist& worker = g.colony.addColonist(9, 10);
  g.put(10, 10, bush());
  g.complete("forage", {10, 10}, worker);
  EXPECT_EQ(g.colony.world->getContents(10, 10)->depleted, std::optional<bool>(true));
  EXPECT_EQ(g.complete("forage", {10, 10}, worker), 0);
}

TEST(GatheringCompletions, MiningLowersTheColumnYieldsOnlyRockAndFloodsFromTheSea) {
  Gather g;
  Colonist& worker = g.colony.addColonist(1, 1);
  World& w = *g.colony.world;
  // Dirt: a high grassland column whose top block is dirt.
  std::optional<Tile> dirt;
  // The material under the grass can differ by column, so the loop fills columns along y = 2 until
  // one has dirt in block 29, the top block of a column 30 high. Mining it lowers the height to 29
  // and gives nothing to carry.
  for (std::int32_t x = 0; x < 32 && !dirt; ++x) {
    w.fillColumn(w.indexOf(x, 2), 30, Material::PlainGrass);
    if (w.materialAtHeight(x, 2, 29) == Material::Dirt) dirt = Tile{x, 2};
  }
  ASSERT_TRUE(dirt);
  EXPECT_EQ(g.complete("mine", *dirt, worker), 0);
  EXPECT_EQ(w.getHeight(dirt->x, dirt->y), 29);
  EXPECT_EQ(worker.carry.weight(), 0);

  w.fillColumn(w.indexOf(5, 5), 12, Material::Rock);
  EXPECT_EQ(g.complete("mine", {5, 5}, worker), 1);
  // The sum is used because the test doesn't fix whether the rock gives stone or ore. The dirt
  // left the carry empty, so all of it comes from this block.
  const double mined = worker.carry.amountOf(Good::Stone) + worker.carry.amountOf(Good::Ore);
  EXPECT_GE(mined, 2);
  EXPECT_LE(mined, 5);

  w.fillColumn(w.indexOf(8, 8), 0, Material::Sand);
  EXPECT_EQ(g.complete("mine", {8, 8}, worker), 0);
  EXPECT_EQ(w.getHeight(8, 8), 0);

  // A beach column at the water line beside the sea: dug below it, it fills.
  g.water(20, 20);
  w.fillColumn(w.indexOf(21, 20), kWaterLevel, Material::Sand);
  g.complete("mine", {21, 20}, worker);
  EXPECT_TRUE(w.isWater(21, 20));
}

TEST(GatheringFishing, ASpotOutlivesItsTaskUntilItsFisherSleepsOnTheJob) {
  Gather g;
  g.water(20, 20);
  Colonist& fisher = g.colony.addColonist(21, 20);
  const double task = g.gathering->mark(MarkKind::Fishing, {{21, 20}});
  ASSERT_EQ(g.colony.queue->jobs().size(), 1u);
  g.complete("fishing", {21, 20}, fisher);
  EXPECT_EQ(g.gathering->spots(), (std::vector<Tile>{{21, 20}}));
  g.colony.queue->removeTask(task);
  EXPECT_TRUE(g.colony.queue->jobs().empty());
  // removeTask deleted the job along with its task, so the job found after this tick comes from
  // the remembered spot and belongs to no task.
  g.gathering->tickFishing();
  ASSERT_EQ(g.colony.queue->jobs().size(), 1u);
  Job& job = g.colony.queue->jobs().front();
  EXPECT_FALSE(job.taskId);
  // A claim is recorded on both sides, in the job and in the colonist, so both are set by hand.
  // onSleep must undo both and keep the job in the queue, since it is read through this reference
  // afterwards.
  job.state = JobState::Claimed;
  job.assignedTo = fisher.id;
  fisher.jobId = job.id;
  g.gathering->onSleep(fisher);
  EXPECT_FALSE(fisher.jobId);
  EXPECT_EQ(job.state, JobState::Open);
  EXPECT_TRUE(g.gathering->spots().empty());
}

TEST(GatheringFishing, SpotsSaveAndRefuseTilesOutsideTheWorld) {
  Gather g;
  g.water(20, 20);
  Colonist& fisher = g.colony.addColonist(21, 20);
  g.complete("fishing", {21, 20}, fisher);
  JsonWriter writer;
  g.gathering->dump(writer);
  EXPECT_EQ(writer.text(), R"({"spots":[{"x":21,"y":20}]})");
  Gather other;
  // The second fixture has no water, so this also shows that a saved spot is accepted without a
  // shore beside it.
  other.gathering->restore(parseJson(writer.text()));
  EXPECT_EQ(other.gathering->spots(), g.gathering->spots());
  // These are a column one past the last, 31; a fractional coordinate; the same tile twice; and a
  // value that is not a list.
  const std::vector<std::string> bad = {R"({"spots":[{"x":32,"y":1}]})", R"({"spots":[{"x":1.5,"y":1}]})",
                                        R"({"spots":[{"x":1,"y":1},{"x":1,"y":1}]})", R"({"spots":3})"};
  for (const std::string& text : bad) EXPECT_THROW(other.gathering->restore(parseJson(text)), GameError) << text;
}

}  // namespace
}  // namespace kelmarn
