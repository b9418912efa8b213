// Screen points to world columns and back, through the scene camera and the terrain's picking: what the
// tools' geometry (tool-geometry.ts) needs from the renderer.

import { Raycaster, Vector2, Vector3, type Camera } from 'three';
import type { MarkPicking } from './mark-tools';

/** The parts of the terrain renderer picking uses. */
export interface PickTerrain {
  pickColumn(raycaster: Raycaster): { x: number; y: number } | null;
  /** The tile of the tree, bush or other content object under the ray, when the terrain draws them. */
  pickContentColumn?(raycaster: Raycaster): { x: number; y: number } | null;
  columnTopY(x: number, z: number): number;
  readonly originX: number;
  readonly originZ: number;
}

const TILE = 0.25;

export function createTilePicker(
  camera: Camera,
  canvas: { getBoundingClientRect(): { left: number; top: number; width: number; height: number } },
  terrain: PickTerrain,
  world: { width: number; height: number },
  contentTypeAt?: (x: number, y: number) => string | null,
): MarkPicking {
  const raycaster = new Raycaster();
  const ndc = new Vector2();
  const point = new Vector3();
  /** Aims the ray through a screen point; false when the canvas has no size. */
  const aim = (sx: number, sy: number): boolean => {
    const rect = canvas.getBoundingClientRect();
    if (rect.width <= 0 || rect.height <= 0) return false;
    ndc.set(((sx - rect.left) / rect.width) * 2 - 1, -((sy - rect.top) / rect.height) * 2 + 1);
    camera.updateMatrixWorld();
    raycaster.setFromCamera(ndc, camera);
    return true;
  };
  return {
    world,
    pick: (sx, sy) => (aim(sx, sy) ? terrain.pickColumn(raycaster) : null),
    pickContent: (sx, sy) => (terrain.pickContentColumn && aim(sx, sy) ? terrain.pickContentColumn(raycaster) : null),
    ...(contentTypeAt ? { contentTypeAt } : {}),
    pickRaised(sx, sy, lift) {
      if (!aim(sx, sy)) return null;
      let tile = terrain.pickColumn(raycaster);
      if (!tile) return null;
      const { origin, direction } = raycaster.ray;
      if (Math.abs(direction.y) < 1e-6) return tile;
      // Where the ray meets the raised top of the column it crosses there; a few rounds settle it.
      for (let round = 0; round < 4; round++) {
        const d = (terrain.columnTopY(tile.x, tile.y) + lift - origin.y) / direction.y;
        if (!(d > 0)) break;
        const x = Math.floor((origin.x + direction.x * d - terrain.originX) / TILE);
        const y = Math.floor((origin.z + direction.z * d - terrain.originZ) / TILE);
        if (x < 0 || y < 0 || x >= world.width || y >= world.height) break;
        if (x === tile.x && y === tile.y) break;
        tile = { x, y };
      }
      return tile;
    },
    project(x, y) {
      const rect = canvas.getBoundingClientRect();
      point.set(terrain.originX + (x + 0.5) * TILE, terrain.columnTopY(x, y), terrain.originZ + (y + 0.5) * TILE);
      point.project(camera);
      // Behind the camera the projection folds over; such tiles are not under the rectangle.
      if (point.z > 1 || point.z < -1) return null;
      return { x: rect.left + ((point.x + 1) / 2) * rect.width, y: rect.top + ((1 - point.y) / 2) * rect.height };
    },
  };
}
