import { Vector3 } from 'three';
import { describe, expect, it } from 'vitest';
import type { TileContent } from './content-code';
import { tileInstances, type FloraContext } from './flora-library';

const base = (over: Partial<TileContent>): TileContent => ({
  type: 'grass', species: 'maple', size: 'medium', fallDir: 'east', short: false, dry: false, dormant: false,
  barren: false, depleted: false, stage: null, variety: null, spent: false, ...over,
});

const context = (grassScale = 1): FloraContext => ({
  seed: 12345,
  day: null,
  ground: { inBounds: () => true, heightAt: () => 10, isWater: () => false },
  grassScale: () => grassScale,
  logRecord: () => null,
});

/** The pools drawn and the largest scale of the tile's instances. */
function drawn(content: TileContent, grassScale = 1): { pools: string[]; scale: number } {
  const list = tileInstances(content, 4, 7, new Vector3(), context(grassScale));
  const scale = Math.max(0, ...list.map((i) => new Vector3().setFromMatrixScale(i.matrix).x));
  return { pools: list.map((i) => i.pool), scale };
}

describe('flora through the year', () => {
  it.each([
    ['green grass', base({}), 1, ['grass:tall:green']],
    ['dry short grass', base({ short: true, dry: true }), 1, ['grass:short:dry']],
    ['dormant grass draws nothing', base({ dormant: true }), 1, []],
    ['hard-packed ground hides grass', base({}), 0, []],
    ['a flower in bloom, coloured by its variety', base({ type: 'flower', stage: 'bloom', variety: 'lupine' }), 1, ['flower:stem', 'flower:bloom:lupine']],
    ['a dormant flower draws nothing', base({ type: 'flower', stage: 'dormant' }), 1, []],
    ['a flower before its cycle has run draws nothing', base({ type: 'flower' }), 1, []],
    ['a mature mushroom', base({ type: 'mushroom', stage: 'mature', variety: 'chanterelle' }), 1, ['mushroom:stem', 'mushroom:cap:chanterelle']],
    ['a spent mushroom draws nothing', base({ type: 'mushroom', stage: 'spent', variety: 'red_cap', spent: true }), 1, []],
    ['a dormant mushroom draws nothing', base({ type: 'mushroom', stage: 'dormant' }), 1, []],
  ])('%s', (_name, content, grassScale, pools) => {
    expect(drawn(content, grassScale).pools).toEqual(pools);
  });

  it('sizes flowers and mushrooms by stage and thins grass by wear', () => {
    const flower = (stage: string) => drawn(base({ type: 'flower', stage, variety: 'poppy' })).scale;
    expect(flower('bud') / flower('bloom')).toBeCloseTo(0.5, 12);
    expect(flower('wilt') / flower('bloom')).toBeCloseTo(0.8, 12);
    const mushroom = (stage: string) => drawn(base({ type: 'mushroom', stage, variety: 'speckled' })).scale;
    expect(mushroom('emerging') / mushroom('mature')).toBeCloseTo(0.55, 12);
    expect(drawn(base({}), 0.32).scale / drawn(base({}), 1).scale).toBeCloseTo(0.32, 12);
  });

  it('draws berries only on a bush that bears', () => {
    const berries = (over: Partial<TileContent>) =>
      drawn(base({ type: 'berry_bush', ...over })).pools.filter((p) => p.startsWith('bush:berry')).length;
    expect(berries({})).toBeGreaterThan(0);
    expect(berries({ barren: true })).toBe(0);
    expect(berries({ depleted: true })).toBe(0);
  });
});
