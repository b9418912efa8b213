/*
 * Checks how a game tells time, seeds itself, saves and obeys commands, using small generated
 * worlds. Each test builds its own game, so nothing carries over between them. Calendar tests jump
 * with seekClock and read the result back, while update is used where ticks matter. The expected
 * figures rest on 300 s days, 30 ticks a second and a 120-day year whose last 30 days are winter.
 */
#include "engine/session/simulation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/colonists/name_lists.h"
#include "engine/core/js_math.h"

namespace kelmarn {
namespace {

TEST(Simulation, NewGameStartsSixtySecondsIntoDayOne) {
  const auto simulation = Simulation::newGame({.seed = 12345, .width = 48, .height = 48});
  EXPECT_EQ(simulation->seed(), 12345);
  EXPECT_EQ(simulation->day(), 1);
  EXPECT_EQ(simulation->clock().elapsed(), 60);
  // 60 s at 30 ticks a second. The same 60 s is a fifth of the 300 s day, hence the 0.2 below.
  EXPECT_EQ(simulation->clock().tickCount(), 1800);
  EXPECT_EQ(simulation->getPhase().phase, Phase::Day);
  EXPECT_EQ(simulation->getDayFraction(), 0.2);
  EXPECT_EQ(simulation->getSeason(), Season::Spring);
  EXPECT_EQ(simulation->getDaysUntilWinter(), 90);
  EXPECT_EQ(simulation->getSeasonProgress(), 0);
}

TEST(Simulation, SessionGeneratorIsSaltedFromTheSeed) {
  // The last seed lies above the signed 32-bit range, so it exercises the unsigned conversion.
  for (const double seed : {1.0, 12345.0, 4294967294.0}) {
    const auto simulation = Simulation::newGame({.seed = seed, .width = 32, .height = 32});
    SeededRandom expected = createSeededRandom(static_cast<double>(toUint32(seed) ^ 24301u));
    // The first draw of the game names the first colonist.
    const std::string given(kGivenNames[static_cast<std::size_t>(std::floor(expected.next() * 417))]);
    // A search from the end limited to position 0 can match just at the start, so this tests for a
    // prefix.
    EXPECT_EQ(simulation->colonists().front().name->rfind(given + " ", 0), 0u) << seed;
  }
}

TEST(Simulation, UpdateReportsTicksAndWallTimeOfThisFrame) {
  double now = 0;
  const auto simulation = Simulation::newGame({.seed = 7, .width = 32, .height = 32}, [&] { return now += 0.5; });
  // Read after construction, so any readings made there are left out of the sum.
  const double before = now;
  // One second is worth 30 ticks, but a single update stops at 7.
  EXPECT_EQ(simulation->update(1), 7);
  EXPECT_EQ(simulation->ticks(), 7);
  // From the frame's first reading of the wall clock to its last (the steps read it in between).
  EXPECT_EQ(simulation->simMs(), now - before - 0.5);
  // The time beyond the 7 ticks is not made up by a later call.
  EXPECT_EQ(simulation->update(0), 0);
  EXPECT_EQ(simulation->clock().tickCount(), 1807);
}

TEST(Simulation, WinterUsesTheLongNight) {
  const auto simulation = Simulation::newGame({.seed = 7, .width = 32, .height = 32});
  simulation->seekClock(90 * 300 + 200);  // day 91, first day of winter, 200 s in
  EXPECT_EQ(simulation->getSeason(), Season::Winter);
  // On the standard schedule 200 s is still day, so night here shows that the winter schedule is
  // in use.
  EXPECT_EQ(simulation->getPhase().phase, Phase::Night);
  EXPECT_EQ(simulation->getDaysUntilWinter(), 0);
  simulation->seekClock(119 * 300);  // day 120, the last of winter
  EXPECT_EQ(simulation->getSeasonProgress(), 29.0 / 30);
}

// Save, load, then continue gives the same save as simply continuing.
TEST(Simulation, SaveLoadContinueEqualsContinue) {
  const auto straight = Simulation::newGame({.seed = 4242, .width = 40, .height = 40});
  straight->update(0.25);
  straight->runCommand("time", parseJson(R"({"phase":"evening"})"));
  for (int i = 0; i < 90; ++i) straight->update(1.0 / 30);
  // From here both games get the same dt values, so state that steers the steps but is absent from
  // the save would show up as differing text.
  const auto reloaded = Simulation::restore(straight->serialize());
  for (int i = 0; i < 300; ++i) {
    straight->update(1.0 / 30);
    reloaded->update(1.0 / 30);
  }
  EXPECT_EQ(reloaded->serialize(), straight->serialize());
  EXPECT_EQ(reloaded->clock().tickCount(), straight->clock().tickCount());
}

TEST(Simulation, TimeCommandsJumpLikeTheConsole) {
  const auto game = Simulation::newGame({.seed = 7, .width = 32, .height = 32});
  // Day 40 is summer day 10 of the first year; winter day 5 is day 95.
  game->seekClock(39 * 300 + 100);
  EXPECT_EQ(game->runCommand("season", parseJson(R"({"season":"winter","dayInSeason":5})")),
            R"j({"message":"jumped to winter day 5 (day 95)","day":95})j");
  // The season jump keeps the time of day.
  EXPECT_EQ(game->clock().secondsIntoDay(), 100);
  // The day argument counts within the current season: 90 + 30 = 120.
  EXPECT_EQ(game->runCommand("day", parseJson(R"({"day":30})")), R"j({"message":"jumped to winter day 30 (day 120)","day":120})j");
  // Winter nights run 180–300 s: the middle of the next one is 240 s into the day.
  EXPECT_EQ(game->runCommand("time", JsonValue()), R"({"message":"time → night"})");
  EXPECT_EQ(game->clock().secondsIntoDay(), 240);
  EXPECT_EQ(game->day(), 120);
  EXPECT_EQ(game->runCommand("time", parseJson(R"({"phase":"morning"})")), R"({"message":"time → morning"})");
  // The morning of day 120 has already passed, so the jump runs on into the next day, the first of
  // a new year.
  EXPECT_EQ(game->day(), 121);
  EXPECT_EQ(game->clock().secondsIntoDay(), 15);
  EXPECT_EQ(game->getSeason(), Season::Spring);
}

TEST(Simulation, BadCommandsChangeNothing) {
  const auto game = Simulation::newGame({.seed = 7, .width = 32, .height = 32});
  const std::string before = game->serialize();
  const std::pair<const char*, const char*> calls[] = {
      {"season", R"({"season":"monsoon"})"},
      {"season", R"({"season":"winter","dayInSeason":31})"},
      {"day", R"({})"},
      {"day", R"({"day":"5"})"},
      {"time", R"({"phase":"noon"})"},
      {"teleport", R"({})"},
  };
  for (const auto& [name, args] : calls) {
    EXPECT_THROW(game->runCommand(name, parseJson(args)), CommandError) << name << args;
  }
  // Compared once after all the calls, so a lasting change by any of them fails here.
  EXPECT_EQ(game->serialize(), before);
}

TEST(Simulation, FireGlowFollowsTheStandardDay) {
  const auto game = Simulation::newGame({.seed = 7, .width = 32, .height = 32});
  struct Case {
    double secondsIntoDay;
    double darkness;
  };
  // Standard schedule: morning 0–30 s, day 30–210 s, evening 210–240 s, night 240–300 s.
  const Case cases[] = {{0, 1}, {6, 1}, {18, 1 - (0.06 - 0.02) / 0.14}, {48, 0}, {150, 0}, {240, (0.8 - 0.78) / 0.12}, {270, 1}};
  for (const Case& c : cases) {
    game->seekClock(c.secondsIntoDay);
    EXPECT_DOUBLE_EQ(game->fireGlowDarkness(), c.darkness) << c.secondsIntoDay;
  }
}

}  // namespace
}  // namespace kelmarn
