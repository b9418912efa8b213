// The JS shapes of the engine module. Only client/engine/ sees the module itself; the rest of the page
// uses the Engine facade built on these.

export type PhaseName = 'morning' | 'day' | 'evening' | 'night';
export type SeasonName = 'spring' | 'summer' | 'fall' | 'winter';
export type ScheduleName = 'standard' | 'winter';

export interface PhaseRecord {
  phase: PhaseName;
  index: number;
  elapsedInPhase: number;
  remainingInPhase: number;
}

/** A handle on engine memory; must be deleted when no longer used. */
export interface EngineObject {
  delete(): void;
}

export interface SeededRandomHandle extends EngineObject {
  next(): number;
  getState(): number;
  setState(value: number): void;
}

export interface SimClockOptions {
  timestep?: number;
  maxFrameDelta?: number;
  dayDuration?: number;
}

export interface SimClockHandle extends EngineObject {
  update(frameSeconds: number): number;
  reset(): void;
  seek(elapsed: number, tickCount?: number): void;
  readonly elapsed: number;
  readonly tickCount: number;
  readonly day: number;
  readonly secondsIntoDay: number;
  readonly timestep: number;
  readonly maxFrameDelta: number;
  readonly dayDuration: number;
}

export interface SimulationHandle extends EngineObject {
  update(dt: number): number;
  readonly day: number;
  readonly seed: number;
  readonly elapsed: number;
  readonly tickCount: number;
  readonly secondsIntoDay: number;
  readonly ticks: number;
  readonly simMs: number;
  getPhase(): PhaseRecord;
  getDayFraction(): number;
  getSeason(): SeasonName;
  getDaysUntilWinter(): number;
  getSeasonProgress(): number;
  /** A view into engine memory, valid until the next engine call; milliseconds per step this frame. */
  stepTimings(): Float64Array;
  stepNames(): string[];
  seekClock(seconds: number): void;
}

export interface EngineModule {
  HEAPU8: Uint8Array;
  Simulation: new (seed: number) => SimulationHandle;
  createSeededRandom(seed: number): SeededRandomHandle;
  randomInt(generator: SeededRandomHandle, lo: number, hi: number): number;
  hashInts(seed: number, values?: readonly number[]): number;
  hashCoord2(seed: number, x: number, y: number): number;
  hashCoord3(seed: number, x: number, y: number, z: number): number;
  valueNoise2(seed: number, x: number, y: number): number;
  valueNoise3(seed: number, x: number, y: number, z: number): number;
  fractalNoise2(seed: number, x: number, y: number, octaves: number): number;
  phaseAt(secondsIntoDay: number, schedule?: ScheduleName): PhaseRecord;
  daylightFraction(secondsIntoDay: number, schedule?: ScheduleName): number;
  secondsUntilPhase(secondsIntoDay: number, schedule: ScheduleName | undefined, phase: string): number;
  dayOfYear(day: number): number;
  yearIndex(day: number): number;
  seasonOf(day: number): SeasonName | undefined;
  dayInSeason(day: number): number;
  daysUntilSeason(day: number, season: string): number;
  isSnowyDay(seed: number, day: number): boolean;
  snowAccumulation(seed: number, day: number): number;
  createSimClock(options?: SimClockOptions): SimClockHandle;
}

export type EngineFactory = (options?: { wasmBinary?: ArrayBuffer | Uint8Array }) => Promise<EngineModule>;
