import { describe, expect, it } from 'vitest';
import {
  beginStroke,
  brushSpan,
  brushTiles,
  gridLine,
  rectTiles,
  rectToTiles,
  runTiles,
  steppedWidth,
  tilePairArray,
  tilesOfPairs,
  uniqueTiles,
  type TilePicking,
} from './tool-geometry';

/** A top-down camera: each tile is 10 × 10 px, tile (x, y) covers [10x, 10x + 10) × [10y, 10y + 10). */
function topDown(width: number, height: number): TilePicking & { picks: number } {
  const picking = {
    world: { width, height },
    picks: 0,
    pick(sx: number, sy: number) {
      picking.picks += 1;
      const x = Math.floor(sx / 10);
      const y = Math.floor(sy / 10);
      return x >= 0 && y >= 0 && x < width && y < height ? { x, y } : null;
    },
    project: (x: number, y: number) => ({ x: x * 10 + 5, y: y * 10 + 5 }),
  };
  return picking;
}

describe('a screen rectangle to tiles', () => {
  it.each([
    // Under 4 × 4 px: the one column under its centre.
    { rect: { x0: 52, y0: 33, x1: 55, y1: 36 }, tiles: [[5, 3]] },
    { rect: { x0: 55, y0: 36, x1: 52, y1: 33 }, tiles: [[5, 3]] },
    // Tiles whose top centre lies inside: 15..34 holds the centres 15 and 25.
    { rect: { x0: 12, y0: 12, x1: 34, y1: 29 }, tiles: [[1, 1], [2, 1], [1, 2], [2, 2]] },
    // A thin drag still takes the centres it covers.
    { rect: { x0: 0, y0: 4, x1: 40, y1: 6 }, tiles: [[0, 0], [1, 0], [2, 0], [3, 0]] },
    // Over the void: nothing.
    { rect: { x0: -100, y0: -100, x1: -50, y1: -60 }, tiles: [] },
    { rect: { x0: -10, y0: -10, x1: -8, y1: -8 }, tiles: [] },
  ])('$rect → $tiles', ({ rect, tiles }) => {
    expect(rectToTiles(rect, topDown(64, 64)).map((t) => [t.x, t.y])).toEqual(tiles);
  });

  it('picks a 7 × 7 grid and widens the box by 3 tiles, clamped to the world', () => {
    const seen: Array<[number, number]> = [];
    const picking = topDown(64, 64);
    const wrapped: TilePicking = {
      ...picking,
      project: (x, y) => {
        seen.push([x, y]);
        return picking.project(x, y);
      },
    };
    rectToTiles({ x0: 5, y0: 5, x1: 95, y1: 95 }, wrapped);
    expect(picking.picks).toBe(49);
    // Box 0..9 widened by 3 and clamped at 0: 0..12 on each axis.
    expect(seen).toHaveLength(13 * 13);
    expect([Math.min(...seen.map((s) => s[0])), Math.max(...seen.map((s) => s[0]))]).toEqual([0, 12]);
  });

  it('takes the whole widened box, without projecting, above 60000 tiles', () => {
    const picking = topDown(400, 400);
    let projected = 0;
    const tiles = rectToTiles({ x0: 0, y0: 0, x1: 2495, y1: 2495 }, { ...picking, project: (x, y) => (projected++, picking.project(x, y)) });
    // Box 0..249, widened to 0..252: 253² = 64009 > 60000.
    expect([tiles.length, projected]).toEqual([253 * 253, 0]);
    const under = rectToTiles({ x0: 0, y0: 0, x1: 2395, y1: 2395 }, picking);
    // 0..239 widened to 0..242: 243² = 59049, projected: only the centres inside.
    expect(under.length).toBe(240 * 240);
  });
});

describe('the brush', () => {
  it.each([
    [1, 0, 0],
    [2, 0, 1],
    [3, -1, 1],
    [4, -1, 2],
    [5, -2, 2],
    [6, -2, 3],
  ])('width %i spans %i … %i', (width, from, to) => {
    expect(brushSpan(width)).toEqual({ from, to });
    expect(brushTiles({ x: 10, y: 10 }, width, { width: 64, height: 64 })).toHaveLength(width * width);
  });

  it('cuts the square at the world\'s edge and keeps widths within 1 … 6', () => {
    expect(brushTiles({ x: 0, y: 63 }, 4, { width: 64, height: 64 }).map((t) => [t.x, t.y])).toEqual([[0, 62], [1, 62], [2, 62], [0, 63], [1, 63], [2, 63]]);
    expect([steppedWidth(1, -1), steppedWidth(6, 1), steppedWidth(4, 1), steppedWidth(4, -1)]).toEqual([1, 6, 5, 3]);
  });
});

describe('a paint stroke', () => {
  const marked = new Set(['1,0', '3,0']);
  const run = (first: number): boolean[] => {
    const stroke = beginStroke(marked.has(`${first},0`));
    return [first, 0, 1, 2, 3, 4, 1, 0].map((x) => stroke.visit({ x, y: 0 }, marked.has(`${x},0`)));
  };

  it('started on a marked tile only removes marks, even over unmarked tiles, each tile once', () => {
    expect(beginStroke(true).mode).toBe('remove');
    expect(run(1)).toEqual([true, false, false, false, true, false, false, false]);
  });

  it('started on an unmarked tile only adds', () => {
    expect(beginStroke(false).mode).toBe('add');
    expect(run(0)).toEqual([true, false, false, true, false, true, false, false]);
  });
});

describe('runs, lines and rectangles', () => {
  const xy = (tiles: Array<{ x: number; y: number }>) => tiles.map((t) => `${t.x},${t.y}`).join(' ');
  it.each<[string, [number, number], [number, number], string]>([
    ['a horizontal run', [2, 5], [5, 6], '2,5 3,5 4,5 5,5'],
    ['a tie goes horizontal', [2, 5], [4, 7], '2,5 3,5 4,5'],
    ['a vertical run upwards', [2, 5], [3, 2], '2,5 2,4 2,3 2,2'],
    ['leftwards', [2, 5], [0, 5], '2,5 1,5 0,5'],
    ['one tile', [2, 5], [2, 5], '2,5'],
  ])('%s', (_, [ax, ay], [bx, by], expected) => {
    expect(xy(runTiles({ x: ax, y: ay }, { x: bx, y: by }))).toBe(expected);
  });

  it('joins freehand tiles by a grid line with no gaps', () => {
    const line = gridLine({ x: 0, y: 0 }, { x: 5, y: -2 });
    expect(line[0]).toEqual({ x: 0, y: 0 });
    expect(line.at(-1)).toEqual({ x: 5, y: -2 });
    for (let i = 1; i < line.length; i++) {
      expect(Math.max(Math.abs(line[i]!.x - line[i - 1]!.x), Math.abs(line[i]!.y - line[i - 1]!.y))).toBe(1);
    }
    expect(gridLine({ x: 3, y: 3 }, { x: 3, y: 3 })).toEqual([{ x: 3, y: 3 }]);
  });

  it('spans a rectangle from any two corners, and keeps tiles once', () => {
    expect(xy(rectTiles({ x: 3, y: 2 }, { x: 2, y: 3 }))).toBe('2,2 3,2 2,3 3,3');
    expect(xy(uniqueTiles([{ x: 1, y: 1 }, { x: 2, y: 1 }, { x: 1, y: 1 }]))).toBe('1,1 2,1');
    expect(tilesOfPairs(tilePairArray([{ x: 7, y: 9 }, { x: 0, y: 1 }]))).toEqual([{ x: 7, y: 9 }, { x: 0, y: 1 }]);
  });
});
