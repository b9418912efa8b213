// The JS shapes of the engine's pure functions, over the raw bindings: optional arguments take their
// defaults here, and plain arrays pass through. Runs inside the module factory; the raw functions are
// looked up at call time because the bindings register only when the module has started.
// Kept to ES5 syntax: the toolchain's JS optimiser reads this file.

Module['phaseAt'] = function (secondsIntoDay, schedule) {
  return Module['rawPhaseAt'](secondsIntoDay, schedule === undefined ? 'standard' : schedule);
};

Module['daylightFraction'] = function (secondsIntoDay, schedule) {
  return Module['rawDaylightFraction'](secondsIntoDay, schedule === undefined ? 'standard' : schedule);
};

Module['secondsUntilPhase'] = function (secondsIntoDay, schedule, phase) {
  return Module['rawSecondsUntilPhase'](secondsIntoDay, schedule === undefined ? 'standard' : schedule, String(phase));
};

Module['hashInts'] = function (seed, values) {
  return Module['rawHashInts'](seed, values === undefined ? [] : values);
};

Module['createSimClock'] = function (options) {
  var raw = Module['rawCreateSimClock'](options);
  return {
    update: function (frameSeconds) { return raw.update(frameSeconds); },
    reset: function () { raw.reset(); },
    seek: function (elapsed, tickCount) { raw.seek(elapsed, tickCount === undefined ? null : tickCount); },
    get elapsed() { return raw.elapsed; },
    get tickCount() { return raw.tickCount; },
    get day() { return raw.day; },
    get secondsIntoDay() { return raw.secondsIntoDay; },
    get timestep() { return raw.timestep; },
    get maxFrameDelta() { return raw.maxFrameDelta; },
    get dayDuration() { return raw.dayDuration; },
    delete: function () { raw.delete(); }
  };
};
