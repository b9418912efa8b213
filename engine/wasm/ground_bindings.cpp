// The ground as the page reads it: the band names behind the world views' wear bytes and, on demand, the
// worn tiles for the wear overlay and the paving tool. The bands themselves cross as the world views'
// `wearBands` view; wear reads and the developer's treadWear go through Simulation.runCommand.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>

#include "engine/wasm/guard.h"
#include "engine/wasm/simulation_handle.h"

namespace kelmarn::wasm {
namespace {

using emscripten::val;

val wearBandNames() {
  val out = val::array();
  for (const std::string_view name : kWearBandNames) out.call<void>("push", std::string(name));
  return out;
}

// [{x, y, band}] for every tile whose current wear is above "pristine", sorted by y, then x.
val wornOverlayTiles(SimulationHandle& handle) {
  return callGuarded([&] {
    val out = val::array();
    for (const WornTile& tile : handle.simulation().wear().wornOverlayTiles()) {
      val record = val::object();
      record.set("x", tile.x);
      record.set("y", tile.y);
      record.set("band", std::string(kWearBandNames[static_cast<std::size_t>(tile.band)]));
      out.call<void>("push", record);
    }
    return out;
  });
}

}  // namespace
}  // namespace kelmarn::wasm

EMSCRIPTEN_BINDINGS(kelmarn_ground) {
  using namespace emscripten;
  using namespace kelmarn::wasm;
  function("wearBandNames", &wearBandNames);
  function("wornOverlayTiles", &wornOverlayTiles);
}
