#pragma once
// The page's handle on one running game. Binding files of other subsystems add free functions or
// methods that reach the Simulation through simulation().
//
// The handle also keeps the colonists' per-frame rows (colony_reads.h) in one buffer it owns, rewritten
// after every update, clock seek and command, so the page reads them through one Float64Array view
// instead of one object per colonist. The buffer keeps its storage and length while the colonist count
// holds; rowsGeneration() moves whenever either changed, so a view taken before is stale and the page
// takes a new one (and a new one too when engine memory grew).

#include <memory>
#include <vector>

#include "engine/session/colony_reads.h"
#include "engine/session/simulation.h"

namespace kelmarn::wasm {

class SimulationHandle {
 public:
  explicit SimulationHandle(double seed) : simulation_(Simulation::newGame({.seed = seed})) { refreshRows(); }
  explicit SimulationHandle(std::unique_ptr<Simulation> simulation) : simulation_(std::move(simulation)) {
    refreshRows();
  }

  Simulation& simulation() noexcept { return *simulation_; }
  const Simulation& simulation() const noexcept { return *simulation_; }

  // Rewrites the rows from the colonists as they are now; copied into the same storage when it fits.
  void refreshRows() {
    const std::vector<double> fresh = colonistRows(*simulation_);
    const double* before = rows_.data();
    const std::size_t length = rows_.size();
    rows_.assign(fresh.begin(), fresh.end());
    if (rows_.data() != before || rows_.size() != length) rowsGeneration_ += 1;
  }
  const std::vector<double>& rows() const noexcept { return rows_; }
  double rowsGeneration() const noexcept { return rowsGeneration_; }

 private:
  std::unique_ptr<Simulation> simulation_;
  std::vector<double> rows_;
  double rowsGeneration_ = 0;
};

}  // namespace kelmarn::wasm
