#include "engine/threats/combat.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/economy/test_colony.h"
#include "engine/navigation/world_surface.h"

namespace kelmarn {
namespace {

constexpr double kStep = 0.05;

// A fight on a hand-made flat map by day: the pack (no daily wolves: it is day 1), the combat step, the
// flag where the test puts it, and weapons handed out by colonist id.
struct Fight {
  explicit Fight(std::int32_t size = 40, double seed = 11) : colony(size, size), random(seed) {
    pack = std::make_unique<WolfPack>(WolfPack::Parts{*colony.world, *colony.planner, colony.colonists, &random,
                                                      [] { return 1.0; }, [] { return phaseAt(100); }, nullptr, nullptr});
    CombatHooks hooks;
    hooks.onAttack = [this](Colonist& c, const std::optional<HeldWeapon>& w, Wolf&, bool hit, double damage) {
      attacks.push_back({c.id, w ? w->type : "none", hit, damage});
    };
    hooks.onWolfKilled = [this](Wolf&, Colonist* killer) { killers.push_back(killer != nullptr ? killer->id : -1); };
    hooks.onColonistAttacked = [this](Colonist& c, Wolf&) { attacked.push_back(c.id); };
    combat = std::make_unique<Combat>(Combat::Parts{
        *colony.world, *colony.planner, colony.colonists, *pack, *colony.queue, random, [] { return phaseAt(100); },
        [](const Colonist&) { return LightTier::Dark; }, [this] { return flag; },
        [this](const Colonist& c) -> std::optional<HeldWeapon> {
          const auto it = weapons.find(c.id);
          return it == weapons.end() ? std::nullopt : std::optional<HeldWeapon>(it->second);
        },
        [this](const Colonist& c, const HeldWeapon&, double amount) {
          HeldWeapon& w = weapons.at(c.id);
          w.durability = std::max(0.0, w.durability - amount);
          return w.durability;
        },
        hooks});
  }

  Colonist& add(double x, double y, std::string stance = "fight") {
    Colonist& c = colony.addColonist(x, y);
    c.stance = std::move(stance);
    return c;
  }
  void arm(double colonistId, std::string type) { weapons[colonistId] = HeldWeapon{colonistId, std::move(type), "sturdy", 100, 100}; }
  // The combat step, then the colonists' own movement, as the session runs them.
  void step() {
    combat->tick(kStep);
    for (Colonist& c : colony.colonists) {
      if (c.path && (c.state == ActivityState::Moving || c.state == ActivityState::Walking)) {
        if (stepAlongPath(c, c.speed * kStep, &colony.planner->surface(), nullptr)) c.stop();
      }
    }
  }
  void run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += kStep) step();
  }
  Colonist& colonist(double id) {
    for (Colonist& c : colony.colonists) {
      if (c.id == id) return c;
    }
    throw std::runtime_error("no colonist");
  }

  struct Strike {
    double colonist;
    std::string weapon;
    bool hit;
    double damage;
  };

  testing::TestColony colony;
  SeededRandom random;
  Tile flag{0, 0};
  std::map<double, HeldWeapon> weapons;
  std::vector<Strike> attacks;
  std::vector<double> killers;
  std::vector<double> attacked;
  std::unique_ptr<WolfPack> pack;
  std::unique_ptr<Combat> combat;
};

// The wolf bites a colonist who cannot be bitten (too nimble) and stays put at its side; the flag stands
// there, so that colonist, told to flee, waits where it is.
double holdWolfOn(Fight& f, double x, double y) {
  Colonist& bait = f.add(x - 1, y, "flee");
  bait.attributes.dexterity = 5;
  f.flag = {static_cast<std::int32_t>(x - 1), static_cast<std::int32_t>(y)};
  return f.pack->spawnWolf(x, y).id;
}

TEST(Combat, ASpearmanStopsOnAFreeTileTwoFromTheWolf) {
  Fight f;
  const double wolf = holdWolfOn(f, 10, 20);
  const double spearman = f.add(20, 22).id;
  f.arm(spearman, "spear");
  f.run(3);
  const Tile at = f.colonist(spearman).tile();
  EXPECT_EQ(chebyshevDistance(at, f.pack->wolfById(wolf)->tile()), 2);
  EXPECT_FALSE(f.colonist(spearman).path.has_value());
  ASSERT_FALSE(f.attacks.empty());
  EXPECT_EQ(f.attacks.back().weapon, "spear");
}

TEST(Combat, AnArcherHoldsFireThroughAClosedGateAndShootsThroughItOpen) {
  Fight f;
  holdWolfOn(f, 10, 20);
  // A wall across the whole map with a gate whose opening is on the archer's row.
  for (std::int32_t y = 0; y < 40; ++y) {
    if (y < 19 || y > 21) f.colony.wall(18, y);
  }
  Gate g;
  g.anchor = {18, 19};
  for (std::int32_t k = 0; k < 3; ++k) g.cells.push_back({18, 19 + k});
  const std::int32_t gate = f.colony.world->addGate(g).id;
  const double archer = f.add(25, 20).id;
  f.arm(archer, "bow");
  f.run(5);
  const auto shots = [&] {
    return std::count_if(f.attacks.begin(), f.attacks.end(), [&](const Fight::Strike& s) { return s.colonist == archer; });
  };
  EXPECT_EQ(shots(), 0);
  EXPECT_TRUE(f.colonist(archer).combat.has_value());  // engaged, but with no shot and no way round
  f.colony.world->setGateOpen(gate, true);
  f.step();
  EXPECT_EQ(shots(), 1);
  EXPECT_EQ(f.colonist(archer).tile(), (Tile{25, 20}));  // it shot from where it stood
}

TEST(Combat, AColonistSetToFleeWaitsNearTheFlag) {
  Fight f;
  f.flag = {30, 30};
  const double runner = f.add(12, 12, "flee").id;
  f.pack->spawnWolf(4, 12);
  f.run(8);
  const Colonist& c = f.colonist(runner);
  EXPECT_LE(chebyshevDistance(c.tile(), f.flag), 2);
  EXPECT_TRUE(c.combat.has_value() && c.combat->flee);
  EXPECT_FALSE(c.path.has_value());
}

TEST(Combat, AFighterTwentyAwayJoinsOnlyOnceTheWolfAttacks) {
  Fight f;
  f.flag = {2, 2};
  Colonist& bait = f.add(14, 20, "flee");
  bait.attributes.dexterity = 5;
  const double prey = bait.id;
  const double far = f.add(30, 20).id;
  f.flag = {14, 20};
  const double wolf = f.pack->spawnWolf(10, 20).id;
  bool joinedEarly = false;
  for (int i = 0; i < 100; ++i) {
    const WolfState before = f.pack->wolfById(wolf)->state;
    f.step();
    if (before != WolfState::Attacking && f.pack->wolfById(wolf)->state != WolfState::Attacking &&
        f.colonist(far).combat.has_value()) {
      joinedEarly = true;
    }
    if (f.pack->wolfById(wolf)->state == WolfState::Attacking) break;
  }
  EXPECT_FALSE(joinedEarly);
  ASSERT_EQ(f.pack->wolfById(wolf)->state, WolfState::Attacking);
  f.step();
  EXPECT_TRUE(f.colonist(far).combat.has_value());
  EXPECT_EQ(f.attacked, std::vector<double>{prey});
}

TEST(Combat, ASleeperTenAwayFromARoamingWolfWakesAndEngages) {
  Fight f;
  Colonist& sleeper = f.add(20, 20);
  sleeper.state = ActivityState::Sleeping;
  f.add(38, 38).stance = "flee";  // far off: the wolf roams towards the nearest
  Wolf& w = f.pack->spawnWolf(10, 20, std::nullopt, WolfState::Roaming);
  w.lifetime = 0;
  f.combat->tick(kStep);
  EXPECT_NE(f.colony.colonists.front().state, ActivityState::Sleeping);
  EXPECT_TRUE(f.colony.colonists.front().combat.has_value());
}

TEST(Combat, TheLastHitterIsTheKillerAndAWornWeaponBreaksToBareHands) {
  Fight f(40, 5);
  const double wolf = holdWolfOn(f, 10, 20);
  const double a = f.add(12, 18).id;
  const double b = f.add(12, 22).id;
  f.arm(a, "shortsword");
  f.weapons[a].durability = 2;
  f.run(120);
  ASSERT_EQ(f.pack->wolfById(wolf), nullptr);
  ASSERT_EQ(f.killers.size(), 1u);
  double last = -1;
  std::map<double, int> hits;
  for (const Fight::Strike& s : f.attacks) {
    if (s.hit && s.damage > 0) {
      last = s.colonist;
      hits[s.colonist] += 1;
    }
  }
  EXPECT_EQ(f.killers.front(), last);
  EXPECT_GT(hits[a], 0);
  EXPECT_GT(hits[b], 0);
  // Two hits wore the shortsword out; every later strike of its wielder was bare-handed.
  int swordHits = 0;
  for (const Fight::Strike& s : f.attacks) {
    if (s.colonist != a) continue;
    if (s.weapon == "shortsword") {
      EXPECT_LT(swordHits, 2);
      swordHits += s.hit ? 1 : 0;
    }
  }
  EXPECT_EQ(f.weapons[a].durability, 0);
  // Once the wolf is gone nobody stays in combat.
  f.step();
  for (const Colonist& c : f.colony.colonists) EXPECT_FALSE(c.combat.has_value());
}

}  // namespace
}  // namespace kelmarn
