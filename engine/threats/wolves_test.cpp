/*
 * These tests drive a wolf pack on small hand-made maps, from its arrival at the edge through
 * roaming, hunting, lurking, attacking and leaving, and through saving and restoring. The fixture
 * owns the colony, the random source and the pack; the pack asks for day, phase and light through
 * callbacks, so a test steers it by changing plain fields between ticks. Game time passes only
 * through tick. A tick can remove a wolf, so tests that follow one over time keep its id and look
 * it up again.
 */
#include "engine/threats/wolves.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/errors.h"

#include "engine/core/json_writer.h"
#include "engine/economy/test_colony.h"
#include "engine/navigation/world_surface.h"

namespace kelmarn {
namespace {

// Seconds per tick. The tolerance of 0.2 s in the lurking tests spans four such steps, so they do
// not hang on the exact tick of a change.
constexpr double kStep = 0.05;

// A pack on a hand-made flat map, with the day, the phase and the lit tiles set by the test.
struct Pack {
  explicit Pack(std::int32_t size = 40, double seed = 7) : colony(size, size), random(seed) {
    // The callbacks hold this, so a Pack must stay where it was built. The phase comes from one of
    // two fixed times, so it stays put however long a test runs.
    pack = std::make_unique<WolfPack>(WolfPack::Parts{
        *colony.world, *colony.planner, colony.colonists, &random, [this] { return day; },
        [this] { return phaseAt(night ? 250 : 100); },
        [this](std::int32_t x, std::int32_t y) { return lit.contains(x + y * 1000); },
        [this](const Wolf& w) { spawned.push_back(w.id); }});
  }

  void run(double seconds) {
    // The slack absorbs rounding in the summed steps: ten times 0.05 adds up to slightly less than
    // 0.5, and without it run(0.5) would make an eleventh tick.
    for (double t = 0; t < seconds - 1e-9; t += kStep) pack->tick(kStep);
  }
  // Runs until the wolf leaves the given state or the time is up; answers the seconds spent.
  double runWhile(double id, WolfState state, double limit) {
    double t = 0;
    while (t < limit) {
      // Looked up anew each round, because a tick may remove the wolf. Removal ends the wait as a
      // change of state does, so a caller that needs the wolf afterwards must check for it.
      const Wolf* w = pack->wolfById(id);
      if (w == nullptr || w->state != state) break;
      pack->tick(kStep);
      t += kStep;
    }
    return t;
  }
  // Walls around [x0, x1] × [y0, y1], a closed gate in the middle of the west side.
  std::int32_t enclose(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    // The first of the gate's three rows. For y from 18 to 30 it is 48 / 2 - 1 = 23, so the gate
    // covers rows 23 to 25, with the colonist's row 24 in the middle.
    const std::int32_t gy = (y0 + y1) / 2 - 1;
    for (std::int32_t x = x0; x <= x1; ++x) {
      colony.wall(x, y0);
      colony.wall(x, y1);
    }
    for (std::int32_t y = y0; y <= y1; ++y) {
      if (y < gy || y > gy + 2) colony.wall(x0, y);
      colony.wall(x1, y);
    }
    Gate g;
    g.anchor = {x0, gy};
    for (std::int32_t k = 0; k < 3; ++k) g.cells.push_back({x0, gy + k});
    return colony.world->addGate(g).id;
  }

  testing::TestColony colony;
  SeededRandom random;
  double day = 5;
  bool night = false;
  // Tiles keyed as x + y * 1000, so (12, 20) is 20012. Keys stay distinct while x is from 0 to
  // 999, far beyond these maps.
  std::set<std::int32_t> lit;
  std::vector<double> spawned;
  // Declared last and so destroyed first, while the colony, the random source and the fields its
  // callbacks read still exist.
  std::unique_ptr<WolfPack> pack;
};

TEST(Wolves, NoWolfBeforeTheFourthDayAndOneWithinItWhenTheRollFalls) {
  for (double seed = 1; seed <= 40; ++seed) {
    Pack p(40, seed);
    p.colony.addColonist(20, 20);
    // The loop leaves day at 4, but no tick has run with that value yet, so the last roll day
    // below still reads 3.
    for (p.day = 1; p.day <= 3; ++p.day) p.run(300);
    EXPECT_TRUE(p.pack->wolves().empty());
    EXPECT_FALSE(p.pack->pendingSpawn().has_value());
    EXPECT_EQ(p.pack->lastRollDay(), 3);
    // The fourth day's roll, then at most 300 s until the wolf.
    SeededRandom peek(seed);
    // A copy of the generator's state foretells the roll without using it up. This holds only
    // while the daily roll is the first number the pack draws on the fourth day.
    peek.setState(p.random.getState());
    const bool comes = peek.next() < 0.25;
    p.day = 4;
    p.run(300);
    EXPECT_EQ(p.spawned.size(), comes ? 1u : 0u) << "seed " << seed;
  }
}

TEST(Wolves, NeverFromTheOceanEdgeAndOnlyFromWalkableEdgeTiles) {
  Pack p(40);
  p.colony.world->setOceanEdge(Direction::East);
  p.colony.addColonist(30, 20);
  for (int i = 0; i < 60; ++i) {
    Wolf* w = p.pack->spawnFromEdge();
    ASSERT_NE(w, nullptr);
    EXPECT_NE(w->edge, Direction::East);
    EXPECT_EQ(w->state, WolfState::Roaming);
    EXPECT_TRUE(isWalkable(*p.colony.world, w->tile().x, w->tile().y));
    p.pack->reset();
  }
}

TEST(Wolves, TheEdgeScanStartsAtTheColonyAndStepsOutward) {
  Pack p(40);
  p.colony.world->setOceanEdge(Direction::East);
  p.colony.addColonist(20, 20);
  // A wall row along the north edge's first two rows except at x = 22: the scan finds (20, 2) first.
  for (std::int32_t x = 0; x < 40; ++x) {
    p.colony.wall(x, 0);
    if (x != 22) p.colony.wall(x, 1);
  }
  const Wolf* w = nullptr;
  // The edge can differ from spawn to spawn, so the test tries again until north comes up, at most
  // twelve times. The fixed seed makes the outcome repeatable.
  for (int i = 0; i < 12 && (w == nullptr || w->edge != Direction::North); ++i) {
    p.pack->reset();
    w = p.pack->spawnFromEdge();
  }
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->edge, Direction::North);
  // Row 1 is open only at x = 22, two columns aside, so (20, 2) shows that going deeper in the
  // colony's own column comes before stepping sideways.
  EXPECT_EQ(w->tile(), (Tile{20, 2}));
}

TEST(Wolves, AnEnclosedColonyIsRoamedToLurkedAtAndLeft) {
  Pack p(48);
  p.colony.addColonist(30, 24);
  p.enclose(24, 18, 36, 30);
  Wolf& w = p.pack->spawnWolf(2, 24, Direction::West, WolfState::Roaming);
  const double id = w.id;
  p.runWhile(id, WolfState::Roaming, 60);
  p.runWhile(id, WolfState::Hunting, 60);
  ASSERT_EQ(p.pack->wolfById(id)->state, WolfState::Lurking);
  EXPECT_LT(p.pack->wolfById(id)->x, 24);  // it stayed outside
  const double lurked = p.runWhile(id, WolfState::Lurking, 700);
  EXPECT_NEAR(lurked, 300, 0.2);
  ASSERT_NE(p.pack->wolfById(id), nullptr);
  EXPECT_EQ(p.pack->wolfById(id)->state, WolfState::Leaving);
  // A leaving wolf is still in the pack until it reaches the border, but it no longer counts as
  // active.
  EXPECT_FALSE(p.pack->hasActiveWolf());
  p.run(30);
  EXPECT_EQ(p.pack->wolfById(id), nullptr);  // gone at the border
}

TEST(Wolves, NightLurksTwiceAsLong) {
  Pack p(48);
  p.night = true;
  p.colony.addColonist(30, 24);
  p.enclose(24, 18, 36, 30);
  const double id = p.pack->spawnWolf(10, 24, Direction::West, WolfState::Hunting).id;
  p.runWhile(id, WolfState::Hunting, 60);
  ASSERT_EQ(p.pack->wolfById(id)->state, WolfState::Lurking);
  // The limit lies well above the expected 600, so a wolf that never stopped lurking would answer
  // about 900 and fail.
  EXPECT_NEAR(p.runWhile(id, WolfState::Lurking, 900), 600, 0.2);
}

TEST(Wolves, AnOpenedGateWakesTheLurkerAtOnce) {
  Pack p(48);
  p.colony.addColonist(30, 24);
  const std::int32_t gate = p.enclose(24, 18, 36, 30);
  const double id = p.pack->spawnWolf(16, 24, Direction::West, WolfState::Hunting).id;
  p.runWhile(id, WolfState::Hunting, 60);
  ASSERT_EQ(p.pack->wolfById(id)->state, WolfState::Lurking);
  // Ten seconds is far short of the 300 a lurk lasts by day, so the change after the next tick
  // comes from the gate and not from the wolf giving up.
  p.run(10);
  p.colony.world->setGateOpen(gate, true);
  p.pack->tick(kStep);
  EXPECT_EQ(p.pack->wolfById(id)->state, WolfState::Hunting);
  EXPECT_EQ(p.pack->wolfById(id)->targetId, 1);
  p.runWhile(id, WolfState::Hunting, 30);
  EXPECT_EQ(p.pack->wolfById(id)->state, WolfState::Attacking);
}

TEST(Wolves, AGateClosedUnderARoamingLegHoldsTheWolfOut) {
  Pack p(64);
  p.colony.addColonist(50, 32);
  const std::int32_t gate = p.enclose(40, 26, 60, 38);
  p.colony.world->setGateOpen(gate, true);
  const double id = p.pack->spawnWolf(26, 32, Direction::West, WolfState::Roaming).id;
  // Its first leg runs through the open gate; the gate shuts while it is on its way.
  p.pack->tick(kStep);
  ASSERT_TRUE(p.pack->wolfById(id)->path.has_value());
  p.colony.world->setGateOpen(gate, false);
  // 2400 ticks are 120 s. The position is checked after each one, so even a brief step past the
  // gate column at x = 40 would show; the loop ends early if the wolf is gone.
  for (int i = 0; i < 2400 && p.pack->wolfById(id) != nullptr; ++i) {
    p.pack->tick(kStep);
    if (const Wolf* w = p.pack->wolfById(id)) {
      ASSERT_LT(w->x, 40.5);
      ASSERT_TRUE(isWalkable(*p.colony.world, w->tile().x, w->tile().y));
    }
  }
}

TEST(Wolves, AtNightItHaltsBeforeFirelightAndTakesTheColonistInTheDarkFirst) {
  Pack p(40);
  p.night = true;
  const double litOne = p.colony.addColonist(12, 20).id;
  p.colony.addColonist(20, 30);
  for (std::int32_t y = 15; y <= 25; ++y) {
    for (std::int32_t x = 8; x <= 16; ++x) p.lit.insert(x + y * 1000);
  }
  // The wolf stands about 8.2 tiles from the lit colonist and 12 from the dark one, so choosing by
  // distance alone would pick the wrong target.
  const double id = p.pack->spawnWolf(20, 18, std::nullopt, WolfState::Hunting).id;
  p.pack->tick(kStep);
  EXPECT_EQ(p.pack->wolfById(id)->targetId, 2);  // nearer by far, but in the light
  // With only the lit colonist left, it hunts it but never steps into the light.
  p.colony.colonists.pop_back();
  for (int i = 0; i < 400; ++i) {
    p.pack->tick(kStep);
    const Tile t = p.pack->wolfById(id)->tile();
    ASSERT_FALSE(p.lit.contains(t.x + t.y * 1000)) << t.x << "," << t.y;
  }
  EXPECT_EQ(p.pack->wolfById(id)->targetId, litOne);
  EXPECT_EQ(p.colony.colonists.front().health, 100);
}

TEST(Wolves, BitesEveryOneAndAHalfSecondsAndThirteenKill) {
  Pack p(24, 3);
  Colonist& c = p.colony.addColonist(10, 10);
  p.pack->spawnWolf(11, 10);
  int landed = 0;
  double last = c.health;
  double t = 0;
  for (; t < 400 && !p.colony.colonists.empty() && c.health > 0; t += kStep) {
    p.pack->tick(kStep);
    if (c.health < last) {
      ++landed;
      EXPECT_DOUBLE_EQ(last - c.health, std::min(8.0, last));  // the last bite takes what is left
      last = c.health;
    }
  }
  // From 100 health, twelve bites of 8 take 96 and the thirteenth takes the last 4. Misses leave
  // health unchanged and are not counted.
  EXPECT_EQ(landed, 13);
  EXPECT_EQ(c.health, 0);
  EXPECT_EQ(c.deathCause, "mauled");
}

TEST(Wolves, AtTheEndOfItsLifetimeItLeavesEvenWhileAttacking) {
  Pack p(24);
  Colonist& c = p.colony.addColonist(10, 10);
  c.attributes.dexterity = 5;  // every bite misses
  Wolf& w = p.pack->spawnWolf(11, 10);
  const double id = w.id;
  // Set just short of the end: after 0.5 s, at 749.5, it still attacks, and after 0.6 s more, at
  // 750.1, it must be leaving.
  w.lifetime = 749;
  p.run(0.5);
  EXPECT_EQ(p.pack->wolfById(id)->state, WolfState::Attacking);
  p.run(0.6);
  ASSERT_NE(p.pack->wolfById(id), nullptr);
  EXPECT_EQ(p.pack->wolfById(id)->state, WolfState::Leaving);
}

TEST(Wolves, ThreatNamesTheEdgeOfTheFirstActiveWolf) {
  Pack p(40);
  EXPECT_FALSE(p.pack->threat());
  p.pack->spawnWolf(38, 20);  // no edge recorded: the nearest is east
  ASSERT_TRUE(p.pack->threat());
  EXPECT_EQ(p.pack->threat()->message, "A wolf is prowling from the east!");
  // The first wolf stays in the list but is passed over once it leaves. The second stands near the
  // north-west corner, so the message shows that a recorded edge outranks the position.
  p.pack->wolves().front().state = WolfState::Leaving;
  p.pack->spawnWolf(5, 5, Direction::South);
  EXPECT_EQ(p.pack->threat()->message, "A wolf is prowling from the south!");
}

std::string dumped(const WolfPack& pack) {
  JsonWriter writer;
  pack.dump(writer);
  return writer.take();
}

TEST(Wolves, TheSavedPackComesBackAndTheCounterStaysAboveEveryWolf) {
  Pack p(40);
  p.colony.addColonist(20, 20);
  p.pack->spawnWolf(3, 20, Direction::West, WolfState::Roaming);
  p.run(1);
  const std::string saved = dumped(*p.pack);
  Pack q(40);
  q.pack->restore(parseJson(saved));
  EXPECT_EQ(dumped(*q.pack), saved);
  // A record without nextId must not hand a live wolf's id to the next one.
  q.pack->restore(parseJson(R"({"wolves":[{"id":4,"x":3,"y":3}]})"));
  // The counter is rebuilt from the highest id present, 4 + 1 = 5. The record also lacks state and
  // hp, which fall back to hunting and 40.
  EXPECT_EQ(q.pack->nextId(), 5);
  EXPECT_EQ(q.pack->wolves().front().state, WolfState::Hunting);
  EXPECT_EQ(q.pack->wolves().front().hp, 40);
}

TEST(Wolves, ASpoiltPackIsRefusedWithAClearMessage) {
  struct Case {
    const char* record;
    const char* message;
  };
  // Each record has one fault, and the message must hold the path of the field at fault. With a
  // single path point the only valid pathIndex is 0, so 1 is refused; of two equal ids the second
  // is blamed.
  const std::vector<Case> cases = {
      {R"({"wolves":[{"id":1,"x":99999,"y":5}]})", "wolves.wolves[0].x"},
      {R"({"wolves":[{"id":1,"x":3,"y":3,"state":"dancing"}]})", "wolves.wolves[0].state"},
      {R"({"wolves":[{"id":1,"x":3,"y":3,"edge":"up"}]})", "wolves.wolves[0].edge"},
      {R"({"wolves":[{"id":1,"x":3,"y":3,"path":[{"x":3.5,"y":3}]}]})", "wolves.wolves[0].path[0].x"},
      {R"({"wolves":[{"id":1,"x":3,"y":3,"path":[{"x":3,"y":300}]}]})", "wolves.wolves[0].path[0].y"},
      {R"({"wolves":[{"id":1,"x":3,"y":3,"path":[{"x":3,"y":3}],"pathIndex":1}]})", "wolves.wolves[0].pathIndex"},
      {R"({"wolves":[{"id":1,"x":3,"y":3},{"id":1,"x":4,"y":3}]})", "wolves.wolves[1].id"},
  };
  for (const Case& c : cases) {
    Pack p(40);
    try {
      p.pack->restore(parseJson(c.record));
      ADD_FAILURE() << "accepted " << c.record;
    } catch (const GameError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // A target naming nobody is kept; the wolf looks for another in its next update.
  Pack p(40);
  p.pack->restore(parseJson(R"({"wolves":[{"id":1,"x":3,"y":3,"targetId":77}]})"));
  EXPECT_EQ(p.pack->wolves().front().targetId, 77);
}

}  // namespace
}  // namespace kelmarn
