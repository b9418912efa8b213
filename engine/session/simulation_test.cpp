#include "engine/session/simulation.h"

#include <gtest/gtest.h>

#include "engine/core/js_math.h"

namespace kelmarn {
namespace {

TEST(Simulation, NewGameStartsSixtySecondsIntoDayOne) {
  const auto simulation = Simulation::newGame(12345);
  EXPECT_EQ(simulation->seed(), 12345);
  EXPECT_EQ(simulation->day(), 1);
  EXPECT_EQ(simulation->clock().elapsed(), 60);
  EXPECT_EQ(simulation->clock().tickCount(), 1800);
  EXPECT_EQ(simulation->getPhase().phase, Phase::Day);
  EXPECT_EQ(simulation->getDayFraction(), 0.2);
  EXPECT_EQ(simulation->getSeason(), Season::Spring);
  EXPECT_EQ(simulation->getDaysUntilWinter(), 90);
  EXPECT_EQ(simulation->getSeasonProgress(), 0);
}

TEST(Simulation, SessionGeneratorIsSaltedFromTheSeed) {
  for (const double seed : {1.0, 12345.0, 4294967294.0}) {
    const auto simulation = Simulation::newGame(seed);
    SeededRandom expected = createSeededRandom(static_cast<double>(toUint32(seed) ^ 24301u));
    EXPECT_EQ(simulation->random().next(), expected.next()) << seed;
  }
}

TEST(Simulation, UpdateReportsTicksAndWallTimeOfThisFrame) {
  double now = 0;
  const auto simulation = Simulation::newGame(7, [&] { return now += 0.5; });
  EXPECT_EQ(simulation->update(1), 7);
  EXPECT_EQ(simulation->ticks(), 7);
  EXPECT_EQ(simulation->simMs(), 0.5);
  EXPECT_EQ(simulation->update(0), 0);
  EXPECT_EQ(simulation->clock().tickCount(), 1807);
}

TEST(Simulation, WinterUsesTheLongNight) {
  const auto simulation = Simulation::newGame(7);
  simulation->seekClock(90 * 300 + 200);  // day 91, first day of winter, 200 s in
  EXPECT_EQ(simulation->getSeason(), Season::Winter);
  EXPECT_EQ(simulation->getPhase().phase, Phase::Night);
  EXPECT_EQ(simulation->getDaysUntilWinter(), 0);
  simulation->seekClock(119 * 300);  // day 120, the last of winter
  EXPECT_EQ(simulation->getSeasonProgress(), 29.0 / 30);
}

}  // namespace
}  // namespace kelmarn
