// Tools and weapons as the page reads them: the items, the stations with their orders and repairs, and the
// racks, each a JSON record the facade reads again only when its version in the frame block moves. The
// commands (station orders, dropping a tool, the developer grant) go through Simulation.runCommand.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>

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

}  // namespace
}  // namespace kelmarn::wasm

EMSCRIPTEN_BINDINGS(kelmarn_equipment) {
  using namespace emscripten;
  using namespace kelmarn::wasm;
  function("equipmentItems", &equipmentItems);
  function("equipmentStations", &equipmentStations);
  function("equipmentRacks", &equipmentRacks);
}
