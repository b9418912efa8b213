// The bench module's one entry: run a named loop n times inside WebAssembly and return its sum, so the
// node side times the work itself and not the crossing into the module.

#include <emscripten/bind.h>

#include <string>

#include "engine/bench/noise_loops.h"

namespace {

double runLoop(const std::string& name, double iterations) {
  return kelmarn::bench::runNoiseLoop(name, static_cast<std::int64_t>(iterations));
}

}  // namespace

EMSCRIPTEN_BINDINGS(kelmarn_bench_loops) { emscripten::function("runLoop", &runLoop); }
