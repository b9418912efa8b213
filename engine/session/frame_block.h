#pragma once
// The packed per-frame block: everything the page reads every frame, written once after each update
// into one array of doubles, so the page reads it through a single Float64Array view instead of one
// call per figure. The layout is a list of named slots the engine reports once; the page resolves the
// names it needs to indexes once and then reads numbers.
//
// Layout: the fixed header (clock, calendar, this frame's figures), one slot per step of the step
// table ("step:<name>", milliseconds this frame; 0 for steps no component registers), then the counts
// components add while the Simulation is being built. Enums cross as their index: "phase" into
// kPhaseNames, "season" into kSeasonNames.
//
// Beside the numbers, the openings: one byte per world door (1 when it should stand open: a living colonist
// is on one of its cells or has one among the next kDoorLookAhead steps of its path), then one byte per
// gate (its open flag), in the world's door and gate order. Their count changes with the doors and gates,
// so the page takes a fresh view of them every frame.
//
// Limit: the page's view points into this block's storage, so the layout is closed by the first write;
// adding a count after it is a programming error (GameError), never a silent reallocation.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/session/steps.h"

namespace kelmarn {

class Simulation;
class World;
struct Colonist;

// How many of a colonist's next path steps open a door ahead of it.
inline constexpr std::size_t kDoorLookAhead = 4;

// The openings as the block carries them (see above), written into `out` (cleared first).
void writeOpenings(const World& world, const std::vector<Colonist>& colonists, std::vector<std::uint8_t>& out);

class FrameBlock {
 public:
  enum Slot : std::size_t {
    Elapsed,
    TickCount,
    Day,
    SecondsIntoDay,
    DayFraction,
    PhaseIndex,
    PhaseElapsed,
    PhaseRemaining,
    SeasonIndex,
    DayInSeason,
    DaysUntilWinter,
    SeasonProgress,
    Ticks,
    SimMs,
    Speed,
    kHeaderSlots,
  };
  static constexpr std::array<std::string_view, kHeaderSlots> kHeaderNames = {
      "elapsed", "tickCount",   "day",         "secondsIntoDay",  "dayFraction",
      "phase",   "phaseElapsed", "phaseRemaining", "season",      "dayInSeason",
      "daysUntilWinter", "seasonProgress", "ticks", "simMs", "speed"};
  static constexpr std::size_t kFirstStepSlot = kHeaderSlots;
  static constexpr std::size_t kFirstCountSlot = kFirstStepSlot + kSimulationStepOrder.size();

  FrameBlock();

  // A named count read at every write (a component's totals for the HUD and the performance overlay).
  // Throws GameError once the block has been written, or for a name already in the layout.
  void addCount(std::string_view name, std::function<double()> read);

  // The speed the page ran this frame at (0 while paused or before Play); the page sets it before each
  // update, and it is kept until the next call.
  void setSpeed(double speed) noexcept;

  // Reads the simulation's clock, calendar, frame figures, step timings and counts into the block.
  void write(const Simulation& simulation);

  std::span<const double> values() const noexcept { return values_; }
  const std::vector<std::string>& names() const noexcept { return names_; }
  std::span<const std::uint8_t> openings() const noexcept { return openings_; }

 private:
  std::vector<std::string> names_;
  std::vector<double> values_;
  std::vector<std::uint8_t> openings_;
  std::vector<std::function<double()>> counts_;
  // The slot of each registered step by its run index; filled at the first write.
  std::vector<std::size_t> stepSlots_;
  bool closed_ = false;
};

}  // namespace kelmarn
