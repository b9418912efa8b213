/*
 * Turns seconds into a phase and day numbers into seasons and snow, with no stored state. Times
 * are wrapped into one day and days are floored and counted from 1, so values outside the first
 * day or year still resolve. Snow rests on the season functions: winterBuildUp recounts the
 * winter's snowy days on each call, and spring scales down the last winter day's result.
 */
#include "engine/core/calendar.h"

#include <cmath>
#include <string>

#include "engine/core/errors.h"
#include "engine/core/js_math.h"
#include "engine/core/random.h"

namespace kelmarn {
namespace {

constexpr double kSnowyDaySalt = 300;
constexpr double kSnowyDayChance = 0.4;
constexpr double kSnowyDaysForFullCover = 8;
constexpr double kSpringMeltDays = 7;

// Snowy days from the first day of the day's season up to and including it, eight of them a full cover.
double winterBuildUp(double seed, double day) noexcept {
  const double last = std::floor(day);
  // For day 100, the tenth of winter, this gives 100 - 10 + 1 = 91.
  const double first = last - dayInSeason(last) + 1;
  double snowy = 0;
  for (double d = first; d <= last; ++d) {
    if (isSnowyDay(seed, d)) ++snowy;
  }
  return jsMin(1, snowy / kSnowyDaysForFullCover);
}

}  // namespace

// The match is exact, case included. The index becomes the enum value, so the name table must keep
// the enum's order.
std::optional<Phase> phaseFromName(std::string_view name) noexcept {
  for (std::size_t i = 0; i < kPhaseNames.size(); ++i) {
    if (kPhaseNames[i] == name) return static_cast<Phase>(i);
  }
  return std::nullopt;
}

std::optional<Season> seasonFromName(std::string_view name) noexcept {
  for (std::size_t i = 0; i < kSeasonNames.size(); ++i) {
    if (kSeasonNames[i] == name) return static_cast<Season>(i);
  }
  return std::nullopt;
}

void checkPhaseSchedule(PhaseSchedule schedule, std::string_view name) {
  // An exact comparison of doubles; whole-second durations add up without rounding.
  if (scheduleTotal(schedule) != DEFAULT_DAY_DURATION) {
    throw GameError(std::string(name) + " must sum to DEFAULT_DAY_DURATION");
  }
}

PhaseRecord phaseAt(double secondsIntoDay, PhaseSchedule schedule) noexcept {
  const double total = scheduleTotal(schedule);
  const double o = modNonNegative(secondsIntoDay, total);
  double start = 0;
  for (std::size_t i = 0; i < schedule.size(); ++i) {
    const PhaseSpan& span = schedule[i];
    // A boundary belongs to the span it opens. Second 225 of the standard day passes the ends at
    // 30 and 210 and lands in Evening with 15 elapsed and 15 remaining.
    if (o < start + span.duration) {
      return PhaseRecord{span.phase, static_cast<int>(i), o - start, start + span.duration - o};
    }
    start += span.duration;
  }
  if (schedule.empty()) return PhaseRecord{Phase::Morning, 0, 0, 0};
  const PhaseSpan& last = schedule.back();
  return PhaseRecord{last.phase, static_cast<int>(schedule.size() - 1), last.duration, 0};
}

// The spans view constants with static storage, so callers may keep them.
PhaseSchedule phaseScheduleFor(Season season) noexcept {
  return season == Season::Winter ? PhaseSchedule(WINTER_PHASE_SCHEDULE) : PhaseSchedule(PHASE_SCHEDULE);
}

double daylightFraction(double secondsIntoDay, PhaseSchedule schedule) noexcept {
  const PhaseSchedule standard(PHASE_SCHEDULE);
  const bool isStandard = schedule.size() == standard.size() &&
                          std::equal(schedule.begin(), schedule.end(), standard.begin());
  if (isStandard) {
    const double total = scheduleTotal(standard);
    return jsRemainder(secondsIntoDay, total) / total;
  }
  const PhaseRecord record = phaseAt(secondsIntoDay, schedule);
  const std::size_t index = static_cast<std::size_t>(record.index);
  // Scaling needs the same phase at the same index in both schedules; otherwise the schedule's own
  // proportion is used.
  if (index >= standard.size() || standard[index].phase != record.phase) {
    const double total = scheduleTotal(schedule);
    return jsRemainder(secondsIntoDay, total) / total;
  }
  double standardStart = 0;
  for (std::size_t i = 0; i < index; ++i) standardStart += standard[i].duration;
  const double duration = schedule[index].duration;
  // Winter second 210 is 30 of 120 into the night, a quarter, so it maps to (240 + 0.25 × 60) /
  // 300 = 0.85.
  return (standardStart + (record.elapsedInPhase / duration) * standard[index].duration) / 300;
}

double secondsUntilPhase(double secondsIntoDay, PhaseSchedule schedule, Phase phase) noexcept {
  const double total = scheduleTotal(schedule);
  const double o = modNonNegative(secondsIntoDay, total);
  double start = 0;
  for (const PhaseSpan& span : schedule) {
    if (span.phase == phase) {
      // Zero at the very start of the phase; once that has passed, the wait runs into the next
      // day. From second 250 to Day it is 30 - 250 + 300 = 80.
      const double until = start - o;
      return until < 0 ? until + total : until;
    }
    start += span.duration;
  }
  return kInfinity;
}

double dayOfYear(double day) noexcept { return modNonNegative(std::floor(day) - 1, kYearDays); }

double yearIndex(double day) noexcept { return std::floor((std::floor(day) - 1) / kYearDays); }

Season seasonOf(double day) noexcept {
  const double index = std::floor(dayOfYear(day) / kSeasonDays);
  // Written as a negated range so that NaN, which fails both comparisons, also ends up here
  // instead of in the cast.
  if (!(index >= 0 && index < 4)) return Season::Spring;
  return static_cast<Season>(static_cast<int>(index));
}

double dayInSeason(double day) noexcept { return jsRemainder(dayOfYear(day), kSeasonDays) + 1; }

double daysUntilSeason(double day, Season season) noexcept {
  // Inside the season itself the answer is next year's start, except on its first day, which gives
  // 0. Day 100 to summer is 30 - 99 + 120 = 51.
  const double until = kSeasonDays * static_cast<int>(season) - dayOfYear(day);
  return until < 0 ? until + kYearDays : until;
}

bool isSnowyDay(double seed, double day) noexcept {
  if (!std::isfinite(day) || seasonOf(day) != Season::Winter) return false;
  return hashInts(seed, {day, kSnowyDaySalt}) < kSnowyDayChance;
}

double snowAccumulation(double seed, double day) noexcept {
  if (!std::isfinite(day)) return 0;
  const Season season = seasonOf(day);
  if (season == Season::Winter) return winterBuildUp(seed, day);
  if (season != Season::Spring) return 0;
  const double inSeason = dayInSeason(day);
  if (inSeason > kSpringMeltDays) return 0;
  // Day 123 is the third of spring, so this is day 120, and 4/7 of that day's cover remains. In
  // the first spring the result falls below day 1, meaning no winter came before.
  const double lastWinterDay = day - inSeason;
  if (lastWinterDay < 1) return 0;
  return winterBuildUp(seed, lastWinterDay) * (1 - inSeason / kSpringMeltDays);
}

}  // namespace kelmarn
