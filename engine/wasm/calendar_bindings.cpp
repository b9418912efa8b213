// The calendar as the page and tools call it: phases of the day, seasons, the weather, and the names
// behind the small integers of the frame block's calendar slots (calendarTables). Arguments are read
// through checked_args.h; the phase functions take an optional schedule ("standard" when undefined),
// bound under raw… names at full arity and padded by post.js.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cmath>
#include <optional>
#include <string>

#include "engine/core/calendar.h"
#include "engine/core/errors.h"
#include "engine/core/js_math.h"
#include "engine/wasm/checked_args.h"
#include "engine/wasm/guard.h"

namespace kelmarn::wasm {
namespace {

using emscripten::val;

PhaseSchedule scheduleArg(const val& schedule, std::string_view what) {
  const std::string name = optionalStringArg(schedule, what).value_or("standard");
  if (name == "standard") return PHASE_SCHEDULE;
  if (name == "winter") return WINTER_PHASE_SCHEDULE;
  throw TypeError("Unknown phase schedule: " + name);
}

val phaseRecordToJs(const PhaseRecord& record) {
  val out = val::object();
  out.set("phase", std::string(phaseName(record.phase)));
  out.set("index", record.index);
  out.set("elapsedInPhase", record.elapsedInPhase);
  out.set("remainingInPhase", record.remainingInPhase);
  return out;
}

val rawPhaseAt(const val& seconds, const val& schedule) {
  return callGuarded([&] {
    const double s = numberArg(seconds, "phaseAt: secondsIntoDay");
    return phaseRecordToJs(phaseAt(s, scheduleArg(schedule, "phaseAt: schedule")));
  });
}

double rawDaylightFraction(const val& seconds, const val& schedule) {
  return callGuarded([&] {
    const double s = numberArg(seconds, "daylightFraction: secondsIntoDay");
    return daylightFraction(s, scheduleArg(schedule, "daylightFraction: schedule"));
  });
}

double rawSecondsUntilPhase(const val& seconds, const val& schedule, const val& phase) {
  return callGuarded([&] {
    const double s = numberArg(seconds, "secondsUntilPhase: secondsIntoDay");
    const PhaseSchedule table = scheduleArg(schedule, "secondsUntilPhase: schedule");
    const std::optional<Phase> named = phaseFromName(stringArg(phase, "secondsUntilPhase: phase"));
    // A phase the schedule does not have is never reached.
    if (!named) return kInfinity;
    return secondsUntilPhase(s, table, *named);
  });
}

double dayArg(const val& day, const char* what) { return numberArg(day, what); }

double jsDayOfYear(const val& day) {
  return callGuarded([&] { return dayOfYear(dayArg(day, "dayOfYear: day")); });
}
double jsYearIndex(const val& day) {
  return callGuarded([&] { return yearIndex(dayArg(day, "yearIndex: day")); });
}
double jsDayInSeason(const val& day) {
  return callGuarded([&] { return dayInSeason(dayArg(day, "dayInSeason: day")); });
}

// A day that is not finite has no season: undefined.
val jsSeasonOf(const val& day) {
  return callGuarded([&] {
    const double d = dayArg(day, "seasonOf: day");
    if (!std::isfinite(d)) return val::undefined();
    return val(std::string(seasonName(seasonOf(d))));
  });
}

// A season the calendar does not have is never reached.
double jsDaysUntilSeason(const val& day, const val& season) {
  return callGuarded([&] {
    const double d = dayArg(day, "daysUntilSeason: day");
    const std::optional<Season> named = seasonFromName(stringArg(season, "daysUntilSeason: season"));
    return named ? daysUntilSeason(d, *named) : kInfinity;
  });
}

bool jsIsSnowyDay(const val& seed, const val& day) {
  return callGuarded([&] {
    const double s = numberArg(seed, "isSnowyDay: seed");
    return isSnowyDay(s, dayArg(day, "isSnowyDay: day"));
  });
}

double jsSnowAccumulation(const val& seed, const val& day) {
  return callGuarded([&] {
    const double s = numberArg(seed, "snowAccumulation: seed");
    return snowAccumulation(s, dayArg(day, "snowAccumulation: day"));
  });
}

template <typename Names>
val namesToJs(const Names& names) {
  val out = val::array();
  for (const std::string_view name : names) out.call<void>("push", std::string(name));
  return out;
}

// Phase and season names by the index the frame block's "phase" and "season" slots hold.
val calendarTables() {
  val out = val::object();
  out.set("phases", namesToJs(kPhaseNames));
  out.set("seasons", namesToJs(kSeasonNames));
  return out;
}

}  // namespace
}  // namespace kelmarn::wasm

EMSCRIPTEN_BINDINGS(kelmarn_calendar) {
  using namespace emscripten;
  using namespace kelmarn::wasm;
  function("rawPhaseAt", &rawPhaseAt);
  function("rawDaylightFraction", &rawDaylightFraction);
  function("rawSecondsUntilPhase", &rawSecondsUntilPhase);
  function("dayOfYear", &jsDayOfYear);
  function("yearIndex", &jsYearIndex);
  function("seasonOf", &jsSeasonOf);
  function("dayInSeason", &jsDayInSeason);
  function("daysUntilSeason", &jsDaysUntilSeason);
  function("isSnowyDay", &jsIsSnowyDay);
  function("snowAccumulation", &jsSnowAccumulation);
  function("calendarTables", &calendarTables);
}
