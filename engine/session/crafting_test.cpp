// Material orders inside the Simulation: the commands, the saved `crafting` record and its checks, and
// save → load → continue equal to continuing with an order worked mid-way.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/errors.h"
#include "engine/core/json_writer.h"
#include "engine/persistence/snapshot.h"
#include "engine/session/simulation.h"

namespace kelmarn {
namespace {

// The fixed seed and size give each test the same starting world, so ids and saves can be compared
// exactly.
std::unique_ptr<Simulation> smallColony() { return Simulation::newGame({.seed = 12345, .width = 64, .height = 64}); }

// Returns the reply as JSON text. A CommandError from the command passes through to the caller,
// which the EXPECT_THROW checks rely on.
std::string run(Simulation& sim, std::string_view name, const std::string& args) {
  return sim.runCommand(name, parseJson(args));
}

// Copies a save with the value of one top-level member replaced. The raw text goes in as given, so
// it must be valid JSON itself for the result to parse. If the key is not in the save, nothing is
// replaced and no error is raised.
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

// Covers two kinds of refusal: arguments the table rejects throw a CommandError, while a count
// that is a number but too small gets an ordinary reply with ok false.
TEST(Crafting, OrderCommandsRefuseCountsThatAreNotNumbersAndUnknownRecipes) {
  const auto sim = smallColony();
  EXPECT_THROW(run(*sim, "addMaterialOrder", R"({"recipe":"TIMBER","count":null})"), CommandError);  // NaN on the page
  // 1e999 is beyond the largest double, about 1.8e308, so it cannot arrive as a finite count.
  EXPECT_THROW(run(*sim, "addMaterialOrder", R"({"recipe":"TIMBER","count":1e999})"), CommandError);
  EXPECT_THROW(run(*sim, "addMaterialOrder", R"({"recipe":"PLANKS","count":2})"), CommandError);
  EXPECT_EQ(run(*sim, "addMaterialOrder", R"({"recipe":"TIMBER","count":0.5})"),
            R"({"message":"the count must be at least 1","ok":false})");
  // The refused calls must leave neither an order nor a task behind.
  EXPECT_TRUE(sim->crafting().orders().empty());
  EXPECT_TRUE(sim->queue().tasks().empty());
  // Both ids are 1 here, which also shows that the refusals above used up no id.
  EXPECT_EQ(run(*sim, "addMaterialOrder", R"({"recipe":"BLOCK","count":3})"),
            R"({"message":"ordered 3 BLOCK","orderId":1,"taskId":1,"ok":true})");
  // Only order 1 exists, so id 7 must miss without disturbing it; the next line can still cancel
  // order 1.
  EXPECT_EQ(run(*sim, "cancelMaterialOrder", R"({"id":7})"), R"({"message":"no such order","ok":false})");
  EXPECT_EQ(run(*sim, "cancelMaterialOrder", R"({"id":1})"), R"({"message":"order cancelled","ok":true})");
  // Cancelling an order must take its task out of the queue too.
  EXPECT_TRUE(sim->queue().tasks().empty());
}

// Takes one good save, swaps in a broken crafting record for each case and expects restore to
// refuse it with a message naming the exact field. The end of the test covers two records that
// restore accepts.
TEST(Crafting, SpoiltRecordsAreRefusedWithTheirReason) {
  const auto sim = smallColony();
  run(*sim, "addMaterialOrder", R"({"recipe":"TIMBER","count":5})");
  run(*sim, "addTestJobs", R"({"type":"forage","tiles":"1,1","yield":1})");  // task 2, of another kind
  const std::string save = sim->serialize();
  // Builds a sound one-order record in which only the counter varies, so "-1" can be refused and
  // "1" repaired for the counter alone.
  const auto order = [](const std::string& nextOrderId) {
    return R"({"nextOrderId":)" + nextOrderId +
           R"(,"orders":[{"id":1,"recipeKey":"TIMBER","requestedOutput":5,"remainingOutput":5,"taskId":1}]})";
  };
  struct Case {
    std::string record;
    const char* message;
  };
  // The save holds task 1 for the timber order and task 2 for foraging, so taskId 9 names no task
  // and taskId 2 names one of the wrong kind. The number cases sit just past a limit: 0 requested,
  // 2.5 requested, 6 remaining out of 5, order id 0. The two-order records each repeat one id,
  // first the order's and then the task's, and expect the error at index 1, where the repeat is
  // met.
  for (const Case& c : {
           Case{R"({"orders":{}})", "Invalid save: crafting.orders must be a list"},
           Case{R"({"orders":[{"id":1,"recipeKey":"PLANKS","requestedOutput":5,"remainingOutput":5,"taskId":1}]})",
                "Invalid save: crafting.orders[0].recipeKey must be \"TIMBER\" or \"BLOCK\""},
           Case{R"({"orders":[{"id":1,"recipeKey":"TIMBER","requestedOutput":0,"remainingOutput":0,"taskId":1}]})",
                "Invalid save: crafting.orders[0].requestedOutput must be a whole number"},
           Case{R"({"orders":[{"id":1,"recipeKey":"TIMBER","requestedOutput":2.5,"remainingOutput":2,"taskId":1}]})",
                "Invalid save: crafting.orders[0].requestedOutput must be a whole number"},
           Case{R"({"orders":[{"id":1,"recipeKey":"TIMBER","requestedOutput":5,"remainingOutput":6,"taskId":1}]})",
                "Invalid save: crafting.orders[0].remainingOutput must be a whole number"},
           Case{R"({"orders":[{"id":1,"recipeKey":"TIMBER","requestedOutput":5,"remainingOutput":"5","taskId":1}]})",
                "Invalid save: crafting.orders[0].remainingOutput must be a whole number"},
           Case{R"({"orders":[{"id":1,"recipeKey":"TIMBER","requestedOutput":5,"remainingOutput":5,"taskId":9}]})",
                "Invalid save: crafting.orders[0].taskId must be a whole number"},
           Case{R"({"orders":[{"id":1,"recipeKey":"TIMBER","requestedOutput":5,"remainingOutput":5,"taskId":2}]})",
                "Invalid save: crafting.orders[0].taskId names a task of another kind (forage)"},
           Case{R"({"orders":[{"id":0,"recipeKey":"TIMBER","requestedOutput":5,"remainingOutput":5,"taskId":1}]})",
                "Invalid save: crafting.orders[0].id must be a whole number"},
           Case{R"({"orders":[{"id":1,"recipeKey":"TIMBER","requestedOutput":5,"remainingOutput":5,"taskId":1},)"
                R"({"id":1,"recipeKey":"TIMBER","requestedOutput":5,"remainingOutput":5,"taskId":1}]})",
                "Invalid save: crafting.orders[1].id repeats order 1"},
           Case{R"({"orders":[{"id":1,"recipeKey":"TIMBER","requestedOutput":5,"remainingOutput":5,"taskId":1},)"
                R"({"id":2,"recipeKey":"TIMBER","requestedOutput":5,"remainingOutput":5,"taskId":1}]})",
                "Invalid save: crafting.orders[1].taskId repeats task 1"},
           Case{order("-1"),
                "Invalid save: crafting.nextOrderId must be a whole number"},
       }) {
    try {
      Simulation::restore(withKey(save, "crafting", c.record));
      // Reached only when restore accepts the bad record; without it such a case would pass
      // unnoticed.
      ADD_FAILURE() << c.message;
    } catch (const GameError& e) {
      // Compares only the start of the message, so restore may add detail after the expected
      // words, and the full text is printed on a mismatch.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
  // A counter at or below an id in use is raised above it; a save without the record has no orders.
  const auto raised = Simulation::restore(withKey(save, "crafting", order("1")));
  // Order 1 is in use and the saved counter is also 1, so the restored counter must be 2, or the
  // next order would share an id with this one.
  EXPECT_EQ(parseJson(raised->serialize()).find("crafting")->find("nextOrderId")->number(), 2);
  const auto none = Simulation::restore(withKey(save, "crafting", "null"));
  EXPECT_TRUE(none->crafting().orders().empty());
}

// Plays one game straight to 160 seconds, saving at five moments, then reloads each earlier save,
// plays it to the same time and expects the same final bytes.
TEST(Crafting, SaveLoadContinueEqualsContinueWithAnOrderMidWay) {
  const auto straight = smallColony();
  run(*straight, "grantMaterial", R"({"material":"wood","amount":12})");
  run(*straight, "grantMaterial", R"({"material":"stone","amount":9})");
  run(*straight, "addMaterialOrder", R"({"recipe":"TIMBER","count":20})");
  run(*straight, "addMaterialOrder", R"({"recipe":"BLOCK","count":2})");
  std::vector<std::string> saves;
  // Saves before any job, with crafters walking or working, and after a completion.
  for (const double until : {62.0, 75.0, 90.0, 110.0, 160.0}) {
    while (straight->clock().elapsed() + 1e-9 < until) straight->update(1.0 / 30);
    // The 1e-9 in the loop above absorbs rounding in the summed steps of 1/30. Without it a clock
    // a hair short of the target could take one step more.
    saves.push_back(straight->serialize());
  }
  // The last save is the reference for the others, so four of the five are reloaded.
  for (std::size_t i = 0; i + 1 < saves.size(); ++i) {
    const auto loaded = Simulation::restore(saves[i]);
    // Checked before any step, so a fault in loading shows apart from one that appears only while
    // playing on.
    EXPECT_EQ(loaded->serialize(), saves[i]) << i;
    while (loaded->clock().elapsed() + 1e-9 < 160) loaded->update(1.0 / 30);
    EXPECT_EQ(loaded->serialize(), saves.back()) << "loaded from save " << i;
  }
  // Some save caught an order part-way, and the run made timber and blocks.
  EXPECT_TRUE(std::any_of(saves.begin(), saves.end(), [](const std::string& s) {
    // Copied by value because the parsed document is a temporary that is gone after this
    // statement.
    const JsonValue orders = *parseJson(s).find("crafting")->find("orders");
    return !orders.items().empty() && orders.items()[0].find("remainingOutput")->number() < 20;
  }));
  const auto fields = straight->summaryFields();
  std::string summary;
  // The space before each field keeps a search for " timber=" from matching the end of a longer
  // field name.
  for (const auto& [k, v] : fields) summary += " " + k + "=" + v;
  EXPECT_EQ(summary.find(" timber=0 "), std::string::npos) << summary;
  EXPECT_NE(summary.find(" blocks=2"), std::string::npos) << summary;
}

}  // namespace
}  // namespace kelmarn
