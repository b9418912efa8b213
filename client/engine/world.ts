// The world as the page reads it: typed views over the engine's column arrays (no copies), tile queries
// on demand, and the outbox records drained after each update and command. Built over the raw module
// functions of the world bindings; renderers and panels use this and never see the module.

import type { EngineModule, SimulationHandle } from './types';

export type Direction = 'north' | 'east' | 'south' | 'west';
export type MaterialName = 'water' | 'sand' | 'fertile_grass' | 'plain_grass' | 'rock' | 'dirt' | 'ore';
export type FloorMaterialName = 'timber' | 'gravel' | 'flagstone';

/** Per-tile arrays indexed y × width + x. */
export interface WorldViews {
  /** Column heights 0–32; below 6 a column is water unless its dry flag is set. */
  heights: Uint8Array;
  /** Surface material index into WorldTables.materials. */
  materials: Uint8Array;
  /** Bit 0 dry, bit 1 roofed. */
  flags: Uint8Array;
  /** 0 none, then index into WorldTables.floorMaterials. */
  floorMaterials: Uint8Array;
  /** 0 none, then index into WorldTables.structures. */
  structures: Uint8Array;
  /**
   * Content code: bits 0–3 the kind (index into WorldTables.contentKinds, 0 none). Above them by kind:
   * tree bits 4–5 species, 6–7 size; log the same plus bits 8–9 fall direction; grass bit 4 short,
   * 5 dry, 6 dormant; berry bush bit 4 barren, 5 depleted; flower and mushroom bits 4–6 stage + 1
   * (0 unset), bits 7–9 variety (0 none), mushroom bit 10 spent.
   */
  contents: Uint16Array;
}

/** The names behind the small integers of the views, by index. */
export interface WorldTables {
  materials: MaterialName[];
  floorMaterials: string[];
  structures: string[];
  contentKinds: string[];
  treeSpecies: string[];
  treeSizes: string[];
  directions: Direction[];
  flowerStages: string[];
  flowerVarieties: string[];
  mushroomStages: string[];
  mushroomVarieties: string[];
}

export interface WorldInfo {
  width: number;
  height: number;
  seed: number;
  oceanEdge: Direction | null;
  version: number;
}

/** A content record with its saved fields ("type" first, then the kind's fields in their order). */
export type ContentRecord = { type: string } & Record<string, string | number | boolean | null>;

export interface ColumnRecord {
  height: number;
  material: MaterialName;
  contents: ContentRecord | null;
  dry: boolean;
  roofed: boolean;
  floorMaterial: FloorMaterialName | null;
}

/** One outbox record: its type ("column", "roof", "structure", …), its tile (-1 when none), more fields. */
export type OutboxEvent = { type: string; x: number; y: number } & Record<string, unknown>;

/** The world functions the module exports (engine/wasm/world_bindings.cpp). */
export interface WorldModuleFunctions {
  worldInfo(sim: SimulationHandle): WorldInfo;
  worldVersion(sim: SimulationHandle): number;
  worldViews(sim: SimulationHandle): WorldViews;
  worldTables(): WorldTables;
  worldContentAt(sim: SimulationHandle, x: number, y: number): ContentRecord | null;
  worldColumnAt(sim: SimulationHandle, x: number, y: number): ColumnRecord;
  materialAtHeight(sim: SimulationHandle, x: number, y: number, h: number): MaterialName;
  drainEvents(sim: SimulationHandle): OutboxEvent[];
  worldRecordText(sim: SimulationHandle): string;
  /** The 16-hex-digit checksum of a generated 1088 × 1088 world's saved record. */
  worldChecksum(seed: number): string;
  /** Milliseconds to generate one world (benchmarks). */
  timeWorldGeneration(seed: number, width: number, height: number): number;
  /** Developer edits (engine/wasm/world_edit_bindings.cpp): the stored height, and clearing a tile's content. */
  worldSetHeight(sim: SimulationHandle, x: number, y: number, h: number): number;
  worldClearContents(sim: SimulationHandle, x: number, y: number): void;
}

export function worldFunctions(engine: EngineModule): WorldModuleFunctions {
  return engine as unknown as WorldModuleFunctions;
}

export interface EngineWorld extends Readonly<Omit<WorldInfo, 'version'>> {
  readonly tables: WorldTables;
  /** Rises on every change that can affect walking or drawing. */
  version(): number;
  /** Current views; taken afresh whenever engine memory has grown since the last call. */
  views(): WorldViews;
  columnAt(x: number, y: number): ColumnRecord;
  contentAt(x: number, y: number): ContentRecord | null;
  materialAtHeight(x: number, y: number, h: number): MaterialName;
  /** Everything the engine appended to its outbox since the last drain, oldest first. */
  drainEvents(): OutboxEvent[];
  recordText(): string;
  /** Developer edits: set a column's height (returns the stored one); clear what stands on a tile. */
  setHeight(x: number, y: number, h: number): number;
  clearContents(x: number, y: number): void;
}

export function createEngineWorld(engine: EngineModule, sim: SimulationHandle): EngineWorld {
  const fns = worldFunctions(engine);
  const info = fns.worldInfo(sim);
  const tables = fns.worldTables();
  let current = fns.worldViews(sim);
  return {
    width: info.width,
    height: info.height,
    seed: info.seed,
    oceanEdge: info.oceanEdge,
    tables,
    version: () => fns.worldVersion(sim),
    views() {
      // Growing WebAssembly memory detaches every view over the old buffer (its length drops to 0).
      if (current.heights.byteLength === 0) current = fns.worldViews(sim);
      return current;
    },
    columnAt: (x, y) => fns.worldColumnAt(sim, x, y),
    contentAt: (x, y) => fns.worldContentAt(sim, x, y),
    materialAtHeight: (x, y, h) => fns.materialAtHeight(sim, x, y, h),
    drainEvents: () => fns.drainEvents(sim),
    recordText: () => fns.worldRecordText(sim),
    setHeight: (x, y, h) => fns.worldSetHeight(sim, x, y, h),
    clearContents: (x, y) => fns.worldClearContents(sim, x, y),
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
