// The flora's year turn inside WebAssembly, for engine/bench/suites/flora.mjs: on the step that begins day
// 121 the grass greens, the flowers bud and the mushrooms' new year is drawn, each a pass over the whole
// map. A game is moved to the last moment of day 120 (that step's own passes untimed), then the one step
// into day 121 is timed with the module's clock.

#include <emscripten/bind.h>
#include <emscripten/emscripten.h>

#include "engine/session/simulation.h"

namespace {

constexpr double kDaySeconds = 300;
constexpr double kStep = 1.0 / 30;

// {stepMs: number[]}: one warm-up turn first, then `runs` timed turns.
emscripten::val timeFloraYearTurn(double seed, double width, double height, double runs) {
  const auto game = kelmarn::Simulation::newGame({seed, width, height});
  emscripten::val stepMs = emscripten::val::array();
  for (int r = -1; r < static_cast<int>(runs); ++r) {
    game->seekClock(119 * kDaySeconds + kDaySeconds / 2);
    game->update(kStep);  // back in winter: its own passes, untimed
    game->seekClock(120 * kDaySeconds - kStep / 2);
    const double start = emscripten_get_now();
    game->update(kStep);
    const double end = emscripten_get_now();
    if (r >= 0) stepMs.call<void>("push", end - start);
  }
  emscripten::val result = emscripten::val::object();
  result.set("stepMs", stepMs);
  result.set("day", game->day());
  return result;
}

}  // namespace

EMSCRIPTEN_BINDINGS(kelmarn_flora_loops) { emscripten::function("timeFloraYearTurn", &timeFloraYearTurn); }
