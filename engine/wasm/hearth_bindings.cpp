// Staying alive as the page reads it: the fires' and torches' per-frame rows (fresh copies: a colony has a
// handful of each), the beds (re-read by the page on bedsVersion), and the warmth and light overlays' tiles
// on demand. The commands (keep stocked, torches, beds, the developer placements) go through
// Simulation.runCommand like every other command.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/economy/fires.h"
#include "engine/session/hearth_reads.h"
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

val rowsCopy(const std::vector<double>& rows) {
  return val(emscripten::typed_memory_view(rows.size(), rows.data())).call<val>("slice");
}

// The names behind the fire and torch rows' numbers, read once by the page.
val hearthTables() {
  val out = val::object();
  out.set("fireRowFields", namesToJs(kFireRowFields));
  out.set("torchRowFields", namesToJs(kTorchRowFields));
  out.set("fireKinds", namesToJs(kFireKindNames));
  out.set("facings", namesToJs(kFacingNames));
  const std::vector<std::string_view> mounts = {"wall", "carried"};
  out.set("torchMounts", namesToJs(mounts));
  return out;
}

val fireRowsOf(SimulationHandle& handle) {
  return callGuarded([&] { return rowsCopy(fireRows(handle.simulation())); });
}

val torchRowsOf(SimulationHandle& handle) {
  return callGuarded([&] { return rowsCopy(torchRows(handle.simulation())); });
}

val colonyBeds(SimulationHandle& handle) {
  return callGuarded([&] { return parsedJson(bedsJson(handle.simulation())); });
}

val warmthOverlay(SimulationHandle& handle) {
  return callGuarded([&] { return parsedJson(warmthOverlayJson(handle.simulation())); });
}

val lightOverlay(SimulationHandle& handle) {
  return callGuarded([&] { return parsedJson(lightOverlayJson(handle.simulation())); });
}

}  // namespace
}  // namespace kelmarn::wasm

EMSCRIPTEN_BINDINGS(kelmarn_hearth) {
  using namespace emscripten;
  using namespace kelmarn::wasm;
  function("hearthTables", &hearthTables);
  function("fireRows", &fireRowsOf);
  function("torchRows", &torchRowsOf);
  function("colonyBeds", &colonyBeds);
  function("warmthOverlay", &warmthOverlay);
  function("lightOverlay", &lightOverlay);
}
