// The path workload inside WebAssembly, for engine/bench/suites/path.mjs: generate the same world and
// query sets as the native benchmarks, then run a whole class of queries per call so node times the
// planning and not the crossing into the module.

#include <emscripten/bind.h>

#include <memory>
#include <string>

#include "engine/bench/path_workload.h"

namespace {

using kelmarn::bench::PathWorkload;

std::unique_ptr<PathWorkload>& workload() {
  static std::unique_ptr<PathWorkload> held;
  return held;
}

// The number of queries in all three classes; the world is generated once.
double preparePathWorkload() {
  if (!workload()) workload() = std::make_unique<PathWorkload>();
  const PathWorkload& w = *workload();
  using kelmarn::bench::PathClass;
  return static_cast<double>(w.queries(PathClass::Short).size() + w.queries(PathClass::Medium).size() +
                             w.queries(PathClass::Long).size());
}

// One pass over "short", "medium" or "long" through the portal graph; the summed path lengths.
double runPathPass(const std::string& queryClass) {
  preparePathWorkload();
  return workload()->portalPass(kelmarn::bench::pathClassFromName(queryClass));
}

// The same class through the colonists' planner (a bounded A* first, then the portal graph).
double runErrandPass(const std::string& queryClass) {
  preparePathWorkload();
  return workload()->plannerPass(kelmarn::bench::pathClassFromName(queryClass));
}

}  // namespace

EMSCRIPTEN_BINDINGS(kelmarn_path_loops) {
  emscripten::function("preparePathWorkload", &preparePathWorkload);
  emscripten::function("runPathPass", &runPathPass);
  emscripten::function("runErrandPass", &runErrandPass);
}
