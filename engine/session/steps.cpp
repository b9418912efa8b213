/*
 * Runs the named steps of a tick in kSimulationStepOrder, whatever order they were handed in. The
 * constructor checks and sorts them. Each runTick then adds every step's wall time to its total
 * until clearFrame zeroes it.
 */
#include "engine/session/steps.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "engine/core/errors.h"

namespace kelmarn {
namespace {

std::size_t orderOf(std::string_view name) {
  const auto it = std::find(kSimulationStepOrder.begin(), kSimulationStepOrder.end(), name);
  if (it == kSimulationStepOrder.end()) throw GameError("Unknown simulation step: " + std::string(name));
  return static_cast<std::size_t>(it - kSimulationStepOrder.begin());
}

}  // namespace

StepRunner::StepRunner(std::vector<SimulationStep> steps, WallClock wallClock)
    : steps_(std::move(steps)), wallClock_(std::move(wallClock)) {
  // Checked before sorting, because sorting a single step compares nothing and would let an
  // unknown name through.
  for (const SimulationStep& step : steps_) orderOf(step.name);
  std::stable_sort(steps_.begin(), steps_.end(), [](const SimulationStep& a, const SimulationStep& b) {
    return orderOf(a.name) < orderOf(b.name);
  });
  // Sorting has put equal names side by side, so comparing neighbours is enough.
  for (std::size_t i = 1; i < steps_.size(); ++i) {
    if (steps_[i].name == steps_[i - 1].name) {
      throw GameError("Simulation step registered twice: " + std::string(steps_[i].name));
    }
  }
  for (const SimulationStep& step : steps_) names_.push_back(step.name);
  frameMs_.assign(steps_.size(), 0.0);
}

void StepRunner::runTick(double dt) {
  for (std::size_t i = 0; i < steps_.size(); ++i) {
    const double start = wallClock_();
    steps_[i].run(dt);
    // Summed, since one frame may run several ticks.
    frameMs_[i] += wallClock_() - start;
  }
}

void StepRunner::clearFrame() noexcept { std::fill(frameMs_.begin(), frameMs_.end(), 0.0); }

double steadyWallClockMs() {
  using namespace std::chrono;
  // The clock's epoch is arbitrary, so just the difference between two readings means anything.
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace kelmarn
