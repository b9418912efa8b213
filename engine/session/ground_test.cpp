// The flora and the ground wear inside a running game: the winter start and the loaded winter, regrowth
// sites in the save, the saved records' checks, and save → load → continue across the calendar's changes.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/errors.h"
#include "engine/session/simulation.h"

namespace kelmarn {
namespace {

// Clock seconds in one calendar day. Days count from 1, so day d begins at (d - 1) * kDay: day 91
// begins at 27000, which is also 90 * kDay.
constexpr double kDay = 300;

// A "forage" task holding one mushroom job, as the forage mark makes it.
double addMushroomForage(Simulation& game, Tile at) {
  // The reference is used only to copy the id. Everything after that goes by the id, so nothing
  // here depends on where the queue keeps its tasks once the job is added.
  Task& task = game.queue().addTask("forage");
  const double id = task.id;
  NewJob job;
  job.type = "forage-mushroom";
  job.target = at;
  job.workDuration = 10;
  // Ties the job to the task, so the order is one task with one job and can be looked up
  // afterwards by the returned id.
  job.taskId = id;
  game.queue().addJob(std::move(job));
  return id;
}

// A cancelled task is gone from the queue, so a null lookup is how these tests see a cancellation.
bool hasTask(Simulation& game, double id) { return game.queue().taskById(id) != nullptr; }

TEST(GroundInGame, TheWinterStartCancelsForageOrdersButALoadedWinterKeepsThem) {
  const auto game = Simulation::newGame({.seed = 31, .width = 40, .height = 40});
  game->runCommand("season", parseJson(R"({"season":"winter","dayInSeason":3})"));
  // The order is given when winter has already begun, so only a second winter start could cancel
  // it.
  const double kept = addMushroomForage(*game, {20, 20});
  const auto loaded = Simulation::restore(game->serialize());
  // One second of steps. A restored game that took its first winter step for a change of season
  // would drop the order here.
  for (int i = 0; i < 30; ++i) loaded->update(1.0 / 30);
  EXPECT_TRUE(hasTask(*loaded, kept));

  // Going back to fall makes the next command a real turn into winter. The older order is still
  // queued at this point, so both are there to be cancelled.
  loaded->runCommand("season", parseJson(R"({"season":"fall","dayInSeason":20})"));
  const double fallOrder = addMushroomForage(*loaded, {21, 20});
  loaded->runCommand("season", parseJson(R"({"season":"winter"})"));
  // No update runs between the season command and these checks, so the cancelling has to happen
  // within the command itself.
  EXPECT_FALSE(hasTask(*loaded, fallOrder));
  EXPECT_FALSE(hasTask(*loaded, kept));
}

TEST(GroundInGame, BushesAreBarrenInWinterAndRegrowthWaitsForSpring) {
  const auto game = Simulation::newGame({.seed = 31, .width = 40, .height = 40});
  const Tile bush{10, 10};
  game->world().setContents(bush.x, bush.y, ContentRecord::of(ContentKind::BerryBush));
  game->seekClock(90 * kDay - 10);  // ten seconds before winter
  // The record is copied, changed and written back, since the bush has to look picked without a
  // colonist doing the work.
  ContentRecord picked = *game->world().getContents(bush.x, bush.y);
  picked.depleted = true;
  game->world().updateContentsInPlace(bush.x, bush.y, picked);
  // The depleted flag and the regrowth site are separate records. Writing the flag through the
  // world adds no countdown, so the site is added by hand.
  game->foraging().addSite(bush.x, bush.y);
  for (int i = 0; i < 600; ++i) game->update(1.0 / 30);  // 10 s of fall, 10 s of winter
  // Barren is set on the bush by the turn to winter, while its depleted flag and its site stay in
  // place.
  EXPECT_TRUE(*game->world().getContents(bush.x, bush.y)->barren);
  // Counted down through the last steps of fall only (within a step of the season's turn).
  EXPECT_NEAR(game->foraging().siteAt(bush.x, bush.y)->regrow, 890, 0.04);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // rest of the answer is left open.
  EXPECT_EQ(game->runCommand("siteAt", parseJson(R"({"x":10,"y":10})")).rfind(R"({"message":"regrowing, 890)", 0), 0u);
  const std::string summary = [&] {
    std::string s;
    // Each pair ends in a space, so the search for "depletedBushes=1 " below cannot match a count
    // such as 10 or 12.
    for (const auto& [k, v] : game->summaryFields()) s += k + "=" + v + " ";
    return s;
  }();
  EXPECT_NE(summary.find("depletedBushes=1 "), std::string::npos) << summary;
}

TEST(GroundInGame, ADepletedBushSavedWithoutASiteGetsOne) {
  const auto game = Simulation::newGame({.seed = 31, .width = 40, .height = 40});
  game->world().setContents(12, 10, ContentRecord::of(ContentKind::BerryBush));
  ContentRecord picked = *game->world().getContents(12, 10);
  picked.depleted = true;
  // Only the bush is marked and no site is added, so the save holds a depleted bush without a
  // countdown.
  game->world().updateContentsInPlace(12, 10, picked);
  const auto loaded = Simulation::restore(game->serialize());
  // This one is an assertion because the next line reads through the pointer.
  ASSERT_NE(loaded->foraging().siteAt(12, 10), nullptr);
  // The new site gets the full 900 seconds. No update has run since the load, so the exact
  // comparison holds.
  EXPECT_EQ(loaded->foraging().siteAt(12, 10)->regrow, 900);
}

TEST(GroundInGame, TreadWearAndTheWearReads) {
  const auto game = Simulation::newGame({.seed = 31, .width = 40, .height = 40});
  // The line spans 7 columns and only 4 rows, so it covers one tile per column: x from 3 to 9
  // gives the 7 tiles in the message.
  const std::string trod = game->runCommand("treadWear", parseJson(R"({"x1":3,"y1":30,"x2":9,"y2":33,"times":100})"));
  EXPECT_EQ(trod.rfind(R"({"message":"trod 7 tiles × 100")", 0), 0u) << trod;
  // Bresenham from (3, 30): (3,30) (4,30) (5,31) (6,31) (7,32) (8,32) (9,33).
  for (const Tile t : {Tile{3, 30}, Tile{5, 31}, Tile{9, 33}}) {
    // The generated map decides what lies on these tiles. One with a floor or one that can't be
    // walked on is skipped rather than expected to wear.
    const bool bare = !game->world().getFloorMaterial(t.x, t.y) && isWalkable(game->world(), t.x, t.y);
    if (!bare) continue;
    // A hundred passes give a wear of 100, so on bare ground each pass adds 1.
    EXPECT_EQ(game->wear().wearAt(t.x, t.y), 100);
    const std::string band = game->runCommand("bandAt", parseJson(R"({"x":)" + std::to_string(t.x) + R"(,"y":)" +
                                                                  std::to_string(t.y) + "}"));
    EXPECT_EQ(band, R"({"message":"hardpacked","speedFactor":0.85,"band":"hardpacked"})");
  }
  // Zero passes is a bad argument, so the command throws instead of answering that nothing was
  // trodden.
  EXPECT_THROW(game->runCommand("treadWear", parseJson(R"({"x1":3,"y1":30,"x2":9,"y2":33,"times":0})")), CommandError);
}

TEST(GroundInGame, SetColumnHeightDigsAWholeColumnAndRefusesBadCalls) {
  const auto game = Simulation::newGame({.seed = 31, .width = 40, .height = 40});
  const Tile home = game->homePoint();
  // The height is pasted in as raw JSON text, so the same helper can send 3, 1.5 or a quoted "3".
  const auto call = [&](std::int32_t x, std::int32_t y, const std::string& height) {
    return game->runCommand("setColumnHeight", parseJson(R"({"x":)" + std::to_string(x) + R"(,"y":)" +
                                                         std::to_string(y) + R"(,"height":)" + height + "}"));
  };
  const int before = game->world().getHeight(home.x + 2, home.y);
  EXPECT_EQ(call(home.x + 2, home.y, std::to_string(before - 1)),
            R"({"message":"height )" + std::to_string(before - 1) + R"(","height":)" + std::to_string(before - 1) +
                R"(,"ok":true})");
  EXPECT_EQ(game->world().getHeight(home.x + 2, home.y), before - 1);
  // Opposite corners of the map take the two ends of the height range, so both limits count as
  // allowed.
  EXPECT_EQ(call(0, 0, "0"), R"({"message":"height 0","height":0,"ok":true})");
  EXPECT_EQ(call(39, 39, "32"), R"({"message":"height 32","height":32,"ok":true})");

  // Off the map, a height that is not whole or outside 0..32: refused, and the column is left alone.
  const std::vector<std::pair<Tile, std::string>> refused = {
      {{40, 5}, "3"}, {{5, 40}, "3"}, {{-1, 5}, "3"}, {{5, 5}, "1.5"}, {{5, 5}, "33"}, {{5, 5}, "-1"}, {{5, 5}, R"("3")"}};
  // Four of the refused calls aim at (5, 5), so one reading taken before them shows whether any of
  // them changed the column.
  const int kept = game->world().getHeight(5, 5);
  for (const auto& [t, height] : refused) {
    EXPECT_THROW(call(t.x, t.y, height), CommandError) << t.x << "," << t.y << " " << height;
  }
  EXPECT_EQ(game->world().getHeight(5, 5), kept);
}

TEST(GroundInGame, SaveLoadContinueAfterDigs) {
  const auto straight = Simulation::newGame({.seed = 4242, .width = 48, .height = 48});
  const Tile home = straight->homePoint();
  // A trench across the colonists' ground, dug a step at a time as the dig tool does.
  for (std::int32_t dx = -3; dx <= 3; ++dx) {
    // A column already at 0 is set to 0 again, because a height of -1 would be refused and end the
    // test with an exception.
    const int h = straight->world().getHeight(home.x + dx, home.y + 2);
    straight->runCommand("setColumnHeight", parseJson(R"({"x":)" + std::to_string(home.x + dx) + R"(,"y":)" +
                                                      std::to_string(home.y + 2) + R"(,"height":)" +
                                                      std::to_string(h > 0 ? h - 1 : 0) + "}"));
    // Half a second passes after each dig, so colonists move about while the trench is partly dug.
    for (int i = 0; i < 15; ++i) straight->update(1.0 / 30);
  }
  const auto restored = Simulation::restore(straight->serialize());
  // Both games take the same 1800 steps of 1/30, one minute in all. State that the save left out
  // would show up as a difference in the final bytes.
  for (int i = 0; i < 1800; ++i) {
    straight->update(1.0 / 30);
    restored->update(1.0 / 30);
  }
  EXPECT_EQ(restored->serialize(), straight->serialize());
}

TEST(GroundInGame, SavedFloraAndWearAreChecked) {
  const auto game = Simulation::newGame({.seed = 31, .width = 40, .height = 40});
  const std::string save = game->serialize();
  // A new game has no regrowth sites and no wear: swap in an edited record.
  const auto withKey = [&](const std::string& key, const std::string& record) {
    // The text has to match the saved form of an empty record exactly. If it is not found, replace
    // throws for a position past the end, so a changed save format can't pass unnoticed.
    const std::string empty = key == "wear" ? R"("wear":{"tiles":[]})" : R"("foraging":{"sites":[]})";
    std::string edited = save;
    edited.replace(edited.find(empty), empty.size(), "\"" + key + "\":" + record);
    return edited;
  };
  struct Row {
    std::string text;
    std::string message;
  };
  const std::vector<Row> rows = {
      {withKey("wear", R"({"tiles":[{"x":1,"y":1,"value":"high","stamp":0}]})"),
       "Invalid save: wear.tiles[0].value must be a number in (0, 160]"},
      {withKey("foraging", R"({"sites":[{"x":40,"y":1,"state":"depleted","regrow":5}]})"),
       "Invalid save: foraging.sites[0].x must be"},
      {withKey("foraging", R"({"sites":[{"x":4,"y":1,"state":"depleted","regrow":"soon"}]})"),
       "Invalid save: foraging.sites[0].regrow must be"},
      {withKey("foraging", R"({"sites":[{"x":4,"y":1,"state":"ripe","regrow":5}]})"),
       "Invalid save: foraging.sites[0].state must be \"depleted\""},
  };
  for (const Row& row : rows) {
    // The load is expected to throw. Reaching the line after it means the bad record was accepted,
    // and that is reported as a failure under the expected message.
    try {
      Simulation::restore(row.text);
      ADD_FAILURE() << row.message << ": accepted";
    } catch (const GameError& e) {
      // Only the start of the message is compared, so a row may stop before the part that spells
      // out the allowed range.
      EXPECT_EQ(std::string(e.what()).rfind(row.message, 0), 0u) << e.what();
    }
  }
  // Unknown flower and mushroom stages and varieties in the world record.
  for (const char* content : {R"({"i":5,"type":"flower","stage":"fruit"})", R"({"i":5,"type":"flower","variety":"rose"})",
                              R"({"i":5,"type":"mushroom","stage":"rotten"})", R"({"i":5,"type":"mushroom","variety":"toad"})"}) {
    std::string edited = save;
    // The searched text is 12 characters long, so the position lands just inside the opening
    // bracket of the array.
    const std::size_t at = edited.find("\"contents\":[") + 12;
    // The comma is needed only when another entry follows. In an empty array the next character is
    // the closing bracket, and a comma there would break the JSON itself.
    edited.insert(at, std::string(content) + (edited[at] == ']' ? "" : ","));
    EXPECT_THROW(Simulation::restore(edited), GameError) << content;
  }
}

// Busy colonists with forage marks cross a flower bloom, a grass stage change and the winter start; a game
// saved shortly before each change, loaded and continued writes the same bytes as the game that went on.
TEST(GroundInGame, SaveLoadContinueAcrossTheFloraChanges) {
  const auto game = Simulation::newGame({.seed = 4242, .width = 48, .height = 48});
  const Tile home = game->homePoint();
  std::string forage;
  // Builds a list of four tiles in a row, "x,y" joined by semicolons. With home at (24, 24) it is
  // "30,29;31,29;32,29;33,29".
  for (int i = 0; i < 4; ++i) forage += (i ? ";" : "") + std::to_string(home.x + 6 + i) + "," + std::to_string(home.y + 5);
  game->runCommand("treadWear", parseJson(R"({"x1":10,"y1":20,"x2":30,"y2":24,"times":40})"));
  for (const double day : {8.0, 50.0, 91.0}) {
    // Starts 15 seconds before the day begins: for day 8 that is 7 * 300 - 15 = 2085.
    game->seekClock((day - 1) * kDay - 15);
    game->runCommand("addTestJobs", parseJson(R"({"type":"forage","tiles":")" + forage + R"(","yield":2})"));
    game->runCommand("addTestJobs", parseJson(R"({"type":"chop","tiles":")" + std::to_string(home.x - 7) + "," +
                                              std::to_string(home.y - 6) + R"(","yield":2})"));
    // Two seconds let colonists take up the new jobs, so the save is made with work under way and
    // 13 seconds left before the change.
    for (int i = 0; i < 60; ++i) game->update(1.0 / 30);
    const auto loaded = Simulation::restore(game->serialize());
    // Thirty seconds carry both games over the change and 17 seconds into the new day.
    for (int i = 0; i < 900; ++i) {
      game->update(1.0 / 30);
      loaded->update(1.0 / 30);
    }
    // Confirms that the day was really reached, as otherwise equal bytes would say nothing about
    // the change.
    ASSERT_EQ(game->day(), day);
    EXPECT_EQ(loaded->serialize(), game->serialize()) << "day " << day;
  }
}

}  // namespace
}  // namespace kelmarn
