#pragma once
// Tools and weapons as the page reads them: the items with their numbers and places, the stations with
// their orders (in the order of their tasks in the work queue) and repairs, and the racks' slots. JSON
// records, read again by the page when the frame block's itemsVersion, stationOrdersVersion or racksVersion
// moves.

#include <string>

namespace kelmarn {

class Simulation;

// {"weapons":[item…],"tools":[item…]}, item {id, kind, type, quality, durability, maximum, repairs,
// location: null | {kind:"station",id} | {kind:"ground",x,y} | {kind:"equipped",colonist} | {kind:"rack",id,slot}}.
std::string equipmentItemsJson(const Simulation& sim);
// [{id, type, x, y, orientation, orders:[{id, kind, type, requestedOutput, remainingOutput, taskId}],
//   repairs:[{id, kind, itemId, taskId, label}]}].
std::string equipmentStationsJson(const Simulation& sim);
// [{id, x, y, orientation, slots:[weapon id or null × 6]}].
std::string equipmentRacksJson(const Simulation& sim);

}  // namespace kelmarn
