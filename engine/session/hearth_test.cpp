// Staying alive inside the Simulation: the commands, deaths reaching the page, beds under sleepers, the saved
// records, and a save taken at night that continues exactly as the game it came from.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/errors.h"
#include "engine/core/json_writer.h"
#include "engine/navigation/world_surface.h"
#include "engine/persistence/snapshot.h"
#include "engine/session/colony_reads.h"
#include "engine/session/hearth_reads.h"
#include "engine/session/simulation.h"

namespace kelmarn {
namespace {

// The seed is fixed, so every test starts from the same map and the same four colonists, whose ids
// are 1 to 4.
std::unique_ptr<Simulation> smallColony() { return Simulation::newGame({.seed = 12345, .width = 64, .height = 64}); }

// The arguments are the text of a whole JSON object, braces included.
std::string run(Simulation& sim, std::string_view name, const std::string& args) {
  return sim.runCommand(name, parseJson(args));
}

// An unknown key gives a word rather than a failure, so a comparison with it fails and shows
// "missing" in its output.
std::string field(const Simulation& sim, const std::string& key) {
  for (const auto& [k, v] : sim.summaryFields()) {
    if (k == key) return v;
  }
  return "missing";
}

// A walkable, unreserved tile at a Chebyshev distance from the home point.
Tile freeTileNearHome(Simulation& sim, std::int32_t r) {
  // Goes row by row over the square around home and accepts only its border. For r = 5 that is the
  // edge of an 11 by 11 square, and the first tile that fits from the top left wins.
  const Tile home = sim.homePoint();
  for (std::int32_t y = home.y - r; y <= home.y + r; ++y) {
    for (std::int32_t x = home.x - r; x <= home.x + r; ++x) {
      if (std::max(std::abs(x - home.x), std::abs(y - home.y)) == r && isWalkable(sim.world(), x, y) &&
          !sim.storage().isStockpileTile(x, y)) {
        return {x, y};
      }
    }
  }
  ADD_FAILURE() << "no free tile " << r << " from home";
  return home;
}

// A corner for a bed facing north whose centre (one across, two along) is walkable.
Tile bedSpotNearHome(Simulation& sim, std::int32_t r) {
  const Tile home = sim.homePoint();
  for (std::int32_t y = home.y - r; y <= home.y + r; ++y) {
    for (std::int32_t x = home.x - r; x <= home.x + r; ++x) {
      // The distance is measured at the corner but the ground is tested at the centre. With home
      // at (32, 32) and r = 8, the corner (24, 24) is tested at (25, 26).
      if (std::max(std::abs(x - home.x), std::abs(y - home.y)) == r && isWalkable(sim.world(), x + 1, y + 2) &&
          !sim.storage().isStockpileTile(x + 1, y + 2)) {
        return {x, y};
      }
    }
  }
  ADD_FAILURE() << "no bed spot " << r << " from home";
  return home;
}

// Gives the two members without braces, so a caller can add more of them, such as a face or fuel,
// before closing the object.
std::string at(Tile t) { return R"("x":)" + std::to_string(t.x) + R"(,"y":)" + std::to_string(t.y); }

void advance(Simulation& sim, double seconds) {
  // Steps until the sum reaches the time asked for. When that is not a whole number of steps, the
  // last one runs slightly past it.
  for (double t = 0; t < seconds; t += sim.clock().timestep()) sim.update(sim.clock().timestep());
}

TEST(Hearth, CommandsAnswerRefusalsAsResultsAndCheckTheirArguments) {
  const auto sim = smallColony();
  const Tile spot = freeTileNearHome(*sim, 5);
  EXPECT_EQ(run(*sim, "placeCampfire", "{" + at(spot) + "}"), R"({"message":"campfire placed","fireId":1,"fuel":24,"ok":true})");
  // The fire from the line above now stands on this tile, so the same call is refused, and so is a
  // fireplace there.
  EXPECT_EQ(run(*sim, "placeCampfire", "{" + at(spot) + "}"), R"({"message":"no campfire fits there","ok":false})");
  EXPECT_EQ(run(*sim, "placeFireplace", "{" + at(spot) + "}"), R"({"message":"no fireplace fits there","ok":false})");
  EXPECT_EQ(run(*sim, "setKeepStocked", R"({"kind":"fire","id":9,"on":false})"), R"({"message":"no such fire","ok":false})");
  EXPECT_EQ(run(*sim, "setKeepStocked", R"({"kind":"fire","id":1,"on":false})"), R"({"message":"not kept stocked","ok":true})");
  EXPECT_FALSE(sim->fires().fires()[0].keepStocked);
  EXPECT_EQ(run(*sim, "equipTorch", R"({"colonistId":1})"),
            R"({"message":"a torch needs 1 wood and 1 timber in storage","ok":false})");
  // Grants exactly the price of one torch, so finding no wood left afterwards shows that it was
  // paid from storage.
  run(*sim, "grantMaterial", R"({"material":"wood","amount":1})");
  run(*sim, "grantMaterial", R"({"material":"timber","amount":1})");
  EXPECT_EQ(run(*sim, "equipTorch", R"({"colonistId":1})"), R"({"message":"torch equipped","torchId":1,"ok":true})");
  EXPECT_EQ(sim->storage().amountOf(Good::Wood), 0);
  EXPECT_EQ(sim->colonists()[0].equipmentLight, "torch");
  EXPECT_EQ(run(*sim, "unequipTorch", R"({"colonistId":1})"), R"({"message":"torch put away","ok":true})");
  // A torch put away is removed from the list altogether, not kept as an unlit one.
  EXPECT_TRUE(sim->torches().torches().empty());
  EXPECT_EQ(run(*sim, "assignBed", R"({"bedId":1,"colonistId":1})"), R"({"message":"no such bed","ok":false})");
  // Values outside a meter's range are clamped, and the answer gives the stored value: 250 becomes
  // 100 for health, and -4 becomes 0 for hunger.
  EXPECT_EQ(run(*sim, "setStat", R"({"id":2,"stat":"health","n":250})"), R"({"message":"health set to 100","value":100,"ok":true})");
  EXPECT_EQ(run(*sim, "setStat", R"({"id":2,"stat":"hunger","n":-4})"), R"({"message":"hunger set to 0","value":0,"ok":true})");
  // An unknown stat, an unknown facing and a coordinate sent as text are faults in the call
  // itself, so they throw instead of answering with "ok": false.
  EXPECT_THROW(run(*sim, "setStat", R"({"id":2,"stat":"mood","n":4})"), CommandError);
  EXPECT_THROW(run(*sim, "placeBed", R"({"x":3,"y":3,"facing":"up"})"), CommandError);
  EXPECT_THROW(run(*sim, "placeCampfire", R"({"x":"3","y":3})"), CommandError);
  // Still one fire, so the refused placements added nothing.
  EXPECT_EQ(field(*sim, "fires"), "1");
  EXPECT_EQ(field(*sim, "burning"), "1");
}

TEST(Hearth, DeathsReachThePageWithTheLabelTheColonistHad) {
  const auto sim = smallColony();
  // Taken while the colonist is alive, to compare with the label that the death event carries.
  const std::string label = colonistLabel(sim->colonists()[0]);
  for (int id = 1; id <= 4; ++id) {
    // High hunger with a single point of health left makes every colonist starve within the few
    // seconds run below.
    run(*sim, "setStat", R"({"id":)" + std::to_string(id) + R"(,"stat":"hunger","n":300})");
    run(*sim, "setStat", R"({"id":)" + std::to_string(id) + R"(,"stat":"health","n":1})");
  }
  // Discards the events raised so far, so the counts below cover only the 12 seconds that follow.
  sim->outbox().drain();
  advance(*sim, 12);
  EXPECT_TRUE(sim->gameOver());
  EXPECT_EQ(field(*sim, "alive"), "0");
  EXPECT_EQ(field(*sim, "deaths"), "starvation:4");
  EXPECT_EQ(field(*sim, "gameOver"), "1");
  EXPECT_EQ(field(*sim, "daysSurvived"), "1");
  std::vector<OutboxEvent> deaths;
  std::vector<OutboxEvent> ends;
  std::size_t drains = 0;
  // Draining empties the outbox, so one pass has to sort out all three kinds of event.
  for (OutboxEvent& e : sim->outbox().drain()) {
    if (e.type == "death") deaths.push_back(e);
    if (e.type == "gameOver") ends.push_back(e);
    drains += e.type == "healthDrain" ? 1 : 0;
  }
  // One health drain event for each colonist, not one for each step spent starving.
  EXPECT_EQ(drains, 4u);
  // Has to hold before the last element is read, since back() on an empty vector is undefined.
  ASSERT_EQ(deaths.size(), 4u);
  // The list is walked from its end: the first colonist dies last.
  const OutboxEvent& last = deaths.back();
  EXPECT_EQ(last.fields[0].name, "colonistId");
  EXPECT_EQ(std::get<double>(last.fields[0].value), 1);
  EXPECT_EQ(std::get<std::string>(last.fields[1].value), label);
  EXPECT_EQ(std::get<std::string>(last.fields[2].value), "starvation");
  // Four deaths, but the end of the game is announced once.
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(std::get<double>(ends[0].fields[0].value), 1);
  EXPECT_EQ(std::get<std::string>(ends[0].fields[1].value), "starvation");
  // The save says the game is over, and stays so.
  const auto again = Simulation::restore(sim->serialize());
  EXPECT_TRUE(again->gameOver());
}

TEST(Hearth, ABedRemovedUnderASleeperLeavesItAsleepOnTheGround) {
  const auto sim = smallColony();
  const Tile spot = bedSpotNearHome(*sim, 8);
  ASSERT_EQ(run(*sim, "placeBed", R"({"x":)" + std::to_string(spot.x) + R"(,"y":)" + std::to_string(spot.y) + "}"),
            R"({"message":"bed placed","bedId":1,"ok":true})");
  // Giving the bed to colonist 1 settles who will use it, so the loop below needs to watch only
  // that id.
  run(*sim, "assignBed", R"({"bedId":1,"colonistId":1})");
  run(*sim, "time", R"({"phase":"night"})");
  // A reference into the list of beds, so it may be read only until the bed is removed further
  // down.
  const Bed& bed = sim->beds().beds()[0];
  const Colonist* sleeper = nullptr;
  // Stops at the first step that finds the colonist asleep, or after 1200 steps, so a colonist
  // that never lies down fails the test instead of hanging it.
  for (int i = 0; i < 30 * 40 && sleeper == nullptr; ++i) {
    sim->update(sim->clock().timestep());
    for (const Colonist& c : sim->colonists()) {
      if (c.id == 1 && c.state == ActivityState::Sleeping) sleeper = &c;
    }
  }
  ASSERT_NE(sleeper, nullptr);
  EXPECT_EQ(sleeper->tile(), Beds::bedCenter(bed));
  // Rest is worth 1.1 in a bed and 0.6 on the ground, so this number tells where the colonist is
  // sleeping.
  EXPECT_EQ(sleeper->restQuality, 1.1);
  EXPECT_EQ(bed.claimedBy, 1);
  // The claim is saved, so after a load nobody else lies down in the occupied bed.
  EXPECT_NE(sim->serialize().find(R"("owner":1,"claimedBy":1)"), std::string::npos);
  // The first removal succeeds. The second finds no bed with that id and returns false.
  ASSERT_TRUE(sim->removeBed(1));
  EXPECT_FALSE(sim->removeBed(1));
  EXPECT_EQ(sleeper->state, ActivityState::Sleeping);
  // Removing the bed lowers the rest quality at once, with no update in between, and does not wake
  // the sleeper.
  EXPECT_EQ(sleeper->restQuality, 0.6);
  EXPECT_TRUE(sim->beds().beds().empty());
}

TEST(Hearth, SavedBedsAndTorchesForgetColonistsThatAreGone) {
  const auto sim = smallColony();
  // The save is read and written out again member by member. Only the beds and torches records are
  // replaced, so everything else stays a valid save.
  const JsonValue save = parseJson(sim->serialize());
  JsonWriter w;
  w.beginObject();
  for (const auto& [name, value] : save.members()) {
    w.key(name);
    if (name == "beds") {
      // Owner 77 does not exist but claimant 2 does, so the first bed loses its owner and keeps
      // its claim. The second bed has no orientation and comes back facing north.
      w.raw(R"({"nextId":3,"beds":[{"id":1,"x":2,"y":2,"orientation":"e","owner":77,"claimedBy":2},{"id":2,"x":10,"y":2,"owner":2}]})");
    } else if (name == "torches") {
      // Torch 4 belongs to the absent colonist 99 and is dropped. Torch 5 stays with colonist 3,
      // its fuel raised from -3 to 0, and 99 also leaves the nightHandled list.
      w.raw(R"({"nextId":1,"torches":[{"id":4,"mount":"carried","fuel":30,"x":3,"y":3,"owner":99},{"id":5,"mount":"carried","fuel":-3,"x":3,"y":3,"owner":3}],"nightHandled":[3,99]})");
    } else {
      writeJsonValue(w, value);
    }
  }
  w.endObject();
  const auto restored = Simulation::restore(w.take());
  const std::vector<Bed>& beds = restored->beds().beds();
  ASSERT_EQ(beds.size(), 2u);
  EXPECT_FALSE(beds[0].owner.has_value());
  EXPECT_EQ(beds[0].claimedBy, 2);
  EXPECT_EQ(beds[0].orientation, Facing::East);
  EXPECT_EQ(beds[1].owner, 2);
  EXPECT_EQ(beds[1].orientation, Facing::North);
  ASSERT_EQ(restored->torches().torches().size(), 1u);
  EXPECT_EQ(restored->torches().torches()[0].owner, 3);
  EXPECT_EQ(restored->torches().torches()[0].fuel, 0);
  EXPECT_EQ(restored->torches().nightHandled(), std::vector<double>{3});
  // Loading and saving once more changes nothing, so a single load makes all the corrections.
  EXPECT_EQ(restored->serialize(), Simulation::restore(restored->serialize())->serialize());
}

// A wall torch's keep-stocked setting reaches the page in its row and survives a reload.
TEST(Hearth, ATorchRowCarriesKeepStockedThroughASave) {
  const auto sim = smallColony();
  const Tile wall = freeTileNearHome(*sim, 6);
  // The torch needs a wall to hang on, so one is put on a tile that was free.
  sim->world().setStructure(wall.x, wall.y, StructureKind::Wall);
  EXPECT_EQ(run(*sim, "placeWallTorch", "{" + at(wall) + R"(,"face":"s"})"),
            R"({"message":"wall torch placed","torchId":1,"ok":true})");
  const auto keepStocked = [](Simulation& s) {
    const std::vector<double> rows = torchRows(s);
    // The column is looked up by name, so a reordered row does not break the test.
    const std::size_t column = static_cast<std::size_t>(
        std::find(kTorchRowFields.begin(), kTorchRowFields.end(), "keepStocked") - kTorchRowFields.begin());
    // There is one torch, so the whole result is one row and its size equals the number of fields.
    EXPECT_EQ(rows.size(), kTorchRowFields.size());
    // If the name is not found, the column equals the number of fields, and -1 is returned instead
    // of reading past the row.
    return rows.size() > column ? rows[column] : -1.0;
  };
  // A newly placed wall torch is kept stocked without being told to.
  EXPECT_EQ(keepStocked(*sim), 1);
  EXPECT_EQ(run(*sim, "setKeepStocked", R"({"kind":"torch","id":1,"on":false})"), R"({"message":"not kept stocked","ok":true})");
  EXPECT_EQ(run(*sim, "setKeepStocked", R"({"kind":"torch","id":2,"on":true})"), R"({"message":"no such torch","ok":false})");
  EXPECT_EQ(keepStocked(*sim), 0);
  const auto restored = Simulation::restore(sim->serialize());
  EXPECT_EQ(keepStocked(*restored), 0);
}

// The page reads each food's spoiling units; trashing takes the spoiling ones, then the oldest fresh ones.
TEST(Hearth, ZonesReadTheirSpoilingFoodAndTrashTakesItFirst) {
  const auto sim = smallColony();
  ResourceStore& store = sim->storage().zones()[0]->store;
  // The three batches are added out of age order, so trashing can't get the right result just by
  // following the order of adding.
  store.addCohort(Good::Fish, 4, 0.2);
  store.addCohort(Good::Fish, 3, 2.5, FoodStage::Spoiling);
  store.addCohort(Good::Fish, 6, 1.5);
  // Reads the zone again on every call, so the checks after the trashing see the new amounts.
  const auto zone = [&sim] { return parseJson(zonesJson(*sim)).items()[0]; };
  EXPECT_EQ(zone().find("spoiling")->find("fish")->number(), 3);
  // Goods with nothing spoiling are listed with 0 rather than left out, so the lookup finds wood.
  EXPECT_EQ(zone().find("spoiling")->find("wood")->number(), 0);
  EXPECT_EQ(run(*sim, "trashGoods", R"({"zoneId":1,"type":"fish","count":5})").find("\"ok\":true") != std::string::npos, true);
  // 4 + 3 + 6 = 13 fish, less the 5 trashed, leaves 8.
  EXPECT_EQ(zone().find("goods")->find("fish")->number(), 8);
  EXPECT_EQ(zone().find("spoiling")->find("fish")->number(), 0);
  // The 3 spoiling went, then 2 of the 6 at 1.5 days; the 4 youngest are untouched.
  std::vector<std::pair<double, double>> left;
  for (const FoodCohort& c : store.foodCohorts()) left.emplace_back(c.ageDays, c.amount);
  EXPECT_EQ(left, (std::vector<std::pair<double, double>>{{0.2, 4}, {1.5, 4}}));
}

// Winter with a fire, a bed, food and wood; saved in the middle of the night while colonists sleep, hunger
// has roused one, and a torch burns; the loaded game continues to the same bytes as the one never saved.
TEST(Hearth, ASaveTakenAtNightContinuesAsTheGameNeverSaved) {
  const auto build = [] {
    auto sim = smallColony();
    run(*sim, "season", R"({"season":"winter","dayInSeason":1})");
    run(*sim, "grantFood", R"({"type":"grain","amount":30})");
    run(*sim, "grantMaterial", R"({"material":"wood","amount":30})");
    run(*sim, "grantMaterial", R"({"material":"timber","amount":2})");
    run(*sim, "placeCampfire", "{" + at(freeTileNearHome(*sim, 4)) + R"(,"fuel":14})");
    const Tile bed = bedSpotNearHome(*sim, 9);
    run(*sim, "placeBed", R"({"x":)" + std::to_string(bed.x) + R"(,"y":)" + std::to_string(bed.y) + "}");
    run(*sim, "equipTorch", R"({"colonistId":2})");
    // Hunger is set high for one colonist only, so the night has someone awake as well as
    // sleepers.
    run(*sim, "setStat", R"({"id":3,"stat":"hunger","n":190})");
    return sim;
  };
  const auto straight = build();
  advance(*straight, 150);  // 60 s → 210 s: winter nights start at 180 s
  ASSERT_EQ(straight->getPhase().phase, Phase::Night);
  const std::string night = straight->serialize();
  // Makes sure that the save really catches a sleeper, since otherwise the test would not cover
  // what it is meant to.
  bool asleep = false;
  for (const Colonist& c : straight->colonists()) asleep = asleep || c.state == ActivityState::Sleeping;
  EXPECT_TRUE(asleep);
  const auto loaded = Simulation::restore(night);
  // Restoring and saving at once gives the same text, so any later difference must come from the
  // steps that follow.
  EXPECT_EQ(loaded->serialize(), night);
  // The two games share no state, so each can run its 200 seconds in turn instead of step by step
  // together.
  advance(*straight, 200);
  advance(*loaded, 200);
  EXPECT_EQ(loaded->serialize(), straight->serialize());
  // All four live through the night, so the comparison is between colonies that are still at work.
  EXPECT_EQ(field(*straight, "alive"), "4");
}

}  // namespace
}  // namespace kelmarn
