/*
 * Turns the developer's jumps into a target elapsed time and seeks the clock to it. The two
 * elapsedAt functions only compute; the handlers added by addTimeCommands read the arguments, call
 * one of them and then seek. The handlers hold the clock by reference, so it must outlive the
 * command table. The season and day replies read the clock after the seek and so describe the date
 * arrived at.
 */
#include "engine/session/time_controls.h"

#include <string>

#include "engine/core/json_writer.h"

namespace kelmarn {
namespace {

std::string jumpedMessage(const SimClock& clock) {
  const double day = clock.day();
  return "jumped to " + std::string(seasonName(seasonOf(day))) + " day " + formatJsNumber(dayInSeason(day)) +
         " (day " + formatJsNumber(day) + ")";
}

std::vector<std::string_view> namesOf(const std::array<std::string_view, 4>& names) {
  return {names.begin(), names.end()};
}

}  // namespace

double elapsedAtNextPhaseMiddle(const SimClock& clock, Phase phase) noexcept {
  const PhaseSchedule schedule = phaseScheduleFor(seasonOf(clock.day()));
  // Stays 0 if the schedule has no such phase, which makes the target the bare result of
  // secondsUntilPhase.
  double duration = 0;
  for (const PhaseSpan& span : schedule) {
    if (span.phase == phase) duration = span.duration;
  }
  const double until = secondsUntilPhase(clock.secondsIntoDay(), schedule, phase);
  // With 30 s until a phase that lasts 100 s, the target is 30 + 50 = 80 s from now.
  return clock.elapsed() + until + duration / 2;
}

double elapsedAtSeasonDay(const SimClock& clock, Season season, double dayInSeasonWanted) noexcept {
  // Days count from 1 and seasons from 0: in year index 0, day 1 of season index 1 is day
  // kSeasonDays + 1.
  const double day = yearIndex(clock.day()) * kYearDays + static_cast<double>(static_cast<int>(season)) * kSeasonDays +
                     dayInSeasonWanted;
  // Day 1 begins at elapsed 0, hence day − 1. The target may lie before the current time.
  return (day - 1) * clock.dayDuration() + clock.secondsIntoDay();
}

void addTimeCommands(CommandTable& table, SimClock& clock) {
  table.add({"time", "jump to the middle of the next morning, day, evening or night (default night)",
             {{.name = "phase", .kind = ParamKind::String, .required = false, .choices = namesOf(kPhaseNames)}}},
            [&clock](const CommandArgs& args) {
              // A missing phase and a name that phaseFromName does not know both end up as night.
              const Phase phase = phaseFromName(args.text("phase").value_or("night")).value_or(Phase::Night);
              clock.seek(elapsedAtNextPhaseMiddle(clock, phase));
              return CommandResult{"time → " + std::string(phaseName(phase))};
            });
  table.add({"season", "jump to a day of a season in the current year (default its first), keeping the time of day",
             {{.name = "season", .kind = ParamKind::String, .choices = namesOf(kSeasonNames)},
              {.name = "dayInSeason", .kind = ParamKind::Integer, .required = false, .min = 1, .max = kSeasonDays}}},
            [&clock](const CommandArgs& args) {
              const Season season = seasonFromName(*args.text("season")).value_or(Season::Spring);
              clock.seek(elapsedAtSeasonDay(clock, season, args.number("dayInSeason").value_or(1)));
              return CommandResult{jumpedMessage(clock), {{"day", clock.day()}}};
            });
  table.add({"day", "jump to a day of the current season, keeping the time of day",
             {{.name = "day", .kind = ParamKind::Integer, .min = 1, .max = kSeasonDays}}},
            [&clock](const CommandArgs& args) {
              // The season is read from the clock before it moves, so the jump stays inside the
              // current season.
              clock.seek(elapsedAtSeasonDay(clock, seasonOf(clock.day()), *args.number("day")));
              return CommandResult{jumpedMessage(clock), {{"day", clock.day()}}};
            });
}

}  // namespace kelmarn
