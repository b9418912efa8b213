// The colony as the page reads it: the colonists' per-frame rows through one Float64Array view into
// engine memory (fields resolved by name once, never one object per colonist per frame), the storage
// sums, and records on demand. zones() and tasks() are cached and re-read only when the frame block
// says they moved; the colony's commands go through EngineSimulation.runCommand, the colonist card's
// settings through settings (each setter answers whether the engine applied it).

import type { FrameBlock } from './frame-block';
import type {
  ActiveJobRecord,
  ColonistRecord,
  ColonistSettingsRecord,
  ColonyTables,
  Duty,
  EngineModule,
  Loadout,
  SimulationHandle,
  Stance,
  TaskRecord,
  TilePoint,
  WorkGroupRecord,
  WorkPriority,
  ZoneRecord,
  PileRecord,
} from './types';

export type {
  ActiveJobRecord,
  ColonistRecord,
  ColonistSettingsRecord,
  ColonyTables,
  PileRecord,
  Duty,
  Loadout,
  Stance,
  TaskRecord,
  WorkGroupRecord,
  WorkPriority,
  ZoneRecord,
} from './types';

/** The work types that carry priorities, in the card's order ("hauling" first). */
export const WORK_TYPES = [
  'hauling', 'farming', 'foraging', 'fishing', 'lumberjacking', 'mining', 'carpentry', 'masonry', 'smithing', 'building',
] as const;
export type WorkType = (typeof WORK_TYPES)[number];

/**
 * One colonist's card settings by id. Each setter answers whether it applied: false for an id that names
 * no colonist or a value the engine refuses (a priority outside 0 … 3 is stored as 2 and applies).
 */
export interface ColonistSettingsControls {
  read(id: number): ColonistSettingsRecord | null;
  setLoadout(id: number, value: Loadout): boolean;
  setStance(id: number, value: Stance): boolean;
  setDuty(id: number, value: Duty): boolean;
  setNightShift(id: number, on: boolean): boolean;
  setWorkPriority(id: number, workType: WorkType, value: WorkPriority): boolean;
  /** Trimmed and cut to 24 characters by the engine; an empty name clears it ("Colonist " and the id). */
  rename(id: number, text: string): boolean;
}

/** The same controls, calling onApplied after every change the engine applied (the page saves then). */
export function settingsWithSave(controls: ColonistSettingsControls, onApplied: () => void): ColonistSettingsControls {
  const saved = <A extends unknown[]>(set: (...args: A) => boolean) => (...args: A): boolean => {
    const applied = set(...args);
    if (applied) onApplied();
    return applied;
  };
  return {
    read: (id) => controls.read(id),
    setLoadout: saved(controls.setLoadout),
    setStance: saved(controls.setStance),
    setDuty: saved(controls.setDuty),
    setNightShift: saved(controls.setNightShift),
    setWorkPriority: saved(controls.setWorkPriority),
    rename: saved(controls.rename),
  };
}

/** The row fields the page reads, as the engine names them (engine/session/colony_reads.h). */
export const COLONIST_ROW_FIELDS = [
  'id', 'x', 'y', 'state', 'jobType', 'jobPhase', 'targetX', 'targetY', 'faceX', 'faceY', 'errand', 'warming',
  'carryWeight', 'hunger', 'cold', 'tiredness', 'health', 'coldJitter', 'light', 'weapon', 'tool', 'stuck',
  'nightShift', 'bed', 'combat', 'rallying', 'rallyArrived', 'weaponId', 'toolId', 'activity', 'tier',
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
  /** The colonist card's settings: read one colonist's, and change them. */
  readonly settings: ColonistSettingsControls;
  /** Each colonist's shown name by id, re-read when namesVersion or the colonist count moves. */
  labels(): ReadonlyMap<number, string>;
  /** The zones, re-read when their shapes, filters or the stored units moved. */
  zones(): readonly ZoneRecord[];
  /** One zone read afresh (its spoiling units move with the clock, which zones() does not follow), or null. */
  zoneNow(id: number): ZoneRecord | null;
  /** Goods lying loose on the ground; re-read when the pile count or the clock's tick moved. */
  piles(): readonly PileRecord[];
  /** The work panel's tasks, re-read when the queue moved (added, claimed, released, done, unreachable). */
  tasks(): readonly TaskRecord[];
  taskJobTargets(taskId: number): Array<[number, number]>;
  /**
   * The work panel's rows in the player's order, re-read only when the groups' version, the stored units or
   * the plot counts moved.
   */
  workGroups(): readonly WorkGroupRecord[];
  /** One row's tiles, for the highlight and the camera. */
  workGroupTiles(id: string): Array<[number, number]>;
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
  const groupKeySlots = [countSlot('groupsVersion'), storedSlot, countSlot('plots'), countSlot('plotsGrowing')];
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
  let groupsKey: number[] | null = null;
  let groups: readonly WorkGroupRecord[] = [];
  const applied = (name: string, args: Record<string, unknown>): boolean => handle.runCommand(name, args).ok === true;
  const settings: ColonistSettingsControls = {
    read: (id) => engine.colonistSettings(handle, id),
    setLoadout: (id, value) => applied('setLoadout', { id, value }),
    setStance: (id, value) => applied('setStance', { id, value }),
    setDuty: (id, value) => applied('setDuty', { id, value }),
    setNightShift: (id, on) => applied('setNightShift', { id, value: on }),
    setWorkPriority: (id, workType, value) => applied('setWorkPriority', { id, workType, value }),
    rename: (id, text) => applied('rename', { id, text }),
  };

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
    settings,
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
    zoneNow: (id) => engine.colonyZones(handle).find((zone) => zone.id === id) ?? null,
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
    workGroups() {
      const values = frame.values;
      const key = groupKeySlots.map((slot) => values[slot]!);
      if (groupsKey === null || key.some((v, i) => v !== groupsKey![i])) {
        groups = engine.workGroups(handle);
        groupsKey = key;
      }
      return groups;
    },
    workGroupTiles: (id) => engine.workGroupTiles(handle, id),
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
