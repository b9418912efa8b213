// Crates on stockpiles and bed mats as tables (no WebGL).

import { describe, expect, it } from 'vitest';
import { bedMat, crateLayout, facingTurn, levelOf } from './storage-layout';

const zone = (w: number, h: number, section = 0): Array<[number, number, number]> => {
  const out: Array<[number, number, number]> = [];
  for (let y = 0; y < h; y++) for (let x = 0; x < w; x++) out.push([10 + x, 20 + y, section]);
  return out;
};

describe('stockpile crates', () => {
  it('cuts each section into 2 × 2 blocks from its minimum corner, capacity 25 a tile', () => {
    const crates = crateLayout(1, zone(4, 3), {});
    expect(crates.map((c) => c.tiles.length)).toEqual([4, 4, 2, 2]);
    expect(crates.map((c) => c.capacity)).toEqual([100, 100, 50, 50]);
    expect([crates[0]!.x, crates[0]!.y]).toEqual([10.5, 20.5]);
    // Reserved tiles are skipped; sections are cut apart.
    const two = crateLayout(1, [...zone(2, 2, 0), [12, 20, 1], [13, 20, 1]], {}, { reserved: (x, y) => x === 10 && y === 20 });
    expect(two.map((c) => c.tiles.length)).toEqual([3, 2]);
  });

  it('pours goods in order, shows the three largest at their levels, and closes the lid when empty', () => {
    const crates = crateLayout(1, zone(4, 2), { wood: 130, stone: 20, fish: 5, berries: 12.7, grain: 3 });
    // 170 whole units into 100 + 100: the first crate fills with wood, the rest spills into the second.
    expect(crates.map((c) => c.units)).toEqual([100, 70]);
    expect(crates[0]!.goods).toEqual([{ good: 'wood', units: 100, level: 3 }]);
    expect(crates[1]!.goods).toEqual([
      { good: 'wood', units: 30, level: 2 },
      { good: 'stone', units: 20, level: 2 },
      { good: 'berries', units: 12, level: 1 },
    ]);
    expect(crates.every((c) => !c.lid)).toBe(true);
    const empty = crateLayout(1, zone(4, 2), { wood: 0 });
    expect(empty.every((c) => c.lid && c.goods.length === 0)).toBe(true);
    expect([levelOf(0.17), levelOf(0.18), levelOf(0.449), levelOf(0.45)]).toEqual([1, 2, 2, 3]);
  });

  it('sizes crates 0.34 × scale (scrap 0.46), 0.85 of the width tall (scrap 0.55)', () => {
    const [c] = crateLayout(3, zone(2, 2), {});
    expect(c!.width / c!.scale).toBeCloseTo(0.34, 12);
    expect(c!.height / c!.width).toBeCloseTo(0.85, 12);
    expect(Math.abs(c!.scale - 1)).toBeLessThanOrEqual(0.08);
    const [s] = crateLayout(3, zone(2, 2), {}, { scrap: true });
    expect(s!.width / s!.scale).toBeCloseTo(0.46, 12);
    expect(s!.height / s!.width).toBeCloseTo(0.55, 12);
    expect(s!.lid).toBe(false);
  });
});

describe('beds', () => {
  it('a mat over 3 × 5 cells (5 × 3 facing east or west), turned like the stations', () => {
    expect(bedMat(4, 6, 'n')).toEqual({ x0: 4, y0: 6, w: 3, d: 5, head: 'n' });
    expect(bedMat(4, 6, 'e')).toEqual({ x0: 4, y0: 6, w: 5, d: 3, head: 'e' });
    expect([facingTurn('n'), facingTurn('e'), facingTurn('s'), facingTurn('w')]).toEqual([0, -Math.PI / 2, Math.PI, Math.PI / 2]);
  });
});

describe('piles', () => {
  it('scale 0.7 + 0.4 × min(1, qty ÷ 8): 3 stones at 0.85, 8 or more at 1.1; a model per material', async () => {
    const { pileLook, pileModel } = await import('./pile-renderer');
    expect(pileLook({ id: 1, qty: 3 }).scale).toBeCloseTo(0.85, 12);
    expect(pileLook({ id: 1, qty: 8 }).scale).toBeCloseTo(1.1, 12);
    expect(pileLook({ id: 1, qty: 40 }).scale).toBeCloseTo(1.1, 12);
    expect(pileLook({ id: 3, qty: 1 }).yaw).toBeCloseTo(3 * 2.399963, 12);
    expect(['wood', 'timber', 'thatch', 'stone-block', 'stone', 'ore'].map(pileModel)).toEqual(['wood', 'timber', 'thatch', 'stoneBlock', 'stone', 'stone']);
  });
});
