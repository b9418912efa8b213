/*
 * Turns the simulation's equipment state into JSON text, built afresh on each call. Items and
 * racks are straight walks over their lists, with weapons and tools sharing one item writer.
 * Stations need a join: for each station the orders and repairs of both crafting keepers are
 * filtered by station id, orders are ranked by their task's place in the work queue, and repairs
 * look their item up again to list its inputs. The const_casts only reach the accessors; nothing
 * here changes the simulation.
 */
#include "engine/session/equipment_reads.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/json_writer.h"
#include "engine/session/simulation.h"

namespace kelmarn {
namespace {

// Enum values index the name tables directly, so the enumerators and their tables must keep the
// same order.
void writeItem(JsonWriter& w, const Item& i) {
  w.beginObject();
  w.key("id").number(i.id);
  w.key("kind").string(kItemKindNames[static_cast<std::size_t>(i.kind)]);
  w.key("type").string(i.type());
  w.key("quality").string(kQualityNames[static_cast<std::size_t>(i.quality)]);
  w.key("durability").number(i.durability);
  w.key("maximum").number(currentMaximum(i));
  w.key("repairs").number(i.repairs);
  // The key is already written when the switch runs, so each case must write exactly one value. A
  // new LocationKind without a case here would leave the key without a value and break the JSON.
  w.key("location");
  const ItemLocation& at = i.location;
  switch (at.kind) {
    case LocationKind::None: w.null(); break;
    case LocationKind::Station: w.beginObject().key("kind").string("station").key("id").number(at.id).endObject(); break;
    case LocationKind::Ground:
      w.beginObject().key("kind").string("ground").key("x").number(at.at.x).key("y").number(at.at.y).endObject();
      break;
    case LocationKind::Equipped:
      w.beginObject().key("kind").string("equipped").key("colonist").number(at.id).endObject();
      break;
    case LocationKind::Rack:
      w.beginObject().key("kind").string("rack").key("id").number(at.id).key("slot").number(at.slot).endObject();
      break;
  }
  w.endObject();
}

// Position of the task in the queue, found by a linear search. A task that is not there gets the
// queue's length, so with 3 tasks it ranks 3, behind positions 0 to 2.
double taskIndex(const Simulation& sim, double taskId) {
  const std::vector<Task>& tasks = const_cast<Simulation&>(sim).queue().tasks();
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    if (tasks[i].id == taskId) return static_cast<double>(i);
  }
  return static_cast<double>(tasks.size());
}

}  // namespace

// Weapons and tools are numbered separately, so an id identifies an item only together with its
// list or kind.
std::string equipmentItemsJson(const Simulation& sim) {
  JsonWriter w;
  w.beginObject();
  w.key("weapons").beginArray();
  for (const Item& i : sim.weapons().items()) writeItem(w, i);
  w.endArray();
  w.key("tools").beginArray();
  for (const Item& i : sim.tools().items()) writeItem(w, i);
  w.endArray();
  w.endObject();
  return w.take();
}

std::string equipmentStationsJson(const Simulation& sim) {
  Simulation& live = const_cast<Simulation&>(sim);
  JsonWriter w;
  w.beginArray();
  for (const Station& s : live.stations().stations()) {
    w.beginObject();
    w.key("id").number(s.id);
    w.key("type").string(kStationTypeNames[static_cast<std::size_t>(s.type)]);
    w.key("x").number(s.at.x).key("y").number(s.at.y);
    w.key("orientation").string(kFacingNames[static_cast<std::size_t>(s.orientation)]);
    // Both kinds' orders together, in the order of their tasks in the work queue (stable on ties).
    std::vector<std::pair<double, const CraftOrder*>> orders;
    // The pairs point into the keepers' own order lists, so no order may be added or removed until
    // they are written out.
    for (StationCrafting* keeper : {&live.weaponCrafting(), &live.toolCrafting()}) {
      for (const CraftOrder& o : keeper->orders()) {
        if (o.stationId == s.id) orders.push_back({taskIndex(sim, o.taskId), &o});
      }
    }
    // Weapon orders were collected first, so on equal ranks, as when two orders' tasks have both
    // left the queue, they stay ahead of tool orders.
    std::stable_sort(orders.begin(), orders.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    w.key("orders").beginArray();
    for (const auto& [index, o] : orders) {
      // The order's address tells which keeper owns it; its id alone does not carry the kind.
      const bool weapon = std::any_of(live.weaponCrafting().orders().begin(), live.weaponCrafting().orders().end(),
                                      [o = o](const CraftOrder& x) { return &x == o; });
      w.beginObject();
      w.key("id").number(o->id);
      w.key("kind").string(weapon ? "weapon" : "tool");
      // The recipe is an index into one kind's list, so the kind must be settled first.
      w.key("type").string(recipesOf(weapon ? ItemKind::Weapon : ItemKind::Tool)[o->recipe].type);
      w.key("requestedOutput").number(o->requestedOutput);
      w.key("remainingOutput").number(o->remainingOutput);
      w.key("taskId").number(o->taskId);
      w.endObject();
    }
    w.endArray();
    w.key("repairs").beginArray();
    // Unlike orders, repairs are not sorted by task: weapon repairs come first, then tool repairs,
    // each in its keeper's order.
    for (StationCrafting* keeper : {&live.weaponCrafting(), &live.toolCrafting()}) {
      for (const RepairOrder& r : keeper->repairOrders()) {
        if (r.stationId != s.id) continue;
        w.beginObject();
        w.key("id").number(r.id);
        w.key("kind").string(kItemKindNames[static_cast<std::size_t>(keeper->kind())]);
        w.key("itemId").number(r.itemId);
        w.key("taskId").number(r.taskId);
        w.key("label").string(r.label);
        // What the repair will take, as the job counts it (empty once the item is gone).
        w.key("inputs").beginArray();
        const ItemList& items = keeper->kind() == ItemKind::Weapon ? live.weapons() : live.tools();
        if (const Item* item = items.byId(r.itemId); item != nullptr) {
          for (const RecipeInput& input : repairInputs(*item)) {
            w.beginObject().key("good").string(goodKey(input.good)).key("qty").number(input.qty).endObject();
          }
        }
        w.endArray();
        w.endObject();
      }
    }
    w.endArray();
    w.endObject();
  }
  w.endArray();
  return w.take();
}

std::string equipmentRacksJson(const Simulation& sim) {
  JsonWriter w;
  w.beginArray();
  for (const Rack& r : const_cast<Simulation&>(sim).racks().racks()) {
    w.beginObject();
    w.key("id").number(r.id);
    w.key("x").number(r.at.x).key("y").number(r.at.y);
    w.key("orientation").string(kFacingNames[static_cast<std::size_t>(r.orientation)]);
    w.key("slots").beginArray();
    // Empty slots are written as null rather than skipped, so an entry's position stays equal to
    // the slot number in an item's rack location.
    for (const std::optional<double>& slot : r.slots) w.numberOrNull(slot);
    w.endArray();
    w.endObject();
  }
  w.endArray();
  return w.take();
}

}  // namespace kelmarn
