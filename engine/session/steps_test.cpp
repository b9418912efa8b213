/*
 * Checks three promises of StepRunner: steps run in the order of kSimulationStepOrder, each is
 * charged its own milliseconds until the frame is cleared, and bad registrations throw from the
 * constructor. Time comes from a fake clock that moves when it is read or when a step pushes it,
 * so the expected sums are exact. The steps themselves do nothing but leave a trace or move that
 * clock.
 */
#include "engine/session/steps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/errors.h"

namespace kelmarn {
namespace {

// A wall clock that advances by a fixed amount each time it is read, so each step's time is known.
struct FakeWallClock {
  double now = 0;
  double next() { return now += 1; }
};

TEST(StepRunner, RunsStepsInTableOrderWhateverTheRegistrationOrder) {
  std::string trace;
  std::vector<double> lengths;
  // The name is captured by value because the parameter is gone once this factory returns; trace
  // and lengths are captured by reference and outlive the runner.
  auto step = [&](std::string_view name) {
    return SimulationStep{name, [&trace, &lengths, name](double dt) {
                            trace += std::string(name) + " ";
                            lengths.push_back(dt);
                          }};
  };
  FakeWallClock wall;
  StepRunner runner({step("health"), step("sleep"), step("workDispatch"), step("grass"), step("colonists")},
                    [&] { return wall.next(); });
  runner.runTick(1.0 / 30);
  EXPECT_EQ(trace, "sleep colonists grass workDispatch health ");
  // Exact equality is intended: the tick length must reach the steps unchanged.
  for (const double dt : lengths) EXPECT_EQ(dt, 1.0 / 30);
  ASSERT_EQ(runner.names().size(), 5u);
  EXPECT_EQ(runner.names()[0], "sleep");
  EXPECT_EQ(runner.names()[4], "health");
}

TEST(StepRunner, TimesEachStepAndClearsPerFrame) {
  FakeWallClock wall;
  // Registered against table order, so that index 0 below proves the times follow the sorted names
  // and not the registration.
  StepRunner runner({{"hunger", [&](double) { wall.now += 5; }}, {"cold", [&](double) { wall.now += 2; }}},
                    [&] { return wall.next(); });
  runner.runTick(1.0 / 30);
  runner.runTick(1.0 / 30);
  // Each reading adds 1 ms, so a step costs its own work plus one reading.
  ASSERT_EQ(runner.names()[0], "cold");
  // cold costs 2 + 1 = 3 ms a tick and hunger 5 + 1 = 6 ms; two ticks without a clear add up to 6
  // and 12.
  EXPECT_EQ(runner.frameMs()[0], 2 * 3);
  EXPECT_EQ(runner.frameMs()[1], 2 * 6);
  runner.clearFrame();
  EXPECT_EQ(runner.frameMs()[0], 0);
  EXPECT_EQ(runner.frameMs()[1], 0);
}

TEST(StepRunner, RefusesUnknownAndDuplicateSteps) {
  struct Case {
    std::vector<std::string_view> names;
    std::string message;
  };
  // The repeated name is not adjacent to its first use, so comparing neighbours in the input would
  // not find it.
  const std::vector<Case> cases = {
      {{"sleep", "dance"}, "Unknown simulation step: dance"},
      {{"hunger", "sleep", "hunger"}, "Simulation step registered twice: hunger"},
  };
  for (const Case& c : cases) {
    std::vector<SimulationStep> steps;
    for (const std::string_view name : c.names) steps.push_back({name, [](double) {}});
    try {
      StepRunner runner(steps, [] { return 0.0; });
      ADD_FAILURE() << "accepted " << c.message;
    } catch (const GameError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(StepRunner, TheTableNamesEveryStepOnce) {
  std::vector<SimulationStep> all;
  // Registering the whole table would throw if a name occurred in it twice.
  for (const std::string_view name : kSimulationStepOrder) all.push_back({name, [](double) {}});
  StepRunner runner(all, [] { return 0.0; });
  EXPECT_EQ(runner.names().size(), 35u);
}

}  // namespace
}  // namespace kelmarn
