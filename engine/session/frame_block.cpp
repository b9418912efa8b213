/*
 * Fills a flat array of doubles with the clock, calendar, step timings and counts of a simulation.
 * The constructor lays out header and step slots, counts are appended behind them, and the first
 * write closes the layout, after which values are only overwritten in place. Names and values grow
 * together, so one index means the same slot in both.
 */
#include "engine/session/frame_block.h"

#include <algorithm>

#include "engine/core/errors.h"
#include "engine/session/simulation.h"

namespace kelmarn {

FrameBlock::FrameBlock() {
  names_.reserve(kFirstCountSlot);
  for (const std::string_view name : kHeaderNames) names_.emplace_back(name);
  for (const std::string_view step : kSimulationStepOrder) names_.push_back("step:" + std::string(step));
  values_.assign(names_.size(), 0);
}

void FrameBlock::addCount(std::string_view name, std::function<double()> read) {
  if (closed_) throw GameError("Frame block count added after the first frame: " + std::string(name));
  // The search covers header and step names as well as earlier counts.
  if (std::find(names_.begin(), names_.end(), name) != names_.end()) {
    throw GameError("Frame block slot named twice: " + std::string(name));
  }
  // All three lists grow by one here, which keeps count i at kFirstCountSlot + i, where write puts
  // it.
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
      // A step's slot follows its place in the step table, not its run order. With 15 header
      // slots, the table's third step gets slot 15 + 2 = 17 even if it runs first.
      const auto at = std::find(kSimulationStepOrder.begin(), kSimulationStepOrder.end(), name);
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
  for (std::size_t i = 0; i < stepSlots_.size() && i < ms.size(); ++i) values_[stepSlots_[i]] = ms[i];
  for (std::size_t i = 0; i < counts_.size(); ++i) values_[kFirstCountSlot + i] = counts_[i]();
}

}  // namespace kelmarn
