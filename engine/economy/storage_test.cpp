/*
 * Checks storage zones and ground piles through their public calls, on small TestColony worlds. A
 * scenario paints stockpile tiles, fills stores or sets filters, then reads back the zones, the
 * changed ids and the amounts. Zone ids are handed out from 1 in painting order, so the literal
 * ids depend on the order of the paintZone calls, while zones() is read by position, which shifts
 * when a zone goes. Saving is checked by writing, restoring and writing again, then comparing the
 * two texts.
 */
#include "engine/economy/storage.h"

#include <gtest/gtest.h>

#include "engine/core/errors.h"
#include "engine/core/json_writer.h"
#include "engine/economy/test_colony.h"

namespace kelmarn {
namespace {

using testing::TestColony;

// The lowest corner is (x, y), so two crates on one row touch when their x differs by 2. One crate
// adds 4 × 25 = 100 units of capacity.
std::vector<Tile> crate(std::int32_t x, std::int32_t y) { return {{x, y}, {x + 1, y}, {x, y + 1}, {x + 1, y + 1}}; }

TEST(Storage, StartingZoneIsTheFirstFlatSiteWithAWayOut) {
  TestColony colony(12, 12);
  colony.storage->placeStartingZone();
  ASSERT_EQ(colony.storage->zones().size(), 1u);
  // The search starts from the centre of the 12 × 12 world, (6, 6), and open flat ground lets it
  // stop there.
  EXPECT_EQ(colony.storage->depositTile(), (Tile{6, 6}));
  EXPECT_EQ(colony.storage->capacity(), 100);

  TestColony walled(6, 6);
  for (std::int32_t y = 0; y < 6; ++y) {
    for (std::int32_t x = 0; x < 6; ++x) {
      // Walls wherever x + y is even make a chequerboard: any 2 × 2 square holds two of them, so
      // no site can qualify and the search must throw.
      if ((x + y) % 2 == 0) walled.wall(x, y);
    }
  }
  try {
    walled.storage->placeStartingZone();
    ADD_FAILURE();
  } catch (const GameError& e) {
    EXPECT_STREQ(e.what(), "createStockpile: no walkable 2×2 site found near center");
  }
}

TEST(Storage, PaintingMergesTouchingZonesAtOneHeightOnly) {
  TestColony colony;
  colony.storage->paintZone(crate(2, 2));
  colony.storage->paintZone(crate(6, 2));
  // The stone goes into zone 2, which the merge removes, so finding it in the remaining zone shows
  // that goods move over.
  colony.storage->zones()[1]->store.addMaterial(Good::Stone, 10);
  colony.storage->setZoneFilter(1, "berries", false);
  colony.storage->setZoneFilter(2, "fish", false);
  // A crate between them joins both; the larger (tie: lower id) keeps its id and takes the goods.
  const std::vector<double> changed = colony.storage->paintZone(crate(4, 2));
  ASSERT_EQ(colony.storage->zones().size(), 1u);
  EXPECT_EQ(changed, std::vector<double>{1});
  const StorageZone& zone = *colony.storage->zones().front();
  EXPECT_EQ(zone.tiles.size(), 12u);
  EXPECT_EQ(zone.store.material(Good::Stone), 10);
  EXPECT_FALSE(zone.filter.has_value());  // each good accepted by one of them

  TestColony cliff;
  cliff.storage->paintZone(crate(2, 2));
  // Raised before painting, so the new crate touches the zone but lies at another height and has
  // to become a zone of its own.
  for (const Tile& t : crate(4, 2)) cliff.world->setHeight(t.x, t.y, 14);
  cliff.storage->paintZone(crate(4, 2));
  EXPECT_EQ(cliff.storage->zones().size(), 2u);
  EXPECT_TRUE(cliff.storage->paintZone(crate(4, 2)).empty());  // already zone tiles
}

// A crate across a step in the ground paints as two groups; the first here joins the zones on both sides,
// and the second must not read the zone that joining removed.
TEST(Storage, ACrateAcrossAStepJoinsZonesAndStartsAnother) {
  TestColony colony;
  colony.storage->paintZone(crate(2, 2));
  colony.storage->paintZone(crate(6, 2));
  // Rows y = 2 and y = 3 of the next crate now differ in height. Row 2 bridges zones 1 and 2 into
  // 4 + 4 + 2 = 10 tiles under id 1; row 3 has no neighbour at its height and starts a zone of 2
  // tiles with the next id, 3.
  colony.world->setHeight(4, 3, 14);
  colony.world->setHeight(5, 3, 14);
  const std::vector<double> changed = colony.storage->paintZone(crate(4, 2));
  ASSERT_EQ(colony.storage->zones().size(), 2u);
  EXPECT_EQ(changed, (std::vector<double>{1, 3}));
  EXPECT_EQ(colony.storage->zones()[0]->tiles.size(), 10u);
  EXPECT_EQ(colony.storage->zones()[1]->tiles.size(), 2u);
}

TEST(Storage, RemovingASectionRefusesOverCapacityAndRefundsTimber) {
  TestColony colony;
  colony.storage->paintZone(crate(2, 2));
  colony.storage->paintZone(crate(10, 2));
  // A single unit is enough for a refusal: without its section this zone has no capacity, and the
  // free room in the other zone does not count.
  colony.storage->zones()[0]->store.addMaterial(Good::Wood, 1);
  const RemoveTilesResult refused = colony.storage->removeSection(2, 2);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.reason, "over-capacity");
  EXPECT_EQ(colony.storage->zones().size(), 2u);
  colony.storage->zones()[0]->store.takeMaterial(Good::Wood, 1);
  EXPECT_TRUE(colony.storage->removeSection(2, 2).ok);
  ASSERT_EQ(colony.storage->zones().size(), 1u);
  // Index 0 now means the crate at (10, 2), because the first zone is gone; the refund lands in
  // the zone that is left.
  EXPECT_EQ(colony.storage->zones()[0]->store.material(Good::Timber), 8);

  // A middle crate out of three leaves two fragments: the first keeps the goods (at most its 100 units),
  // the other starts empty.
  TestColony split;
  split.storage->paintZone(crate(2, 2));
  split.storage->paintZone(crate(4, 2));
  split.storage->paintZone(crate(6, 2));
  // The three crates form one zone of 300 units. The stone exactly fits the four tiles of one
  // fragment, so the removal is not refused.
  split.storage->zones()[0]->store.addMaterial(Good::Stone, 100);
  EXPECT_TRUE(split.storage->removeSection(4, 2).ok);
  ASSERT_EQ(split.storage->zones().size(), 2u);
  // The kept fragment is full, so the refund goes to the new one.
  EXPECT_EQ(split.storage->zones()[0]->store.material(Good::Stone), 100);
  EXPECT_EQ(split.storage->zones()[0]->store.material(Good::Timber), 0);
  EXPECT_EQ(split.storage->zones()[1]->store.material(Good::Timber), 8);
}

TEST(Storage, ScrapFilterTurnsGoodsOffAndTheyShowAsMisplaced) {
  TestColony colony;
  colony.storage->paintZone(crate(2, 2));
  // Stored before the filter changes: a filter does not throw goods out, it makes those it no
  // longer accepts count as misplaced.
  colony.storage->zones()[0]->store.addMaterial(Good::Wood, 3);
  colony.storage->zones()[0]->store.addFood(Good::Berries, 2);
  EXPECT_TRUE(colony.storage->setZoneFilter(1, "scrap", true));
  const ZoneFilter f = *colony.storage->zoneFilter(1);
  for (std::size_t i = 0; i < kGoodCount; ++i) EXPECT_FALSE(f[i]);
  EXPECT_FALSE(f[kWeaponsSlot]);
  const std::vector<MisplacedGoods> misplaced = colony.storage->misplacedGoods();
  ASSERT_EQ(misplaced.size(), 2u);
  EXPECT_EQ(misplaced[0].type, Good::Berries);  // canonical order: foods first
  EXPECT_EQ(misplaced[1].amount, 3);
  // Turning scrap off brings back the default filter, not one that refuses everything, so the zone
  // holds null again.
  EXPECT_TRUE(colony.storage->setZoneFilter(1, "scrap", false));
  EXPECT_FALSE(colony.storage->zones()[0]->filter.has_value());
  EXPECT_FALSE(colony.storage->setZoneFilter(9, "wood", true));
  EXPECT_FALSE(colony.storage->setZoneFilter(1, "gold", true));
}

TEST(Storage, WithEveryZoneDeletedFirstZoneOperationsDoNothing) {
  TestColony colony;
  colony.storage->paintZone(crate(2, 2));
  // Adding 0 leaves the store empty, so the removal below passes the capacity check.
  colony.storage->zones()[0]->store.addFood(Good::Fish, 0);
  // Credited to the zone while there is one. Its 5 must outlive the zone, and the 2 credited later
  // have no zone to go to, which makes 7.
  colony.storage->creditGathered(5);
  EXPECT_TRUE(colony.storage->removeSection(2, 2).ok);
  EXPECT_TRUE(colony.storage->zones().empty());
  EXPECT_EQ(colony.storage->addGood(Good::Wood, 4), 0);
  EXPECT_EQ(colony.storage->depositTile(), std::nullopt);
  colony.storage->creditGathered(2);
  EXPECT_EQ(colony.storage->gathered(), 7);  // the deleted zone's and the zone-less credit kept
  EXPECT_EQ(colony.storage->nearestAcceptingZone(Tile{1, 1}, Good::Wood), nullptr);
}

TEST(Storage, SnappingAlignsToATouchedZonesGrid) {
  TestColony colony;
  colony.storage->paintZone(crate(4, 4));
  struct Case {
    Tile anchor;
    Tile snapped;
  };
  // The zone covers x and y from 4 to 5. An anchor at (6, 5) touches its right side and slides up
  // to row 4; (15, 15) touches nothing and stays; (4, 4) and (5, 5) overlap the zone and move to
  // the free place on its left or right.
  for (const Case& c : {Case{{6, 5}, {6, 4}}, Case{{15, 15}, {15, 15}}, Case{{4, 4}, {2, 4}}, Case{{5, 5}, {6, 4}}}) {
    EXPECT_EQ(colony.storage->snapStockpileAnchor(c.anchor.x, c.anchor.y, 2), c.snapped)
        << c.anchor.x << "," << c.anchor.y;
  }
}

TEST(Storage, SavedZonesRoundTripAndBadRecordsAreRefused) {
  TestColony colony;
  colony.storage->paintZone(crate(2, 2));
  colony.storage->paintZone(crate(8, 8));
  // Gives the saved text a zone with a filter of its own beside one with the default, so both
  // forms go through the round trip.
  colony.storage->setZoneFilter(2, "wood", false);
  colony.storage->zones()[1]->store.addFood(Good::Grain, 4);
  JsonWriter w;
  colony.storage->dump(w);
  const std::string text = w.take();
  TestColony back;
  back.storage->restore(parseJson(text));
  JsonWriter again;
  back.storage->dump(again);
  EXPECT_EQ(again.text(), text);
  EXPECT_EQ(back.storage->sectionsPlaced(), 2);

  // Tiles without sections get one new section per zone; the counters rise above what is in use.
  TestColony old;
  old.storage->restore(parseJson(R"({"zones":[{"id":4,"tiles":[{"x":1,"y":1},{"x":2,"y":1,"section":3}],"store":{"wood":2.5}}]})"));
  // Section 3 is the highest in use, so the tile without one gets 4. That makes two sections, and
  // the 2.5 wood is floored to 2.
  EXPECT_EQ(old.storage->zones()[0]->tiles[0].section, 4);
  EXPECT_EQ(old.storage->zones()[0]->store.material(Good::Wood), 2);
  EXPECT_EQ(old.storage->sectionsPlaced(), 2);

  struct Case {
    const char* record;
    const char* message;
  };
  for (const Case& c : {
           Case{R"({"zones":[{"id":1,"tiles":[{"x":99,"y":1}]}]})", "Invalid save: resources.zones[0].tiles[0].x must be"},
           Case{R"({"zones":[{"id":1,"tiles":[{"x":1,"y":1}]},{"id":2,"tiles":[{"x":1,"y":1}]}]})",
                "Invalid save: resources.zones[1].tiles[0] must belong to one zone only"},
           Case{R"({"zones":[{"id":1,"tiles":[]},{"id":1,"tiles":[]}]})", "Invalid save: resources.zones[1].id must be unique"},
           Case{R"({"zones":{}})", "Invalid save: resources.zones must be a list"},
       }) {
    TestColony bad;
    try {
      bad.storage->restore(parseJson(c.record));
      ADD_FAILURE() << c.record;
    } catch (const GameError& e) {
      // Searching backwards from position 0 can match only at the start, so this compares a prefix
      // and an expected message may stop before the detail at its end.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

TEST(GroundPiles, DropTakeAndRestore) {
  TestColony colony;
  colony.wall(5, 5);
  GroundPiles& piles = *colony.piles;
  // Half a unit floors to 0, and a pile of 0 is not made.
  EXPECT_EQ(piles.dropPile(3, 3, Good::Wood, 0.5), nullptr);
  // The id is kept, not the pointer: piles live in a vector, and a later drop may move them. The
  // 4.7 floors to 4, and 2 more make the 6 checked below.
  const double id = piles.dropPile(3, 3, Good::Wood, 4.7)->id;
  piles.dropPile(3, 3, Good::Wood, 2);
  EXPECT_EQ(piles.piles().size(), 1u);
  EXPECT_EQ(piles.pileById(id)->qty, 6);
  const GroundPile* moved = piles.dropPile(5, 5, Good::Stone, 1);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ((Tile{moved->x, moved->y}), (Tile{6, 5}));  // the wall's first access tile
  // Asking for 10 gives the 6 there are, and the emptied pile disappears with its id.
  EXPECT_EQ(piles.takeFromPile(id, 10), 6);
  EXPECT_EQ(piles.pileById(id), nullptr);
  JsonWriter w;
  piles.dump(w);
  GroundPiles back(*colony.world);
  back.restore(parseJson(w.text()));
  JsonWriter again;
  back.dump(again);
  EXPECT_EQ(again.text(), w.text());
  // Berries are a food, and a pile holds a material, so the record is refused.
  EXPECT_THROW(back.restore(parseJson(R"({"piles":[{"id":1,"x":1,"y":1,"material":"berries","qty":2}]})")), GameError);
}

}  // namespace
}  // namespace kelmarn
