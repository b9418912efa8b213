// Wrong argument types stop at the boundary with a TypeError naming the call and the argument, across
// every binding file: numbers, strings, arrays and records. Optional arguments may be left out, and
// right calls still answer.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { loadEngineForNode } from './node-loader';
import type { EngineModule, SimulationHandle } from './types';

let engine: EngineModule;
let sim: SimulationHandle;
beforeAll(async () => {
  engine = await loadEngineForNode();
  sim = engine.newGame({ seed: 12345 });
});
afterAll(() => sim.delete());

/** Calls a module function with arguments of any type, as untyped page code could. */
function callModule(name: keyof EngineModule, args: unknown[]): unknown {
  return Reflect.apply(Reflect.get(engine, name) as (...a: unknown[]) => unknown, engine, args);
}

function callHandle(name: keyof SimulationHandle, args: unknown[]): unknown {
  return Reflect.apply(Reflect.get(sim, name) as (...a: unknown[]) => unknown, sim, args);
}

const SIM = Symbol('the simulation handle');
const withSim = (args: unknown[]): unknown[] => args.map((a) => (a === SIM ? sim : a));

const WRONG: Array<{ call: keyof EngineModule; args: unknown[]; message: string }> = [
  // Numbers.
  { call: 'hashInts', args: ['1', [2]], message: 'hashInts: seed must be a number' },
  { call: 'hashCoord2', args: [1, 2, 'x'], message: 'hashCoord2: y must be a number' },
  { call: 'valueNoise3', args: [1, null, 2, 3], message: 'valueNoise3: x must be a number' },
  { call: 'fractalNoise2', args: [1, 2, 3, undefined], message: 'fractalNoise2: octaves must be a number' },
  { call: 'createSeededRandom', args: [{}], message: 'createSeededRandom: seed must be a number' },
  { call: 'dayOfYear', args: ['5'], message: 'dayOfYear: day must be a number' },
  { call: 'snowAccumulation', args: [1, true], message: 'snowAccumulation: day must be a number' },
  { call: 'isWalkable', args: [SIM, 'a', 1], message: 'isWalkable: x must be a number' },
  { call: 'planPath', args: [SIM, 1, 1, 2, [2]], message: 'planPath: gy must be a number' },
  { call: 'worldColumnAt', args: [SIM, 1, '1'], message: 'worldColumnAt: y must be a number' },
  { call: 'materialAtHeight', args: [SIM, 1, 1, 'top'], message: 'materialAtHeight: h must be a number' },
  { call: 'worldSetHeight', args: [SIM, 1, 1, '9'], message: 'worldSetHeight: h must be a number' },
  { call: 'worldChecksum', args: [undefined], message: 'worldChecksum: seed must be a number' },
  { call: 'colonistRecord', args: [SIM, '1'], message: 'colonistRecord: id must be a number' },
  { call: 'taskJobTargets', args: [SIM, undefined], message: 'taskJobTargets: taskId must be a number' },
  { call: 'activeJobAt', args: [SIM, 1, null], message: 'activeJobAt: y must be a number' },
  { call: 'canPaintTile', args: [SIM, '3', 1], message: 'canPaintTile: x must be a number' },
  { call: 'snapStockpileAnchor', args: [SIM, 3, [1]], message: 'snapStockpileAnchor: y must be a number' },
  // Strings.
  { call: 'phaseAt', args: [10, 5], message: 'phaseAt: schedule must be a string' },
  { call: 'secondsUntilPhase', args: [10, 'standard', 3], message: 'secondsUntilPhase: phase must be a string' },
  { call: 'daysUntilSeason', args: [10, null], message: 'daysUntilSeason: season must be a string' },
  // Arrays.
  { call: 'hashInts', args: [12345, 5], message: 'hashInts: values must be an array of numbers' },
  { call: 'hashInts', args: [1, 'x'], message: 'hashInts: values must be an array of numbers' },
  { call: 'hashInts', args: [1, [1, '2']], message: 'hashInts: values must be an array of numbers' },
  { call: 'hashInts', args: [1, new Float64Array(2)], message: 'hashInts: values must be an array of numbers' },
  { call: 'stockpilePaintMask', args: [SIM, [1, 'x']], message: 'stockpilePaintMask: tiles must be an array of numbers' },
  // Records and their fields.
  { call: 'newGame', args: [12345], message: 'newGame: options must be an object' },
  { call: 'newGame', args: [[12345]], message: 'newGame: options must be an object' },
  { call: 'newGame', args: [{ seed: '12345' }], message: 'newGame: options.seed must be a number' },
  { call: 'newGame', args: [{}], message: 'newGame: options.seed must be a number' },
  { call: 'createSimClock', args: [null], message: 'createSimClock: options must be an object' },
  { call: 'createSimClock', args: [{ timestep: '1' }], message: 'createSimClock: options.timestep must be a number' },
  { call: 'findTilePath', args: [SIM, 1, 1, 2, 2, 'fast'], message: 'findTilePath: options must be an object' },
  { call: 'findTilePath', args: [SIM, 1, 1, 2, 2, { maxStep: '2' }], message: 'findTilePath: options.maxStep must be a number' },
  { call: 'findTilePath', args: [SIM, 1, 1, 2, 2, { bounds: 4 }], message: 'findTilePath: options.bounds must be an object' },
  { call: 'findTilePath', args: [SIM, 1, 1, 2, 2, { bounds: { x0: 0, y0: 0, x1: 'a', y1: 9 } }], message: 'findTilePath: options.bounds.x1 must be a number' },
];

const WRONG_ON_HANDLES: Array<{ call: string; run: () => unknown; message: string }> = [
  { call: 'Simulation.update', run: () => callHandle('update', ['0.1', 1]), message: 'update: dt must be a number' },
  { call: 'Simulation.update', run: () => callHandle('update', [0.1, undefined]), message: 'update: speed must be a number' },
  { call: 'Simulation.seekClock', run: () => callHandle('seekClock', [null]), message: 'seekClock: seconds must be a number' },
  {
    call: 'Simulation.runCommand',
    run: () => callHandle('runCommand', ['setZoneFilter', { zoneId: 1, key: 'wood', allowed: 1 }]),
    message: 'setZoneFilter: allowed must be true or false',
  },
  {
    call: 'Simulation.runCommand',
    run: () => callHandle('runCommand', ['setKeepStocked', { kind: 'fire', id: 1, on: 'yes' }]),
    message: 'setKeepStocked: on must be true or false',
  },
  {
    call: 'SeededRandom.setState',
    run: () => {
      const generator = engine.createSeededRandom(1);
      try {
        return Reflect.apply(generator.setState, generator, ['7']);
      } finally {
        generator.delete();
      }
    },
    message: 'setState: value must be a number',
  },
  {
    call: 'randomInt',
    run: () => {
      const generator = engine.createSeededRandom(1);
      try {
        return callModule('randomInt', [generator, 1, '9']);
      } finally {
        generator.delete();
      }
    },
    message: 'randomInt: hi must be a number',
  },
  {
    call: 'SimClock.seek',
    run: () => Reflect.apply(engine.createSimClock().seek, undefined, [60, '3']),
    message: 'SimClock.seek: tickCount must be a number',
  },
];

describe('arguments of the wrong type', () => {
  it.each(WRONG)('$call($args) throws TypeError "$message"', ({ call, args, message }) => {
    expect(() => callModule(call, withSim(args))).toThrow(new TypeError(message));
    expect(() => callModule(call, withSim(args))).toThrow(TypeError);
  });

  it.each(WRONG_ON_HANDLES)('$call throws TypeError "$message"', ({ run, message }) => {
    expect(run).toThrow(TypeError);
    expect(run).toThrow(message);
  });
});

describe('arguments of the right type', () => {
  it('still answer, with optional arguments left out or undefined', () => {
    expect(engine.hashInts(12345)).toBe(engine.hashInts(12345, []));
    expect(engine.hashInts(12345, [5])).not.toBe(engine.hashInts(12345));
    expect(engine.phaseAt(10)).toEqual(engine.phaseAt(10, 'standard'));
    expect([engine.phaseAt(200).phase, engine.phaseAt(200, 'winter').phase]).toEqual(['day', 'night']);
    expect(engine.secondsUntilPhase(10, undefined, 'night')).toBe(230);
    // Numbers that are not whole or finite are numbers: the game's arithmetic decides what they mean.
    expect(Number.isNaN(engine.hashCoord2(NaN, 1.5, Infinity))).toBe(false);
    expect(engine.seasonOf(NaN)).toBeUndefined();
    expect(engine.isWalkable(sim, 0.5, 3)).toBe(false);
    expect(engine.findTilePath(sim, 544, 544, 544, 544, undefined).found).toBe(engine.isWalkable(sim, 544, 544));
    const clock = engine.createSimClock({ timestep: 1 / 30 });
    clock.seek(60);
    expect(clock.tickCount).toBe(1800);
    clock.delete();
  });

  it('keep the engine\'s own range errors for values of the right type', () => {
    expect(() => engine.worldColumnAt(sim, 1088, 0)).toThrow(RangeError);
    expect(() => engine.createSimClock({ timestep: -1 })).toThrow(RangeError);
  });
});
