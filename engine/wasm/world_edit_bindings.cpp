// Direct column edits for the developer tools and the browser tests: raise or lower a column and clear
// what stands on a tile. They go through the grid's own checked operations, so a tile outside the world
// is the grid's range error, and every change reaches the page through the outbox like any other.

#include <emscripten/bind.h>

#include <optional>

#include "engine/wasm/guard.h"
#include "engine/wasm/simulation_handle.h"

namespace kelmarn::wasm {
namespace {

double worldSetHeight(SimulationHandle& handle, double x, double y, double h) {
  return callGuarded([&] {
    World& world = handle.simulation().world();
    const std::int32_t index = world.indexOf(x, y);
    return static_cast<double>(world.setHeight(index % world.width(), index / world.width(), h));
  });
}

void worldClearContents(SimulationHandle& handle, double x, double y) {
  callGuarded([&] {
    World& world = handle.simulation().world();
    const std::int32_t index = world.indexOf(x, y);
    world.setContents(index % world.width(), index / world.width(), std::nullopt);
  });
}

}  // namespace
}  // namespace kelmarn::wasm

EMSCRIPTEN_BINDINGS(kelmarn_world_edit) {
  emscripten::function("worldSetHeight", &kelmarn::wasm::worldSetHeight);
  emscripten::function("worldClearContents", &kelmarn::wasm::worldClearContents);
}
