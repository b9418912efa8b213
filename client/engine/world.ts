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

export interface EngineWorld extends Readonly<Omit<WorldInfo, 'version'>> {
  readonly tables: WorldTables;
  /** Rises on every change that can affect walking or drawing. */
  version(): number;
  /** Current views; taken afresh whenever engine memory has grown since the last call. */
  views(): WorldViews;
  columnAt(x: number, y: number): ColumnRecord;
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
    contentAt: (x, y) => engine.worldContentAt(sim, x, y),
    materialAtHeight: (x, y, h) => engine.materialAtHeight(sim, x, y, h),
    recordText: () => engine.worldRecordText(sim),
    wornOverlayTiles: () => engine.wornOverlayTiles(sim),
    setHeight: (x, y, h) => engine.worldSetHeight(sim, x, y, h),
    clearContents: (x, y) => engine.worldClearContents(sim, x, y),
  };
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
