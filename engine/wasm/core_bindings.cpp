// Seeded randomness, hashes, noise and the stand-alone clock as the page and tools call them. Every
// argument is read through checked_args.h, so a wrong type is a TypeError here instead of a NaN or an
// empty list deep inside. Functions with optional arguments are bound under raw… names at their full
// arity; post.js pads the missing arguments with undefined and the defaults are applied here.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <optional>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/random.h"
#include "engine/wasm/checked_args.h"
#include "engine/wasm/guard.h"

namespace kelmarn::wasm {
namespace {

using emscripten::val;

// The generator is returned by value, so the page gets an object of its own on the engine's heap
// and must call delete() on it when done.
SeededRandom jsCreateSeededRandom(const val& seed) {
  return callGuarded([&] { return createSeededRandom(numberArg(seed, "createSeededRandom: seed")); });
}

// Works on the page's own generator through the reference. Both bounds are checked before the
// draw, so a wrong type throws with the generator's state unchanged.
double jsRandomInt(SeededRandom& generator, const val& lo, const val& hi) {
  return callGuarded([&] {
    const double low = numberArg(lo, "randomInt: lo");
    const double high = numberArg(hi, "randomInt: hi");
    return randomInt(generator, low, high);
  });
}

double rawHashInts(const val& seed, const val& values) {
  return callGuarded([&] {
    const double s = numberArg(seed, "hashInts: seed");
    // An undefined list becomes an empty one, so the hash is then asked for with the seed and no
    // values. The vector needs a name because the span on the next line borrows its storage.
    const std::vector<double> numbers = optionalNumberArrayArg(values, "hashInts: values").value_or(std::vector<double>{});
    return hashInts(s, std::span<const double>(numbers));
  });
}

// Arguments are read into locals one by one because C++ leaves the evaluation order inside a
// call's argument list open. This way, when several are wrong, the error names the first: a bad
// seed is reported before a bad x. The functions below keep the same order.
double jsHashCoord2(const val& seed, const val& x, const val& y) {
  return callGuarded([&] {
    const double s = numberArg(seed, "hashCoord2: seed");
    const double a = numberArg(x, "hashCoord2: x");
    const double b = numberArg(y, "hashCoord2: y");
    return hashCoord2(s, a, b);
  });
}

double jsHashCoord3(const val& seed, const val& x, const val& y, const val& z) {
  return callGuarded([&] {
    const double s = numberArg(seed, "hashCoord3: seed");
    const double a = numberArg(x, "hashCoord3: x");
    const double b = numberArg(y, "hashCoord3: y");
    const double c = numberArg(z, "hashCoord3: z");
    return hashCoord3(s, a, b, c);
  });
}

double jsValueNoise2(const val& seed, const val& x, const val& y) {
  return callGuarded([&] {
    const double s = numberArg(seed, "valueNoise2: seed");
    const double a = numberArg(x, "valueNoise2: x");
    const double b = numberArg(y, "valueNoise2: y");
    return valueNoise2(s, a, b);
  });
}

double jsValueNoise3(const val& seed, const val& x, const val& y, const val& z) {
  return callGuarded([&] {
    const double s = numberArg(seed, "valueNoise3: seed");
    const double a = numberArg(x, "valueNoise3: x");
    const double b = numberArg(y, "valueNoise3: y");
    const double c = numberArg(z, "valueNoise3: z");
    return valueNoise3(s, a, b, c);
  });
}

// The octave count has no default here: undefined is a TypeError like any other value that is not
// a number.
double jsFractalNoise2(const val& seed, const val& x, const val& y, const val& octaves) {
  return callGuarded([&] {
    const double s = numberArg(seed, "fractalNoise2: seed");
    const double a = numberArg(x, "fractalNoise2: x");
    const double b = numberArg(y, "fractalNoise2: y");
    const double n = numberArg(octaves, "fractalNoise2: octaves");
    return fractalNoise2(s, a, b, n);
  });
}

// Embind of this toolchain cannot bind noexcept functions directly; these plain forwarders carry them.
double drawNext(SeededRandom& generator) { return generator.next(); }
int drawState(const SeededRandom& generator) { return generator.getState(); }
// The value is checked before setState runs, so a wrong type leaves the old state in place.
void putState(SeededRandom& generator, const val& value) {
  callGuarded([&] { generator.setState(numberArg(value, "setState: value")); });
}

// Wraps one SimClock for the page. The calls that take arguments check them inside callGuarded
// before touching the clock, so a wrong type cannot leave it half changed; the getters read the
// clock's current values and change nothing.
class ClockHandle {
 public:
  explicit ClockHandle(const SimClockOptions& options) : clock_(options) {}
  int update(const val& frameSeconds) {
    return callGuarded([&] { return clock_.update(numberArg(frameSeconds, "SimClock.update: frameSeconds")); });
  }
  void reset() { clock_.reset(); }
  // Both arguments are read before the clock moves. An undefined tickCount reaches the clock as
  // nullopt, leaving the choice of count to it, while null throws.
  void seek(const val& elapsed, const val& tickCount) {
    callGuarded([&] {
      const double seconds = numberArg(elapsed, "SimClock.seek: elapsed");
      clock_.seek(seconds, optionalNumberArg(tickCount, "SimClock.seek: tickCount"));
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
  // Held by value, so the clock lives exactly as long as its handle and no two handles share one.
  SimClock clock_;
};

// Missing options keep the clock's defaults; present ones must be numbers (the clock range-checks them).
ClockHandle* rawCreateSimClock(const val& options) {
  return callGuarded([&] {
    SimClockOptions parsed;
    // Undefined options skip this block and leave the parsed struct as it was built. With
    // {timestep: 0.05} the timestep is set and the other two become nullopt; a null dayDuration
    // throws "createSimClock: options.dayDuration must be a number".
    if (const std::optional<val> record = optionalRecordArg(options, "createSimClock: options")) {
      parsed.timestep = optionalNumberField(*record, "timestep", "createSimClock: options");
      parsed.maxFrameDelta = optionalNumberField(*record, "maxFrameDelta", "createSimClock: options");
      parsed.dayDuration = optionalNumberField(*record, "dayDuration", "createSimClock: options");
    }
    // Ownership passes to the page, which ends the clock's life with delete(). The options are
    // parsed before the allocation, and new frees its memory if the constructor throws, so a
    // failed call leaves nothing behind. Constructing inside callGuarded sends the clock's own
    // errors the same way as the type errors.
    return new ClockHandle(parsed);
  });
}

}  // namespace
}  // namespace kelmarn::wasm

EMSCRIPTEN_BINDINGS(kelmarn_core) {
  using namespace emscripten;
  using namespace kelmarn;
  using namespace kelmarn::wasm;

  // No constructor is bound, so the page cannot use new on this class and gets its generators from
  // createSeededRandom. The class must be registered for that function's return value to cross
  // into JavaScript.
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

  // The values are bound with getters and no setters, so the page reads clock.elapsed without
  // parentheses and cannot assign to it; time changes through update, reset and seek.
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
  // Embind refuses to bind a function that returns a raw pointer unless this policy is given.
  function("rawCreateSimClock", &rawCreateSimClock, allow_raw_pointers());
}
