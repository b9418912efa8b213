// The clock, calendar and seeded randomness as the page and tools call them. The JS shapes with optional
// arguments and plain arrays are finished in post.js over the raw functions bound here.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/calendar.h"
#include "engine/core/clock.h"
#include "engine/core/errors.h"
#include "engine/core/js_math.h"
#include "engine/core/random.h"
#include "engine/wasm/guard.h"

namespace kelmarn::wasm {
namespace {

using emscripten::val;

PhaseSchedule scheduleNamed(const std::string& name) {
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

val rawPhaseAt(double seconds, const std::string& schedule) {
  return callGuarded([&] { return phaseRecordToJs(phaseAt(seconds, scheduleNamed(schedule))); });
}

double rawDaylightFraction(double seconds, const std::string& schedule) {
  return callGuarded([&] { return daylightFraction(seconds, scheduleNamed(schedule)); });
}

double rawSecondsUntilPhase(double seconds, const std::string& schedule, const std::string& phase) {
  return callGuarded([&] {
    const std::optional<Phase> named = phaseFromName(phase);
    // A phase the schedule does not have is never reached.
    if (!named) return kInfinity;
    return secondsUntilPhase(seconds, scheduleNamed(schedule), *named);
  });
}

val jsSeasonOf(double day) {
  if (!std::isfinite(day)) return val::undefined();
  return val(std::string(seasonName(seasonOf(day))));
}

double jsDaysUntilSeason(double day, const std::string& season) {
  const std::optional<Season> named = seasonFromName(season);
  return named ? daysUntilSeason(day, *named) : kInfinity;
}

double rawHashInts(double seed, const val& values) {
  const std::vector<double> numbers = emscripten::convertJSArrayToNumberVector<double>(values);
  return hashInts(seed, std::span<const double>(numbers));
}

double jsRandomInt(SeededRandom& generator, double lo, double hi) { return randomInt(generator, lo, hi); }

SeededRandom jsCreateSeededRandom(double seed) { return createSeededRandom(seed); }

// Embind of this toolchain cannot bind noexcept functions directly; these plain forwarders carry them.
double drawNext(SeededRandom& generator) { return generator.next(); }
int drawState(const SeededRandom& generator) { return generator.getState(); }
void putState(SeededRandom& generator, double value) { generator.setState(value); }
double jsHashCoord2(double seed, double x, double y) { return hashCoord2(seed, x, y); }
double jsHashCoord3(double seed, double x, double y, double z) { return hashCoord3(seed, x, y, z); }
double jsValueNoise2(double seed, double x, double y) { return valueNoise2(seed, x, y); }
double jsValueNoise3(double seed, double x, double y, double z) { return valueNoise3(seed, x, y, z); }
double jsFractalNoise2(double seed, double x, double y, double octaves) { return fractalNoise2(seed, x, y, octaves); }
double jsDayOfYear(double day) { return dayOfYear(day); }
double jsYearIndex(double day) { return yearIndex(day); }
double jsDayInSeason(double day) { return dayInSeason(day); }
bool jsIsSnowyDay(double seed, double day) { return isSnowyDay(seed, day); }
double jsSnowAccumulation(double seed, double day) { return snowAccumulation(seed, day); }

// A clock option: missing stays missing (the default applies); anything that is not a number fails
// the "> 0" check like NaN does.
std::optional<double> clockOption(const val& options, const char* name) {
  const val value = options[name];
  if (value.isUndefined()) return std::nullopt;
  if (!value.isNumber()) return kNaN;
  return value.as<double>();
}

class ClockHandle {
 public:
  explicit ClockHandle(const SimClockOptions& options) : clock_(options) {}
  int update(double frameSeconds) { return clock_.update(frameSeconds); }
  void reset() { clock_.reset(); }
  void seek(double elapsed, const val& tickCount) {
    callGuarded([&] {
      const std::optional<double> ticks =
          tickCount.isNumber() ? std::optional<double>(tickCount.as<double>()) : std::nullopt;
      clock_.seek(elapsed, ticks);
    });
  }
  double elapsed() const { return clock_.elapsed(); }
  double tickCount() const { return clock_.tickCount(); }
  double day() const { return clock_.day(); }
  double secondsIntoDay() const { return clock_.secondsIntoDay(); }
  double timestep() const { return clock_.timestep(); }
  double maxFrameDelta() const { return clock_.maxFrameDelta(); }
  double dayDuration() const { return clock_.dayDuration(); }

 private:
  SimClock clock_;
};

ClockHandle* rawCreateSimClock(const val& options) {
  return callGuarded([&] {
    SimClockOptions parsed;
    if (!options.isUndefined() && !options.isNull()) {
      parsed.timestep = clockOption(options, "timestep");
      parsed.maxFrameDelta = clockOption(options, "maxFrameDelta");
      parsed.dayDuration = clockOption(options, "dayDuration");
    }
    return new ClockHandle(parsed);
  });
}

}  // namespace
}  // namespace kelmarn::wasm

EMSCRIPTEN_BINDINGS(kelmarn_core) {
  using namespace emscripten;
  using namespace kelmarn;
  using namespace kelmarn::wasm;

  class_<SeededRandom>("SeededRandom")
      .function("next", &drawNext)
      .function("getState", &drawState)
      .function("setState", &putState);
  function("createSeededRandom", &jsCreateSeededRandom);
  function("randomInt", &jsRandomInt);
  function("rawHashInts", &rawHashInts);
  function("hashCoord2", &jsHashCoord2);
  function("hashCoord3", &jsHashCoord3);
  function("valueNoise2", &jsValueNoise2);
  function("valueNoise3", &jsValueNoise3);
  function("fractalNoise2", &jsFractalNoise2);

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

  class_<ClockHandle>("SimClock")
      .function("update", &ClockHandle::update)
      .function("reset", &ClockHandle::reset)
      .function("seek", &ClockHandle::seek)
      .property("elapsed", &ClockHandle::elapsed)
      .property("tickCount", &ClockHandle::tickCount)
      .property("day", &ClockHandle::day)
      .property("secondsIntoDay", &ClockHandle::secondsIntoDay)
      .property("timestep", &ClockHandle::timestep)
      .property("maxFrameDelta", &ClockHandle::maxFrameDelta)
      .property("dayDuration", &ClockHandle::dayDuration);
  function("rawCreateSimClock", &rawCreateSimClock, allow_raw_pointers());
}
