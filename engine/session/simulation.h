#pragma once
// The Simulation is the engine half of one running game: the composition root that builds every
// component in the fixed construction order, registers the one clock system that runs the named steps,
// and answers the page's questions about time. The page holds exactly one per game session.

#include <memory>
#include <vector>

#include "engine/core/calendar.h"
#include "engine/core/clock.h"
#include "engine/core/outbox.h"
#include "engine/core/random.h"
#include "engine/navigation/path_planner.h"
#include "engine/session/frame_block.h"
#include "engine/session/steps.h"
#include "engine/world/grid.h"
#include "engine/world/world_outbox.h"

namespace kelmarn {

class Simulation {
 public:
  // A new game from a world seed: the session generator is seeded with (seed xor 0x5EED) as an
  // unsigned 32-bit value and the clock starts 60 s into day 1.
  static std::unique_ptr<Simulation> newGame(double seed, StepRunner::WallClock wallClock = steadyWallClockMs);

  Simulation(const Simulation&) = delete;
  Simulation& operator=(const Simulation&) = delete;

  // Advances by dt seconds of game time (already scaled by speed, possibly 0); returns the ticks run.
  // Clears the frame's per-step record first, so the record and simMs describe this call only.
  int update(double dt);

  // Moves game time without running steps (developer time controls, restoring a clock).
  void seekClock(double elapsed) { clock_.seek(elapsed); }

  double seed() const noexcept { return seed_; }
  double day() const noexcept { return clock_.day(); }
  const SimClock& clock() const noexcept { return clock_; }
  SeededRandom& random() noexcept { return random_; }
  World& world() noexcept { return *world_; }
  const World& world() const noexcept { return *world_; }
  // Walkability and path planning on this game's world (the shared portal graph and the failure memory).
  PathPlanner& pathPlanner() noexcept { return *pathPlanner_; }
  // Everything the page must hear about, in order; drained after every update and every command.
  Outbox& outbox() noexcept { return outbox_; }

  // The current phase uses the winter schedule in winter.
  PhaseRecord getPhase() const noexcept;
  double getDayFraction() const noexcept;
  Season getSeason() const noexcept;
  double getDaysUntilWinter() const noexcept;
  double getSeasonProgress() const noexcept;

  // This frame's figures: ticks run, wall milliseconds in steps, and per-step milliseconds.
  int ticks() const noexcept { return ticks_; }
  double simMs() const noexcept { return simMs_; }
  const StepRunner& steps() const noexcept { return *steps_; }
  // This frame's figures packed for the page; written at the end of every update.
  FrameBlock& frameBlock() noexcept { return frame_; }
  const FrameBlock& frameBlock() const noexcept { return frame_; }

 private:
  Simulation(double seed, StepRunner::WallClock wallClock);
  std::vector<SimulationStep> assembleSteps();

  double seed_;
  StepRunner::WallClock wallClock_;
  SimClock clock_;
  Outbox outbox_;
  // Made first of all components: a new game's world is generated from the seed.
  std::unique_ptr<World> world_;
  WorldOutboxLink worldLink_;
  std::unique_ptr<PathPlanner> pathPlanner_;
  SeededRandom random_;
  std::unique_ptr<StepRunner> steps_;
  int ticks_ = 0;
  double simMs_ = 0;
  FrameBlock frame_;
};

}  // namespace kelmarn
