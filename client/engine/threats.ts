// The wolves and the home flag as the page reads them: the wolves' rows once per frame (fields resolved by
// name once), the threat banner, and the flag's point with the rally's seconds left; and the player's
// flag actions and the developer's spawns, which go through the command table like every command.

import type { FrameBlock } from './frame-block';
import type { CommandResult, EngineModule, HomeFlagRecord, SimulationHandle, ThreatRecord, ThreatTables } from './types';

export type { HomeFlagRecord, ThreatRecord, ThreatTables } from './types';

export const WOLF_ROW_FIELDS = ['id', 'x', 'y', 'state', 'hp', 'maxHp', 'target'] as const;
export type WolfRowField = (typeof WOLF_ROW_FIELDS)[number];

export interface WolfRows {
  readonly values: Float64Array;
  readonly count: number;
  readonly stride: number;
  readonly fields: Readonly<Record<WolfRowField, number>>;
}

/** Runs one command of the engine's command table (EngineSimulation.runCommand); refusals answer ok false. */
export type RunCommand = (name: string, args: Record<string, unknown>) => CommandResult;

export interface EngineThreats {
  readonly tables: ThreatTables;
  wolves(): WolfRows;
  /** The state name of a wolf row's state index. */
  stateName(index: number): string;
  threat(): ThreatRecord | null;
  homeFlag(): HomeFlagRecord;
  /**
   * The flag's point and the rally's seconds left, read from the frame block into one reused record (the
   * per-frame read: no call into the engine and no new object). Read it before the next frame changes it.
   */
  homePoint(): Readonly<HomeFlagRecord>;
  rallyRemaining(): number;
  /** Whether nothing blocks the straight line between two tiles (the fog of war's test). */
  hasLineOfSight(ax: number, ay: number, bx: number, by: number): boolean;
  setHome(x: number, y: number): CommandResult;
  startRally(): CommandResult;
  standDown(): CommandResult;
  /** Developer: a hunting wolf at the tile, or at the first colonist's without one. */
  spawnWolf(tile?: { x: number; y: number }): CommandResult;
  /** Developer: a newcomer from the Crown, now. */
  spawnReinforcement(): CommandResult;
}

/** Throws when the engine's wolf rows lack a field the page reads (a mismatched build). */
export function createEngineThreats(engine: EngineModule, handle: SimulationHandle, run: RunCommand, frame?: FrameBlock): EngineThreats {
  const tables = engine.threatTables();
  const index = new Map(tables.wolfRowFields.map((name, i) => [name, i]));
  const fields = {} as Record<WolfRowField, number>;
  for (const name of WOLF_ROW_FIELDS) {
    const at = index.get(name);
    if (at === undefined) throw new Error(`the engine's wolf rows have no field "${name}"`);
    fields[name] = at;
  }
  const stride = tables.wolfRowFields.length;
  const slots = frame ? { x: frame.slotIndex('homeX'), y: frame.slotIndex('homeY'), rally: frame.slotIndex('rallyRemaining') } : null;
  const fromBlock = slots !== null && slots.x >= 0 && slots.y >= 0 && slots.rally >= 0;
  const point: HomeFlagRecord = { x: 0, y: 0, rallyRemaining: 0 };
  return {
    tables,
    wolves() {
      const values = engine.wolfRows(handle);
      return { values, count: values.length / stride, stride, fields };
    },
    stateName: (i) => tables.wolfStates[i] ?? 'hunting',
    threat: () => engine.threat(handle),
    homeFlag: () => engine.homeFlag(handle),
    homePoint() {
      if (!fromBlock) return Object.assign(point, engine.homeFlag(handle));
      const values = frame!.values;
      point.x = values[slots!.x]!;
      point.y = values[slots!.y]!;
      point.rallyRemaining = values[slots!.rally]!;
      return point;
    },
    rallyRemaining: () => engine.homeFlag(handle).rallyRemaining,
    hasLineOfSight: (ax, ay, bx, by) => engine.lineOfSight(handle, ax, ay, bx, by),
    setHome: (x, y) => run('setHome', { x, y }),
    startRally: () => run('startRally', {}),
    standDown: () => run('standDown', {}),
    spawnWolf: (tile) => run('spawnWolf', tile ? { x: tile.x, y: tile.y } : {}),
    spawnReinforcement: () => run('spawnReinforcement', {}),
  };
}
