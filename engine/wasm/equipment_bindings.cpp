// Tools and weapons as the page reads them: the items, the stations with their orders and repairs, and the
// racks, each a JSON record the facade reads again only when its version in the frame block moves. The
// commands (station orders, dropping a tool, the developer grant) go through Simulation.runCommand. The
// recipe tables (the crafting window's cards) are read once.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>

#include "engine/colonists/colonist.h"
#include "engine/core/json_writer.h"
#include "engine/economy/equipment.h"
#include "engine/economy/goods.h"
#include "engine/economy/stations.h"
#include "engine/session/equipment_reads.h"
#include "engine/wasm/guard.h"
#include "engine/wasm/simulation_handle.h"

namespace kelmarn::wasm {
namespace {

using emscripten::val;

val parsedJson(const std::string& text) { return val::global("JSON").call<val>("parse", text); }

val equipmentItems(SimulationHandle& handle) {
  return callGuarded([&] { return parsedJson(equipmentItemsJson(handle.simulation())); });
}

val equipmentStations(SimulationHandle& handle) {
  return callGuarded([&] { return parsedJson(equipmentStationsJson(handle.simulation())); });
}

val equipmentRacks(SimulationHandle& handle) {
  return callGuarded([&] { return parsedJson(equipmentRacksJson(handle.simulation())); });
}

void writeRecipes(JsonWriter& w, const std::array<ItemRecipe, kRecipesPerKind>& recipes) {
  w.beginArray();
  for (const ItemRecipe& r : recipes) {
    w.beginObject();
    w.key("type").string(r.type);
    w.key("kind").string(kItemKindNames[static_cast<std::size_t>(r.kind)]);
    w.key("station").string(kStationTypeNames[static_cast<std::size_t>(r.station)]);
    w.key("skill").string(kSkillKeys[static_cast<std::size_t>(r.skill)]);
    w.key("craftTime").number(r.craftTime);
    w.key("baseDurability").number(r.baseDurability);
    w.key("damage").number(r.damage);
    w.key("reach").number(r.reach);
    w.key("range").number(r.range);
    w.key("workBonus").number(r.workBonus);
    w.key("inputs").beginArray();
    for (const std::optional<RecipeInput>& input : r.inputs) {
      if (!input) continue;
      w.beginObject().key("good").string(goodKey(input->good)).key("qty").number(input->qty).endObject();
    }
    w.endArray();
    w.endObject();
  }
  w.endArray();
}

val equipmentTables() {
  return callGuarded([&] {
    JsonWriter w;
    w.beginObject();
    w.key("weapons");
    writeRecipes(w, kWeaponRecipes);
    w.key("tools");
    writeRecipes(w, kToolRecipes);
    w.endObject();
    return parsedJson(w.take());
  });
}

}  // namespace
}  // namespace kelmarn::wasm

EMSCRIPTEN_BINDINGS(kelmarn_equipment) {
  using namespace emscripten;
  using namespace kelmarn::wasm;
  function("equipmentItems", &equipmentItems);
  function("equipmentStations", &equipmentStations);
  function("equipmentRacks", &equipmentRacks);
  function("equipmentTables", &equipmentTables);
}
