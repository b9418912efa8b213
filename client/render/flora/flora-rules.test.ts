import { describe, expect, it } from 'vitest';
import { bushBerries, foliageStage, logShape, placementHash, treeDimensions, type LogGround } from './flora-rules';

describe('tree dimensions', () => {
  it.each([
    // species, size, H, trunk width, crown radius
    ['maple', 'medium', 1.22 * 1.25, 0.34 * 0.9, 0.47 * 1.22 * 1.25],
    ['pine', 'large', 1.22 * 1.5 * 1.6, 0.4 * 0.62, 0.25 * 1.22 * 1.5 * 1.6],
    ['poplar', 'sapling', 1.22 * 0.85 * 1.4, 0.18 * 0.52, 0.22 * 1.22 * 0.85 * 1.4],
    // Unknown species and sizes fall back to maple and medium.
    ['oak', undefined, 1.22 * 1.25, 0.34 * 0.9, 0.47 * 1.22 * 1.25],
  ])('%s %s', (species, size, H, width, radius) => {
    const d = treeDimensions(species, size);
    expect(d.height).toBeCloseTo(H, 12);
    expect(d.trunkWidth).toBeCloseTo(width, 12);
    expect(d.crownRadius).toBeCloseTo(radius, 12);
    expect(d.crownBase).toBeLessThan(d.crownCentre);
    expect(d.crownCentre).toBeLessThan(d.crownTop);
  });
});

describe('foliage stage', () => {
  // Find tiles whose leaf hash n lies near 0 and near 1, to pin the turn and fall days.
  const seed = 1234;
  const nOf = (x: number, z: number): number => {
    const v = Math.sin((x + 1) * 34.71 + (z + 1) * 91.37 + seed * 0.017) * 43758.5453;
    return v - Math.floor(v);
  };

  it('keeps pines and trees without a day green', () => {
    for (const day of [1, 65, 80, 100, 121, 300]) expect(foliageStage(seed, 3, 4, day, 'pine')).toEqual({ stage: 'green', dropping: false });
    expect(foliageStage(seed, 3, 4, undefined, 'maple').stage).toBe('green');
  });

  it('turns a maple amber on its turn day, drops in the last four amber days, and goes bare on its fall day', () => {
    const n = nOf(3, 4);
    const turn = 60 + 10 * n;
    const fall = 70 + 18 * n;
    const stageOn = (d: number) => foliageStage(seed, 3, 4, d + 1, 'maple');
    expect(stageOn(Math.ceil(turn) - 1).stage).toBe('green');
    expect(stageOn(Math.ceil(turn))).toEqual({ stage: 'amber', dropping: Math.ceil(turn) >= fall - 4 });
    expect(stageOn(Math.ceil(fall) - 1)).toEqual({ stage: 'amber', dropping: true });
    expect(stageOn(Math.ceil(fall)).stage).toBe('bare');
  });

  it('turns a poplar two days before a maple at the same tile', () => {
    for (const [x, z] of [[3, 4], [10, 2], [40, 41]] as const) {
      const n = nOf(x, z);
      const mapleTurn = Math.ceil(60 + 10 * n);
      const poplarTurn = Math.ceil(58 + 10 * n);
      expect(mapleTurn - poplarTurn).toBe(2);
      expect(foliageStage(seed, x, z, poplarTurn + 1, 'poplar').stage).toBe('amber');
      expect(foliageStage(seed, x, z, poplarTurn + 1, 'maple').stage).toBe(poplarTurn + 1 >= mapleTurn + 1 ? 'amber' : 'green');
    }
  });

  it('is green in early spring of the first year but may be bare then in later years', () => {
    // A tile with a late leafing (early > 0 on day-of-year 0).
    let tile = [0, 0];
    for (let x = 0; x < 50 && nOf(tile[0]!, tile[1]!) < 0.5; x++) tile = [x, 7];
    const [x, z] = tile as [number, number];
    expect(foliageStage(seed, x, z, 1, 'maple').stage).toBe('green');
    expect(foliageStage(seed, x, z, 121, 'maple').stage).toBe('bare');
    expect(foliageStage(seed, x, z, 121 + 10, 'maple').stage).toBe('green');
  });
});

describe('logs', () => {
  const flat = (heights: Record<string, number> = {}, water: string[] = []): LogGround => ({
    inBounds: (x, z) => x >= 0 && z >= 0 && x < 20 && z < 20,
    heightAt: (x, z) => heights[`${x},${z}`] ?? 8,
    isWater: (x, z) => water.includes(`${x},${z}`),
  });

  it('sizes by the wood left: a spent log is 0.18 long, a missing woodMax uses the wood itself', () => {
    const full = logShape(1, 5, 5, { wood: 6, woodMax: 6, lengthTiles: 4 }, flat());
    const half = logShape(1, 5, 5, { wood: 3, woodMax: 6, lengthTiles: 4 }, flat());
    const spent = logShape(1, 5, 5, { wood: 0, woodMax: 6, lengthTiles: 4 }, flat());
    const noMax = logShape(1, 5, 5, { wood: 2, lengthTiles: 4 }, flat());
    expect([full.length, half.length, spent.length, noMax.length]).toEqual([1, 0.5, 0.18, 1]);
    expect(full.thickness).toBeGreaterThanOrEqual(0.08);
    expect(full.tilt).toBe(0);
  });

  it('tilts toward the steepest rise along its fall, treats water as height 5 and clamps to 0.3π', () => {
    // Falling east over a one-layer rise two tiles away: the rise seen at step 2.
    const up = logShape(1, 5, 5, { wood: 4, woodMax: 4, lengthTiles: 4, fallDir: 'east' }, flat({ '7,5': 9 }));
    expect(up.tilt).toBeCloseTo(Math.atan2(0.25, 0.5), 12);
    expect(up.offset.y).toBeCloseTo(up.thickness / 2 + 0.5 * Math.sin(up.tilt), 12);
    // Falling north into water (height 5, whatever the water column's own height, against 6): downward.
    const wet = logShape(1, 5, 5, { wood: 4, woodMax: 4, lengthTiles: 1, fallDir: 'north' }, flat({ '5,5': 6, '5,4': 2 }, ['5,4']));
    expect(wet.tilt).toBeCloseTo(Math.atan2(-0.25, 0.25), 12);
    expect(wet.yaw).toBeCloseTo(Math.PI / 2, 12);
    expect(wet.offset.z).toBeLessThan(0);
    // A wall right beside it: clamped.
    const wall = logShape(1, 5, 5, { wood: 4, woodMax: 4, lengthTiles: 2, fallDir: 'west' }, flat({ '4,5': 30 }));
    expect(wall.tilt).toBeCloseTo(0.3 * Math.PI, 12);
    // At the world edge there is no step to look at: flat.
    const edge = logShape(1, 19, 5, { wood: 4, woodMax: 4, lengthTiles: 2, fallDir: 'east' }, flat({}));
    expect(edge.tilt).toBe(0);
  });
});

describe('berries', () => {
  it('gives 6 to 9 berries inside the bush', () => {
    for (let x = 0; x < 30; x++) {
      const berries = bushBerries(77, x, 3);
      expect(berries.length).toBeGreaterThanOrEqual(6);
      expect(berries.length).toBeLessThanOrEqual(9);
      for (const b of berries) expect(Math.hypot(b.x, b.z)).toBeLessThan(0.4);
    }
    expect(placementHash(77, 1, 2, 3)).toBeGreaterThanOrEqual(0);
  });
});
