// Fires, torches and beds as the page reads them: the fires' and torches' rows once per frame (fields
// resolved by name once), the beds re-read only when bedsVersion moves, and the warmth and light overlays'
// tiles on demand (the warmth tiles cached until the fires' version moves; light follows the fuel of wall
// torches too, so it is read fresh). The commands go through EngineSimulation.runCommand.

import type { FrameBlock } from './frame-block';
import type { BedRecord, EngineModule, HearthTables, SimulationHandle } from './types';

export type { BedRecord, HearthTables } from './types';

export const FIRE_ROW_FIELDS = ['id', 'kind', 'x', 'y', 'orientation', 'fuel', 'keepStocked', 'burning'] as const;
export const TORCH_ROW_FIELDS = ['id', 'mount', 'x', 'y', 'face', 'owner', 'fuel', 'lit', 'keepStocked'] as const;

export type FireRowField = (typeof FIRE_ROW_FIELDS)[number];
export type TorchRowField = (typeof TORCH_ROW_FIELDS)[number];

export interface HearthRows<F extends string> {
  readonly values: Float64Array;
  readonly count: number;
  readonly stride: number;
  readonly fields: Readonly<Record<F, number>>;
}

export interface EngineHearth {
  readonly tables: HearthTables;
  fires(): HearthRows<FireRowField>;
  torches(): HearthRows<TorchRowField>;
  beds(): readonly BedRecord[];
  warmthOverlay(): ReadonlyArray<readonly [number, number, number]>;
  lightOverlay(): ReadonlyArray<readonly [number, number]>;
}

function resolveFields<F extends string>(names: readonly F[], engineNames: readonly string[], what: string): Record<F, number> {
  const index = new Map(engineNames.map((name, i) => [name, i]));
  return Object.fromEntries(
    names.map((name) => {
      const at = index.get(name);
      if (at === undefined) throw new Error(`the engine's ${what} rows have no field "${name}"`);
      return [name, at];
    }),
  ) as Record<F, number>;
}

/** Throws when the engine's rows lack a field the page reads, or its frame block a slot (a mismatched build). */
export function createEngineHearth(engine: EngineModule, handle: SimulationHandle, frame: FrameBlock): EngineHearth {
  const tables = engine.hearthTables();
  const fireFields = resolveFields(FIRE_ROW_FIELDS, tables.fireRowFields, 'fire');
  const torchFields = resolveFields(TORCH_ROW_FIELDS, tables.torchRowFields, 'torch');
  const slot = (name: string): number => {
    const at = frame.slotIndex(name);
    if (at < 0) throw new Error(`the engine's frame block has no slot "${name}"`);
    return at;
  };
  const bedsVersionSlot = slot('bedsVersion');
  const firesVersionSlot = slot('firesVersion');
  const fireStride = tables.fireRowFields.length;
  const torchStride = tables.torchRowFields.length;

  let bedsVersion: number | null = null;
  let beds: readonly BedRecord[] = [];
  let warmthVersion: number | null = null;
  let warmth: ReadonlyArray<readonly [number, number, number]> = [];

  return {
    tables,
    fires() {
      const values = engine.fireRows(handle);
      return { values, count: values.length / fireStride, stride: fireStride, fields: fireFields };
    },
    torches() {
      const values = engine.torchRows(handle);
      return { values, count: values.length / torchStride, stride: torchStride, fields: torchFields };
    },
    beds() {
      const version = frame.values[bedsVersionSlot]!;
      if (bedsVersion !== version) {
        beds = engine.colonyBeds(handle);
        bedsVersion = version;
      }
      return beds;
    },
    warmthOverlay() {
      const version = frame.values[firesVersionSlot]!;
      if (warmthVersion !== version) {
        warmth = engine.warmthOverlay(handle);
        warmthVersion = version;
      }
      return warmth;
    },
    lightOverlay: () => engine.lightOverlay(handle),
  };
}
