// Gathering as the page uses it: the mark tools' preview (the validity of a whole tile list in one call,
// typed arrays both ways), the two marking commands, and the targets of a kind's family of jobs not yet
// done (cached until the queue's version moves). The page decides no rule: validity, toggling and the
// stroke's "auto" mode are the engine's.
//
// Marking is a player command: `mark` and `markStroke` run through the runner given (the interface's
// logged path), in the command table's text form "x,y;x,y".

import type { FrameBlock } from './frame-block';
import type { CommandResult, EngineModule, SimulationHandle } from './types';

export type MarkKind = 'forage' | 'fishing' | 'chop' | 'mine';
export type RectangleMarkKind = 'forage' | 'fishing';
export type StrokeMarkKind = 'chop' | 'mine';
export type StrokeModeName = 'auto' | 'add' | 'remove';

/** Runs one command by name (the simulation's runCommand, or the interface's logging wrapper). */
export type CommandRunner = (name: string, args: Record<string, unknown>) => CommandResult;

export interface StrokeOutcome {
  taskId: number;
  /** The mode to repeat through the stroke: "add" or "remove" once the engine has decided. */
  mode: 'add' | 'remove';
  changed: boolean;
}

export interface EngineGathering {
  /** 1 per tile that may carry a mark of the kind, 0 elsewhere; `tiles` holds x, y pairs. */
  markValidity(kind: MarkKind, tiles: Int32Array): Uint8Array;
  /** One task of the kind with one job per valid tile (made even when nothing is valid); its id. */
  mark(kind: RectangleMarkKind, tiles: Int32Array, run?: CommandRunner): number;
  /** One tile of a paint stroke; taskId 0 or null lets the engine start a task. */
  markStroke(kind: StrokeMarkKind, x: number, y: number, taskId: number | null, mode: StrokeModeName, run?: CommandRunner): StrokeOutcome;
  /** x, y pairs of every job of the kind's family not yet done, re-read when the queue's version moved. */
  markTargets(kind: MarkKind): Int32Array;
}

/** "x,y;x,y" from x, y pairs: the command table's form of a tile list. */
export function tileListText(tiles: Int32Array): string {
  const parts: string[] = [];
  for (let i = 0; i + 1 < tiles.length; i += 2) parts.push(`${tiles[i]},${tiles[i + 1]}`);
  return parts.join(';');
}

/** x, y pairs from tile records. */
export function tilePairs(tiles: readonly { x: number; y: number }[]): Int32Array {
  const pairs = new Int32Array(tiles.length * 2);
  tiles.forEach((t, i) => {
    pairs[2 * i] = t.x;
    pairs[2 * i + 1] = t.y;
  });
  return pairs;
}

function numberOf(result: CommandResult, key: string, command: string): number {
  const value = result[key];
  if (typeof value !== 'number' || !Number.isFinite(value)) throw new Error(`${command}: the engine's result has no number "${key}"`);
  return value;
}

/** Throws when the frame block lacks the queue's version (a mismatched build). */
export function createEngineGathering(
  engine: EngineModule,
  handle: SimulationHandle,
  frame: FrameBlock,
  runCommand: CommandRunner,
): EngineGathering {
  const queueVersionSlot = frame.slotIndex('queueVersion');
  if (queueVersionSlot < 0) throw new Error(`the engine's frame block has no slot "queueVersion"`);
  const targets = new Map<MarkKind, { version: number; pairs: Int32Array }>();

  return {
    markValidity: (kind, tiles) => engine.markValidity(handle, kind, tiles),
    mark(kind, tiles, run = runCommand) {
      const result = run('mark', { kind, tiles: tileListText(tiles) });
      return numberOf(result, 'taskId', 'mark');
    },
    markStroke(kind, x, y, taskId, mode, run = runCommand) {
      const args: Record<string, unknown> = { kind, x, y, mode };
      if (taskId !== null && taskId > 0) args.taskId = taskId;
      const result = run('markStroke', args);
      const decided = result.mode;
      if (decided !== 'add' && decided !== 'remove') throw new Error('markStroke: the engine\'s result has no mode');
      return { taskId: numberOf(result, 'taskId', 'markStroke'), mode: decided, changed: result.changed === true };
    },
    markTargets(kind) {
      const version = frame.values[queueVersionSlot]!;
      const cached = targets.get(kind);
      if (cached && cached.version === version) return cached.pairs;
      const pairs = engine.markTargets(handle, kind);
      targets.set(kind, { version, pairs });
      return pairs;
    },
  };
}
