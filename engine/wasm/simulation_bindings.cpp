// The Simulation as the page sees it: create from a seed, update once per frame, read the time of day
// and this frame's per-step timings (a Float64Array view by step index; names are read once).

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>

#include "engine/wasm/guard.h"
#include "engine/wasm/simulation_handle.h"

namespace kelmarn::wasm {
namespace {

using emscripten::val;

int update(SimulationHandle& handle, double dt) {
  return callGuarded([&] { return handle.simulation().update(dt); });
}

double day(const SimulationHandle& handle) { return handle.simulation().day(); }
double seed(const SimulationHandle& handle) { return handle.simulation().seed(); }
double elapsed(const SimulationHandle& handle) { return handle.simulation().clock().elapsed(); }
double tickCount(const SimulationHandle& handle) { return handle.simulation().clock().tickCount(); }
double secondsIntoDay(const SimulationHandle& handle) { return handle.simulation().clock().secondsIntoDay(); }
int ticks(const SimulationHandle& handle) { return handle.simulation().ticks(); }
double simMs(const SimulationHandle& handle) { return handle.simulation().simMs(); }

val getPhase(const SimulationHandle& handle) {
  const PhaseRecord record = handle.simulation().getPhase();
  val out = val::object();
  out.set("phase", std::string(phaseName(record.phase)));
  out.set("index", record.index);
  out.set("elapsedInPhase", record.elapsedInPhase);
  out.set("remainingInPhase", record.remainingInPhase);
  return out;
}

double getDayFraction(const SimulationHandle& handle) { return handle.simulation().getDayFraction(); }
std::string getSeason(const SimulationHandle& handle) {
  return std::string(seasonName(handle.simulation().getSeason()));
}
double getDaysUntilWinter(const SimulationHandle& handle) { return handle.simulation().getDaysUntilWinter(); }
double getSeasonProgress(const SimulationHandle& handle) { return handle.simulation().getSeasonProgress(); }

// A view into engine memory: valid until the next call that may grow memory; the facade takes a fresh
// one every frame.
val stepTimings(const SimulationHandle& handle) {
  const std::span<const double> ms = handle.simulation().steps().frameMs();
  return val(emscripten::typed_memory_view(ms.size(), ms.data()));
}

val stepNames(const SimulationHandle& handle) {
  val names = val::array();
  for (const std::string_view name : handle.simulation().steps().names()) names.call<void>("push", std::string(name));
  return names;
}

void seekClock(SimulationHandle& handle, double seconds) {
  callGuarded([&] { handle.simulation().seekClock(seconds); });
}

}  // namespace
}  // namespace kelmarn::wasm

EMSCRIPTEN_BINDINGS(kelmarn_simulation) {
  using namespace emscripten;
  using namespace kelmarn::wasm;

  class_<SimulationHandle>("Simulation")
      .constructor<double>()
      .function("update", &update)
      .property("day", &day)
      .property("seed", &seed)
      .property("elapsed", &elapsed)
      .property("tickCount", &tickCount)
      .property("secondsIntoDay", &secondsIntoDay)
      .property("ticks", &ticks)
      .property("simMs", &simMs)
      .function("getPhase", &getPhase)
      .function("getDayFraction", &getDayFraction)
      .function("getSeason", &getSeason)
      .function("getDaysUntilWinter", &getDaysUntilWinter)
      .function("getSeasonProgress", &getSeasonProgress)
      .function("stepTimings", &stepTimings)
      .function("stepNames", &stepNames)
      .function("seekClock", &seekClock);
}
