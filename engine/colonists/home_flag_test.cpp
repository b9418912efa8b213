/*
 * Runs the flag, the rally and the newcomers together on a flat map, with Muster as the shared
 * fixture. Each step ticks the rally, then the newcomers, then moves colonists along their paths,
 * while the test sets the day by hand. Callbacks record arrivals and the silence message, so the
 * tests can check on which day and at which tile they happened. Years are 120 days long here,
 * which is where the expected day numbers come from.
 */
#include "engine/colonists/home_flag.h"

#include <gtest/gtest.h>

#include "engine/core/calendar.h"
#include "engine/core/errors.h"
#include "engine/core/json_writer.h"
#include "engine/economy/test_colony.h"
#include "engine/economy/work.h"
#include "engine/navigation/world_surface.h"

namespace kelmarn {
namespace {

constexpr double kStep = 0.05;

// A seed whose spring arrival day is the one asked for.
double seedWithArrivalDay(double day) {
  // Tries seeds in turn, as the hash behind arrivalDay cannot be run backwards; with 16 possible
  // days a match comes early.
  for (double seed = 1; seed < 100000; ++seed) {
    if (arrivalDay(seed) == day) return seed;
  }
  throw std::runtime_error("no seed");
}

// The flag, the rally and the Crown on a hand-made flat map whose day the test sets.
struct Muster {
  explicit Muster(double seed = 1, std::int32_t size = 40) : colony(size, size), random(7) {
    // Must come before Reinforcements is built, because its constructor works out the arrival day
    // from the seed and keeps it.
    colony.world->setSeed(static_cast<std::uint32_t>(seed));
    flag = std::make_unique<HomeFlag>(*colony.world, colony.colonists, [] { return Tile{20, 20}; });
    // Places the flag at (20, 20); the constructor alone does not.
    flag->reset();
    rally = std::make_unique<Rally>(colony.colonists, *flag, *colony.world, *colony.planner,
                                    [this](Colonist& c) { releaseColonist(c, *colony.queue); });
    // The callbacks hold this, so a Muster has to stay where it was built.
    crown = std::make_unique<Reinforcements>(Reinforcements::Parts{
        *colony.world, *colony.planner, colony.colonists, ids, random, [this] { return day; }, *flag,
        [] { return 1.0; }, [this](Colonist& c, Tile at) { arrivals.push_back({c.id, at, day}); },
        [this] { silences += 1; }});
  }
  void step() {
    rally->tick(kStep);
    crown->tick(kStep);
    for (Colonist& c : colony.colonists) {
      // Only Moving colonists are stepped here. Arriving ones were already moved by the crown's
      // tick and would otherwise walk twice as fast.
      if (c.path && c.state == ActivityState::Moving && stepAlongPath(c, c.speed * kStep, &colony.planner->surface(), nullptr)) {
        c.stop();
      }
    }
  }
  void run(double seconds) {
    // The small margin absorbs rounding in the summed steps, which could otherwise add a step at
    // the end.
    for (double t = 0; t < seconds - 1e-9; t += kStep) step();
  }
  void days(double from, double to) {
    // One step per day is enough, since the crown checks each day once. Afterwards day stands one
    // past the last day run.
    for (day = from; day <= to; ++day) step();
  }

  struct Arrival {
    double id;
    Tile at;
    double day;
  };

  testing::TestColony colony;
  SeededRandom random;
  ColonistIds ids;
  double day = 1;
  std::unique_ptr<HomeFlag> flag;
  std::unique_ptr<Rally> rally;
  std::unique_ptr<Reinforcements> crown;
  std::vector<Arrival> arrivals;
  int silences = 0;
};

TEST(Crown, OneNewcomerOnTheArrivalDayOfEachOfThreeSpringsThenSilence) {
  Muster m(seedWithArrivalDay(17));
  m.colony.addColonist(20, 22);
  // The colonist above did not take its id from this counter, so it is moved on to keep the
  // newcomer's id distinct.
  m.ids.set(2);
  m.days(1, 136);
  EXPECT_TRUE(m.arrivals.empty());  // none in the first year, none before spring day 17
  // Day 137 is 120 + 17, spring day 17 of the second year; the later arrivals follow 120 days
  // apart.
  m.days(137, 137);
  ASSERT_EQ(m.arrivals.size(), 1u);
  // This reference is good only until the next arrival, which may move the list.
  const Colonist& newcomer = m.colony.colonists.back();
  EXPECT_EQ(newcomer.id, m.arrivals[0].id);
  EXPECT_EQ(newcomer.carry.amountOf(Good::Grain), 12);
  // Still at the entry, because the walk runs before the daily check within a tick.
  EXPECT_EQ(newcomer.state, ActivityState::Arriving);
  EXPECT_EQ(newcomer.arriveTarget, m.flag->point());
  m.days(138, 480);
  ASSERT_EQ(m.arrivals.size(), 3u);
  EXPECT_EQ(m.arrivals[1].day, 257);
  EXPECT_EQ(m.arrivals[2].day, 377);
  EXPECT_EQ(m.silences, 0);
  // Day 497 is 4 * 120 + 17, the due day of the fifth spring, when the message comes in place of a
  // newcomer.
  m.days(481, 497);
  EXPECT_EQ(m.silences, 1);
  EXPECT_TRUE(m.crown->silenceAnnounced());
}

TEST(Crown, NewcomersComeFromTheEdgeOppositeTheOcean) {
  Muster m;
  m.colony.world->setOceanEdge(Direction::West);
  m.colony.addColonist(20, 22);
  const std::optional<Newcomer> n = spawnReinforcement(*m.colony.world, *m.colony.planner, m.colony.colonists, m.ids,
                                                       m.random, [] { return 1.0; }, m.flag->point());
  ASSERT_TRUE(n);
  // With the ocean in the west the entry is the east edge, column 39 of 40, in the flag's own row.
  EXPECT_EQ(n->tile, (Tile{39, 20}));
}

TEST(Crown, ASaveWithoutTheRecordCountsTheYearsGoneBy) {
  Muster m;
  m.colony.addColonist(20, 22);
  m.day = 300;
  m.crown->restore(JsonValue());
  // Day 300 is day 60 of year index 2, past spring, so the newcomers of indexes 1 and 2 count as
  // sent.
  EXPECT_EQ(m.crown->lastSpawnedYear(), 2);
  EXPECT_FALSE(m.crown->silenceAnnounced());
  EXPECT_EQ(m.crown->lastChecked(), 300);
  m.days(300, 330);
  EXPECT_TRUE(m.arrivals.empty());  // year index 2 has had its newcomer
}

TEST(Crown, WithNoEntryTileNobodyComesThatDayAndTheNextDayTriesAgain) {
  Muster m(seedWithArrivalDay(10), 48);
  m.colony.addColonist(20, 40);
  // Walls over the north edge down to the deepest row the scan looks at.
  for (std::int32_t y = 0; y <= 32; ++y) {
    // The flag's own tile is walled in as well. That does not stop an arrival, as the entry tile
    // is tested against the colonists' tiles, not the flag.
    for (std::int32_t x = 0; x < 48; ++x) m.colony.wall(x, y);
  }
  m.days(130, 130);
  EXPECT_TRUE(m.arrivals.empty());
  EXPECT_EQ(m.crown->lastSpawnedYear(), 0);
  // Opens one tile in the deepest row scanned, which joins the open ground to the south where the
  // colonist stands.
  m.colony.world->setStructure(30, 32, StructureKind::None);
  m.days(131, 131);
  ASSERT_EQ(m.arrivals.size(), 1u);
  EXPECT_EQ(m.arrivals[0].at, (Tile{30, 32}));
  EXPECT_EQ(m.crown->lastSpawnedYear(), 1);
}

TEST(HomeFlag, MovingTheFlagRedirectsANewcomerAndRefusesWallsAndWater) {
  Muster m;
  m.colony.addColonist(20, 22);
  ASSERT_TRUE(spawnReinforcement(*m.colony.world, *m.colony.planner, m.colony.colonists, m.ids, m.random,
                                 [] { return 1.0; }, m.flag->point()));
  m.colony.wall(30, 30);
  EXPECT_FALSE(m.flag->setHome(30, 30));
  EXPECT_FALSE(m.flag->setHome(-3, 4));
  EXPECT_TRUE(m.flag->setHome(9.6, 30.2));
  EXPECT_EQ(m.flag->point(), (Tile{10, 30}));
  EXPECT_EQ(m.colony.colonists.back().arriveTarget, (Tile{10, 30}));
  // The day stays at 1, in the first year, so no second newcomer joins during the walk.
  m.run(30);
  const Colonist& newcomer = m.colony.colonists.back();
  EXPECT_FALSE(newcomer.arriveTarget.has_value());
  EXPECT_EQ(newcomer.state, ActivityState::Idle);
  EXPECT_LE(chebyshevDistance(newcomer.tile(), Tile{10, 30}), 1);
}

TEST(HomeFlag, TheSavedFlagComesBackAndAFlagOffTheMapIsRefused) {
  Muster m;
  m.flag->setHome(5, 6);
  m.flag->startRally();
  m.flag->advanceRally(5);
  JsonWriter w;
  m.flag->dump(w);
  const std::string saved = w.take();
  // 45 seconds less the 5 that have passed.
  EXPECT_EQ(saved, R"({"x":5,"y":6,"rallyRemaining":40})");
  Muster n;
  n.flag->restore(parseJson(saved));
  EXPECT_EQ(n.flag->point(), (Tile{5, 6}));
  EXPECT_EQ(n.flag->rallyRemaining(), 40);
  n.flag->restore(parseJson(R"({"x":5,"y":6,"rallyRemaining":-3})"));
  EXPECT_EQ(n.flag->rallyRemaining(), 0);
  EXPECT_THROW(n.flag->restore(parseJson(R"({"x":99999,"y":5})")), GameError);
  n.flag->restore(JsonValue());
  EXPECT_EQ(n.flag->point(), (Tile{20, 20}));
}

TEST(Rally, ColonistsGatherStayWithinFiveAndGoBackOnStandDown) {
  Muster m;
  // The id is kept instead of a reference, since adding the second colonist may move the list.
  const double far = m.colony.addColonist(5, 5).id;
  Colonist& fighter = m.colony.addColonist(30, 30);
  fighter.inCombat = true;
  m.flag->startRally();
  m.run(6);
  const auto colonist = [&](double id) -> Colonist& {
    for (Colonist& c : m.colony.colonists) {
      if (c.id == id) return c;
    }
    throw std::runtime_error("no colonist");
  };
  EXPECT_TRUE(colonist(far).rallyArrived);
  EXPECT_LE(chebyshevDistance(colonist(far).tile(), m.flag->point()), 2);
  EXPECT_FALSE(colonist(2).rallying);  // a fighting colonist is not called
  // Nudged four tiles off, it stays; six off, it comes back.
  colonist(far).x = m.flag->point().x + 4;
  // The rally is still on: 6 + 1 + 3 seconds in all stay well under its 45.
  m.run(1);
  EXPECT_EQ(colonist(far).tile().x, m.flag->point().x + 4);
  colonist(far).x = m.flag->point().x + 6;
  m.run(3);
  EXPECT_LE(chebyshevDistance(colonist(far).tile(), m.flag->point()), 2);
  m.flag->standDown();
  // The marks are cleared by the rally's next tick, not by standDown() itself.
  m.step();
  EXPECT_FALSE(colonist(far).rallying);
  EXPECT_FALSE(colonist(far).rallyArrived);
}

}  // namespace
}  // namespace kelmarn
