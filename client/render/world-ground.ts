// The ground as the figures and effects stand on it: where a tile's centre lies in the scene, the top of
// its column, whether a floor lifts it, and whether it is water. Read from the engine's views each call,
// since a view into engine memory is replaced whenever that memory grows.

import type { EngineWorld } from '../engine/world';

export const TILE = 0.25;
/** A floor's top above its column (the structure models' floor slab). */
export const FLOOR_LIFT = 0.055;
/** The water's surface height in the scene (the terrain mesher's). */
export const WATER_SURFACE_Y = 6 * 0.25 + 0.25 * 0.2;

export interface WorldGround {
  readonly width: number;
  readonly height: number;
  readonly originX: number;
  readonly originZ: number;
  inBounds(x: number, y: number): boolean;
  /** The top of a tile's column, (height + 1) × 0.25; 0.25 outside the world. */
  columnTopY(x: number, y: number): number;
  hasFloor(x: number, y: number): boolean;
  isWater(x: number, y: number): boolean;
  /** The scene point of a (continuous) tile position: x = 3 is tile 3's centre. */
  sceneX(x: number): number;
  sceneZ(y: number): number;
}

export function createWorldGround(world: EngineWorld): WorldGround {
  const { width, height } = world;
  const originX = -(width * TILE) / 2;
  const originZ = -(height * TILE) / 2;
  const floorCode = world.tables.structures.indexOf('floor');
  const inBounds = (x: number, y: number): boolean =>
    Number.isInteger(x) && Number.isInteger(y) && x >= 0 && y >= 0 && x < width && y < height;
  const heightAt = (x: number, y: number): number => (inBounds(x, y) ? (world.views().heights[y * width + x] ?? 0) : 0);
  return {
    width,
    height,
    originX,
    originZ,
    inBounds,
    columnTopY: (x, y) => (heightAt(x, y) + 1) * TILE,
    hasFloor: (x, y) => inBounds(x, y) && floorCode > 0 && world.views().structures[y * width + x] === floorCode,
    // The terrain's rule: below layer 6 and not marked dry.
    isWater: (x, y) => inBounds(x, y) && heightAt(x, y) < 6 && ((world.views().flags[y * width + x] ?? 0) & 1) === 0,
    sceneX: (x) => originX + (x + 0.5) * TILE,
    sceneZ: (y) => originZ + (y + 0.5) * TILE,
  };
}
