// The Stockpile, Farm and Destroy placements against the real engine on a small world, with a top-down
// fake camera: the preview's mask from one engine call, a click painting the crate, a plot placed at the
// snapped anchor, Destroy removing the whole section or marking a plot for demolition, and the refusal on a
// zone too full to lose its crate.

import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { createSimulation, type EngineModule, type EngineSimulation } from '../../engine/engine';
import { loadEngineForNode } from '../../engine/node-loader';
import type { Tile, TilePicking } from './tool-geometry';
import { createZoneTools, type ZoneTools } from './zone-tools';

let engine: EngineModule;
const open: EngineSimulation[] = [];
beforeAll(async () => {
  engine = await loadEngineForNode();
});
afterEach(() => {
  for (const game of open.splice(0)) game.dispose();
});

/** Tile (x, y) is under the screen point (10x + 5, 10y + 5). */
const picking: TilePicking = {
  world: { width: 96, height: 96 },
  pick: (sx, sy) => ({ x: Math.floor(sx / 10), y: Math.floor(sy / 10) }),
  project: (x, y) => ({ x: x * 10 + 5, y: y * 10 + 5 }),
};
const screenOf = (x: number, y: number): [number, number] => [x * 10 + 5, y * 10 + 5];

function setUp(): { game: EngineSimulation; tools: ZoneTools; shown: Array<[Tile[], Tile[]]>; flashed: string[]; crates: Array<[Tile[], boolean] | null> } {
  const game = createSimulation(engine, { seed: 12345, width: 96, height: 96 });
  open.push(game);
  const shown: Array<[Tile[], Tile[]]> = [];
  const flashed: string[] = [];
  const crates: Array<[Tile[], boolean] | null> = [];
  const tools = createZoneTools({
    simulation: game,
    picking,
    crateGhost: { show: (tiles, valid) => void crates.push([[...tiles], valid]), hide: () => void crates.push(null) },
    highlights: { show: (ok, blocked) => void shown.push([[...ok], [...blocked]]), hide: () => void shown.push([[], []]) },
    flash: (text) => void flashed.push(text),
    demolition: {
      target: (x, y) => game.building.demolitionTarget(x, y),
      demolish: (x, y) => void game.building.demolish(x, y),
    },
  });
  return { game, tools, shown, flashed, crates };
}

const zoneTiles = (game: EngineSimulation): number => game.colony.zones().reduce((n, z) => n + z.tiles.length, 0);

/** A free crate whose anchor stays put, some tiles from the stockpile. */
function freeCrate(game: EngineSimulation): Tile {
  const [hx, hy] = game.colony.zones()[0]!.tiles[0]!;
  for (let r = 5; r < 12; r++) {
    for (let y = hy - r; y <= hy + r; y++) {
      for (let x = hx - r; x <= hx + r; x++) {
        if (Math.max(Math.abs(x - hx), Math.abs(y - hy)) !== r) continue;
        const anchor = game.colony.snapStockpileAnchor(x, y);
        const tiles = [{ x, y }, { x: x + 1, y }, { x, y: y + 1 }, { x: x + 1, y: y + 1 }];
        if (anchor?.x === x && anchor.y === y && game.colony.stockpilePaintMask(tiles).every((m) => m === 1)) return { x, y };
      }
    }
  }
  throw new Error('no free crate');
}

describe('the stockpile placement', () => {
  it('previews the snapped crate, places it with one command, then shows it blocked', () => {
    const { game, tools, shown, crates } = setUp();
    const crate = freeCrate(game);
    const before = zoneTiles(game);
    tools.enter('stockpile');
    tools.hover(...screenOf(crate.x, crate.y));
    expect(tools.preview?.mask).toEqual([1, 1, 1, 1]);
    expect(shown.at(-1)![0]).toHaveLength(4);
    // The ghost crate over the four tiles, placeable.
    expect(crates.at(-1)).toEqual([tools.preview!.tiles, true]);
    // Moving within the same tile asks nothing new.
    const calls = shown.length;
    tools.hover(crate.x * 10 + 9, crate.y * 10 + 1);
    expect(shown.length).toBe(calls);
    tools.click(...screenOf(crate.x, crate.y));
    expect(zoneTiles(game)).toBe(before + 4);
    // The preview follows at once: over the new crate it offers the next one the zone would grow by,
    // never a painted tile.
    const painted = new Set([`${crate.x},${crate.y}`, `${crate.x + 1},${crate.y}`, `${crate.x},${crate.y + 1}`, `${crate.x + 1},${crate.y + 1}`]);
    const offered = tools.preview!.tiles.filter((_, i) => tools.preview!.mask[i] === 1);
    expect(offered.filter((t) => painted.has(`${t.x},${t.y}`))).toEqual([]);
    expect(shown.length).toBeGreaterThan(calls);
    // The crate follows what a click would paint; leaving the canvas takes it away.
    expect(crates.at(-1)).toEqual(offered.length > 0 ? [offered, true] : [tools.preview!.tiles, false]);
    tools.leave();
    expect(crates.at(-1)).toBeNull();
  });

  it('removes the whole section with Destroy, and refuses a zone too full to lose it', () => {
    const { game, tools, flashed } = setUp();
    const crate = freeCrate(game);
    const before = zoneTiles(game);
    tools.enter('stockpile');
    tools.click(...screenOf(crate.x, crate.y));
    tools.enter('destroy');
    // Hovering any tile of the crate shows its four tiles; a click removes them all.
    tools.hover(...screenOf(crate.x + 1, crate.y + 1));
    expect(tools.preview?.tiles).toHaveLength(4);
    tools.click(...screenOf(crate.x + 1, crate.y + 1));
    expect(zoneTiles(game)).toBe(before);
    expect(flashed).toEqual([]);

    // Filled to the brim, the starting zone cannot lose its crate.
    game.runCommand('grantMaterial', { material: 'stone', amount: 5000 });
    const [hx, hy] = game.colony.zones()[0]!.tiles[0]!;
    tools.click(...screenOf(hx, hy));
    expect(flashed).toEqual(['Trash items first']);
    expect(zoneTiles(game)).toBe(before);
    // A click on bare ground marks nothing.
    tools.click(...screenOf(crate.x, crate.y));
    expect([zoneTiles(game), flashed.length, game.building.demolitionMarks().length]).toEqual([before, 1, 0]);
    tools.exit();
    expect([tools.mode, tools.preview]).toEqual([null, null]);
  });
});

/** The nearest anchor to the stockpile where a whole plot fits and the preview keeps it in place. */
function plotSite(game: EngineSimulation): Tile {
  const [hx, hy] = game.colony.zones()[0]!.tiles[0]!;
  for (let r = 3; r < 48; r++) {
    for (let y = hy - r; y <= hy + r; y++) {
      for (let x = hx - r; x <= hx + r; x++) {
        if (Math.max(Math.abs(x - hx), Math.abs(y - hy)) !== r || x < 0 || y < 0) continue;
        const preview = game.farming.preview(x, y);
        if (preview.ok && preview.anchor.x === x && preview.anchor.y === y) return { x, y };
      }
    }
  }
  throw new Error('no plot site');
}

describe('the demolition mark', () => {
  it('shows what a click would mark (a whole plot) and marks it once', () => {
    const { game, tools, shown } = setUp();
    const site = plotSite(game);
    game.runCommand('placeFarm', { x: site.x, y: site.y });
    tools.enter('destroy');
    tools.hover(...screenOf(site.x + 2, site.y + 1));
    expect(tools.preview!.tiles).toHaveLength(16);
    expect(shown.at(-1)![1]).toHaveLength(16);
    tools.click(...screenOf(site.x + 2, site.y + 1));
    const marks = Array.from(game.building.demolitionMarks());
    expect(marks).toHaveLength(2);
    // A second click on the marked plot adds no second mark.
    tools.click(...screenOf(site.x + 1, site.y + 3));
    expect(Array.from(game.building.demolitionMarks())).toEqual(marks);
  });
});

describe('the farm placement', () => {
  it('previews the 4 × 4 plot, places it at the snapped anchor, and tiles the next one across the nearest edge', () => {
    const { game, tools, shown } = setUp();
    const site = plotSite(game);
    tools.enter('farm');
    tools.hover(...screenOf(site.x, site.y));
    expect(tools.preview!.tiles).toHaveLength(16);
    expect(tools.preview!.tiles[0]).toEqual(site);
    expect(tools.preview!.tiles[15]).toEqual({ x: site.x + 3, y: site.y + 3 });
    expect(tools.preview!.mask.every((m) => m === 1)).toBe(true);
    expect(shown.at(-1)![0]).toHaveLength(16);

    const log: Array<[string, Record<string, unknown>]> = [];
    const logged = createZoneTools({
      simulation: game,
      run: (cmd, args) => {
        log.push([cmd, args]);
        return game.runCommand(cmd, args);
      },
      picking,
      highlights: { show() {}, hide() {} },
      flash() {},
    });
    logged.enter('farm');
    logged.click(...screenOf(site.x, site.y));
    expect(log).toEqual([['placeFarm', { x: site.x, y: site.y }]]);
    expect(game.farming.plotAt(site.x + 2, site.y + 1)).toMatchObject({ x: site.x, y: site.y, state: 'planned', order: null });

    // The pointer on the plot's right column snaps one plot east; a click there asks for that anchor.
    logged.hover(...screenOf(site.x + 3, site.y + 1));
    expect(logged.preview!.tiles[0]).toEqual({ x: site.x + 4, y: site.y });
    logged.click(...screenOf(site.x + 3, site.y + 1));
    expect(log[1]).toEqual(['placeFarm', { x: site.x + 4, y: site.y }]);
  });

  it('shows a plot that does not fit in the blocked colour, and the engine refuses it', () => {
    const { game, tools, shown } = setUp();
    // The stockpile's own tile: no plot covers a crate.
    const [hx, hy] = game.colony.zones()[0]!.tiles[0]!;
    tools.enter('farm');
    tools.hover(...screenOf(hx, hy));
    expect(tools.preview!.mask.every((m) => m === 0)).toBe(true);
    expect(shown.at(-1)![1]).toHaveLength(16);
    tools.click(...screenOf(hx, hy));
    expect(game.farming.plots().count).toBe(0);
  });
});
