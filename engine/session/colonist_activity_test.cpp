// The activity code and tier of a colonist, one case per branch of the order: combat before sleeping or
// eating, before wandering or arriving, before an errand, before warming, before goods it cannot store,
// before resting or idle, before its job; and the tier only for a job whose type has a skill.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/economy/job_queue.h"
#include "engine/economy/resource_store.h"
#include "engine/session/colonist_activity.h"

namespace kelmarn {
namespace {

// One row of the table: set changes a new colonist, job names the job it holds, and code and tier
// are what colonistActivity must give.
struct Case {
  std::string name;
  std::function<void(Colonist&)> set;
  std::string job;  // the held job's type, or empty for none
  std::string code;
  std::optional<Tier> tier;
};

// Rows that set two conditions at once pin the order. With a haul errand and a chop job the errand
// returns first, so the code is hauling and the tier stays empty although there is a job. Rows
// that set skill points pin the tiers: index 3 at 1200 gives Novice for chopping, index 4 at 3000
// gives Master for mining, and index 0 at 2000 gives Skilled for farming.
TEST(ColonistActivity, OneCasePerBranchOfTheOrder) {
  // Builds a setter for an errand of the given kind. The inner lambda holds its own copy of the
  // text, as it runs long after this call has ended.
  const auto errand = [](std::string kind) { return [kind](Colonist& c) { c.errand = Errand{kind}; }; };
  const std::vector<Case> cases = {
      {"fighting beats sleeping", [](Colonist& c) { c.inCombat = true; c.state = ActivityState::Sleeping; }, "chop", "fighting", {}},
      {"a fleer in combat", [](Colonist& c) { c.inCombat = true; c.stance = "flee"; }, "", "fleeing", {}},
      {"sleeping beats an errand", [](Colonist& c) { c.state = ActivityState::Sleeping; c.errand = Errand{"haul"}; }, "", "sleeping", {}},
      {"eating", [](Colonist& c) { c.state = ActivityState::Eating; }, "forage", "eating", {}},
      {"wandering on duty", [](Colonist& c) { c.state = ActivityState::Wandering; }, "", "wandering", {}},
      {"wandering off duty reads resting", [](Colonist& c) { c.state = ActivityState::Wandering; c.duty = "rest"; }, "", "resting", {}},
      {"arriving", [](Colonist& c) { c.state = ActivityState::Arriving; }, "", "arriving", {}},
      {"a haul errand beats the job", errand("haul"), "chop", "hauling", {}},
      {"a fire-stock errand", errand("fire-stock"), "", "stocking-fire", {}},
      {"a tool-maintain errand", errand("tool-maintain"), "", "delivering-tool-repair", {}},
      {"an errand of no listed kind", errand("arrive"), "", "walking", {}},
      {"warming beats goods and idling", [](Colonist& c) { c.warming = true; loadIntoCarry(c.carry, Good::Wood, 2); }, "", "warming", {}},
      {"idle with goods it cannot store", [](Colonist& c) { loadIntoCarry(c.carry, Good::Wood, 2); }, "", "cant-store", {}},
      {"idle off duty", [](Colonist& c) { c.duty = "rest-until-rested"; }, "", "resting", {}},
      {"idle", [](Colonist&) {}, "", "idle", {}},
      {"chopping at 1200 points is novice", [](Colonist& c) { c.skills[3] = 1200; }, "chop-log", "chopping", Tier::Novice},
      {"breaking a boulder", [](Colonist&) {}, "break-boulder", "breaking-boulder", Tier::Beginner},
      {"mining at 3000 is master", [](Colonist& c) { c.skills[4] = 3000; }, "mine", "mining", Tier::Master},
      {"tilling a plot", [](Colonist& c) { c.skills[0] = 2000; }, "farm", "farming", Tier::Skilled},
      {"sawing timber", [](Colonist&) {}, "craft-timber", "crafting", Tier::Beginner},
      {"building", [](Colonist&) {}, "build", "building", Tier::Beginner},
      {"demolishing has no skill", [](Colonist&) {}, "demolish", "destroying", {}},
      {"carrying goods to a job is still the job", [](Colonist& c) { c.state = ActivityState::Moving; loadIntoCarry(c.carry, Good::Wood, 1); }, "fishing", "fishing", Tier::Beginner},
  };
  for (const Case& k : cases) {
    // A new colonist for each row keeps one row's changes out of the next, and all of them start
    // from the same arguments.
    Colonist c = createColonist(4, 4, 1, nullptr, [] { return 1.0; });
    k.set(c);
    Job job;
    job.type = k.job;
    // An empty job text passes null rather than a Job with an empty type, which would read as
    // working.
    const ColonistActivity a = colonistActivity(c, k.job.empty() ? nullptr : &job);
    // The index is turned back into its name, so the rows hold however the table is ordered.
    EXPECT_EQ(kActivityCodes[a.code], k.code) << k.name;
    // Both sides are optionals, so a tier where none is expected fails too.
    EXPECT_EQ(a.tier, k.tier) << k.name;
  }
}

}  // namespace
}  // namespace kelmarn
