/*
 * Turns a colonist's condition into one index in kActivityCodes, plus a skill tier when its job
 * decides the activity. The checks in colonistActivity run in a fixed order and the first match
 * returns, so an earlier check hides all later ones. Errand kinds and job types are first mapped
 * to activity names, and code() then looks the name up, so both mappers may only return names that
 * stand in the table.
 */
#include "engine/session/colonist_activity.h"

#include <algorithm>
#include <string>

#include "engine/economy/job_queue.h"

namespace kelmarn {
namespace {

std::size_t code(std::string_view name) {
  // A name absent from the table yields kActivityCodes.size(), one past the last valid index.
  return static_cast<std::size_t>(std::find(kActivityCodes.begin(), kActivityCodes.end(), name) - kActivityCodes.begin());
}

std::string_view errandActivity(std::string_view kind) {
  if (kind == "haul") return "hauling";
  if (kind == "eat") return "getting-food";
  if (kind == "build") return "building";
  if (kind == "warm") return "warming";
  if (kind == "stock" || kind == "fire-stock") return "stocking-fire";
  if (kind == "sleep") return "sleeping";
  if (kind == "restock") return "restocking";
  if (kind == "torch-stock") return "stocking-torches";
  if (kind == "equip") return "equipping";
  if (kind == "tool-equip") return "fetching-tool";
  if (kind == "weapon-haul") return "storing-weapons";
  if (kind == "tool-haul") return "hauling-scrap";
  if (kind == "weapon-maintain") return "delivering-repair";
  if (kind == "tool-maintain") return "delivering-tool-repair";
  if (kind == "pile-pickup") return "gathering-materials";
  return "walking";
}

std::string_view jobActivity(std::string_view type) {
  // substr stops at the end of a shorter type, so a short or empty type just fails to match.
  const auto starts = [type](std::string_view prefix) { return type.substr(0, prefix.size()) == prefix; };
  if (starts("farm")) return "farming";
  if (starts("forage")) return "foraging";
  if (starts("fishing")) return "fishing";
  if (starts("chop")) return "chopping";
  if (type == "break-boulder") return "breaking-boulder";
  if (starts("mine")) return "mining";
  if (starts("craft")) return "crafting";
  if (starts("repair")) return "repairing";
  if (starts("build")) return "building";
  if (starts("demolish")) return "destroying";
  return "working";
}

}  // namespace

ColonistActivity colonistActivity(const Colonist& c, const Job* job) {
  if (c.inCombat) return {code(c.stance == "flee" ? "fleeing" : "fighting"), std::nullopt};
  if (c.state == ActivityState::Sleeping) return {code("sleeping"), std::nullopt};
  if (c.state == ActivityState::Eating) return {code("eating"), std::nullopt};
  if (c.state == ActivityState::Wandering) return {code(c.isOffDuty() ? "resting" : "wandering"), std::nullopt};
  if (c.state == ActivityState::Arriving) return {code("arriving"), std::nullopt};
  if (c.errand) return {code(errandActivity(c.errand->kind)), std::nullopt};
  if (c.warming) return {code("warming"), std::nullopt};
  if (job == nullptr) {
    // Needs the Idle state: a colonist with goods but no job that is still Moving reads as resting
    // or idle instead.
    if (c.state == ActivityState::Idle && c.carry.weight() > 0) return {code("cant-store"), std::nullopt};
    return {code(c.isOffDuty() ? "resting" : "idle"), std::nullopt};
  }
  ColonistActivity out{code(jobActivity(job->type)), std::nullopt};
  // A type missing from the job-type table, or listed there without a skill, leaves the tier
  // empty.
  if (const JobTypeInfo* info = jobTypeInfo(job->type); info != nullptr && info->skill) {
    out.tier = tierOf(c.skills[static_cast<std::size_t>(*info->skill)]);
  }
  return out;
}

}  // namespace kelmarn
