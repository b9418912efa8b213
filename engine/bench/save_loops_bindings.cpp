// Saving and loading inside WebAssembly, for engine/bench/suites/save.mjs: a fresh game is written and
// restored a number of times with the module's own clock around each call, so the figures are the
// engine's work and not the crossing of a megabytes-long text into JavaScript.

#include <emscripten/bind.h>
#include <emscripten/emscripten.h>

#include <memory>
#include <string>

#include "engine/session/simulation.h"

namespace {

// {serializeMs: number[], loadMs: number[], bytes}: one warm-up of each first, then `runs` timed calls.
emscripten::val timeSaveAndLoad(double seed, double width, double height, double runs) {
  const auto game = kelmarn::Simulation::newGame({seed, width, height});
  std::string text = game->serialize();
  kelmarn::Simulation::restore(text);
  emscripten::val serializeMs = emscripten::val::array();
  emscripten::val loadMs = emscripten::val::array();
  for (int r = 0; r < static_cast<int>(runs); ++r) {
    const double start = emscripten_get_now();
    text = game->serialize();
    const double written = emscripten_get_now();
    const auto restored = kelmarn::Simulation::restore(text);
    const double loaded = emscripten_get_now();
    serializeMs.call<void>("push", written - start);
    loadMs.call<void>("push", loaded - written);
  }
  emscripten::val result = emscripten::val::object();
  result.set("serializeMs", serializeMs);
  result.set("loadMs", loadMs);
  result.set("bytes", static_cast<double>(text.size()));
  return result;
}

}  // namespace

EMSCRIPTEN_BINDINGS(kelmarn_save_loops) { emscripten::function("timeSaveAndLoad", &timeSaveAndLoad); }
