#pragma once
// What the page reads about the colony: one fixed-stride row per colonist each frame, and records on
// demand (one colonist, the zones, the tasks) as compact JSON text, each with the version that tells the
// page when to ask again.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace kelmarn {

class Simulation;

// The fields of a colonist's row, in order. Indices: state into the activity states, job type into the
// job-type table (-1 none), job phase 0 none / 1 travel / 2 work, errand kind into kErrandKinds (-1 none,
// -2 a kind not listed); tiles are -1 when absent; flags are 0 or 1; bed is the id of the bed the colonist
// sleeps in or walks to tonight (-1 none); combat is 0 out of combat, 1 fighting, 2 fleeing.
inline constexpr std::array<std::string_view, 27> kColonistRowFields = {
    "id",     "x",        "y",       "state",   "jobType", "jobPhase",   "targetX",    "targetY",
    "faceX",  "faceY",    "errand",  "warming", "carryWeight", "hunger", "cold",    "tiredness",
    "health", "coldJitter", "light", "weapon",  "tool",    "stuck",      "nightShift", "bed",
    "combat", "rallying", "rallyArrived"};
inline constexpr std::size_t kColonistRowStride = kColonistRowFields.size();

inline constexpr std::array<std::string_view, 17> kErrandKinds = {
    "haul",  "eat",     "warm",        "stock",       "sleep",       "build",      "restock",
    "pile-pickup", "fire-stock", "torch-stock", "equip", "tool-equip", "weapon-haul", "tool-haul",
    "weapon-maintain", "tool-maintain", "arrive"};

// Rows of all colonists in list order, kColonistRowStride numbers each.
std::vector<double> colonistRows(const Simulation& sim);
// The header beside the rows: food, stored units, capacity, then each material in canonical order.
std::vector<double> storageHeader(const Simulation& sim);

// {"id","name","label","x","y","state","skills":{…},"tiers":{…},"attributes","workPriorities","carry":{…},
// "jobId","jobType","errand"} or "null" for an unknown id.
std::string colonistJson(Simulation& sim, double id);
// The colonist card's settings: {"id","name","label","loadout","stance","duty","nightShift",
// "workPriorities":{work type: 0…3}}, or "null" for an unknown id.
std::string colonistSettingsJson(const Simulation& sim, double id);
// [{"id","tiles":[[x,y,section]…],"filter":{…},"roofed","capacity","stored","goods":{…}}]
std::string zonesJson(Simulation& sim);
// [{"id","type","tileCount","remaining","standing","open","claimed","holders":[ids],"unreachable"}]
std::string tasksJson(Simulation& sim);
// [[x,y]…] of a task's jobs not done.
std::string taskJobTargetsJson(Simulation& sim, double taskId);

}  // namespace kelmarn
