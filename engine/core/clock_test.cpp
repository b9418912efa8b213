/*
 * Checks the fixed-step clock through its public methods, mostly with the default step of 1/30 s,
 * cap of 0.25 s and day of 300 s. Systems are lambdas that count their runs or append to a string,
 * which shows when they ran and in which order. One test also passes the clock's seconds into the
 * day to the calendar's phase lookup.
 */
#include "engine/core/clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/calendar.h"
#include "engine/core/errors.h"
#include "engine/core/js_math.h"

namespace kelmarn {
namespace {

TEST(SimClock, FrameTimeBecomesWholeStepsCappedPerFrame) {
  SimClock clock;
  int systemRuns = 0;
  std::vector<double> stepLengths;
  clock.addSystem([&](double dt) {
    ++systemRuns;
    stepLengths.push_back(dt);
  });
  // 0.25 s holds seven steps of 1/30 s (0.2333 s). The remaining 0.0167 s plus the next 0.02 s
  // makes 0.0367 s, enough for one more step.
  EXPECT_EQ(clock.update(1), 7);  // capped at 0.25 s, leaving about 1/60 s
  EXPECT_EQ(clock.update(0.02), 1);
  EXPECT_EQ(systemRuns, 8);
  // Exact equality is right here: a system receives the stored timestep itself, not a difference
  // of running sums.
  for (const double dt : stepLengths) EXPECT_EQ(dt, 1.0 / 30);
  EXPECT_EQ(clock.tickCount(), 8);

  // A long stall never makes up lost time: one frame is at most 0.25 s of game time.
  SimClock stalled;
  // The 5 s are cut to 0.25 s, so seven steps run and the elapsed time is about 0.233 s.
  stalled.update(5);
  EXPECT_LE(stalled.elapsed(), 0.25 + 1e-9);
}

TEST(SimClock, InvalidFrameTimesRunNothing) {
  for (const double frame : {-1.0, kNaN, kInfinity, -kInfinity, 0.0}) {
    // A new clock for each value, so that no leftover time from one case can reach the next.
    SimClock clock;
    EXPECT_EQ(clock.update(frame), 0) << frame;
    EXPECT_EQ(clock.elapsed(), 0) << frame;
  }
}

TEST(SimClock, AccumulatesShortFramesIntoSteps) {
  SimClock clock;
  int steps = 0;
  // Each frame is a quarter of a step, so a step falls due about every fourth call: 60 / 4 = 15.
  for (int i = 0; i < 60; ++i) steps += clock.update(1.0 / 120);
  EXPECT_EQ(steps, 15);  // 0.5 s of game time; the tolerance lets rounding-short steps run
}

TEST(SimClock, OptionsAreValidated) {
  struct Case {
    SimClockOptions options;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{.timestep = 0}, "timestep must be > 0"},
      {{.timestep = -1}, "timestep must be > 0"},
      {{.timestep = kNaN}, "timestep must be > 0"},
      {{.maxFrameDelta = 0}, "maxFrameDelta must be > 0"},
      {{.dayDuration = kNaN}, "dayDuration must be > 0"},
  };
  for (const Case& c : cases) {
    try {
      SimClock clock(c.options);
      // Reached only when the constructor accepts the bad option, since a throw skips it.
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const RangeError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  // The option left out stays empty and takes its default, which the 0.25 below confirms.
  SimClock custom({.timestep = 0.5, .dayDuration = 10});
  EXPECT_EQ(custom.timestep(), 0.5);
  EXPECT_EQ(custom.maxFrameDelta(), 0.25);
  EXPECT_EQ(custom.dayDuration(), 10);
}

TEST(SimClock, SystemsRunInOrderAndCanBeRemovedOnce) {
  SimClock clock;
  std::string order;
  auto removeA = clock.addSystem([&](double) { order += "a"; });
  clock.addSystem([&](double) { order += "b"; });
  clock.update(1.0 / 30);
  EXPECT_EQ(order, "ab");
  removeA();
  // The second call finds no entry with that id and must leave system b in place.
  removeA();
  clock.update(1.0 / 30);
  EXPECT_EQ(order, "abb");
  // This checks that an error is thrown and its type; the try block below adds the message text,
  // and on its own would pass if nothing were thrown.
  EXPECT_THROW(clock.addSystem(SimClock::System{}), TypeError);
  try {
    clock.addSystem(SimClock::System{});
  } catch (const TypeError& e) {
    EXPECT_EQ(std::string(e.what()), "system must be a function");
  }
}

TEST(SimClock, ASystemMayRemoveItselfWhileRunning) {
  SimClock clock;
  int runs = 0;
  // Declared before the system is added because the lambda refers to it, while its value exists
  // only once addSystem has returned. The first update comes later, so it is filled by the time
  // the lambda runs.
  std::optional<SimClock::Removal> removal;
  removal = clock.addSystem([&](double) {
    ++runs;
    (*removal)();
  });
  clock.update(0.1);  // three steps, but the system left after the first
  EXPECT_EQ(runs, 1);
}

TEST(SimClock, SeekMovesTimeWithoutRunningSystems) {
  SimClock clock;
  int runs = 0;
  clock.addSystem([&](double) { ++runs; });
  // 60 s ÷ (1/30 s) gives the 1800 ticks expected below, though no step ran.
  clock.seek(60);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(clock.tickCount(), 1800);
  EXPECT_EQ(clock.day(), 1);
  EXPECT_EQ(clock.secondsIntoDay(), 60);
  const PhaseRecord phase = phaseAt(clock.secondsIntoDay());
  EXPECT_EQ(phase.phase, Phase::Day);
  EXPECT_EQ(phase.elapsedInPhase, 30);

  // A negative time is clamped to 0, while the finite tick count given is kept instead of being
  // derived from the time.
  clock.seek(-5, 42);
  EXPECT_EQ(clock.elapsed(), 0);
  EXPECT_EQ(clock.tickCount(), 42);
  // A NaN tick count is treated like a missing one, so it is derived: 650 × 30 = 19500.
  clock.seek(650, kNaN);
  EXPECT_EQ(clock.day(), 3);
  EXPECT_EQ(clock.secondsIntoDay(), 50);
  EXPECT_EQ(clock.tickCount(), 19500);
  // The refused seek must not change the clock, so the elapsed time is still 650 afterwards.
  EXPECT_THROW(clock.seek(kNaN), RangeError);
  EXPECT_EQ(clock.elapsed(), 650);

  clock.reset();
  EXPECT_EQ(clock.elapsed(), 0);
  EXPECT_EQ(clock.tickCount(), 0);
  EXPECT_EQ(clock.day(), 1);
}

}  // namespace
}  // namespace kelmarn
