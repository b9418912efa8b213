// The typed facade over the WebAssembly engine: the only page code that touches the module. It loads
// the module (fetching the .wasm beside it in the page, or from given bytes under node), and wraps the
// Simulation handle so the rest of the page sees plain records.

import createKelmarnEngine from '@kelmarn/engine-module';
import type { EngineModule, PhaseRecord, SeasonName, SimulationHandle } from './types';
import { createEngineNavigation, type EngineNavigation } from './navigation';
import { createEngineWorld, type EngineWorld } from './world';

export type { EngineModule, PhaseRecord, SeasonName } from './types';

export interface LoadOptions {
  /** The module's .wasm bytes; required under node, where the page's fetch path does not exist. */
  wasmBinary?: ArrayBuffer | Uint8Array;
}

export async function loadEngine(options: LoadOptions = {}): Promise<EngineModule> {
  return createKelmarnEngine(options.wasmBinary ? { wasmBinary: options.wasmBinary } : {});
}

/** Milliseconds per step name for one frame, in step order. */
export type StepTimes = Map<string, number>;

export interface EngineSimulation {
  /** Advances game time by dt seconds (already scaled, may be 0); returns the ticks run. */
  update(dt: number): number;
  readonly day: number;
  readonly seed: number;
  readonly elapsed: number;
  readonly tickCount: number;
  readonly secondsIntoDay: number;
  /** This frame's ticks and wall milliseconds spent in steps. */
  readonly ticks: number;
  readonly simMs: number;
  getPhase(): PhaseRecord;
  getDayFraction(): number;
  getSeason(): SeasonName;
  getDaysUntilWinter(): number;
  getSeasonProgress(): number;
  /** This frame's per-step milliseconds, keyed by step name. */
  stepTimes(): StepTimes;
  seekClock(seconds: number): void;
  /** The game's world: views over its columns, tile queries and the drained outbox. */
  readonly world: EngineWorld;
  /** Walkability and path planning over the game's world. */
  readonly navigation: EngineNavigation;
  dispose(): void;
}

export function createSimulation(engine: EngineModule, seed: number): EngineSimulation {
  const handle: SimulationHandle = new engine.Simulation(seed);
  // Step names never change during a game: read once; the timings are read through a fresh view each
  // frame because engine memory may have grown since the last one.
  const names = handle.stepNames();
  let disposed = false;
  let world: EngineWorld | null = null;
  let navigation: EngineNavigation | null = null;
  return {
    update: (dt) => handle.update(dt),
    get day() { return handle.day; },
    get seed() { return handle.seed; },
    get elapsed() { return handle.elapsed; },
    get tickCount() { return handle.tickCount; },
    get secondsIntoDay() { return handle.secondsIntoDay; },
    get ticks() { return handle.ticks; },
    get simMs() { return handle.simMs; },
    getPhase: () => handle.getPhase(),
    getDayFraction: () => handle.getDayFraction(),
    getSeason: () => handle.getSeason(),
    getDaysUntilWinter: () => handle.getDaysUntilWinter(),
    getSeasonProgress: () => handle.getSeasonProgress(),
    stepTimes() {
      const view = handle.stepTimings();
      const times: StepTimes = new Map();
      names.forEach((name, i) => times.set(name, view[i] ?? 0));
      return times;
    },
    seekClock: (seconds) => handle.seekClock(seconds),
    get world() {
      world ??= createEngineWorld(engine, handle);
      return world;
    },
    get navigation() {
      navigation ??= createEngineNavigation(engine, handle);
      return navigation;
    },
    dispose() {
      if (disposed) return;
      disposed = true;
      handle.delete();
    },
  };
}
