/*
 * Fills the per-frame block of numbers and the door and gate bytes beside it. The names and values
 * grow together, in the constructor and then in addCount, so one index serves both. The first
 * write closes the layout and maps the registered steps to their slots; later writes only replace
 * values.
 */
#include "engine/session/frame_block.h"

#include <algorithm>

#include "engine/colonists/colonist.h"
#include "engine/core/errors.h"
#include "engine/session/simulation.h"

namespace kelmarn {

void writeOpenings(const World& world, const std::vector<Colonist>& colonists, std::vector<std::uint8_t>& out) {
  const std::vector<Door>& doors = world.doors();
  const std::vector<Gate>& gates = world.gates();
  // Resetting each byte shuts the doors nobody is near. Gates follow the doors: with two doors and
  // two gates, the second gate is byte 3.
  out.assign(doors.size() + gates.size(), 0);
  if (!doors.empty()) {
    const auto open = [&](const Tile& t) {
      // Only door cells are looked up among the doors, so a walk through open ground costs one test a step.
      if (!world.inBounds(t.x, t.y) || world.getStructure(t.x, t.y) != StructureKind::Door) return;
      for (std::size_t i = 0; i < doors.size(); ++i) {
        if (std::find(doors[i].cells.begin(), doors[i].cells.end(), t) != doors[i].cells.end()) out[i] = 1;
      }
    };
    for (const Colonist& c : colonists) {
      open(c.tile());
      if (!c.path) continue;
      const std::vector<Tile>& path = *c.path;
      // A negative index is raised to 0 before it could wrap to a huge size_t. The step at the
      // index counts as the first ahead: index 2 checks steps 2 to 5. An index past the end checks
      // none.
      const std::size_t from = c.pathIndex > 0 ? static_cast<std::size_t>(c.pathIndex) : 0;
      for (std::size_t k = from; k < path.size() && k < from + kDoorLookAhead; ++k) open(path[k]);
    }
  }
  for (std::size_t i = 0; i < gates.size(); ++i) out[doors.size() + i] = gates[i].open ? 1 : 0;
}

FrameBlock::FrameBlock() {
  names_.reserve(kFirstCountSlot);
  for (const std::string_view name : kHeaderNames) names_.emplace_back(name);
  for (const std::string_view step : kSimulationStepOrder) names_.push_back("step:" + std::string(step));
  values_.assign(names_.size(), 0);
}

void FrameBlock::addCount(std::string_view name, std::function<double()> read) {
  if (closed_) throw GameError("Frame block count added after the first frame: " + std::string(name));
  if (std::find(names_.begin(), names_.end(), name) != names_.end()) {
    throw GameError("Frame block slot named twice: " + std::string(name));
  }
  // These three must grow together, because write puts the result of counts_[i] into slot
  // kFirstCountSlot + i.
  names_.emplace_back(name);
  values_.push_back(0);
  counts_.push_back(std::move(read));
}

void FrameBlock::setSpeed(double speed) noexcept { values_[Speed] = speed; }

void FrameBlock::write(const Simulation& simulation) {
  if (!closed_) {
    closed_ = true;
    // The runner refuses names outside the step table, so every registered step has a slot.
    for (const std::string_view name : simulation.steps().names()) {
      const auto at = std::find(kSimulationStepOrder.begin(), kSimulationStepOrder.end(), name);
      // The slot follows the step table, not the run order: a step third in the table gets
      // kFirstStepSlot + 2 even if it runs first.
      stepSlots_.push_back(kFirstStepSlot + static_cast<std::size_t>(at - kSimulationStepOrder.begin()));
    }
  }
  const SimClock& clock = simulation.clock();
  const PhaseRecord phase = simulation.getPhase();
  values_[Elapsed] = clock.elapsed();
  values_[TickCount] = clock.tickCount();
  values_[Day] = clock.day();
  values_[SecondsIntoDay] = clock.secondsIntoDay();
  values_[DayFraction] = simulation.getDayFraction();
  values_[PhaseIndex] = static_cast<double>(phase.phase);
  values_[PhaseElapsed] = phase.elapsedInPhase;
  values_[PhaseRemaining] = phase.remainingInPhase;
  values_[SeasonIndex] = static_cast<double>(simulation.getSeason());
  values_[DayInSeason] = dayInSeason(clock.day());
  values_[DaysUntilWinter] = simulation.getDaysUntilWinter();
  values_[SeasonProgress] = simulation.getSeasonProgress();
  values_[Ticks] = simulation.ticks();
  values_[SimMs] = simulation.simMs();
  const std::span<const double> ms = simulation.steps().frameMs();
  // The timings come in run order and stepSlots_ translates them. The double bound skips any
  // timing without a mapped slot.
  for (std::size_t i = 0; i < stepSlots_.size() && i < ms.size(); ++i) values_[stepSlots_[i]] = ms[i];
  for (std::size_t i = 0; i < counts_.size(); ++i) values_[kFirstCountSlot + i] = counts_[i]();
  writeOpenings(simulation.world(), simulation.colonists(), openings_);
}

}  // namespace kelmarn
