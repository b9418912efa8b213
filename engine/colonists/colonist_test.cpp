/*
 * Checks how colonists are created, labelled, saved and restored, on small flat worlds from
 * flatWorld. Creation is checked by replaying the same seed in a second generator, so the order of
 * the random draws is held fixed along with the values. Saving is checked by dumping a colonist,
 * restoring it and dumping it again. Hand-written records then show which bad fields fall back to
 * a default and which make the restore throw.
 */
#include "engine/colonists/colonist.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/colonists/name_lists.h"
#include "engine/core/errors.h"
#include "engine/core/json_writer.h"
#include "engine/world/grid.h"

namespace kelmarn {
namespace {

std::unique_ptr<World> flatWorld(std::int32_t width, std::int32_t height) {
  auto world = std::make_unique<World>(width, height);
  for (std::int32_t i = 0; i < width * height; ++i) world->fillColumn(i, 10, Material::PlainGrass);
  return world;
}

const ResourceStore::DecayFactor kSummer = [] { return 1.0; };

TEST(Colonist, StartingColonistsSpiralFromTheCentreAndDrawInOrder) {
  auto world = flatWorld(9, 9);
  world->setStructure(4, 4, StructureKind::Wall);  // the centre itself is taken
  ColonistIds ids;
  SeededRandom random(777);
  const std::vector<Colonist> colonists = createStartingColonists(*world, 4, ids, random, kSummer);
  // Ring 1 from its north row, west to east: (3,3), (4,3), (5,3), then the west tile of the middle row.
  const std::vector<Tile> tiles = {{3, 3}, {4, 3}, {5, 3}, {3, 4}};
  // A generator with the same seed repeats the same numbers, so the expectations below must draw
  // in the order creation does: given name, surname, cold jitter, sleep recovery, strength,
  // dexterity. One draw more or less would shift the values after it, for this colonist and the
  // next ones.
  SeededRandom replay(777);
  ASSERT_EQ(colonists.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    const Colonist& c = colonists[i];
    EXPECT_EQ(c.id, static_cast<double>(i + 1));
    EXPECT_EQ(c.tile(), tiles[i]);
    // The draw is scaled to a list index and rounded down: 0.5 gives given name 208 and surname
    // 164. The factors must match the list lengths, or the replay picks other names.
    const auto given = static_cast<std::size_t>(std::floor(replay.next() * 417));
    const auto surname = static_cast<std::size_t>(std::floor(replay.next() * 329));
    EXPECT_EQ(*c.name, std::string(kGivenNames[given]) + " " + std::string(kSurnames[surname]));
    EXPECT_EQ(c.coldJitter, randomInt(replay, -10, 10));
    // Compared exactly, without a tolerance, so the arithmetic has to be written as in creation. A
    // draw of 0.5 gives 1 here and for both attributes.
    EXPECT_EQ(c.sleepRecoveryRate, 0.85 + replay.next() * 0.3);
    EXPECT_EQ(c.attributes.strength, 0.7 + replay.next() * 0.6);
    EXPECT_EQ(c.attributes.dexterity, 0.7 + replay.next() * 0.6);
  }
  // Ids 1 to 4 are taken, so the counter stands at the next id to hand out.
  EXPECT_EQ(ids.counter(), 5);
  SeededRandom again(777);
  ColonistIds ids2;
  const std::vector<Colonist> same = createStartingColonists(*world, 4, ids2, again, kSummer);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(same[i].name, colonists[i].name);
}

TEST(Colonist, WithoutAGeneratorAndLabels) {
  // With a null generator nothing is drawn: the colonist gets no jitter and factors of 1, and the
  // label falls back to the id.
  const Colonist c = createColonist(2, 3, 5, nullptr, kSummer);
  EXPECT_EQ(colonistLabel(c), "Colonist 5");
  EXPECT_EQ(c.coldJitter, 0);
  EXPECT_EQ(c.sleepRecoveryRate, 1);
  EXPECT_EQ(c.attributes.strength, 1);
  EXPECT_EQ(c.attributes.dexterity, 1);
}

TEST(Colonist, TiersAndAttributeCap) {
  struct Case {
    double points;
    Tier tier;
    double speed;
  };
  // The cases sit on the borders: 999 points are still Beginner and 1000 are Novice, while 8000
  // points earn no more speed than 3000.
  for (const Case& c : {Case{0, Tier::Beginner, 1}, Case{999, Tier::Beginner, 1}, Case{1000, Tier::Novice, 1 / 0.85},
                        Case{2000, Tier::Skilled, 1 / 0.7}, Case{3000, Tier::Master, 1 / 0.55},
                        Case{8000, Tier::Master, 1 / 0.55}}) {
    EXPECT_EQ(tierOf(c.points), c.tier) << c.points;
    EXPECT_EQ(tierSpeed(tierOf(c.points)), c.speed) << c.points;
  }
  EXPECT_EQ(tierTitle(Tier::Novice), "Novice");
  double strength = 1.999;
  gainAttribute(strength);
  // The gain from 1.999 is cut at exactly 2, and a further gain leaves it there.
  EXPECT_EQ(strength, 2);
  gainAttribute(strength);
  EXPECT_EQ(strength, 2);
}

std::string dumped(const Colonist& c) {
  JsonWriter w;
  dumpColonist(w, c);
  return w.take();
}

TEST(Colonist, SavedRecordRoundTripsAndOlderRecordsTakeDefaults) {
  auto world = flatWorld(10, 10);
  SeededRandom random(3);
  Colonist c = createColonist(4.5, 6, 3, &random, kSummer);
  // Optional and nested fields are filled in, so that losing one on the way would change the
  // dumped text.
  c.jobId = 12;
  c.jobPhase = JobPhase::Travel;
  c.path = std::vector<Tile>{{4, 6}, {5, 6}};
  c.pathIndex = 1;
  c.state = ActivityState::Moving;
  c.skills[5] = 999;
  c.workPriorities[4] = 0;
  c.errand = Errand{"haul", 2, 2, {{"zoneId", JsonValue::makeNumber(1)}}};
  loadIntoCarry(c.carry, Good::Berries, 3);
  c.carry.addMaterial(Good::Wood, 2);
  const std::string text = dumped(c);
  const Colonist back = restoreColonist(parseJson(text), "colonists[0]", *world, kSummer);
  // Comparing the texts covers each field that dumpColonist writes; a field it left out would go
  // unnoticed here.
  EXPECT_EQ(dumped(back), text);
  EXPECT_EQ(back.carry.weight(), 9);

  const Colonist old = restoreColonist(
      parseJson(R"({"id":7,"x":1,"y":2,"state":"dancing","workPriorities":{"mining":7,"farming":0,"hauling":"1",)"
                R"("building":2.5,"smithing":3},"loadout":"axe","stance":"hide","duty":"nap","nightShift":"yes",)"
                R"("attributes":{"dexterity":"high","strength":1.5},"path":[{"x":1,"y":2},{"x":99,"y":2}],)"
                R"("errand":{"kind":"haul","tx":-1,"ty":0},"carry":{"wood":3.9,"stone":-1}})"),
      "colonists[0]", *world, kSummer);
  EXPECT_EQ(old.state, ActivityState::Idle);
  // Mining 7, hauling "1" and building 2.5 come out as 2, while farming 0 and smithing 3 are kept
  // as saved.
  EXPECT_EQ(old.workPriorities[*workTypeIndex("mining")], 2);
  EXPECT_EQ(old.workPriorities[*workTypeIndex("farming")], 0);
  EXPECT_EQ(old.workPriorities[kHaulingWork], 2);
  EXPECT_EQ(old.workPriorities[*workTypeIndex("building")], 2);
  EXPECT_EQ(old.workPriorities[*workTypeIndex("smithing")], 3);
  EXPECT_EQ(std::tie(old.loadout, old.stance, old.duty), std::make_tuple("auto", "fight", "work"));
  EXPECT_FALSE(old.nightShift);
  EXPECT_EQ(old.attributes.dexterity, 1);
  EXPECT_EQ(old.attributes.strength, 1.5);
  // One step at x 99 lies outside the 10 by 10 world, and the whole path is dropped, not just that
  // step. The errand goes the same way for its tx of -1.
  EXPECT_FALSE(old.path.has_value());
  EXPECT_FALSE(old.errand.has_value());
  // Amounts are cut to whole units, 3.9 to 3, and a negative one becomes 0.
  EXPECT_EQ(old.carry.material(Good::Wood), 3);
  EXPECT_EQ(old.carry.material(Good::Stone), 0);
  EXPECT_EQ(old.restQuality, 0.6);
  EXPECT_EQ(old.speed, 10);
  EXPECT_EQ(old.name, std::nullopt);

  // A saved name is held to what rename allows: trimmed and cut, or cleared when nothing is left.
  for (const auto& [saved, name] : {std::pair<const char*, std::optional<std::string>>{"  Ada  ", "Ada"},
                                    {"   ", std::nullopt},
                                    {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrstuvwx"}}) {
    const Colonist named = restoreColonist(
        parseJson(std::string(R"({"id":7,"x":1,"y":2,"name":")") + saved + R"("})"), "colonists[0]", *world, kSummer);
    EXPECT_EQ(named.name, name) << saved;
  }
}

TEST(Colonist, UnplaceableRecordsAreRefusedWithClearMessages) {
  auto world = flatWorld(10, 10);
  struct Case {
    const char* record;
    const char* message;
  };
  // The limits in the messages come from the world's size: with 10 rows the last valid y is 9, so
  // 10 is refused.
  for (const Case& c : {
           Case{R"({"id":1,"x":"abc","y":2})", "Invalid save: colonists[2].x must be a number from 0 to 9"},
           Case{R"({"id":1,"x":3,"y":10})", "Invalid save: colonists[2].y must be a number from 0 to 9"},
           Case{R"({"id":1.5,"x":3,"y":1})", "Invalid save: colonists[2].id must be a whole number"},
           Case{R"([1,2])", "Invalid save: colonists[2] must be an object"},
       }) {
    try {
      restoreColonist(parseJson(c.record), "colonists[2]", *world, kSummer);
      // Reached only when the restore did not throw.
      ADD_FAILURE() << c.record;
    } catch (const GameError& e) {
      // rfind with position 0 matches at the start only, so the message may go on after the
      // expected text.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

}  // namespace
}  // namespace kelmarn
