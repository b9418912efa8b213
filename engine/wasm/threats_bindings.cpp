// The wolves and the home flag as the page reads them: the wolves' per-frame rows (a fresh copy: there are
// rarely more than one or two), the threat banner, and the flag's point with the rally's seconds left.
// The commands (setHome, startRally, standDown, the developer's spawnWolf and spawnReinforcement) go
// through Simulation.runCommand like every other command.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/economy/fires.h"
#include "engine/session/threat_reads.h"
#include "engine/threats/wolves.h"
#include "engine/wasm/guard.h"
#include "engine/wasm/simulation_handle.h"

namespace kelmarn::wasm {
namespace {

using emscripten::val;

val parsedJson(const std::string& text) { return val::global("JSON").call<val>("parse", text); }

template <typename Names>
val namesToJs(const Names& names) {
  val out = val::array();
  for (const std::string_view name : names) out.call<void>("push", std::string(name));
  return out;
}

// The names behind the wolf rows' numbers, read once by the page.
val threatTables() {
  val out = val::object();
  out.set("wolfRowFields", namesToJs(kWolfRowFields));
  out.set("wolfStates", namesToJs(kWolfStateNames));
  return out;
}

val wolfRowsOf(SimulationHandle& handle) {
  return callGuarded([&] {
    const std::vector<double> rows = wolfRows(handle.simulation());
    return val(emscripten::typed_memory_view(rows.size(), rows.data())).call<val>("slice");
  });
}

val threatOf(SimulationHandle& handle) {
  return callGuarded([&] { return parsedJson(threatJson(handle.simulation())); });
}

val homeFlagOf(SimulationHandle& handle) {
  return callGuarded([&] { return parsedJson(homeFlagJson(handle.simulation())); });
}

// Whether nothing stands between two tiles (no wall, palisade or shut gate), the rule the bows and the fires
// already use; the page's fog of war asks it. A tile off the map answers false before the walk starts.
bool lineOfSightOf(SimulationHandle& handle, std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by) {
  return callGuarded([&] {
    const World& world = handle.simulation().world();
    if (!world.inBounds(ax, ay) || !world.inBounds(bx, by)) return false;
    return hasLineOfSight(world, Tile{ax, ay}, Tile{bx, by});
  });
}

}  // namespace
}  // namespace kelmarn::wasm

EMSCRIPTEN_BINDINGS(kelmarn_threats) {
  using namespace emscripten;
  using namespace kelmarn::wasm;
  function("threatTables", &threatTables);
  function("wolfRows", &wolfRowsOf);
  function("threat", &threatOf);
  function("homeFlag", &homeFlagOf);
  function("lineOfSight", &lineOfSightOf);
}
