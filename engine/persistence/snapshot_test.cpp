#include "engine/persistence/snapshot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/errors.h"
#include "engine/core/json_writer.h"
#include "engine/session/simulation.h"

namespace kelmarn {
namespace {

std::unique_ptr<Simulation> smallGame(double seed = 12345) {
  return Simulation::newGame({.seed = seed, .width = 40, .height = 36});
}

// The save text with one top-level member replaced (or removed when the replacement is empty).
std::string withMember(const std::string& save, std::string_view key, std::string_view replacement) {
  const JsonValue parsed = parseJson(save);
  JsonWriter writer;
  writer.beginObject();
  for (const auto& [name, value] : parsed.members()) {
    if (name == key) {
      if (replacement.empty()) continue;
      writer.key(name).raw(replacement);
    } else {
      writer.key(name);
      writeJsonValue(writer, value);
    }
  }
  writer.endObject();
  return writer.take();
}

std::string refusal(const std::string& text) {
  try {
    Simulation::restore(text);
  } catch (const GameError& e) {
    return e.what();
  }
  return "(loaded)";
}

TEST(Snapshot, KeysAreWrittenInTheirOrderWithDefaultsForComponentsStillToCome) {
  const std::string save = smallGame()->serialize();
  const JsonValue parsed = parseJson(save);
  ASSERT_EQ(parsed.members().size(), kSnapshotKeys.size());
  for (std::size_t i = 0; i < kSnapshotKeys.size(); ++i) EXPECT_EQ(parsed.members()[i].first, kSnapshotKeys[i].name);
  EXPECT_EQ(parsed.find("version")->number(), 46);
  EXPECT_NE(save.find(R"("clock":{"elapsed":60,"tickCount":1800,"dayDuration":300,"timestep":0.03333333333333333})"),
            std::string::npos);
  // The home flag stands where a new game placed it.
  EXPECT_NE(save.find(R"("wolves":{"nextId":1,"lastRollDay":0,"pendingSpawn":null,"wolves":[]})"), std::string::npos);
  EXPECT_NE(save.find(R"("crown":{"lastSpawnedYear":0,"silenceAnnounced":false,"lastChecked":0},"racks":{"nextId":1,"racks":[]},"homeFlag":{"x":)"),
            std::string::npos);
  EXPECT_NE(save.find(R"("rallyRemaining":0},"wear":{"tiles":[]}})"), std::string::npos);
}

TEST(Snapshot, SerializeRestoreSerializeIsByteIdentical) {
  const auto game = smallGame();
  game->update(0.25);
  game->runCommand("season", parseJson(R"({"season":"fall","dayInSeason":12})"));
  game->random().next();
  const std::string first = game->serialize();
  const auto restored = Simulation::restore(first);
  EXPECT_EQ(restored->serialize(), first);
  EXPECT_EQ(restored->day(), game->day());
  EXPECT_EQ(restored->seed(), 12345);
}

TEST(Snapshot, RestoringKeepsTheGeneratorsPosition) {
  const auto game = smallGame(99);
  for (int i = 0; i < 17; ++i) game->random().next();
  const auto restored = Simulation::restore(game->serialize());
  for (int i = 0; i < 5; ++i) EXPECT_EQ(restored->random().next(), game->random().next()) << i;
}

TEST(Snapshot, RestoringClearsGroundCoverUnderStructures) {
  const auto game = smallGame();
  World& world = game->world();
  // A grass tile with a floor laid over it: only a spoilt or older save holds both.
  std::optional<Tile> grassy;
  for (std::int32_t y = 0; y < world.height() && !grassy; ++y) {
    for (std::int32_t x = 0; x < world.width() && !grassy; ++x) {
      const ContentRecord* c = world.getContents(x, y);
      if (c != nullptr && c->type == ContentKind::Grass) grassy = Tile{x, y};
    }
  }
  ASSERT_TRUE(grassy) << "the test world needs a grass tile";
  world.fillStructure(world.indexOf(grassy->x, grassy->y), StructureKind::Floor);
  ASSERT_NE(world.getContents(grassy->x, grassy->y), nullptr);
  const auto restored = Simulation::restore(game->serialize());
  EXPECT_EQ(restored->world().getContents(grassy->x, grassy->y), nullptr);
  EXPECT_EQ(restored->world().getStructure(grassy->x, grassy->y), StructureKind::Floor);
}

TEST(Snapshot, MigrationTable) {
  struct Case {
    const char* save;
    const char* outcome;  // "46" when it migrates, else the error text
  };
  const Case cases[] = {
      {"[]", "Not a valid save snapshot (no version)"},
      {"null", "Not a valid save snapshot (no version)"},
      {R"({"clock":{}})", "Not a valid save snapshot (no version)"},
      {R"({"version":"46"})", "Not a valid save snapshot (no version)"},
      {R"({"version":47})", "Save is from a newer version (47 > 46); this build can't load it"},
      {R"({"version":46.5})", "Save is from a newer version (46.5 > 46); this build can't load it"},
      {R"({"version":28})", "Save version 28 is older than the compat floor 29; can't migrate"},
      {R"({"version":-1e300})", "Save version -1e+300 is older than the compat floor 29; can't migrate"},
      {R"({"version":29,"a":1})", "46"},
      {R"({"version":45,"version":31})", "46"},
      {R"({"version":46,"a":1})", "46"},
  };
  for (const Case& c : cases) {
    std::string outcome;
    try {
      const JsonValue migrated = migrateSnapshot(parseJson(c.save));
      outcome = formatJsNumber(migrated.find("version")->number());
      if (migrated.find("a") != nullptr) {
        EXPECT_EQ(migrated.find("a")->number(), 1) << c.save;
      }
    } catch (const GameError& e) {
      outcome = e.what();
    }
    EXPECT_EQ(outcome, c.outcome) << c.save;
  }
}

TEST(Snapshot, OlderSaveLoadsWithDefaultsAndIsWrittenAsCurrent) {
  const std::string current = smallGame()->serialize();
  std::string older = withMember(current, "version", "31");
  for (const char* key : {"farming", "fires", "wolves", "crown", "homeFlag", "wear", "health"}) {
    older = withMember(older, key, "");
  }
  // An older save keeps its health record under "hunger".
  const std::string withHunger = older.substr(0, older.size() - 1) + R"(,"hunger":{"gameOver":false,"daysSurvived":3}})";
  const auto restored = Simulation::restore(withHunger);
  // The health component reads the older key and writes its record under "health".
  // A save without the Crown's record takes it from the day: today, day 1, counts as examined.
  EXPECT_EQ(restored->serialize(),
            withMember(withMember(current, "health", R"({"gameOver":false,"daysSurvived":3,"lastDeathCause":null})"),
                       "crown", R"({"lastSpawnedYear":0,"silenceAnnounced":false,"lastChecked":1})"));
  const SnapshotRecords records = readSnapshotText(withHunger);
  EXPECT_EQ(records.record("health").find("daysSurvived")->number(), 3);
  EXPECT_TRUE(records.record("fires").find("fires")->isArray());
}

TEST(Snapshot, SpoiltSavesAreRefusedWithTheirReason) {
  const std::string good = smallGame()->serialize();
  struct Case {
    std::string save;
    const char* message;
  };
  const Case cases[] = {
      {good.substr(0, good.size() / 2), "Malformed JSON"},
      {"", "Malformed JSON"},
      {withMember(good, "clock", ""), "Invalid save: clock is missing"},
      {withMember(good, "world", ""), "Invalid save: world is missing"},
      {withMember(good, "rng", ""), "Invalid save: rng is missing"},
      {withMember(good, "queue", ""), "Invalid save: queue is missing"},
      {withMember(good, "clock", "[]"), "Invalid save: clock must be an object"},
      {withMember(good, "clock", R"({"tickCount":1})"), "Invalid save: clock.elapsed must be a number"},
      {withMember(good, "clock", R"({"elapsed":"60"})"), "Invalid save: clock.elapsed must be a number"},
      {withMember(good, "clock", R"({"elapsed":1e300})"), "Invalid save: clock.elapsed must be a number"},
      {withMember(good, "clock", R"({"elapsed":60,"tickCount":1.5})"), "Invalid save: clock.tickCount must be a whole number"},
      {withMember(good, "clock", R"({"elapsed":60,"tickCount":-1})"), "Invalid save: clock.tickCount must be a whole number"},
      {withMember(good, "clock", R"({"elapsed":60,"timestep":0})"), "Invalid save: clock.timestep must be a number"},
      {withMember(good, "clock", R"({"elapsed":60,"dayDuration":-300})"), "Invalid save: clock.dayDuration must be a number"},
      // Without a tick count the clock counts 10^18 steps, more than the next save could hold.
      {withMember(good, "clock", R"({"elapsed":1e12,"timestep":1e-6})"), "Invalid save: clock.elapsed must be at most"},
      {withMember(good, "rng", "2147483648"), "Invalid save: rng must be a whole number"},
      {withMember(good, "rng", "0.5"), "Invalid save: rng must be a whole number"},
      {withMember(good, "rng", "null"), "Invalid save: rng must be a whole number"},
      {withMember(good, "colonists", "{}"), "Invalid save: colonists must be a list"},
      {withMember(good, "colonistIdCounter", "0"), "Invalid save: colonistIdCounter must be a whole number"},
      {withMember(good, "resources", "7"), "Invalid save: resources must be an object"},
      {withMember(good, "resources", R"({"peak":-1})"), "Invalid save: resources.peak must be a number"},
      {withMember(good, "health", "[]"), "Invalid save: health must be an object"},
      {withMember(good, "world", R"({"width":1e9,"height":4})"), "World dimensions must be at most 4096"},
      {withMember(good, "world", R"({"width":4,"height":4,"seed":1,"heights":[8,15]})"), "Invalid world record"},
  };
  for (const Case& c : cases) {
    const std::string message = refusal(c.save);
    EXPECT_EQ(message.rfind(c.message, 0), 0u) << "got: " << message << "\nwanted: " << c.message;
  }
}

// A save with a wolf at a colonist's side, a rally called and a newcomer walking in (32 × 32, seed 7) loads
// and writes back byte for byte: the pack, the flag, the Crown and the newcomer's target come back as saved.
TEST(Snapshot, AWolfARallyAndANewcomerComeBackAsSaved) {
  const std::string path = std::string(__FILE__).substr(0, std::string(__FILE__).rfind('/')) +
                           "/testdata/wolves-rally-newcomer-v46.json";
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << path;
  std::ostringstream text;
  text << in.rdbuf();
  const auto restored = Simulation::restore(text.str());
  EXPECT_EQ(restored->serialize(), text.str());
  ASSERT_EQ(restored->pack().wolves().size(), 1u);
  EXPECT_EQ(restored->pack().wolves().front().state, WolfState::Attacking);
  EXPECT_GT(restored->homeFlag().rallyRemaining(), 0);
  EXPECT_EQ(restored->crown().arrivals(), 1);
  EXPECT_TRUE(restored->colonists().back().arriveTarget.has_value());
}

// Saves made by earlier builds load forever. Each fixture is a real save of its build (made by
// kelmarn-sim run with the script beside it). A save from before storage zones existed holds the
// resources record {"peak":0} and no colonists: it loads with the starting stockpile every game has
// (placed as on a new game, its store restored from the old record) and still no colonists. So
// `resources` is written with that zone, `queue` with the counts and lists added since (all 0 or
// empty), `health` with its null last death cause, `torches` with an empty handled set and `homeFlag`
// with the point placed by the rule; everything else comes back byte for byte, and the save written then
// loads and writes back unchanged.
TEST(Snapshot, SavesFromEarlierBuildsStillLoad) {
  const std::string dir = std::string(__FILE__).substr(0, std::string(__FILE__).rfind('/')) + "/testdata/";
  for (const char* name : {"first-save-v46.json"}) {
    std::ifstream in(dir + name, std::ios::binary);
    ASSERT_TRUE(in.good()) << name;
    std::ostringstream text;
    text << in.rdbuf();
    const auto restored = Simulation::restore(text.str());
    const std::string written = restored->serialize();
    std::string asBefore = withMember(withMember(written, "resources", R"({"peak":0})"), "queue",
                                      R"({"jobs":[],"tasks":[],"nextJobId":1,"nextTaskId":1})");
    // Health writes its last death's cause, torches tonight's handled set, the home flag its point, and
    // building its roof blueprints and group counter.
    asBefore = withMember(withMember(withMember(asBefore, "health", R"({"gameOver":false,"daysSurvived":0})"), "torches",
                                     R"({"nextId":1,"torches":[]})"),
                          "homeFlag", "null");
    asBefore = withMember(asBefore, "building", R"({"blueprints":[]})");
    // The pack writes its pending spawn; the Crown's record is taken from the day.
    asBefore = withMember(withMember(asBefore, "wolves", R"({"nextId":1,"lastRollDay":0,"wolves":[]})"), "crown", "null");
    EXPECT_EQ(asBefore, text.str()) << name;
    const JsonValue queue = *parseJson(written).find("queue");
    EXPECT_EQ(queue.find("tasksCompleted")->number(), 0) << name;
    const JsonValue resources = *parseJson(written).find("resources");
    ASSERT_EQ(resources.find("zones")->items().size(), 1u) << name;
    EXPECT_EQ(resources.find("zones")->items()[0].find("tiles")->items().size(), 4u) << name;
    EXPECT_TRUE(restored->colonists().empty()) << name;
    EXPECT_EQ(restored->day(), 76) << name;
    EXPECT_EQ(Simulation::restore(written)->serialize(), written) << name;
  }
}

TEST(Snapshot, SectionsRefuseUnknownAndDoubledKeys) {
  SnapshotSections sections;
  EXPECT_THROW(sections.own("weather", [](JsonWriter&) {}), GameError);
  EXPECT_THROW(sections.own("version", [](JsonWriter&) {}), GameError);
  sections.own("fires", [](JsonWriter& w) { w.raw(R"({"nextId":4,"fires":[]})"); });
  EXPECT_THROW(sections.own("fires", [](JsonWriter&) {}), GameError);
  // The required clock, world and rng have no default to fall back on.
  EXPECT_THROW(sections.serialize(), GameError);
}

}  // namespace
}  // namespace kelmarn
