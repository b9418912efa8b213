import { describe, expect, it } from 'vitest';
import { createBuildTools, type BuildEngine, type BuildKind } from './build-tools';
import type { Tile, TilePicking } from './tool-geometry';

/** A top-down screen: tile (x, y) covers [10x, 10x + 10) × [10y, 10y + 10) px. */
const picking: TilePicking = {
  world: { width: 64, height: 64 },
  pick: (sx, sy) => (sx < 0 || sy < 0 || sx >= 640 || sy >= 640 ? null : { x: Math.floor(sx / 10), y: Math.floor(sy / 10) }),
  project: (x, y) => ({ x: x * 10 + 5, y: y * 10 + 5 }),
};
const at = (x: number, y: number) => [x * 10 + 5, y * 10 + 5] as const;
const pairs = (tiles: ArrayLike<number>) => {
  const out: string[] = [];
  for (let i = 0; i < tiles.length; i += 2) out.push(`${tiles[i]},${tiles[i + 1]}`);
  return out.join(' ');
};

/** An engine where column x = 9 is blocked, a door covers four tiles, and routes run along y. */
function fixture() {
  const checks: Array<[BuildKind, string, object | undefined]> = [];
  const sent: Array<[string, ...unknown[]]> = [];
  const engine: BuildEngine = {
    placementCheck(kind, tiles, options) {
      checks.push([kind, pairs(tiles), options]);
      const mask = new Uint8Array(tiles.length / 2);
      for (let i = 0; i < mask.length; i++) mask[i] = tiles[2 * i] === 9 ? 0 : 1;
      const cells = kind === 'door' ? Int32Array.from([tiles[0]!, tiles[1]!, tiles[0]! + 1, tiles[1]!]) : new Int32Array(0);
      return { mask, cells };
    },
    planRoad(start: Tile, end: Tile, width: number) {
      if (end.x === 9) return { status: 'no-route' as const, tiles: new Int32Array(0), count: 0 };
      const tiles: number[] = [];
      for (let x = start.x; x <= end.x; x++) for (let w = 0; w < width; w++) tiles.push(x, start.y + w);
      return { status: 'ok' as const, tiles: Int32Array.from(tiles), count: tiles.length / 2 };
    },
    fireplacePreview: () => ({ ok: true, cells: new Int32Array(0) }),
    resolveTorch: () => null,
  };
  const shown: { placeable: Tile[]; blocked: Tile[] } = { placeable: [], blocked: [] };
  const tools = createBuildTools({
    engine,
    picking,
    highlights: {
      show(placeable, blocked) {
        shown.placeable = [...placeable];
        shown.blocked = [...blocked];
      },
      hide() {
        shown.placeable = [];
        shown.blocked = [];
      },
    },
    commands: {
      place: (kind, x, y, options) => void sent.push(['place', kind, x, y, options]),
      placeRun: (kind, tiles, floorMaterial) => void sent.push(['placeRun', kind, pairs(tiles), floorMaterial]),
      placeRoofs: (tiles) => void sent.push(['placeRoofs', pairs(tiles)]),
    },
    isWalkable: (x) => x !== 30,
  });
  return { tools, checks, sent, shown };
}

describe('the Build tool', () => {
  it('drags a wall run: one check per tile change, "4 tiles long", one placeRun on release', () => {
    const { tools, checks, sent } = fixture();
    tools.enter('wall');
    tools.move(...at(2, 3));
    tools.down(...at(2, 3), false);
    tools.move(...at(3, 4));
    tools.move(...at(3, 4));
    tools.move(...at(5, 4));
    expect(tools.tooltip).toEqual({ title: '4 tiles long', cost: '🪚 4 timber', warning: '', hint: '' });
    expect(checks.at(-1)).toEqual(['wall', '2,3 3,3 4,3 5,3', {}]);
    // The pointer's second move within a tile asks nothing.
    expect(checks.length).toBe(4);
    tools.up(...at(5, 4), false);
    expect(sent).toEqual([['placeRun', 'wall', '2,3 3,3 4,3 5,3', undefined]]);
    expect(tools.state?.item).toBe('wall');
  });

  it('counts the blocked tiles of a palisade run', () => {
    const { tools, shown } = fixture();
    tools.enter('palisade');
    tools.down(...at(7, 1), false);
    tools.move(...at(10, 1));
    expect(tools.tooltip).toMatchObject({ title: '4 tiles long', cost: '🪵 3 wood', warning: '1 blocked' });
    expect(shown.blocked).toEqual([{ x: 9, y: 1 }]);
  });

  it('paves: a click places the brush, a drag the rectangle, Shift paints freehand', () => {
    const { tools, sent } = fixture();
    tools.enter('gravel');
    tools.wheel(-1);
    tools.move(...at(4, 4));
    expect(tools.tooltip).toMatchObject({ title: 'Gravel path · 2 wide · 4', cost: '🪨 4 stone' });
    tools.down(...at(4, 4), false);
    tools.up(...at(4, 4), true);
    tools.down(...at(1, 1), false);
    tools.move(...at(3, 2));
    expect(tools.tooltip).toMatchObject({ title: 'Gravel path · 6' });
    tools.up(...at(3, 2), false);
    tools.down(...at(20, 20), true);
    tools.move(...at(22, 20));
    expect(tools.tooltip).toMatchObject({ title: 'Gravel path · 2 wide · 8', hint: 'scroll: width' });
    tools.up(...at(22, 20), false);
    expect(sent).toEqual([
      ['placeRun', 'floor', '4,4 5,4 4,5 5,5', 'gravel'],
      ['placeRun', 'floor', '1,1 2,1 3,1 1,2 2,2 3,2', 'gravel'],
      ['placeRun', 'floor', '20,20 21,20 20,21 21,21 22,20 22,21 23,20 23,21', 'gravel'],
    ]);
  });

  it('plans a route: start, preview, place, and nothing placed without a route', () => {
    const { tools, sent } = fixture();
    tools.enter('floor');
    tools.pressR(false);
    tools.move(...at(2, 2));
    expect(tools.tooltip?.title).toBe('Road · 4 wide');
    expect(tools.wheel(1)).toBe(true);
    expect(tools.widths).toEqual({ brush: 1, route: 3 });
    // Water (x = 30 here) is no start.
    tools.up(...at(30, 2), true);
    expect(tools.state?.routeStart).toBeNull();
    tools.up(...at(2, 2), true);
    expect(tools.state?.routeStart).toEqual({ x: 2, y: 2 });
    tools.move(...at(9, 2));
    expect(tools.tooltip?.title).toBe('Road · no route');
    tools.up(...at(9, 2), true);
    expect(sent).toEqual([]);
    tools.up(...at(2, 2), true);
    tools.move(...at(4, 2));
    expect(tools.tooltip).toMatchObject({ title: 'Road · 3 wide · 9 tiles', cost: '🪚 9 timber' });
    expect(tools.preview?.tiles.length).toBe(9);
    tools.up(...at(4, 2), true);
    expect(sent).toEqual([['placeRun', 'floor', '2,2 2,3 2,4 3,2 3,3 3,4 4,2 4,3 4,4', 'timber']]);
    expect(tools.state?.routeStart).toBeNull();
    // Escape with a start set clears it and stays; then it leaves.
    tools.up(...at(2, 2), true);
    expect(tools.escape()).toBe(true);
    expect(tools.state?.route).toBe(true);
    expect(tools.escape()).toBe(false);
    expect(tools.state).toBeNull();
  });

  it('places a door in its current variant, with its footprint previewed', () => {
    const { tools, sent, shown, checks } = fixture();
    tools.enter('door');
    tools.move(...at(5, 5));
    expect(shown.placeable).toEqual([{ x: 5, y: 5 }, { x: 6, y: 5 }]);
    expect(tools.tooltip).toEqual({ title: 'Door', cost: '4 timber', warning: '', hint: '' });
    tools.pressR(false);
    tools.pressF();
    expect(checks.at(-1)![2]).toEqual({ orientation: 'ns', swing: 'negative' });
    tools.up(...at(5, 5), true);
    expect(sent).toEqual([['place', 'door', 5, 5, { orientation: 'ns', swing: 'negative' }]]);
    // A new placement starts at the first variant.
    tools.enter('door');
    tools.up(...at(5, 5), true);
    expect(sent.at(-1)).toEqual(['place', 'door', 5, 5, { orientation: 'ew', swing: 'positive' }]);
    // The wheel is the camera's outside the paving tools.
    expect(tools.wheel(-1)).toBe(false);
  });

  it('drags a roof rectangle, aimed at the wall tops, to one placeRoofs', () => {
    const { tools, sent } = fixture();
    // Raised tops appear one tile up the screen: the point over (1, 2) on the ground aims at roof (1, 1).
    picking.pickRaised = (sx, sy, lift) => (lift > 0 ? picking.pick(sx, sy - 10) : picking.pick(sx, sy));
    tools.enter('roof');
    tools.down(...at(1, 2), false);
    tools.move(...at(2, 3));
    tools.up(...at(2, 3), false);
    delete picking.pickRaised;
    expect(sent).toEqual([['placeRoofs', '1,1 2,1 1,2 2,2']]);
    sent.length = 0;
    tools.down(...at(1, 1), false);
    tools.move(...at(2, 2));
    expect(tools.tooltip).toMatchObject({ title: 'Roof', cost: '🪵 4 wood · 🌿 4 thatch' });
    tools.up(...at(2, 2), false);
    expect(sent).toEqual([['placeRoofs', '1,1 2,1 1,2 2,2']]);
  });
});
