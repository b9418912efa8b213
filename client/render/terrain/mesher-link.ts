// Main-thread meshing through the mesher's own WebAssembly module, until the mesh worker's page client
// takes over: a chunk's neighbourhood (margin 3) is copied out of the engine's views into a snapshot and
// meshed by the same code the worker runs.

import type { EngineWorld } from '../../engine/world';
import type { ChunkArrays, Lod } from './chunk-streamer';
import type { ChunkMesher } from './terrain-renderer';
import type { TerrainMeshing } from './session-terrain';

const MARGIN = 3;
const CHUNK = 16;
const WATER_LEVEL = 6;

interface MesherHandle {
  meshChunk(snap: unknown, col: number, row: number, lod: number, colorsBake: boolean, snowAccum: number | null):
    (ChunkArrays & { error?: undefined }) | { error: string };
}

export interface MesherModule {
  ChunkMesher: new () => MesherHandle;
}

export interface MeshSnapshot {
  gx0: number;
  gy0: number;
  w: number;
  h: number;
  worldWidth: number;
  worldHeight: number;
  seed: number;
  heights: Int16Array;
  materialCodes: Uint8Array;
  floorCodes: Uint8Array;
  dry: Uint8Array;
  wearShades: Float64Array | null;
}

/** The chunk's tiles widened by the margin and clipped to the world, copied out of the views. */
export function chunkSnapshot(world: EngineWorld, col: number, row: number, wearShade?: (x: number, y: number) => number): MeshSnapshot {
  const gx0 = Math.max(0, col * CHUNK - MARGIN);
  const gy0 = Math.max(0, row * CHUNK - MARGIN);
  const gx1 = Math.min(world.width, (col + 1) * CHUNK + MARGIN);
  const gy1 = Math.min(world.height, (row + 1) * CHUNK + MARGIN);
  const w = Math.max(0, gx1 - gx0);
  const h = Math.max(0, gy1 - gy0);
  const views = world.views();
  const heights = new Int16Array(w * h);
  const materialCodes = new Uint8Array(w * h);
  const floorCodes = new Uint8Array(w * h);
  const dry = new Uint8Array(w * h);
  const wearShades = wearShade ? new Float64Array(w * h) : null;
  const floorStructure = world.tables.structures.indexOf('floor');
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) {
      const source = (gy0 + y) * world.width + gx0 + x;
      const at = y * w + x;
      const height = views.heights[source] ?? 0;
      heights[at] = height;
      materialCodes[at] = views.materials[source] ?? 0;
      floorCodes[at] = views.structures[source] === floorStructure ? Math.max(1, views.floorMaterials[source] ?? 0) : 0;
      dry[at] = height < WATER_LEVEL && ((views.flags[source] ?? 0) & 1) === 1 ? 1 : 0;
      if (wearShades && wearShade) wearShades[at] = wearShade(gx0 + x, gy0 + y);
    }
  }
  return { gx0, gy0, w, h, worldWidth: world.width, worldHeight: world.height, seed: world.seed, heights, materialCodes, floorCodes, dry, wearShades };
}

export function mainThreadMesher(module: MesherModule, world: EngineWorld): ChunkMesher {
  const handle = new module.ChunkMesher();
  return {
    meshChunk(col: number, row: number, settings: { lod: Lod; colorsBake: boolean; snowAccum: number }) {
      const result = handle.meshChunk(chunkSnapshot(world, col, row), col, row, settings.lod, settings.colorsBake, settings.snowAccum);
      if ('error' in result && result.error !== undefined) throw new Error(result.error);
      return result as ChunkArrays;
    },
  };
}

/** Terrain meshing on the main thread with an already loaded mesher module. */
export function mainThreadMeshing(module: MesherModule): (world: EngineWorld) => TerrainMeshing {
  return (world) => ({ mesher: mainThreadMesher(module, world), meshWorkerFactory: null });
}

/** Loads the mesher's module (its .wasm is fetched beside it in the page). */
export async function loadMesherModule(): Promise<MesherModule> {
  const { default: create } = (await import('@kelmarn/mesher-module')) as { default: () => Promise<MesherModule> };
  return create();
}
