// What the browser tests read of the terrain: detail levels, worker counts, the triangle budget, and a
// pick through the screen point where a tile's top centre appears.

import { Raycaster, Vector2, Vector3, type Camera } from 'three';
import type { SessionTerrain } from './session-terrain';

export function terrainReadout(terrain: SessionTerrain, camera: Camera) {
  const renderer = terrain.renderer;
  return {
    lod: renderer.getLodState(),
    budget: renderer.polyBudget(),
    loadedChunks: renderer.loadedChunks,
    renderer,
    world: terrain.world,
    /** Projects the top centre of tile (x, y) to the screen and picks the column under that point. */
    pickThroughTile(x: number, y: number): { screen: { x: number; y: number }; picked: { x: number; y: number } | null } {
      const point = new Vector3(renderer.originX + (x + 0.5) * 0.25, renderer.columnTopY(x, y), renderer.originZ + (y + 0.5) * 0.25);
      camera.updateMatrixWorld();
      const ndc = point.clone().project(camera);
      const raycaster = new Raycaster();
      raycaster.setFromCamera(new Vector2(ndc.x, ndc.y), camera);
      return { screen: { x: ndc.x, y: ndc.y }, picked: renderer.pickColumn(raycaster) };
    },
  };
}
