#include "engine/session/simulation.h"

#include "engine/core/js_math.h"
#include "engine/world/generation.h"

namespace kelmarn {
namespace {

constexpr std::uint32_t kSessionRandomSalt = 0x5EED;
constexpr double kNewGameStartSeconds = 60;

}  // namespace

std::unique_ptr<Simulation> Simulation::newGame(double seed, StepRunner::WallClock wallClock) {
  std::unique_ptr<Simulation> simulation(new Simulation(seed, std::move(wallClock)));
  simulation->clock_.seek(kNewGameStartSeconds);
  return simulation;
}

Simulation::Simulation(double seed, StepRunner::WallClock wallClock)
    : seed_(seed),
      wallClock_(std::move(wallClock)),
      world_(generateWorld({1088, 1088, seed})),
      worldLink_(*world_, outbox_),
      pathPlanner_(std::make_unique<PathPlanner>(*world_)),
      random_(static_cast<double>(toUint32(seed) ^ kSessionRandomSalt)) {
  steps_ = std::make_unique<StepRunner>(assembleSteps(), wallClock_);
  clock_.addSystem([this](double dt) { steps_->runTick(dt); });
}

// Each component contributes its step here once it exists; the runner orders them by the step table.
std::vector<SimulationStep> Simulation::assembleSteps() { return {}; }

int Simulation::update(double dt) {
  steps_->clearFrame();
  const double start = wallClock_();
  ticks_ = clock_.update(dt);
  simMs_ = wallClock_() - start;
  frame_.write(*this);
  return ticks_;
}

PhaseRecord Simulation::getPhase() const noexcept {
  return phaseAt(clock_.secondsIntoDay(), phaseScheduleFor(getSeason()));
}

double Simulation::getDayFraction() const noexcept { return clock_.secondsIntoDay() / clock_.dayDuration(); }

Season Simulation::getSeason() const noexcept { return seasonOf(clock_.day()); }

double Simulation::getDaysUntilWinter() const noexcept { return daysUntilSeason(clock_.day(), Season::Winter); }

double Simulation::getSeasonProgress() const noexcept { return (dayInSeason(clock_.day()) - 1) / kSeasonDays; }

}  // namespace kelmarn
