// The world as the page reads it: typed views over the engine's column arrays (no copies) and tile
// queries on demand, over the world bindings. Changes arrive through the session's outbox (the
// simulation's drainEvents, dispatched by events.ts). Renderers and panels use this and never see the
// module.

import type {
  ColumnRecord,
  ContentRecord,
  EngineModule,
  MaterialName,
  OutboxEvent,
  SimulationHandle,
  WorldInfo,
  WorldTables,
  WorldViews,
  WornTile,
} from './types';

export type {
  ColumnRecord,
  ContentRecord,
  Direction,
  FloorMaterialName,
  MaterialName,
  OutboxEvent,
  WorldInfo,
  WorldTables,
  WorldViews,
  WornTile,
} from './types';

/** A door's or gate's line of cells, first to last, as the structure renderer reads it. */
export interface DoorLine {
  firstX: number;
  firstY: number;
  lastX: number;
  lastY: number;
  /** "ns" runs along y, "ew" along x. */
  orientation: 'ns' | 'ew';
  swing: 'positive' | 'negative';
}
export interface GateLine extends DoorLine {
  id: number;
}

export interface EngineWorld extends Readonly<Omit<WorldInfo, 'version'>> {
  readonly tables: WorldTables;
  /** Rises on every change that can affect walking or drawing. */
  version(): number;
  /** Current views; taken afresh whenever engine memory has grown since the last call. */
  views(): WorldViews;
  columnAt(x: number, y: number): ColumnRecord;
  /** The world's doors in its order; re-read only when the version moves. */
  doors(): readonly DoorLine[];
  /** The world's gates in its order; re-read only when the version moves. */
  gates(): readonly GateLine[];
  /** This frame's openings: one entry per door (1: to open), then per gate (1: open). */
  openings(): Uint8Array;
  contentAt(x: number, y: number): ContentRecord | null;
  materialAtHeight(x: number, y: number, h: number): MaterialName;
  recordText(): string;
  /** Every tile worn past "pristine" now (current wear), sorted by y, then x; read on demand. */
  wornOverlayTiles(): WornTile[];
  /** Developer edits: set a column's height (returns the stored one); clear what stands on a tile. */
  setHeight(x: number, y: number, h: number): number;
  clearContents(x: number, y: number): void;
}

export function createEngineWorld(engine: EngineModule, sim: SimulationHandle): EngineWorld {
  const info = engine.worldInfo(sim);
  const tables = engine.worldTables();
  let current = engine.worldViews(sim);
  const doorFields = fieldIndexes(tables.doorRowFields, ['firstX', 'firstY', 'lastX', 'lastY', 'orientation', 'swing'], 'door');
  const gateFields = fieldIndexes(tables.gateRowFields, ['id', 'firstX', 'firstY', 'lastX', 'lastY', 'orientation', 'swing'], 'gate');
  const line = (values: Float64Array, at: number, f: Record<string, number>): DoorLine => ({
    firstX: values[at + f['firstX']!]!,
    firstY: values[at + f['firstY']!]!,
    lastX: values[at + f['lastX']!]!,
    lastY: values[at + f['lastY']!]!,
    orientation: tables.orientations[values[at + f['orientation']!]!] === 'ns' ? 'ns' : 'ew',
    swing: tables.swings[values[at + f['swing']!]!] === 'negative' ? 'negative' : 'positive',
  });
  let linesVersion: number | null = null;
  let doors: DoorLine[] = [];
  let gates: GateLine[] = [];
  const readLines = (): void => {
    const version = engine.worldVersion(sim);
    if (version === linesVersion) return;
    linesVersion = version;
    const doorRows = engine.worldDoorRows(sim);
    const doorStride = tables.doorRowFields.length;
    doors = [];
    for (let at = 0; at + doorStride <= doorRows.length; at += doorStride) doors.push(line(doorRows, at, doorFields));
    const gateRows = engine.worldGateRows(sim);
    const gateStride = tables.gateRowFields.length;
    gates = [];
    for (let at = 0; at + gateStride <= gateRows.length; at += gateStride) {
      gates.push({ id: gateRows[at + gateFields['id']!]!, ...line(gateRows, at, gateFields) });
    }
  };
  return {
    width: info.width,
    height: info.height,
    seed: info.seed,
    oceanEdge: info.oceanEdge,
    tables,
    version: () => engine.worldVersion(sim),
    views() {
      // Growing WebAssembly memory detaches every view over the old buffer (its length drops to 0).
      if (current.heights.byteLength === 0) current = engine.worldViews(sim);
      return current;
    },
    columnAt: (x, y) => engine.worldColumnAt(sim, x, y),
    doors() {
      readLines();
      return doors;
    },
    gates() {
      readLines();
      return gates;
    },
    openings: () => sim.frameOpenings(),
    contentAt: (x, y) => engine.worldContentAt(sim, x, y),
    materialAtHeight: (x, y, h) => engine.materialAtHeight(sim, x, y, h),
    recordText: () => engine.worldRecordText(sim),
    wornOverlayTiles: () => engine.wornOverlayTiles(sim),
    setHeight: (x, y, h) => engine.worldSetHeight(sim, x, y, h),
    clearContents: (x, y) => engine.worldClearContents(sim, x, y),
  };
}

/** Each wanted field's index among the engine's row fields; throws for a mismatched build. */
function fieldIndexes(engineNames: readonly string[], wanted: readonly string[], what: string): Record<string, number> {
  const out: Record<string, number> = {};
  for (const name of wanted) {
    const at = engineNames.indexOf(name);
    if (at < 0) throw new Error(`the engine's ${what} rows have no field "${name}"`);
    out[name] = at;
  }
  return out;
}

/** Tiles named by one drain's events of the given type, each once, in first-seen order. */
export function changedTiles(events: readonly OutboxEvent[], type: string): Array<{ x: number; y: number }> {
  const seen = new Set<string>();
  const out: Array<{ x: number; y: number }> = [];
  for (const e of events) {
    if (e.type !== type) continue;
    const key = `${e.x},${e.y}`;
    if (seen.has(key)) continue;
    seen.add(key);
    out.push({ x: e.x, y: e.y });
  }
  return out;
}
