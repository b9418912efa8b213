import { describe, expect, it } from 'vitest';
import { WATER_SURFACE_Y, type WorldGround } from '../world-ground';
import { createWaterRings, waterBeside } from './water-rings';

/** Water west of x = 10. */
const shore: WorldGround = {
  width: 40,
  height: 40,
  originX: -5,
  originZ: -5,
  inBounds: (x, y) => x >= 0 && y >= 0 && x < 40 && y < 40,
  columnTopY: (x) => (x < 10 ? 1.25 : 1.75),
  hasFloor: () => false,
  isWater: (x, y) => x >= 0 && x < 10 && y >= 0 && y < 40,
  sceneX: (x) => -5 + (x + 0.5) * 0.25,
  sceneZ: (y) => -5 + (y + 0.5) * 0.25,
};

describe('water rings', () => {
  it('finds the water beside a fishing tile, east, west, south, north', () => {
    expect(waterBeside(shore, 10, 5)).toEqual([9, 5]);
    expect(waterBeside(shore, 5, 5)).toEqual([6, 5]);
    expect(waterBeside(shore, 20, 5)).toBeNull();
  });

  it('ripples beside each fishing tile at once and then every 3 to 6 s, and a catch splashes', () => {
    const rings = createWaterRings(shore, { random: () => 0, makeCanvas: () => ({ width: 0, height: 0, getContext: () => null }) as unknown as HTMLCanvasElement });
    rings.update([{ x: 10, y: 5 }, { x: 20, y: 5 }], 1 / 30);
    // The dry tile far from water makes none.
    expect(rings.count()).toBe(1);
    const surface = rings.group.children[0]!;
    expect(surface.visible).toBe(true);
    // The ripple lasts 0.9 s; the next comes 3.125 s after the first.
    for (let t = 0; t < 1; t += 0.1) rings.update([{ x: 10, y: 5 }], 0.1);
    expect(rings.count()).toBe(0);
    for (let t = 0; t < 2.2; t += 0.1) rings.update([{ x: 10, y: 5 }], 0.1);
    expect(rings.count()).toBe(1);
    rings.splash({ x: 10, y: 6 });
    rings.update([], 0.01);
    expect(rings.count()).toBe(2);
    // Above the water's surface, not on the lake bed.
    const m = (rings.group.children[0] as unknown as { instanceMatrix: { array: Float32Array } }).instanceMatrix.array;
    expect(m[13]).toBeCloseTo(WATER_SURFACE_Y + 0.04);
    rings.dispose();
  });
});
