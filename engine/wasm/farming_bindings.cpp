// Farming as the page reads it: the plots' per-frame rows (a fresh copy: a colony has a handful of plots;
// crops draw growth between their stage events, so the page reads them every frame) and the names behind
// their numbers. Placing plots, orders and cancels go through Simulation.runCommand like every command.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/economy/farming.h"
#include "engine/wasm/guard.h"
#include "engine/wasm/simulation_handle.h"

namespace kelmarn::wasm {
namespace {

using emscripten::val;

template <typename Names>
val namesToJs(const Names& names) {
  val out = val::array();
  for (const std::string_view name : names) out.call<void>("push", std::string(name));
  return out;
}

val farmingTables() {
  val out = val::object();
  out.set("plotRowFields", namesToJs(kPlotRowFields));
  out.set("plotStates", namesToJs(kPlotStateNames));
  out.set("plotOrders", namesToJs(kPlotOrderNames));
  out.set("span", static_cast<double>(kPlotSpan));
  return out;
}

val plotRows(SimulationHandle& handle) {
  return callGuarded([&] {
    const std::vector<double> rows = handle.simulation().farming().rows();
    return val(emscripten::typed_memory_view(rows.size(), rows.data())).call<val>("slice");
  });
}

}  // namespace
}  // namespace kelmarn::wasm

EMSCRIPTEN_BINDINGS(kelmarn_farming) {
  using namespace emscripten;
  using namespace kelmarn::wasm;
  function("farmingTables", &farmingTables);
  function("plotRows", &plotRows);
}
