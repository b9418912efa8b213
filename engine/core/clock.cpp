/*
 * Turns frame times of varying length into whole steps of fixed length. Each update adds the
 * capped frame time to an accumulator, then takes one timestep off it per step while advancing the
 * elapsed time and tick count and running the systems. The day number and the seconds into the day
 * are derived from the elapsed time on demand, so moving that one value also moves the calendar.
 */
#include "engine/core/clock.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/errors.h"
#include "engine/core/js_math.h"

namespace kelmarn {
namespace {

// The step tolerance: a step runs when rounding leaves the accumulator a hair short of a full step.
constexpr double kStepTolerance = 1e-9;

// Written as !(value > 0) rather than value <= 0 so that NaN, for which both comparisons are
// false, is refused as well.
double positiveOption(const std::optional<double>& value, double fallback, const char* name) {
  if (!value) return fallback;
  if (!(*value > 0)) throw RangeError(std::string(name) + " must be > 0");
  return *value;
}

}  // namespace

SimClock::SimClock(const SimClockOptions& options)
    : timestep_(positiveOption(options.timestep, DEFAULT_TIMESTEP, "timestep")),
      maxFrameDelta_(positiveOption(options.maxFrameDelta, DEFAULT_MAX_FRAME_DELTA, "maxFrameDelta")),
      dayDuration_(positiveOption(options.dayDuration, DEFAULT_DAY_DURATION, "dayDuration")) {}

void SimClock::Removal::operator()() const { clock_->removeSystem(id_); }

int SimClock::update(double frameSeconds) {
  double m = (std::isfinite(frameSeconds) && frameSeconds > 0) ? frameSeconds : 0;
  // The cap limits only the new frame time; the remainder kept from earlier frames comes on top.
  // With the defaults, two updates of 1 s run 7 and then 8 steps.
  if (m > maxFrameDelta_) m = maxFrameDelta_;
  accumulator_ += m;
  int steps = 0;
  while (accumulator_ >= timestep_ - kStepTolerance) {
    // A step let through by the tolerance can leave the accumulator a hair below zero; the next
    // frame time makes up for it.
    accumulator_ -= timestep_;
    elapsed_ += timestep_;
    tickCount_ += 1;
    ++steps;
    // By index, so a system that removes itself or another mid-step behaves like the array walk the
    // game was designed with.
    for (std::size_t i = 0; i < systems_.size(); ++i) {
      // This copy of the pointer keeps the function alive if the call erases its own entry or
      // makes the vector reallocate by adding a system.
      const std::shared_ptr<const System> run = systems_[i].run;
      (*run)(timestep_);
    }
  }
  return steps;
}

SimClock::Removal SimClock::addSystem(System system) {
  if (!system) throw TypeError("system must be a function");
  // Ids are not reused, so a Removal called a second time finds no entry instead of hitting a
  // later system.
  const std::uint64_t id = nextSystemId_++;
  systems_.push_back(Entry{id, std::make_shared<const System>(std::move(system))});
  return Removal(this, id);
}

void SimClock::removeSystem(std::uint64_t id) noexcept {
  const auto it = std::find_if(systems_.begin(), systems_.end(), [id](const Entry& e) { return e.id == id; });
  if (it != systems_.end()) systems_.erase(it);
}

// Registered systems and the id counter stay, so a Removal handed out earlier still works after a
// reset.
void SimClock::reset() noexcept {
  accumulator_ = 0;
  elapsed_ = 0;
  tickCount_ = 0;
}

// The check comes before the first assignment, so a refused seek leaves the clock as it was.
void SimClock::seek(double elapsed, std::optional<double> tickCount) {
  if (!std::isfinite(elapsed)) throw RangeError("elapsed must be a finite number");
  elapsed_ = jsMax(0, elapsed);
  tickCount_ = (tickCount && std::isfinite(*tickCount)) ? *tickCount : jsRound(elapsed_ / timestep_);
  // Without this, time left over from before the seek would bring the next step forward.
  accumulator_ = 0;
}

// Days count from 1: with 300 s days, 650 s gives floor(2.17) + 1 = day 3, and secondsIntoDay
// gives 50.
double SimClock::day() const noexcept { return std::floor(elapsed_ / dayDuration_) + 1; }

double SimClock::secondsIntoDay() const noexcept { return jsRemainder(elapsed_, dayDuration_); }

}  // namespace kelmarn
