#pragma once
// The work panel's rows: every work group the dispatcher serves, as one structured record each, in the
// player's order (the ids of the group order first, the rest in the order they are built: queue tasks,
// building groups, planned plots, farm orders). The engine gives the counts; the page does the wording.

#include <string>
#include <string_view>

namespace kelmarn {

class Simulation;

// [{"id","kind", …}] where kind and its fields are:
//   "task":     type, tileCount, remaining, unreachable
//   "material": orderId, recipe ("TIMBER" / "BLOCK"), requested, made, missing [{good, qty}]
//   "build":    structure, floorMaterial (null or timber / gravel / flagstone), tiles, grouped, building, missing [{good, qty}], unreachable
//   "plot":     x, y, tilling
//   "farmOrder": order ("sow" / "harvest" / "clear"), plots
// Material orders carry "missing" only while the stores hold less than one batch's input.
std::string workGroupsJson(Simulation& sim);

// [[x,y]…]: the tiles of one group by its id (a task's jobs not done, a building group's blueprint anchors,
// every tile of a planned plot, or of the plots carrying a farm order); [] for an unknown id.
std::string workGroupTilesJson(Simulation& sim, std::string_view id);

// Moves whenever a row of workGroupsJson may have changed, apart from stored amounts (the page keys on
// the stored units too): the queue, the blueprints, the material orders.
double workGroupsVersion(const Simulation& sim);

}  // namespace kelmarn
