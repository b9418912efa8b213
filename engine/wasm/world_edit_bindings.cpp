// Direct column edits for the developer tools and the browser tests: raise or lower a column and clear
// what stands on a tile. They go through the grid's own checked operations, so a tile outside the world
// is the grid's range error, and every change reaches the page through the outbox like any other.
// Arguments are read through checked_args.h.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <optional>
#include <string>

#include "engine/wasm/checked_args.h"
#include "engine/wasm/guard.h"
#include "engine/wasm/simulation_handle.h"

namespace kelmarn::wasm {
namespace {

using emscripten::val;

std::int32_t tileIndexArg(const World& world, const val& x, const val& y, const char* call) {
  const double tx = numberArg(x, std::string(call) + ": x");
  const double ty = numberArg(y, std::string(call) + ": y");
  return world.indexOf(tx, ty);
}

double worldSetHeight(SimulationHandle& handle, const val& x, const val& y, const val& h) {
  return callGuarded([&] {
    World& world = handle.simulation().world();
    const std::int32_t index = tileIndexArg(world, x, y, "worldSetHeight");
    const double height = numberArg(h, "worldSetHeight: h");
    return static_cast<double>(world.setHeight(index % world.width(), index / world.width(), height));
  });
}

void worldClearContents(SimulationHandle& handle, const val& x, const val& y) {
  callGuarded([&] {
    World& world = handle.simulation().world();
    const std::int32_t index = tileIndexArg(world, x, y, "worldClearContents");
    world.setContents(index % world.width(), index / world.width(), std::nullopt);
  });
}

}  // namespace
}  // namespace kelmarn::wasm

EMSCRIPTEN_BINDINGS(kelmarn_world_edit) {
  emscripten::function("worldSetHeight", &kelmarn::wasm::worldSetHeight);
  emscripten::function("worldClearContents", &kelmarn::wasm::worldClearContents);
}
