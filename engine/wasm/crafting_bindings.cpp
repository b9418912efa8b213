// Material orders as the page reads them: the two recipes (read once, for the craft menu) and the open
// orders, re-read by the page only when the frame block's ordersVersion moves. Ordering and cancelling go
// through Simulation.runCommand ("addMaterialOrder", "cancelMaterialOrder") like every other command.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>

#include "engine/economy/material_crafting.h"
#include "engine/wasm/guard.h"
#include "engine/wasm/simulation_handle.h"

namespace kelmarn::wasm {
namespace {

using emscripten::val;

val materialRecipes() {
  val out = val::array();
  for (const MaterialRecipeInfo& r : kMaterialRecipes) {
    val recipe = val::object();
    recipe.set("key", std::string(r.key));
    recipe.set("jobType", std::string(r.jobType));
    recipe.set("input", std::string(goodKey(r.input)));
    recipe.set("inputPerBatch", r.inputPerBatch);
    recipe.set("output", std::string(goodKey(r.output)));
    out.call<void>("push", recipe);
  }
  return out;
}

val materialOrders(SimulationHandle& handle) {
  return callGuarded([&] {
    val out = val::array();
    for (const MaterialOrder& o : handle.simulation().crafting().orders()) {
      val order = val::object();
      order.set("id", o.id);
      order.set("recipeKey", std::string(recipeInfo(o.recipe).key));
      order.set("requestedOutput", o.requestedOutput);
      order.set("remainingOutput", o.remainingOutput);
      order.set("taskId", o.taskId);
      out.call<void>("push", order);
    }
    return out;
  });
}

}  // namespace
}  // namespace kelmarn::wasm

EMSCRIPTEN_BINDINGS(kelmarn_crafting) {
  using namespace emscripten;
  using namespace kelmarn::wasm;
  function("materialRecipes", &materialRecipes);
  function("materialOrders", &materialOrders);
}
