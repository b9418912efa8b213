// Picking things drawn above the columns (structures, objects on floors): march down the ray and take the
// first column whose top (plus a lift) the ray dips to after being above it.

export interface Vec3 {
  x: number;
  y: number;
  z: number;
}

export type ColumnAt = (sceneX: number, sceneZ: number) => { tile: { x: number; y: number }; top: number } | null;

const HALF_TILE = 0.125;
const MAX_SAMPLES = 8192;

/**
 * Samples the ray every half tile of horizontal travel from its origin up to `distance`; a sample outside
 * the world resets the march. Returns the tile of the first sample at or below its column's top + lift that
 * follows a sample above, or null (also for a ray that does not point downward).
 */
export function marchElevatedPick(origin: Vec3, direction: Vec3, distance: number, lift: number, columnAt: ColumnAt): { x: number; y: number } | null {
  if (!(direction.y < 0)) return null;
  const horizontal = Math.hypot(direction.x, direction.z);
  const step = horizontal > 1e-9 ? HALF_TILE / horizontal : distance;
  if (!(step > 0) || !Number.isFinite(distance)) return null;
  let wasAbove = false;
  for (let i = 0, t = 0; i < MAX_SAMPLES && t <= distance; i++, t += step) {
    const x = origin.x + direction.x * t;
    const y = origin.y + direction.y * t;
    const z = origin.z + direction.z * t;
    const column = columnAt(x, z);
    if (!column) {
      wasAbove = false;
      continue;
    }
    if (y <= column.top + lift) {
      if (wasAbove) return column.tile;
    } else {
      wasAbove = true;
    }
  }
  return null;
}
