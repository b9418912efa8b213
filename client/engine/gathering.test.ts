// The mark preview's validity against the rule read the long way, tile by tile, from the content records
// and the stand-tile list: the engine answers the preview from the per-tile content codes and stops at the
// first stand tile, so a drift between the codes and the records, or in the access shortcut, shows here.
// Checked on a small world in spring, in late fall (dry grass, ripe mushrooms) and in winter (barren bushes).

import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { createSimulation, type EngineModule, type EngineSimulation } from './engine';
import type { MarkKind } from './gathering';
import { loadEngineForNode } from './node-loader';

let engine: EngineModule;
const open: EngineSimulation[] = [];
beforeAll(async () => {
  engine = await loadEngineForNode();
});
afterEach(() => {
  for (const game of open.splice(0)) game.dispose();
});

const SIZE = 128;
const WATER_LEVEL = 6;

/** The rule as written, per tile; null where the long way cannot tell (grass with no stand tile). */
function expected(game: EngineSimulation, kind: MarkKind, x: number, y: number, stockpile: Set<string>): boolean | null {
  const column = game.world.columnAt(x, y);
  const r = column.contents;
  const access = game.navigation.accessTiles(x, y).length > 0;
  const water = (cx: number, cy: number): boolean => {
    if (cx < 0 || cy < 0 || cx >= SIZE || cy >= SIZE) return false;
    const c = game.world.columnAt(cx, cy);
    return c.height < WATER_LEVEL && !c.dry;
  };
  switch (kind) {
    case 'forage':
      if (!r) return false;
      if (r.type === 'berry_bush') return r.depleted !== true && r.barren !== true && access;
      if (r.type === 'grass') {
        const ripe = r.variant === 'tall' && r.dry === true && r.dormant !== true;
        return !ripe ? false : access ? true : null;
      }
      if (r.type === 'mushroom') {
        const ripe = r.stage === 'mature' || r.stage === 'decay';
        return !ripe ? false : access ? true : null;
      }
      return false;
    case 'fishing':
      return game.navigation.isWalkable(x, y) && [[1, 0], [-1, 0], [0, 1], [0, -1]].some(([dx, dy]) => water(x + dx!, y + dy!));
    case 'chop':
      return r !== null && (r.type === 'tree' || r.type === 'berry_bush') && access;
    case 'mine':
      return column.height > 0 && !water(x, y) && !stockpile.has(`${x},${y}`) && access;
  }
}

describe('the mark preview', () => {
  it.each([
    ['spring', null],
    ['fall', { season: 'fall', dayInSeason: 25 }],
    ['winter', { season: 'winter', dayInSeason: 3 }],
  ] as const)('agrees with the rule read from the records in %s', (_, jump) => {
    const game = createSimulation(engine, { seed: 12345, width: SIZE, height: SIZE });
    open.push(game);
    if (jump) game.runCommand('season', jump);
    const stockpile = new Set(game.colony.zones().flatMap((z) => z.tiles.map(([x, y]) => `${x},${y}`)));
    const pairs = new Int32Array(SIZE * SIZE * 2);
    for (let i = 0; i < SIZE * SIZE; i++) {
      pairs[2 * i] = i % SIZE;
      pairs[2 * i + 1] = Math.floor(i / SIZE);
    }
    const seen: Record<string, number> = {};
    for (const kind of ['forage', 'fishing', 'chop', 'mine'] as const) {
      const mask = game.gathering.markValidity(kind, pairs);
      const wrong: string[] = [];
      for (let i = 0; i < SIZE * SIZE; i++) {
        const want = expected(game, kind, i % SIZE, Math.floor(i / SIZE), stockpile);
        if (want !== null && want !== (mask[i] === 1)) wrong.push(`${i % SIZE},${Math.floor(i / SIZE)}`);
      }
      expect({ kind, wrong: wrong.slice(0, 5) }).toEqual({ kind, wrong: [] });
      seen[kind] = mask.reduce((n, v) => n + v, 0);
    }
    // Each kind finds something on this world, so the comparison is not vacuous.
    expect(Object.values(seen).every((n) => n > 0)).toBe(true);
  });
});
