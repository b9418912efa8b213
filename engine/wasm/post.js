// The JS shapes over the raw bindings. Embind refuses a call with fewer arguments than the bound
// function takes, so functions with optional trailing arguments are bound under raw… names at their full
// arity and wrapped here: a missing argument arrives as undefined and the engine applies the default
// (checked_args.h); extra arguments are ignored, as in any JavaScript function. Runs inside the module
// factory; the raw functions are looked up at call time because the bindings register only when the
// module has started. Kept to ES5 syntax: the toolchain's JS optimiser reads this file.

function kelmarnPadded(rawName, arity) {
  return function () {
    var args = [];
    for (var i = 0; i < arity; i++) args.push(arguments[i]);
    return Module[rawName].apply(null, args);
  };
}

Module['phaseAt'] = kelmarnPadded('rawPhaseAt', 2);
Module['daylightFraction'] = kelmarnPadded('rawDaylightFraction', 2);
Module['secondsUntilPhase'] = kelmarnPadded('rawSecondsUntilPhase', 3);
Module['hashInts'] = kelmarnPadded('rawHashInts', 2);

Module['createSimClock'] = function (options) {
  var raw = Module['rawCreateSimClock'](options);
  return {
    update: function (frameSeconds) { return raw.update(frameSeconds); },
    reset: function () { raw.reset(); },
    seek: function (elapsed, tickCount) { raw.seek(elapsed, tickCount); },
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
