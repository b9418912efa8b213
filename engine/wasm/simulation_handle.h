#pragma once
// The page's handle on one running game. Binding files of other subsystems add free functions or
// methods that reach the Simulation through simulation().

#include <memory>

#include "engine/session/simulation.h"

namespace kelmarn::wasm {

class SimulationHandle {
 public:
  explicit SimulationHandle(double seed) : simulation_(Simulation::newGame({.seed = seed})) {}
  explicit SimulationHandle(std::unique_ptr<Simulation> simulation) : simulation_(std::move(simulation)) {}

  Simulation& simulation() noexcept { return *simulation_; }
  const Simulation& simulation() const noexcept { return *simulation_; }

 private:
  std::unique_ptr<Simulation> simulation_;
};

}  // namespace kelmarn::wasm
