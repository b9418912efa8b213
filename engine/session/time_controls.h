#pragma once
// The developer time controls: jump to the middle of the next morning, day, evening or night; to a day of
// a season in the current year; to a day of the current season. Each keeps the time of day where it
// says so and moves the clock without running any step, as the developer console's time commands do.

#include "engine/core/calendar.h"
#include "engine/core/clock.h"
#include "engine/session/command_table.h"

namespace kelmarn {

// The elapsed time at the middle of the next phase of that name on the current season's schedule
// (a phase already under way counts from its next start).
double elapsedAtNextPhaseMiddle(const SimClock& clock, Phase phase) noexcept;

// The elapsed time on the given day of a season in the current year, at the current time of day.
double elapsedAtSeasonDay(const SimClock& clock, Season season, double dayInSeason) noexcept;

// Adds "time", "season" and "day" to the table, acting on the clock.
void addTimeCommands(CommandTable& table, SimClock& clock);

}  // namespace kelmarn
