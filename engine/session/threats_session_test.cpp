// Wolves, fights, the rally and a newcomer through the whole session: a save taken while a wolf is on its
// way continues to the straight run's bytes; a save mid-fight resumes (the wolves' cooldowns and the
// strike timers are not saved, so only the resumption is held, not the bytes); and a save with a wolf
// off the map is refused with its reason.

#include <gtest/gtest.h>

#include "engine/core/errors.h"
#include "engine/core/json_reader.h"
#include "engine/session/simulation.h"

namespace kelmarn {
namespace {

void advance(Simulation& sim, int seconds) {
  for (int i = 0; i < seconds * 30; ++i) sim.update(sim.clock().timestep());
}

std::string run(Simulation& sim, std::string_view name, const std::string& args) {
  return sim.runCommand(name, parseJson(args));
}

// A small game on day 4 whose roll has brought a wolf that has not come yet.
std::unique_ptr<Simulation> gameAwaitingAWolf() {
  for (double seed = 1; seed < 200; ++seed) {
    auto sim = Simulation::newGame({.seed = seed, .width = 64, .height = 64});
    run(*sim, "day", R"({"day":4})");
    advance(*sim, 1);
    if (sim->pack().pendingSpawn() && *sim->pack().pendingSpawn() > 30 && sim->pack().wolves().empty()) return sim;
  }
  return nullptr;
}

// The same play in both runs: the wolf comes and is fought, then a rally and a newcomer.
void playOn(Simulation& sim) {
  advance(sim, 400);
  run(sim, "startRally", "{}");
  run(sim, "spawnReinforcement", "{}");
  advance(sim, 60);
}

TEST(ThreatsSession, ASaveWhileAWolfIsOnItsWayContinuesToTheSameBytes) {
  const auto straight = gameAwaitingAWolf();
  ASSERT_NE(straight, nullptr);
  const std::string saved = straight->serialize();
  EXPECT_NE(saved.find(R"("pendingSpawn":)"), std::string::npos);
  playOn(*straight);
  const auto continued = Simulation::restore(saved);
  playOn(*continued);
  EXPECT_TRUE(continued->serialize() == straight->serialize());
  // The wolf came and was killed or driven off; the newcomer is in the colony.
  EXPECT_GE(straight->pack().nextId(), 2);
  EXPECT_EQ(straight->pack().killed(), 1);
  EXPECT_EQ(straight->crown().arrivals(), 1);
  std::string summary;
  for (const auto& [key, value] : straight->summaryFields()) summary += key + "=" + value + " ";
  EXPECT_NE(summary.find(" newcomers=1 "), std::string::npos) << summary;
}

TEST(ThreatsSession, ASaveMidFightResumesTheHuntAndTheEngagements) {
  auto sim = Simulation::newGame({.seed = 12345, .width = 64, .height = 64});
  run(*sim, "spawnWolf", "{}");
  bool attacking = false;
  for (int i = 0; i < 300 && !attacking; ++i) {
    sim->update(sim->clock().timestep());
    attacking = !sim->pack().wolves().empty() && sim->pack().wolves().front().state == WolfState::Attacking;
  }
  ASSERT_TRUE(attacking);
  const auto loaded = Simulation::restore(sim->serialize());
  ASSERT_EQ(loaded->pack().wolves().size(), 1u);
  EXPECT_EQ(loaded->pack().wolves().front().state, WolfState::Attacking);
  for (const Colonist& c : loaded->colonists()) EXPECT_FALSE(c.combat.has_value());  // not saved
  loaded->update(loaded->clock().timestep());
  int engaged = 0;
  for (const Colonist& c : loaded->colonists()) engaged += c.combat.has_value() ? 1 : 0;
  EXPECT_GT(engaged, 0);
  EXPECT_TRUE(loaded->pack().wolves().empty() || loaded->pack().wolves().front().targetId.has_value());
}

TEST(ThreatsSession, ASaveWithAWolfOffTheMapIsRefusedWithItsReason) {
  const auto sim = Simulation::newGame({.seed = 12345, .width = 64, .height = 64});
  std::string text = sim->serialize();
  const std::string empty = R"("wolves":[])";
  text.replace(text.find(empty), empty.size(), R"("wolves":[{"id":1,"x":99999,"y":5}])");
  try {
    Simulation::restore(text);
    ADD_FAILURE() << "a wolf at (99999, 5) was accepted";
  } catch (const GameError& e) {
    EXPECT_NE(std::string(e.what()).find("wolves.wolves[0].x"), std::string::npos) << e.what();
  }
}

TEST(ThreatsSession, TheFlagCommandsRefuseAndAskForASave) {
  const auto sim = Simulation::newGame({.seed = 12345, .width = 64, .height = 64});
  sim->outbox().drain();
  const Tile home = sim->homePoint();
  EXPECT_NE(run(*sim, "setHome", R"({"x":)" + std::to_string(home.x + 1) + R"(,"y":)" + std::to_string(home.y) + "}")
                .find(R"("ok":true)"),
            std::string::npos);
  EXPECT_EQ(sim->homePoint().x, home.x + 1);
  const std::vector<OutboxEvent> events = sim->outbox().drain();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, "saveRequested");
  EXPECT_THROW(run(*sim, "setHome", R"({"x":-1,"y":3})"), CommandError);
  EXPECT_NE(run(*sim, "spawnWolf", R"({"x":200,"y":3})").find(R"("ok":false)"), std::string::npos);
  EXPECT_TRUE(sim->pack().wolves().empty());
}

// The fight reads the colonist's real weapon: a colonist handed a spear in place of its staff strikes
// with the spear, and each hit wears the spear held, never below 0.
TEST(ThreatsSession, AColonistFightsWithTheWeaponItHoldsAndWearsIt) {
  auto sim = Simulation::newGame({.seed = 12345, .width = 64, .height = 64});
  const double id = sim->colonists().front().id;
  Item* staff = sim->weapons().equippedFor(id);
  ASSERT_NE(staff, nullptr);
  staff->location = ItemLocation::ground(sim->homePoint());
  Item* spear = sim->weapons().spawn("spear", Quality::Sturdy, std::nullopt, 0, std::nullopt, ItemLocation::equipped(id));
  ASSERT_NE(spear, nullptr);
  const double full = spear->durability;
  const Tile at = sim->colonists().front().tile();
  ASSERT_NE(run(*sim, "spawnWolf", "{\"x\":" + std::to_string(at.x) + ",\"y\":" + std::to_string(at.y) + "}").find("\"ok\":true"),
            std::string::npos);
  std::vector<std::string> weapons;
  double hits = 0;
  for (int step = 0; step < 30 * 60 && hits == 0; ++step) {
    sim->update(sim->clock().timestep());
    for (const OutboxEvent& e : sim->outbox().drain()) {
      if (e.type != "attack") continue;
      double colonist = -1;
      for (const OutboxField& f : e.fields) {
        if (f.name == "colonistId") colonist = std::get<double>(f.value);
      }
      if (colonist != id) continue;
      for (const OutboxField& f : e.fields) {
        if (f.name == "weapon") weapons.push_back(std::get<std::string>(f.value));
        if (f.name == "hit" && std::get<bool>(f.value)) hits += 1;
      }
    }
  }
  ASSERT_FALSE(weapons.empty());
  for (const std::string& w : weapons) EXPECT_EQ(w, "spear");
  ASSERT_GT(hits, 0);
  const Item* held = sim->weapons().byId(spear->id);
  ASSERT_NE(held, nullptr);
  EXPECT_LT(held->durability, full);
  EXPECT_GE(held->durability, 0);
}

}  // namespace
}  // namespace kelmarn
