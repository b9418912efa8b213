// The colony inside the Simulation: commands, saved records, the consistency pass after a load, and
// save → load → continue equal to continuing over a scripted scenario.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/errors.h"
#include "engine/core/json_writer.h"
#include "engine/navigation/world_surface.h"
#include "engine/persistence/snapshot.h"
#include "engine/session/colony_reads.h"
#include "engine/session/simulation.h"

namespace kelmarn {
namespace {

// The seed and size are fixed, so two calls give the same map. The scripted test relies on this
// when it picks tiles in one game and uses them in another.
std::unique_ptr<Simulation> smallColony() { return Simulation::newGame({.seed = 12345, .width = 64, .height = 64}); }

// Gives "3,4" for the tile at x 3, y 4, the form in which addTestJobs takes a tile; several are
// joined with semicolons.
std::string tileText(Tile t) { return std::to_string(t.x) + "," + std::to_string(t.y); }

// Walkable tiles at a Chebyshev distance from the stockpile, for jobs and crates.
std::vector<Tile> walkableRing(const Simulation& sim, std::int32_t r) {
  // The deposit tile is dereferenced unchecked, so the game must still have a stockpile.
  const Tile home = *const_cast<Simulation&>(sim).storage().depositTile();
  std::vector<Tile> out;
  for (std::int32_t y = home.y - r; y <= home.y + r; ++y) {
    for (std::int32_t x = home.x - r; x <= home.x + r; ++x) {
      // The larger of the two offsets must equal r, which keeps the border of the square and drops
      // its inside. For r = 3 that is at most 24 tiles, fewer where some are not walkable. They
      // come row by row from the lowest y, so front() is the same tile on each run.
      if (std::max(std::abs(x - home.x), std::abs(y - home.y)) == r && isWalkable(sim.world(), x, y)) out.push_back({x, y});
    }
  }
  return out;
}

// Takes the arguments as JSON text and returns the command's answer as text. A CommandError passes
// through to the caller, which the tests for wrong types depend on.
std::string run(Simulation& sim, std::string_view name, const std::string& args) {
  return sim.runCommand(name, parseJson(args));
}

TEST(Colony, NewGameHasFourColonistsAndAStockpile) {
  const auto sim = smallColony();
  EXPECT_EQ(sim->colonists().size(), 4u);
  EXPECT_EQ(sim->storage().zones().size(), 1u);
  const auto fields = sim->summaryFields();
  // Returns a copy of the value for the key. An absent key gives the word "missing", so the
  // comparison fails with a readable text.
  const auto field = [&fields](const std::string& key) {
    for (const auto& [k, v] : fields) {
      if (k == key) return v;
    }
    return std::string("missing");
  };
  EXPECT_EQ(field("colonists"), "4");
  // Units stored, then capacity: nothing of 100.
  EXPECT_EQ(field("stored"), "0/100");
  EXPECT_EQ(field("piles"), "0");
  EXPECT_EQ(sim->perfSizes().front().first, "jobs");
}

// Pins two ways of saying no. A well-formed id that names nothing returns ok false with a message,
// while a value of the wrong type, an unknown filter key or an unreadable tile list throws
// CommandError.
TEST(Colony, CommandsAnswerFalseForUnknownIdsAndRefuseWrongTypes) {
  const auto sim = smallColony();
  EXPECT_EQ(run(*sim, "cancelTask", R"({"id":99})"), R"({"message":"no such task","ok":false})");
  EXPECT_EQ(run(*sim, "setZoneFilter", R"({"zoneId":7,"key":"wood","allowed":false})"),
            R"({"message":"no such zone","ok":false})");
  EXPECT_EQ(run(*sim, "carryBerries", R"({"id":42,"n":3})"), R"({"message":"no such colonist","ok":false})");
  EXPECT_THROW(run(*sim, "paintStockpile", R"({"x":"3","y":4})"), CommandError);
  EXPECT_THROW(run(*sim, "setZoneFilter", R"({"zoneId":1,"key":"gold","allowed":true})"), CommandError);
  // The list begins with a well-formed tile, 1,1, and breaks at the second entry, so a command
  // that queued tiles while still reading them would leave a task behind for the next check to
  // find.
  EXPECT_THROW(run(*sim, "addTestJobs", R"({"type":"chop","tiles":"1,1;x","yield":2})"), CommandError);
  EXPECT_TRUE(sim->queue().tasks().empty());  // the refused call changed nothing
}

TEST(Colony, SkillUpIsAnOutboxEventWithTheTier) {
  const auto sim = smallColony();
  Colonist& c = sim->colonists().front();
  // Starts at 999 points so that finishing a single job is enough to reach the next tier.
  c.skills[static_cast<std::size_t>(Skill::Foraging)] = 999;
  const Tile at = walkableRing(*sim, 3).front();
  run(*sim, "addTestJobs", R"({"type":"forage","tiles":")" + tileText(at) + R"(","yield":1})");
  Job& job = sim->queue().jobs().front();
  sim->outbox().drain();  // the new game's own records (the flora's first repaint)
  // Completes the job directly, with no walking or work steps, so the outbox holds only what
  // completion itself records.
  sim->queue().completeJob(job, c);
  const std::vector<OutboxEvent> events = sim->outbox().drain();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, "skillUp");
  // The event carries both the tier's key, in field 2, and the text to show, in field 3.
  EXPECT_EQ(std::get<std::string>(events[0].fields[2].value), "novice");
  EXPECT_EQ(std::get<std::string>(events[0].fields[3].value), "⬆ Novice");
  // The job's yield of 1 went into the worker's carry, so the completion handler ran as well.
  EXPECT_EQ(c.carry.total(), 1);
}

// Rebuilds a save with one top-level value replaced and the other members kept in their order. The
// raw text goes in unchecked, which lets a test plant a wrong type or shape. A key the save does
// not have is not added.
std::string withKey(const std::string& save, std::string_view key, std::string_view raw) {
  const JsonValue parsed = parseJson(save);
  JsonWriter w;
  w.beginObject();
  for (const auto& [name, value] : parsed.members()) {
    w.key(name);
    if (name == key) {
      w.raw(raw);
    } else {
      writeJsonValue(w, value);
    }
  }
  w.endObject();
  return w.take();
}

TEST(Colony, SpoiltQueueAndPileRecordsAreRefusedWithTheirReason) {
  const std::string save = smallColony()->serialize();
  // A well-formed record. Listing it twice makes the duplicate id its only fault, and it serves
  // again below for the counters.
  const std::string job = R"({"id":1,"type":"chop","target":{"x":3,"y":3},"workDuration":15,"state":"open"})";
  struct Case {
    const char* key;
    std::string record;
    const char* message;
  };
  // Each case spoils a single value, so the message must name that value by its full path. The map
  // is 64 wide, hence the limit of 63 for a target.
  for (const Case& c : {
           Case{"queue", R"({"jobs":[{"id":1,"type":"dance","target":{"x":3,"y":3},"workDuration":1,"state":"open"}]})",
                "Invalid save: queue.jobs[0].type must be a known job type"},
           Case{"queue", R"({"jobs":[{"id":1,"type":"chop","target":{"x":300,"y":3},"workDuration":1,"state":"open"}]})",
                "Invalid save: queue.jobs[0].target.x must be a whole number from 0 to 63"},
           Case{"queue", R"({"jobs":[{"id":1,"type":"chop","target":{"x":3,"y":3},"workDuration":1,"state":"lost"}]})",
                "Invalid save: queue.jobs[0].state must be open, claimed or done"},
           Case{"queue", R"({"jobs":[)" + job + "," + job + "]}", "Invalid save: queue.jobs[1].id must be unique"},
           Case{"queue", R"({"jobs":{}})", "Invalid save: queue.jobs must be a list"},
           Case{"piles", R"({"piles":[{"id":1,"x":2,"y":2,"material":"wood","qty":"lots"}]})",
                "Invalid save: piles.piles[0].qty must be a number"},
           Case{"colonistIdCounter", "0", "Invalid save: colonistIdCounter must be a whole number"},
       }) {
    try {
      Simulation::restore(withKey(save, c.key, c.record));
      // Reached only when restore accepts the spoilt save; without it such a case would pass
      // unnoticed.
      ADD_FAILURE() << c.message;
    } catch (const GameError& e) {
      // rfind with position 0 tests for a prefix, so the real message may go on after the expected
      // text.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
  // Counters below the ids in use are raised above them.
  const auto raised = Simulation::restore(withKey(withKey(save, "queue", R"({"jobs":[)" + job + R"(],"nextJobId":1})"),
                                                  "colonistIdCounter", "2"));
  // The colonists use ids 1 to 4, so the counter saved as 2 comes back as 5. The queue holds job
  // 1, so its nextJobId of 1 comes back as 2.
  EXPECT_EQ(parseJson(raised->serialize()).find("colonistIdCounter")->number(), 5);
  EXPECT_EQ(parseJson(raised->serialize()).find("queue")->find("nextJobId")->number(), 2);
}

// The peak is taken in update, not when goods arrive: after the grant it is still 0, and one step
// later it is 7. Trashing 5 leaves 2 in store while the peak stays at 7, so it never follows the
// stock down.
TEST(Colony, ThePeakStockpileRisesAfterEveryStep) {
  const auto sim = smallColony();
  run(*sim, "grantFood", R"({"type":"grain","amount":7})");
  EXPECT_EQ(sim->storage().peak(), 0);
  sim->update(1.0 / 30);
  EXPECT_EQ(sim->storage().peak(), 7);
  run(*sim, "trashGoods", R"({"zoneId":1,"type":"grain","count":5})");
  sim->update(1.0 / 30);
  EXPECT_EQ(sim->storage().peak(), 7);
  EXPECT_EQ(sim->storage().food(), 2);
}

TEST(Colony, ThePageReadsRowsAndRecords) {
  const auto sim = smallColony();
  const std::vector<double> rows = colonistRows(*sim);
  ASSERT_EQ(rows.size(), 4 * kColonistRowStride);
  EXPECT_EQ(rows[0], 1);
  EXPECT_EQ(rows[kColonistRowStride], 2);
  EXPECT_EQ(rows[4], -1);  // no job
  EXPECT_EQ(storageHeader(*sim)[2], 100);
  const Tile at = walkableRing(*sim, 3).front();
  run(*sim, "addTestJobs", R"({"type":"chop","tiles":")" + tileText(at) + R"(","yield":1})");
  // One step is enough for a colonist to claim the job, which gives the task its one holder. A
  // claimed job is not done yet, so its target is still listed.
  sim->update(0.1);
  const JsonValue tasks = parseJson(tasksJson(*sim));
  ASSERT_EQ(tasks.items().size(), 1u);
  EXPECT_EQ(tasks.items()[0].find("holders")->items().size(), 1u);
  EXPECT_EQ(parseJson(taskJobTargetsJson(*sim, 1)).items().size(), 1u);
  EXPECT_EQ(parseJson(zonesJson(*sim)).items()[0].find("capacity")->number(), 100);
  // A colonist with a name uses it as its label.
  EXPECT_EQ(parseJson(colonistJson(*sim, 1)).find("label")->string(), *sim->colonists()[0].name);
  EXPECT_EQ(colonistJson(*sim, 77), "null");
  const std::vector<double> busy = colonistRows(*sim);
  bool someoneOnTheJob = false;
  for (std::size_t i = 0; i < 4; ++i) someoneOnTheJob = someoneOnTheJob || busy[i * kColonistRowStride + 4] == jobTypeIndex("chop");
  EXPECT_TRUE(someoneOnTheJob);
}

// Does for one field of one colonist what withKey does for the top level. index is the place in
// the saved list, not the colonist's id, and a field missing from the record is not added.
std::string withColonist(const std::string& save, std::size_t index, std::string_view key, std::string_view raw) {
  const JsonValue parsed = parseJson(save);
  JsonWriter w;
  w.beginObject();
  for (const auto& [name, value] : parsed.members()) {
    w.key(name);
    if (name != "colonists") {
      writeJsonValue(w, value);
      continue;
    }
    w.beginArray();
    for (std::size_t i = 0; i < value.items().size(); ++i) {
      const JsonValue& c = value.items()[i];
      w.beginObject();
      for (const auto& [field, v] : c.members()) {
        w.key(field);
        if (i == index && field == key) {
          w.raw(raw);
        } else {
          writeJsonValue(w, v);
        }
      }
      w.endObject();
    }
    w.endArray();
  }
  w.endObject();
  return w.take();
}

// A claim is recorded twice, as the colonist's jobId and as the job's assignedTo. The test breaks
// either side in the saved text and checks that loading makes them agree again, then checks that a
// bad position or a repeated id is refused instead of mended.
TEST(Colony, LoadingMendsJobHoldersAndRefusesUnplaceableColonists) {
  const auto sim = smallColony();
  const Tile at = walkableRing(*sim, 4).front();
  run(*sim, "addTestJobs", R"({"type":"forage","tiles":")" + tileText(at) + R"(","yield":1})");
  sim->update(0.2);
  // Which colonist takes the job is not fixed, so the holder is looked up and its index used from
  // here on.
  const auto holder = std::find_if(sim->colonists().begin(), sim->colonists().end(), [](const Colonist& c) { return c.jobId.has_value(); });
  ASSERT_NE(holder, sim->colonists().end());
  const std::size_t index = static_cast<std::size_t>(holder - sim->colonists().begin());
  const std::string save = sim->serialize();

  // The colonist holding the job is gone: the job loads open.
  const JsonValue parsed = parseJson(save);
  // Leaves the holder's whole record out, so the saved job still names a colonist that is no
  // longer in the list.
  std::string without;
  {
    JsonWriter w;
    w.beginObject();
    for (const auto& [name, value] : parsed.members()) {
      w.key(name);
      if (name != "colonists") {
        writeJsonValue(w, value);
        continue;
      }
      w.beginArray();
      for (std::size_t i = 0; i < value.items().size(); ++i) {
        if (i != index) writeJsonValue(w, value.items()[i]);
      }
      w.endArray();
    }
    w.endObject();
    without = w.take();
  }
  const auto orphan = Simulation::restore(without);
  EXPECT_EQ(orphan->queue().jobs().front().state, JobState::Open);
  EXPECT_FALSE(orphan->queue().jobs().front().assignedTo.has_value());

  // A colonist naming a job it does not hold loads without one.
  const std::size_t other = index == 0 ? 1 : 0;
  // Two colonists now name the same job. The queue's record decides, so the holder keeps it and
  // the other loses it.
  const auto impostor = Simulation::restore(withColonist(save, other, "jobId", formatJsNumber(sim->queue().jobs().front().id)));
  EXPECT_FALSE(impostor->colonists()[other].jobId.has_value());
  EXPECT_TRUE(impostor->colonists()[index].jobId.has_value());

  struct Case {
    std::string save;
    const char* message;
  };
  // In the last case colonist 0 keeps its id and the repeat at index 1 is the one reported, so ids
  // are checked in list order.
  for (const Case& c : {
           Case{withColonist(save, 0, "x", R"("abc")"), "Invalid save: colonists[0].x must be a number from 0 to 63"},
           Case{withColonist(save, 1, "y", "1e9"), "Invalid save: colonists[1].y must be a number from 0 to 63"},
           Case{withColonist(save, 1, "id", formatJsNumber(sim->colonists()[0].id)), "Invalid save: colonists[1].id must be unique"},
       }) {
    try {
      Simulation::restore(c.save);
      ADD_FAILURE() << c.message;
    } catch (const GameError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

// A scripted three days: test jobs (one walled off), painting, filters, removal, piles, cancelling and
// the player's order, saved and loaded at several points; every loaded game continues exactly as the
// straight one.
TEST(Colony, SaveLoadContinueEqualsContinueOverThreeScriptedDays) {
  // This game only serves to pick tiles and is never stepped, so the straight game starts
  // untouched. The tiles fit both, as the seed is the same.
  const auto probe = smallColony();
  const std::vector<Tile> near = walkableRing(*probe, 3);
  const std::vector<Tile> mid = walkableRing(*probe, 6);
  const std::vector<Tile> far = walkableRing(*probe, 9);
  // The script uses indices up to near[4], mid[3] and far[2]. These checks stop the test before an
  // index could run past a shorter ring.
  ASSERT_GE(near.size(), 6u);
  ASSERT_GE(mid.size(), 6u);
  ASSERT_GE(far.size(), 4u);
  const Tile home = *probe->storage().depositTile();
  const Tile walled{far[0].x, far[0].y};
  struct Line {
    double t;
    std::string cmd;
    std::string args;
  };
  // The order of the lines matters. The filter for zone 2 at 100 needs the stockpile painted at
  // 90, and zone 1 gets its filter at 300, before the home section is removed at 500.
  const std::vector<Line> script = {
      {61, "addTestJobs", R"({"type":"chop","tiles":")" + tileText(near[0]) + ";" + tileText(near[1]) + ";" +
                              tileText(mid[0]) + R"(","yield":4})"},
      {62, "addTestJobs", R"({"type":"forage","tiles":")" + tileText(near[2]) + ";" + tileText(mid[1]) + R"(","yield":3})"},
      {63, "addTestJobs", R"({"type":"mine","tiles":")" + tileText(walled) + R"(","yield":2})"},
      {90, "paintStockpile", R"({"x":)" + std::to_string(mid[3].x) + R"(,"y":)" + std::to_string(mid[3].y) + "}"},
      {100, "setZoneFilter", R"({"zoneId":2,"key":"berries","allowed":false})"},
      {110, "dropPile", R"({"material":"stone","x":)" + std::to_string(near[4].x) + R"(,"y":)" + std::to_string(near[4].y) + R"(,"qty":4})"},
      {150, "setGroupOrder", R"({"ids":"2,1"})"},
      {300, "setZoneFilter", R"({"zoneId":1,"key":"wood","allowed":false})"},
      {320, "addTestJobs", R"({"type":"chop","tiles":")" + tileText(far[1]) + ";" + tileText(far[2]) + R"(","yield":4})"},
      {330, "cancelTask", R"({"id":4})"},
      {500, "removeStockpileSection", R"({"x":)" + std::to_string(home.x) + R"(,"y":)" + std::to_string(home.y) + "}"},
      {600, "carryBerries", R"({"id":2,"n":5})"},
      {700, "moveTask", R"({"id":3,"index":0})"},
  };
  const auto runScripted = [&](Simulation& sim, double untilElapsed) {
    // The small margin absorbs rounding in the summed steps, so a clock a hair below the target
    // does not cause one step too many.
    while (sim.clock().elapsed() + 1e-9 < untilElapsed) {
      for (const Line& line : script) {
        const double now = sim.clock().elapsed();
        // A line runs in the one step whose clock is the first to reach it. For t = 61, a clock of
        // 60.967 is too early, 61.0 runs it, and at 61.033 the window has moved past. No list of
        // lines already run is kept, so a loaded game picks up the script from its clock alone.
        if (line.t <= now + 1e-9 && line.t > now - 1.0 / 30 + 1e-9) sim.runCommand(line.cmd, parseJson(line.args));
      }
      sim.update(1.0 / 30);
    }
  };
  const auto straight = smallColony();
  // Wall in the mine job's tile before anyone looks at it.
  for (std::int32_t dy = -1; dy <= 1; ++dy) {
    for (std::int32_t dx = -1; dx <= 1; ++dx) {
      // The middle tile stays free while all eight neighbours are walled, diagonals included. Only
      // the straight game is walled here, so the loaded ones must get the walls from the save.
      if (dx != 0 || dy != 0) straight->world().setStructure(walled.x + dx, walled.y + dy, StructureKind::Wall);
    }
  }
  std::vector<std::string> saves;
  // The saves fall between script lines: 75 is after the test jobs, 140 after the pile and the
  // order, 335 just after the cancel and 560 after the removal. The last, 960, lies beyond the
  // whole script and is the result to compare with.
  for (const double until : {75.0, 140.0, 335.0, 560.0, 960.0}) {
    runScripted(*straight, until);
    saves.push_back(straight->serialize());
  }
  // The last save is left out, as it is the reference itself.
  for (std::size_t i = 0; i + 1 < saves.size(); ++i) {
    const auto loaded = Simulation::restore(saves[i]);
    // Saving right after loading must give the same text. Checking this first tells a value lost
    // in loading from one that drifts later.
    EXPECT_EQ(loaded->serialize(), saves[i]) << i;
    runScripted(*loaded, 960);
    EXPECT_EQ(loaded->serialize(), saves.back()) << "loaded from save " << i;
  }
  // The walled-off job was remembered as unreachable in some save, so the memo crossed a load.
  EXPECT_TRUE(std::any_of(saves.begin(), saves.end(), [](const std::string& s) {
    // Two opening brackets in a row mean the list has at least one entry; an empty list would not
    // match.
    return s.find(R"("unreachable":[[)") != std::string::npos;
  }));
  // Shows that work was really done, since two games in which nothing happened would also be
  // equal.
  EXPECT_GT(straight->queue().jobsDone(), 3);
  EXPECT_GE(straight->queue().tasksCompleted(), 1);
}

TEST(Colony, CardSettingsByCommandAnswerWhetherTheyAppliedAndSurviveASave) {
  const auto sim = smallColony();
  const double id = sim->colonists().front().id;
  const std::string idText = formatJsNumber(id);
  // args holds further members without braces, such as "value":"bow", and is joined after the id
  // to make one object.
  const auto ok = [&](std::string_view name, const std::string& args) {
    return parseJson(run(*sim, name, R"({"id":)" + idText + "," + args + "}")).find("ok")->boolean();
  };
  struct Case {
    const char* command;
    std::string args;
    bool applied;
  };
  // The rows run on one colonist and add up, so the accepted values are what the expected text
  // below must show. Priorities of -1e300 and 7 are answered with ok true, yet both end as 2, like
  // the work types not touched, and not at the nearest limit; 0 is kept. A name of spaces clears
  // the name.
  for (const Case& k : {Case{"setLoadout", R"("value":"axe")", false}, Case{"setLoadout", R"("value":"bow")", true},
                        Case{"setStance", R"("value":"run")", false}, Case{"setStance", R"("value":"flee")", true},
                        Case{"setDuty", R"("value":"nap")", false}, Case{"setDuty", R"("value":"rest")", true},
                        Case{"setNightShift", R"("value":true)", true},
                        Case{"setWorkPriority", R"("workType":"cooking","value":1)", false},
                        Case{"setWorkPriority", R"("workType":"building","value":-1e300)", true},
                        Case{"setWorkPriority", R"("workType":"mining","value":7)", true},
                        Case{"setWorkPriority", R"("workType":"hauling","value":0)", true},
                        Case{"rename", R"("text":"   ")", true}}) {
    EXPECT_EQ(ok(k.command, k.args), k.applied) << k.command << " " << k.args;
  }
  EXPECT_EQ(run(*sim, "setLoadout", R"({"id":999,"value":"bow"})").find(R"("ok":false)") != std::string::npos, true);
  EXPECT_EQ(run(*sim, "rename", R"({"id":999,"text":"Bo"})").find(R"("ok":false)") != std::string::npos, true);
  // Text where a boolean belongs throws, unlike the values refused above, which have the right
  // type and just answer false.
  EXPECT_THROW(run(*sim, "setNightShift", R"({"id":1,"value":"yes"})"), CommandError);

  // Written out in full, so the order of the keys and the null name are checked too. With no name,
  // the label falls back to the id.
  const std::string expected = R"({"id":)" + idText + R"(,"name":null,"label":"Colonist )" + idText +
                               R"(","loadout":"bow","stance":"flee","duty":"rest","nightShift":true,"workPriorities":)"
                               R"({"farming":2,"foraging":2,"fishing":2,"lumberjacking":2,"mining":2,"carpentry":2,)"
                               R"("masonry":2,"smithing":2,"building":2,"hauling":0}})";
  EXPECT_EQ(colonistSettingsJson(*sim, id), expected);
  EXPECT_EQ(colonistSettingsJson(*sim, 999), "null");
  const auto restored = Simulation::restore(sim->serialize());
  // The same text from the restored game shows that each of these settings was saved, the cleared
  // name included.
  EXPECT_EQ(colonistSettingsJson(*restored, id), expected);
}

}  // namespace
}  // namespace kelmarn
