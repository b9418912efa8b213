#pragma once
// What a colonist is doing, as the colonist bar and card show it: one activity code, decided in a fixed
// order (combat, sleeping or eating, wandering or arriving, an errand, warming, goods it cannot store,
// resting or idle, then its job), and the tier of the job's skill for a job activity. The page words
// the codes; the engine decides them, so the bar needs no per-colonist record each frame.

#include <array>
#include <optional>
#include <string_view>

#include "engine/colonists/colonist.h"

namespace kelmarn {

struct Job;

inline constexpr std::array<std::string_view, 34> kActivityCodes = {
    "fleeing",  "fighting",  "sleeping", "eating",   "resting",  "wandering", "arriving",
    "hauling",  "getting-food", "building", "warming", "stocking-fire", "restocking", "stocking-torches",
    "equipping", "fetching-tool", "storing-weapons", "hauling-scrap", "delivering-repair",
    "delivering-tool-repair", "gathering-materials", "walking", "cant-store", "idle", "farming", "foraging",
    "fishing",  "chopping",  "breaking-boulder", "mining", "crafting", "repairing", "destroying", "working"};

struct ColonistActivity {
  std::size_t code = 0;
  // The tier in the job type's skill; none for a type without skill or any non-job activity.
  std::optional<Tier> tier;
};

// job is the job the colonist holds, or null.
ColonistActivity colonistActivity(const Colonist& colonist, const Job* job);

}  // namespace kelmarn
