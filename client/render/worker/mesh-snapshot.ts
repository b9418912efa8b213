// Copies a chunk's neighbourhood out of the engine's column views into a mesh snapshot. The copy is what
// the worker reads, so a later edit of the live world never races the worker.

import { CHUNK_SIZE, FLOOR_MATERIALS, MESH_SNAPSHOT_MARGIN, TERRAIN_MATERIALS, type MeshSnapshot } from './mesh-protocol';

/** Row-major views over the world's columns (index y × width + x), as the engine facade exposes them. */
export interface WorldColumnViews {
  width: number;
  height: number;
  seed: number;
  heights: ArrayLike<number>;
  /** Material index per column (saved order). */
  materials: ArrayLike<number>;
  /** 1 where the column is below water level but dry. */
  dry: ArrayLike<number>;
  /** Floor material index per column, 0 for none. */
  floorMaterials: ArrayLike<number>;
  /** Ground wear band per column (0 pristine … 3 hard-packed), when the world wears. */
  wearBands?: ArrayLike<number>;
}

export type WearShadeAt = (x: number, y: number) => number;

/** Brightness of bare ground by wear band: pristine, trodden, worn, hard-packed. */
export const WEAR_SHADES: readonly number[] = [1, 0.86, 0.7, 0.55];

/**
 * The shade lookup of a snapshot's area from the band view, or null when no tile in it is worn: a snapshot
 * sends shades only where they change something, so unworn chunks mesh as before.
 */
export function wearShadesOf(world: WorldColumnViews, gx0: number, gy0: number, w: number, h: number): WearShadeAt | null {
  const bands = world.wearBands;
  if (!bands) return null;
  let worn = false;
  for (let y = 0; y < h && !worn; y++) {
    const row = (gy0 + y) * world.width + gx0;
    for (let x = 0; x < w; x++) {
      if ((bands[row + x] ?? 0) !== 0) {
        worn = true;
        break;
      }
    }
  }
  return worn ? (x, y) => WEAR_SHADES[bands[y * world.width + x] ?? 0] ?? 1 : null;
}

export function buildMeshSnapshot(
  world: WorldColumnViews,
  chunkCol: number,
  chunkRow: number,
  wearShadeAt: WearShadeAt | null = null,
  margin: number = MESH_SNAPSHOT_MARGIN,
): MeshSnapshot {
  const gx0 = Math.max(0, chunkCol * CHUNK_SIZE - margin);
  const gy0 = Math.max(0, chunkRow * CHUNK_SIZE - margin);
  const w = Math.max(0, Math.min(world.width, chunkCol * CHUNK_SIZE + CHUNK_SIZE + margin) - gx0);
  const h = Math.max(0, Math.min(world.height, chunkRow * CHUNK_SIZE + CHUNK_SIZE + margin) - gy0);
  const heights = new Int16Array(w * h);
  const dry = new Uint8Array(w * h);
  const materials: string[] = new Array<string>(w * h);
  const floorMats: (string | null)[] = new Array<string | null>(w * h);
  const shadeAt = wearShadeAt ?? wearShadesOf(world, gx0, gy0, w, h);
  const wearShades = shadeAt ? new Float64Array(w * h) : null;
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) {
      const source = (gy0 + y) * world.width + gx0 + x;
      const target = y * w + x;
      heights[target] = world.heights[source] ?? 0;
      dry[target] = world.dry[source] ? 1 : 0;
      const material = world.materials[source] ?? 0;
      materials[target] = TERRAIN_MATERIALS[material] ?? `material-${material}`;
      const floor = world.floorMaterials[source] ?? 0;
      // Index 0 is no floor; a stored index the game does not know still counts as a floor.
      floorMats[target] = floor === 0 ? null : (FLOOR_MATERIALS[floor] ?? 'timber');
      if (wearShades && shadeAt) wearShades[target] = shadeAt(gx0 + x, gy0 + y);
    }
  }
  return {
    gx0, gy0, w, h,
    worldWidth: world.width,
    worldHeight: world.height,
    seed: world.seed,
    heights, materials, floorMats, dry, wearShades,
  };
}
