#pragma once
// The calendar on top of the clock: day phases (a longer night in winter), 30-day seasons in a
// 120-day year, the seasonal growth and decay factors, and the weather. Every function is a pure
// function of clock values (and, for the weather, the world seed).

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "engine/core/clock.h"

namespace kelmarn {

enum class Phase { Morning, Day, Evening, Night };
enum class Season { Spring, Summer, Fall, Winter };

inline constexpr std::array<std::string_view, 4> kPhaseNames = {"morning", "day", "evening", "night"};
inline constexpr std::array<std::string_view, 4> kSeasonNames = {"spring", "summer", "fall", "winter"};

constexpr std::string_view phaseName(Phase p) { return kPhaseNames[static_cast<int>(p)]; }
constexpr std::string_view seasonName(Season s) { return kSeasonNames[static_cast<int>(s)]; }
std::optional<Phase> phaseFromName(std::string_view name) noexcept;
std::optional<Season> seasonFromName(std::string_view name) noexcept;

struct PhaseSpan {
  Phase phase;
  double duration;
  bool operator==(const PhaseSpan&) const = default;
};
using PhaseSchedule = std::span<const PhaseSpan>;

inline constexpr std::array<PhaseSpan, 4> PHASE_SCHEDULE = {
    PhaseSpan{Phase::Morning, 30}, PhaseSpan{Phase::Day, 180}, PhaseSpan{Phase::Evening, 30},
    PhaseSpan{Phase::Night, 60}};
inline constexpr std::array<PhaseSpan, 4> WINTER_PHASE_SCHEDULE = {
    PhaseSpan{Phase::Morning, 30}, PhaseSpan{Phase::Day, 120}, PhaseSpan{Phase::Evening, 30},
    PhaseSpan{Phase::Night, 120}};

constexpr double scheduleTotal(PhaseSchedule schedule) {
  double total = 0;
  for (const PhaseSpan& span : schedule) total += span.duration;
  return total;
}

// Both schedules must fill a day exactly; checked when the program is built.
static_assert(scheduleTotal(PHASE_SCHEDULE) == DEFAULT_DAY_DURATION,
              "PHASE_SCHEDULE must sum to DEFAULT_DAY_DURATION");
static_assert(scheduleTotal(WINTER_PHASE_SCHEDULE) == DEFAULT_DAY_DURATION,
              "WINTER_PHASE_SCHEDULE must sum to DEFAULT_DAY_DURATION");

// The same check for a schedule built at run time: throws GameError "<name> must sum to
// DEFAULT_DAY_DURATION".
void checkPhaseSchedule(PhaseSchedule schedule, std::string_view name);

struct PhaseRecord {
  Phase phase;
  int index;
  double elapsedInPhase;
  double remainingInPhase;
};

PhaseRecord phaseAt(double secondsIntoDay, PhaseSchedule schedule = PHASE_SCHEDULE) noexcept;
PhaseSchedule phaseScheduleFor(Season season) noexcept;
// The time of day as a fraction of the standard day, for lighting: a winter night of 120 s is spread
// over the standard night's 60 s of light, so dawn and dusk stay tied to the phases.
double daylightFraction(double secondsIntoDay, PhaseSchedule schedule = PHASE_SCHEDULE) noexcept;
// Seconds until the next start of the phase; infinity when the schedule has no such phase.
double secondsUntilPhase(double secondsIntoDay, PhaseSchedule schedule, Phase phase) noexcept;

inline constexpr double kSeasonDays = 30;
inline constexpr double kYearDays = 120;

// Days may be any number; they are floored first. A non-finite day has no season: seasonOf then
// answers spring so no caller can index past the table; the page's surface reports it as undefined.
double dayOfYear(double day) noexcept;
double yearIndex(double day) noexcept;
Season seasonOf(double day) noexcept;
double dayInSeason(double day) noexcept;
double daysUntilSeason(double day, Season season) noexcept;

inline constexpr std::array<double, 4> SEASON_GROWTH_FACTOR = {1, 1, 0.5, 0};
inline constexpr std::array<double, 4> SEASON_DECAY_FACTOR = {0.7, 1, 0.5, 0};
constexpr double seasonGrowthFactor(Season s) { return SEASON_GROWTH_FACTOR[static_cast<int>(s)]; }
constexpr double seasonDecayFactor(Season s) { return SEASON_DECAY_FACTOR[static_cast<int>(s)]; }

// About 40 % of winter days are snowy, the same days for the same seed.
bool isSnowyDay(double seed, double day) noexcept;
// Snow on the ground, 0 to 1: eight snowy days of a winter cover it fully; it melts over the first
// week of spring.
double snowAccumulation(double seed, double day) noexcept;

}  // namespace kelmarn
