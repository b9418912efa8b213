/*
 * Checks the calendar through tables of worked values and, for the weather, through counts over
 * many seeds. Most phase, season and snow results are compared exactly, while daylight fractions
 * allow for rounding and the share of snowy days has a tolerance. The weather test derives its
 * expected cover from isSnowyDay itself, so it checks the build-up apart from which days happen to
 * be snowy.
 */
#include "engine/core/calendar.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/errors.h"
#include "engine/core/js_math.h"
#include "engine/core/random.h"

namespace kelmarn {
namespace {

const PhaseSchedule kStandard(PHASE_SCHEDULE);
const PhaseSchedule kWinter(WINTER_PHASE_SCHEDULE);

// The inputs sit on boundaries and outside the day: 300 wraps to 0, -10 to 290 and 610 to 10.
// Second 240 appears under both schedules because it opens the standard night but is already 60 s
// into the winter one.
TEST(Calendar, PhaseAtWalksTheSchedule) {
  struct Case {
    double seconds;
    PhaseSchedule schedule;
    Phase phase;
    int index;
    double elapsed;
    double remaining;
  };
  const std::vector<Case> cases = {
      {0, kStandard, Phase::Morning, 0, 0, 30},
      {30, kStandard, Phase::Day, 1, 0, 180},
      {209.5, kStandard, Phase::Day, 1, 179.5, 0.5},
      {240, kStandard, Phase::Night, 3, 0, 60},
      {240, kWinter, Phase::Night, 3, 60, 60},
      {150, kWinter, Phase::Evening, 2, 0, 30},
      {300, kStandard, Phase::Morning, 0, 0, 30},
      {-10, kStandard, Phase::Night, 3, 50, 10},
      {610, kStandard, Phase::Morning, 0, 10, 20},
  };
  for (const Case& c : cases) {
    const PhaseRecord r = phaseAt(c.seconds, c.schedule);
    EXPECT_EQ(r.phase, c.phase) << c.seconds;
    EXPECT_EQ(r.index, c.index) << c.seconds;
    EXPECT_EQ(r.elapsedInPhase, c.elapsed) << c.seconds;
    EXPECT_EQ(r.remainingInPhase, c.remaining) << c.seconds;
  }
  // Comparing data pointers shows that the function hands out views of the shared tables, not
  // merely equal contents.
  EXPECT_EQ(phaseScheduleFor(Season::Winter).data(), WINTER_PHASE_SCHEDULE.data());
  EXPECT_EQ(phaseScheduleFor(Season::Fall).data(), PHASE_SCHEDULE.data());
}

TEST(Calendar, DaylightTiesWinterPhasesToStandardLight) {
  struct Case {
    double seconds;
    PhaseSchedule schedule;
    double fraction;
  };
  const std::vector<Case> cases = {
      {240, kWinter, 0.9},       // (240 + 60 / 120 × 60) / 300
      {180, kWinter, 0.8},       // winter night starts where the standard night starts
      {15, kWinter, 0.05},       // winter morning is as long as the standard one
      {90, kWinter, 0.4},        // (30 + 60/120 × 180) / 300
      {240, kStandard, 0.8},
      {450, kStandard, 0.5},
  };
  // The expected fractions, such as 0.9, have no exact binary form, so the comparison allows a few
  // units in the last place.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(daylightFraction(c.seconds, c.schedule), c.fraction) << c.seconds;

  // A schedule whose phase names differ from the standard's falls back to its own proportion.
  const std::array<PhaseSpan, 2> odd = {PhaseSpan{Phase::Night, 100}, PhaseSpan{Phase::Morning, 200}};
  // At second 150 this schedule is in Morning at index 1, where the standard one has Day, so the
  // result is plainly 150 / 300.
  EXPECT_DOUBLE_EQ(daylightFraction(150, odd), 0.5);
}

// Covers the edges of the wait: zero at the start itself, nearly a whole day one second later, and
// infinity for a phase the schedule lacks. In winter the night opens at 180, hence 80 from second
// 100.
TEST(Calendar, SecondsUntilPhase) {
  EXPECT_EQ(secondsUntilPhase(250, kStandard, Phase::Morning), 50);
  EXPECT_EQ(secondsUntilPhase(240, kStandard, Phase::Night), 0);
  EXPECT_EQ(secondsUntilPhase(241, kStandard, Phase::Night), 299);
  EXPECT_EQ(secondsUntilPhase(100, kWinter, Phase::Night), 80);
  const std::array<PhaseSpan, 1> dayOnly = {PhaseSpan{Phase::Day, 300}};
  EXPECT_EQ(secondsUntilPhase(10, dayOnly, Phase::Night), kInfinity);
}

TEST(Calendar, SeasonsAndDays) {
  struct Case {
    double day;
    double ofYear;
    double year;
    Season season;
    double inSeason;
    double untilWinter;
  };
  // Each pair around a season's edge pins the counting from 1: day 90 closes fall and day 91 opens
  // winter. Day 30.9 is floored to 30, and day 0 falls on the last day of year -1.
  const std::vector<Case> cases = {
      {1, 0, 0, Season::Spring, 1, 90},
      {30.9, 29, 0, Season::Spring, 30, 61},
      {31, 30, 0, Season::Summer, 1, 60},
      {90, 89, 0, Season::Fall, 30, 1},
      {91, 90, 0, Season::Winter, 1, 0},
      {92, 91, 0, Season::Winter, 2, 119},
      {120, 119, 0, Season::Winter, 30, 91},
      {121, 0, 1, Season::Spring, 1, 90},
      {0, 119, -1, Season::Winter, 30, 91},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dayOfYear(c.day), c.ofYear) << c.day;
    EXPECT_EQ(yearIndex(c.day), c.year) << c.day;
    EXPECT_EQ(seasonOf(c.day), c.season) << c.day;
    EXPECT_EQ(dayInSeason(c.day), c.inSeason) << c.day;
    EXPECT_EQ(daysUntilSeason(c.day, Season::Winter), c.untilWinter) << c.day;
  }
  EXPECT_EQ(seasonFromName("fall"), Season::Fall);
  EXPECT_EQ(seasonFromName("autumn"), std::nullopt);
  EXPECT_EQ(seasonOf(kNaN), Season::Spring);
}

TEST(Calendar, SeasonFactors) {
  EXPECT_EQ(seasonGrowthFactor(Season::Fall), 0.5);
  EXPECT_EQ(seasonGrowthFactor(Season::Winter), 0);
  EXPECT_EQ(seasonDecayFactor(Season::Spring), 0.7);
  EXPECT_EQ(seasonDecayFactor(Season::Summer), 1);
}

TEST(Calendar, WeatherFollowsTheSeedAndTheSeason) {
  // Half a cover means four snowy days between day 91 and day 100. Day 100 itself is not one of
  // them, so the cover holds through a dry day.
  EXPECT_EQ(snowAccumulation(12345, 100), 0.5);
  EXPECT_FALSE(isSnowyDay(12345, 100));

  // Snow only falls in winter; about 40 % of winter days over many world seeds.
  int snowy = 0;
  int winterDays = 0;
  // A fixed seed makes the sampled worlds the same on every run.
  SeededRandom seeds = createSeededRandom(2024);
  for (int world = 0; world < 200; ++world) {
    const double seed = std::floor(seeds.next() * 4294967295.0);
    // Two years hold 60 winter days, so 200 worlds give 12,000 samples, enough for the 0.03
    // tolerance below to be wide.
    for (double day = 1; day <= 240; ++day) {
      if (seasonOf(day) != Season::Winter) {
        ASSERT_FALSE(isSnowyDay(seed, day));
        continue;
      }
      ++winterDays;
      if (isSnowyDay(seed, day)) ++snowy;
    }
  }
  EXPECT_NEAR(static_cast<double>(snowy) / winterDays, 0.4, 0.03);

  // The build-up counts snowy days of this winter only, eight of them a full cover.
  for (double seed = 1; seed <= 20; ++seed) {
    // The count grows along with the day, so each winter day is checked against its own running
    // total and not just the final one.
    double count = 0;
    for (double day = 91; day <= 120; ++day) {
      if (isSnowyDay(seed, day)) ++count;
      EXPECT_EQ(snowAccumulation(seed, day), jsMin(1, count / 8)) << seed << " " << day;
    }
    // The first week of spring melts the last winter day's cover; then the ground is bare.
    EXPECT_EQ(snowAccumulation(seed, 121), snowAccumulation(seed, 120) * (1 - 1.0 / 7));
    // Day 127 is the seventh of spring, where the melt factor is 1 - 7/7 = 0. Day 128 lies past
    // the melt, and day 45 is in summer.
    EXPECT_EQ(snowAccumulation(seed, 127), 0);
    EXPECT_EQ(snowAccumulation(seed, 128), 0);
    EXPECT_EQ(snowAccumulation(seed, 45), 0);
  }
  // Spring of the first year has no winter before it.
  EXPECT_EQ(snowAccumulation(7, 3), 0);
}

TEST(Calendar, RuntimeScheduleCheckNamesTheSchedule) {
  EXPECT_NO_THROW(checkPhaseSchedule(kStandard, "PHASE_SCHEDULE"));
  EXPECT_NO_THROW(checkPhaseSchedule(kWinter, "WINTER_PHASE_SCHEDULE"));
  // These durations add up to 230, short of the 300 a day needs.
  const std::array<PhaseSpan, 2> shortDay = {PhaseSpan{Phase::Morning, 30}, PhaseSpan{Phase::Day, 200}};
  // The exception is caught by hand because its text matters too: it must carry the name passed
  // in, whatever schedule was checked. ADD_FAILURE marks the test as failed if nothing is thrown.
  try {
    checkPhaseSchedule(shortDay, "WINTER_PHASE_SCHEDULE");
    ADD_FAILURE() << "a short schedule passed";
  } catch (const GameError& e) {
    EXPECT_EQ(std::string(e.what()), "WINTER_PHASE_SCHEDULE must sum to DEFAULT_DAY_DURATION");
  }
}

}  // namespace
}  // namespace kelmarn
