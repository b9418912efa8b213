// The colony as the page reads it: the colonists' per-frame rows through one Float64Array view into
// engine memory (fields resolved by name once, never one object per colonist per frame), the storage
// sums, and records on demand. zones() and tasks() are cached and re-read only when the frame block
// says they moved; the colony's commands go through EngineSimulation.runCommand.

import type { FrameBlock } from './frame-block';
import type {
  ActiveJobRecord,
  ColonistRecord,
  ColonyTables,
  EngineModule,
  SimulationHandle,
  TaskRecord,
  TilePoint,
  ZoneRecord,
  PileRecord,
} from './types';

export type { ActiveJobRecord, ColonistRecord, ColonyTables, PileRecord, TaskRecord, ZoneRecord } from './types';

/** The row fields the page reads, as the engine names them (engine/session/colony_reads.h). */
export const COLONIST_ROW_FIELDS = [
  'id', 'x', 'y', 'state', 'jobType', 'jobPhase', 'targetX', 'targetY', 'faceX', 'faceY', 'errand', 'warming',
  'carryWeight', 'hunger', 'cold', 'tiredness', 'health', 'coldJitter', 'light', 'weapon', 'tool', 'stuck',
  'nightShift', 'bed',
] as const;

export type ColonistRowField = (typeof COLONIST_ROW_FIELDS)[number];

export interface ColonistRows {
  /** stride numbers per colonist, in list order; a fresh view only when the engine's rows moved. */
  readonly values: Float64Array;
  readonly count: number;
  readonly stride: number;
  /** Each field's offset within a row, resolved once. */
  readonly fields: Readonly<Record<ColonistRowField, number>>;
}

export interface StorageSums {
  food: number;
  stored: number;
  capacity: number;
  /** Each material's stored amount by key. */
  materials: Record<string, number>;
}

export interface EngineColony {
  readonly tables: ColonyTables;
  /** The colonists' rows as of the last update or command. */
  rows(): ColonistRows;
  /** One field of the colonist at a row index. */
  rowValue(row: number, field: ColonistRowField): number;
  storage(): StorageSums;
  colonist(id: number): ColonistRecord | null;
  /** Each colonist's shown name by id, re-read when namesVersion or the colonist count moves. */
  labels(): ReadonlyMap<number, string>;
  /** The zones, re-read when their shapes, filters or the stored units moved. */
  zones(): readonly ZoneRecord[];
  /** Goods lying loose on the ground; re-read when the pile count or the clock's tick moved. */
  piles(): readonly PileRecord[];
  /** The work panel's tasks, re-read when the queue moved (added, claimed, released, done, unreachable). */
  tasks(): readonly TaskRecord[];
  taskJobTargets(taskId: number): Array<[number, number]>;
  activeJobAt(x: number, y: number): ActiveJobRecord | null;
  canPaintTile(x: number, y: number): boolean;
  /** Where paintStockpile would put the 2 × 2 crate for a tile; null outside the world. */
  snapStockpileAnchor(x: number, y: number): TilePoint | null;
  /** canPaintTile for a whole tile list in one call: 1 per paintable tile, in the list's order. */
  stockpilePaintMask(tiles: readonly TilePoint[]): Uint8Array;
}

/** Throws when the engine's rows lack a field the page reads, or its frame block a count (a mismatched build). */
export function createEngineColony(engine: EngineModule, handle: SimulationHandle, frame: FrameBlock): EngineColony {
  const tables = engine.colonyTables();
  const fieldIndex = new Map(tables.rowFields.map((name, i) => [name, i]));
  const fields = Object.fromEntries(
    COLONIST_ROW_FIELDS.map((name) => {
      const at = fieldIndex.get(name);
      if (at === undefined) throw new Error(`the engine's colonist rows have no field "${name}"`);
      return [name, at];
    }),
  ) as Record<ColonistRowField, number>;
  const countSlot = (name: string): number => {
    const at = frame.slotIndex(name);
    if (at < 0) throw new Error(`the engine's frame block has no slot "${name}"`);
    return at;
  };
  const zonesVersionSlot = countSlot('zonesVersion');
  const storedSlot = countSlot('stored');
  const pilesSlot = countSlot('piles');
  const tickSlot = frame.slots.tickCount;
  let piles: readonly PileRecord[] = [];
  let pilesKey: [number, number] | null = null;
  const queueVersionSlot = countSlot('queueVersion');
  const namesVersionSlot = countSlot('namesVersion');
  const colonistsSlot = countSlot('colonists');
  const stride = tables.rowStride;

  let generation = engine.colonistRowsGeneration(handle);
  let view = engine.colonistRows(handle);
  const currentView = (): Float64Array => {
    // Memory growth detaches the view (its length drops to 0); a moved or resized buffer moves the generation.
    const now = engine.colonistRowsGeneration(handle);
    if (now !== generation || view.byteLength === 0) {
      generation = now;
      view = engine.colonistRows(handle);
    }
    return view;
  };
  const rows = {
    get values() { return currentView(); },
    get count() { return currentView().length / stride; },
    stride,
    fields,
  } satisfies ColonistRows;

  let zonesKey: [number, number] | null = null;
  let zones: readonly ZoneRecord[] = [];
  let queueVersion: number | null = null;
  let labelsKey: [number, number] | null = null;
  let labels: ReadonlyMap<number, string> = new Map();
  let tasks: readonly TaskRecord[] = [];

  return {
    tables,
    rows: () => rows,
    rowValue: (row, field) => currentView()[row * stride + fields[field]]!,
    storage() {
      const header = engine.colonyStorageHeader(handle);
      const materials: Record<string, number> = {};
      tables.storageHeader.forEach((name, i) => {
        if (i >= 3) materials[name] = header[i]!;
      });
      return { food: header[0]!, stored: header[1]!, capacity: header[2]!, materials };
    },
    colonist: (id) => engine.colonistRecord(handle, id),
    labels() {
      const values = frame.values;
      const version = values[namesVersionSlot]!;
      const count = values[colonistsSlot]!;
      if (labelsKey === null || labelsKey[0] !== version || labelsKey[1] !== count) {
        const next = new Map<number, string>();
        const view = currentView();
        for (let at = fields.id; at < view.length; at += stride) {
          const id = view[at]!;
          next.set(id, engine.colonistRecord(handle, id)?.label ?? '');
        }
        labels = next;
        labelsKey = [version, count];
      }
      return labels;
    },
    zones() {
      const values = frame.values;
      const version = values[zonesVersionSlot]!;
      const stored = values[storedSlot]!;
      if (zonesKey === null || zonesKey[0] !== version || zonesKey[1] !== stored) {
        zones = engine.colonyZones(handle);
        zonesKey = [version, stored];
      }
      return zones;
    },
    piles() {
      const values = frame.values;
      const count = values[pilesSlot]!, tick = values[tickSlot]!;
      if (pilesKey === null || pilesKey[0] !== count || pilesKey[1] !== tick) {
        piles = engine.groundPiles(handle);
        pilesKey = [count, tick];
      }
      return piles;
    },
    tasks() {
      const version = frame.values[queueVersionSlot]!;
      if (queueVersion !== version) {
        tasks = engine.colonyTasks(handle);
        queueVersion = version;
      }
      return tasks;
    },
    taskJobTargets: (taskId) => engine.taskJobTargets(handle, taskId),
    activeJobAt: (x, y) => engine.activeJobAt(handle, x, y),
    canPaintTile: (x, y) => engine.canPaintTile(handle, x, y),
    snapStockpileAnchor: (x, y) => engine.snapStockpileAnchor(handle, x, y),
    stockpilePaintMask(tiles) {
      const flat: number[] = [];
      for (const t of tiles) flat.push(t.x, t.y);
      return engine.stockpilePaintMask(handle, flat);
    },
  };
}
