#pragma once
// The simulation steps of one fixed tick, in the one order every game follows. The order is the only
// ordering contract between systems, and it is written here and nowhere else: the Simulation hands the
// runner the steps whose components exist, in any order, and the runner places them by this table.

#include <array>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace kelmarn {

inline constexpr std::array<std::string_view, 35> kSimulationStepOrder = {
    "sleep",     "colonists",   "toolMarkers", "jobs",       "restock",     "errands",   "combat",
    "rally",     "crown",       "wander",      "season",     "grass",       "wearFade",  "flowers",
    "mushrooms", "farming",     "foraging",    "fishing",    "chopping",    "mining",    "crafting",
    "weaponcraft", "toolcraft", "removeDone",  "fire",       "torch",       "cold",      "workDispatch",
    "haulTrigger", "foodDecay", "carryDecay",  "hunger",     "tiredness",   "deoverlap", "health",
};

struct SimulationStep {
  std::string_view name;
  // Called with the step length; steps that need no length act on the current state once per tick.
  std::function<void(double dt)> run;
};

// Runs the registered steps once per tick, in table order, timing each with the wall clock and adding
// the milliseconds to the frame's record under the step's name.
class StepRunner {
 public:
  using WallClock = std::function<double()>;  // milliseconds, monotonic

  // Throws GameError "Unknown simulation step: <name>" or "Simulation step registered twice: <name>":
  // both are programming errors in the session's assembly.
  StepRunner(std::vector<SimulationStep> steps, WallClock wallClock);

  void runTick(double dt);
  void clearFrame() noexcept;

  // The registered steps' names in run order, and this frame's milliseconds for each, by the same index.
  std::span<const std::string_view> names() const noexcept { return names_; }
  std::span<const double> frameMs() const noexcept { return frameMs_; }

 private:
  std::vector<SimulationStep> steps_;
  std::vector<std::string_view> names_;
  std::vector<double> frameMs_;
  WallClock wallClock_;
};

// A monotonic wall clock in milliseconds (performance.now() inside the page).
double steadyWallClockMs();

}  // namespace kelmarn
