import { describe, expect, it } from 'vitest';
import { createLightPool, nearestBurning, type LightSource } from './light-pool';

const at = (x: number, z: number, intensity = 1): LightSource => ({ x, y: 0.5, z, intensity, distance: 1.2, decay: 2 });

describe('the light pool', () => {
  it.each([
    { name: 'nearest first', sources: [at(5, 0), at(1, 0), at(3, 0)], size: 4, want: [1, 2, 0] },
    { name: 'at most the pool size', sources: [at(5, 0), at(1, 0), at(3, 0), at(2, 0)], size: 2, want: [1, 3] },
    { name: 'sources that do not burn take no light', sources: [at(1, 0, 0), at(2, 0), at(0, 0, -1), at(3, 0, Number.NaN)], size: 4, want: [1] },
    { name: 'equal distances keep the list order', sources: [at(0, 2), at(2, 0), at(-2, 0)], size: 2, want: [0, 1] },
    { name: 'a far source gives way to a nearer one arriving later', sources: [at(9, 9), at(8, 8), at(0, 1)], size: 2, want: [2, 1] },
    { name: 'nothing burning', sources: [], size: 3, want: [] },
  ])('$name', ({ sources, size, want }) => {
    expect(nearestBurning(sources, { x: 0, z: 0 }, size)).toEqual(want);
  });

  it('keeps its number of lights whatever is offered, the spare ones dark', () => {
    const pool = createLightPool(null, 3);
    pool.assign([at(4, 0, 2.8), at(1, 0, 0.4)], { x: 0, z: 0 });
    expect(pool.group.children).toHaveLength(3);
    expect(pool.lights.map((l) => l.intensity)).toEqual([0.4, 2.8, 0]);
    expect(pool.lights[0]!.position.x).toBe(1);
    expect(pool.readout()).toEqual({ size: 3, lit: 2, offered: 2 });
    // Twelve torches: the three nearest shine, and the pool still holds three lights.
    pool.assign(Array.from({ length: 12 }, (_, i) => at(12 - i, 0)), { x: 0, z: 0 });
    expect(pool.lights.map((l) => l.position.x)).toEqual([1, 2, 3]);
    expect(pool.readout()).toEqual({ size: 3, lit: 3, offered: 12 });
    pool.assign([], { x: 0, z: 0 });
    expect(pool.lights.every((l) => l.intensity === 0)).toBe(true);
    expect(pool.group.children).toHaveLength(3);
    pool.dispose();
  });
});
