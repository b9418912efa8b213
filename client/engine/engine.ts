// The typed facade over the WebAssembly engine: the only page code that touches the module. It loads
// the module (fetching the .wasm beside it in the page, or from given bytes under node), and wraps the
// Simulation handle so the rest of the page sees plain records and typed views.

import createKelmarnEngine from '@kelmarn/engine-module';
import { createEngineBuilding, type EngineBuilding } from './building';
import { calendarTablesOf, readCalendar, type CalendarRecord } from './calendar';
import { createEngineColony, type EngineColony } from './colony';
import { createEngineCrafting, type EngineCrafting } from './crafting';
import { createEngineFarming, type EngineFarming } from './farming';
import { createEngineGathering, type EngineGathering } from './gathering';
import { createEngineEquipment, type EngineEquipment } from './equipment';
import { createEngineHearth, type EngineHearth } from './hearth';
import { createEngineThreats, type EngineThreats } from './threats';
import { createFrameBlock, type FrameBlock } from './frame-block';
import { createEngineNavigation, type EngineNavigation } from './navigation';
import type { CommandResult, CommandDefinition, EngineModule, NewGameOptions, OutboxEvent, SimulationHandle } from './types';
import { createEngineWorld, type EngineWorld } from './world';

export type {
  BlueprintKindName,
  BlueprintRecord,
  BuildingGroupRecord,
  EngineBuilding,
  PlacementCheckResult,
  PlacementOptions,
  RoadPlan,
} from './building';
export type { CalendarRecord } from './calendar';
export type { ColonistRows, ColonistRowField, EngineColony, StorageSums } from './colony';
export type { EngineFarming, FarmPreview, PlotOrder, PlotRowField, PlotRows } from './farming';
export type { EngineGathering, MarkKind, StrokeOutcome } from './gathering';
export type { EngineHearth, FireRowField, HearthRows, TorchRowField } from './hearth';
export type { EngineThreats, HomeFlagRecord, ThreatRecord, WolfRowField, WolfRows } from './threats';
export type { EngineCrafting, MaterialOrder, MaterialRecipe, MaterialRecipeKey } from './crafting';
export type { FrameBlock, FrameSlotName } from './frame-block';
export type {
  CommandResult,
  CommandDefinition,
  EngineModule,
  NewGameOptions,
  OutboxEvent,
  PhaseRecord,
  SeasonName,
} from './types';

export interface LoadOptions {
  /** The module's .wasm bytes; required under node, where the page's fetch path does not exist. */
  wasmBinary?: ArrayBuffer | Uint8Array;
}

export async function loadEngine(options: LoadOptions = {}): Promise<EngineModule> {
  return createKelmarnEngine(options.wasmBinary ? { wasmBinary: options.wasmBinary } : {});
}

/** Milliseconds per step name for one frame, in run order. */
export type StepTimes = Map<string, number>;

export interface EngineSimulation {
  /**
   * Advances game time by dt seconds (already scaled, may be 0); returns the ticks run. speed is the
   * multiplier the page ran this frame at (0 while paused), kept in the frame block; 1 when not given.
   */
  update(dt: number, speed?: number): number;
  readonly seed: number;
  /** The packed per-frame block: clock, calendar, this frame's figures, step timings, counts. */
  frame(): FrameBlock;
  /** The calendar as one record, read from the frame block. */
  calendar(): CalendarRecord;
  /** Clock figures, read from the frame block. */
  readonly day: number;
  readonly elapsed: number;
  readonly tickCount: number;
  readonly secondsIntoDay: number;
  /** This frame's ticks and wall milliseconds spent in steps. */
  readonly ticks: number;
  readonly simMs: number;
  /** This frame's per-step milliseconds, keyed by step name (a fresh map each call). */
  stepTimes(): StepTimes;
  seekClock(seconds: number): void;
  /** The session's outbox since the last drain, oldest first (see events.ts for the types). */
  drainEvents(): OutboxEvent[];
  /** The whole game as its saved text (compact JSON, the engine's key order and number printing). */
  serialize(): string;
  /** Runs one command by name; throws Error with the engine's message when the name or arguments are refused. */
  runCommand(name: string, args?: Record<string, unknown>): CommandResult;
  /** The command table: names and parameters of every command. */
  describeCommands(): CommandDefinition[];
  /** Counts for the performance overlay. */
  perfSizes(): Record<string, number>;
  readonly gameOver: boolean;
  /** How strongly fires glow: 1 at night, 0 by day, ramping at dusk and dawn. */
  fireGlowDarkness(): number;
  /** The game's world: views over its columns and tile queries. */
  readonly world: EngineWorld;
  /** Walkability and path planning over the game's world. */
  readonly navigation: EngineNavigation;
  /** The colonists' rows, storage sums, zones, tasks and job queries. */
  readonly colony: EngineColony;
  /** Fires, torches and beds, and the warmth and light overlays. */
  readonly hearth: EngineHearth;
  /** The wolves, the threat banner, the home flag and its rally. */
  readonly threats: EngineThreats;
  /** Material orders for timber and stone blocks. */
  readonly crafting: EngineCrafting;
  /** Farm plots: their rows, the placement preview and the plot commands. */
  readonly farming: EngineFarming;
  /** The mark tools' preview and job targets, and the marking commands. */
  readonly gathering: EngineGathering;
  /** Construction: placement checks, the road planner, blueprints, marks, stations, racks and their commands. */
  readonly building: EngineBuilding;
  /** Tools and weapons, the stations' orders and repairs, the racks, and their commands. */
  readonly equipment: EngineEquipment;
  dispose(): void;
}

export function createSimulation(engine: EngineModule, options: NewGameOptions): EngineSimulation {
  return wrapHandle(engine, engine.newGame(options));
}

/** A saved game from its text; throws Error with the engine's message when it cannot be restored. */
export function restoreSimulation(engine: EngineModule, snapshotText: string): EngineSimulation {
  return wrapHandle(engine, engine.restoreGame(snapshotText));
}

function wrapHandle(engine: EngineModule, handle: SimulationHandle): EngineSimulation {
  const frame = createFrameBlock(handle);
  const tables = calendarTablesOf(engine);
  const { slots } = frame;
  let disposed = false;
  let world: EngineWorld | null = null;
  let navigation: EngineNavigation | null = null;
  let colony: EngineColony | null = null;
  let hearth: EngineHearth | null = null;
  let threats: EngineThreats | null = null;
  let crafting: EngineCrafting | null = null;
  let farming: EngineFarming | null = null;
  let gathering: EngineGathering | null = null;
  let building: EngineBuilding | null = null;
  let equipment: EngineEquipment | null = null;
  return {
    update: (dt, speed = 1) => handle.update(dt, speed),
    get seed() { return handle.seed; },
    frame: () => frame,
    calendar: () => readCalendar(frame, tables),
    get day() { return frame.values[slots.day]!; },
    get elapsed() { return frame.values[slots.elapsed]!; },
    get tickCount() { return frame.values[slots.tickCount]!; },
    get secondsIntoDay() { return frame.values[slots.secondsIntoDay]!; },
    get ticks() { return frame.values[slots.ticks]!; },
    get simMs() { return frame.values[slots.simMs]!; },
    stepTimes() {
      const values = frame.values;
      const times: StepTimes = new Map();
      for (const step of frame.steps) times.set(step.name, values[step.slot]!);
      return times;
    },
    seekClock: (seconds) => handle.seekClock(seconds),
    drainEvents: () => handle.drainEvents(),
    serialize: () => handle.serialize(),
    runCommand: (name, args) => handle.runCommand(name, args),
    describeCommands: () => handle.describeCommands(),
    perfSizes: () => handle.perfSizes(),
    get gameOver() { return handle.gameOver; },
    fireGlowDarkness: () => handle.fireGlowDarkness(),
    get world() {
      world ??= createEngineWorld(engine, handle);
      return world;
    },
    get navigation() {
      navigation ??= createEngineNavigation(engine, handle);
      return navigation;
    },
    get colony() {
      colony ??= createEngineColony(engine, handle, frame);
      return colony;
    },
    get hearth() {
      hearth ??= createEngineHearth(engine, handle, frame);
      return hearth;
    },
    get threats() {
      threats ??= createEngineThreats(engine, handle, (name, args) => handle.runCommand(name, args), frame);
      return threats;
    },
    get crafting() {
      crafting ??= createEngineCrafting(engine, handle, frame);
      return crafting;
    },
    get farming() {
      farming ??= createEngineFarming(engine, handle);
      return farming;
    },
    get gathering() {
      gathering ??= createEngineGathering(engine, handle, frame, (name, args) => handle.runCommand(name, args));
      return gathering;
    },
    get building() {
      building ??= createEngineBuilding(engine, handle, frame, (name, args) => handle.runCommand(name, args));
      return building;
    },
    get equipment() {
      equipment ??= createEngineEquipment(engine, handle, frame);
      return equipment;
    },
    dispose() {
      if (disposed) return;
      disposed = true;
      handle.delete();
    },
  };
}
