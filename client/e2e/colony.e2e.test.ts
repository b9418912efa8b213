// The colony's reads and commands inside the page, through the test hook's running game: the four
// colonists' rows and the zones read in the browser, a crate painted, a filter flipped, test jobs
// claimed and the task cancelled. The page draws no colonists yet, so nothing here looks at pixels.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { EngineSimulation } from '../engine/engine';
import { startBrowser, type BrowserSession, type GamePage } from './browser';

const SEED = 12345;

let browser: BrowserSession;
let game: GamePage;

beforeAll(async () => {
  browser = await startBrowser();
  game = await browser.openGame(SEED);
});

afterAll(async () => {
  await browser?.close();
});

describe('the colony in the browser', () => {
  it('reads the rows and zones, paints, filters, works and cancels through the page\'s game', async () => {
    const result = await game.page.evaluate(() => {
      const hook = window.__kelmarn!;
      const sim = hook.read('simulation') as EngineSimulation;
      const { colony } = sim;
      const rows = colony.rows();
      const ids = Array.from({ length: rows.count }, (_, row) => colony.rowValue(row, 'id'));
      const zonesBefore = colony.zones();
      const [hx, hy] = zonesBefore[0]!.tiles[0]!;

      // A crate on the first paintable pair of tiles six steps out from the stockpile.
      const ring = (r: number, keep: (x: number, y: number) => boolean): Array<[number, number]> => {
        const out: Array<[number, number]> = [];
        for (let y = hy - r; y <= hy + r; y += 1) {
          for (let x = hx - r; x <= hx + r; x += 1) {
            if (Math.max(Math.abs(x - hx), Math.abs(y - hy)) === r && keep(x, y)) out.push([x, y]);
          }
        }
        return out;
      };
      const [px, py] = ring(6, (x, y) => colony.canPaintTile(x, y) && colony.canPaintTile(x + 1, y + 1))[0]!;
      const painted = sim.runCommand('paintStockpile', { x: px, y: py });
      const zoneId = painted.zoneId as number;
      const filtered = sim.runCommand('setZoneFilter', { zoneId, key: 'berries', allowed: false });
      const zonesAfter = colony.zones();

      const tiles = ring(4, (x, y) => sim.navigation.isWalkable(x, y) && colony.activeJobAt(x, y) === null).slice(0, 2);
      const added = sim.runCommand('addTestJobs', { type: 'chop', tiles: tiles.map((t) => t.join(',')).join(';'), yield: 1 });
      hook.advance(60);
      const taskWhileWorked = colony.tasks()[0]!;
      const chop = colony.tables.jobTypes.indexOf('chop');
      const choppers = ids.filter((_, row) => colony.rowValue(row, 'jobType') === chop).length;
      const cancelled = sim.runCommand('cancelTask', { id: added.taskId as number });
      let wrongType = '';
      try {
        sim.runCommand('cancelTask', { id: 'first' });
      } catch (error) {
        wrongType = `${(error as Error).name}: ${(error as Error).message}`;
      }
      return {
        count: rows.count,
        distinctIds: new Set(ids).size,
        labels: ids.map((id) => colony.colonist(id)?.label ?? ''),
        zonesBefore: zonesBefore.length,
        tilesBefore: zonesBefore.reduce((n, z) => n + z.tiles.length, 0),
        tilesAfter: zonesAfter.reduce((n, z) => n + z.tiles.length, 0),
        painted: painted.ok,
        filtered: filtered.ok,
        berriesAllowed: zonesAfter.find((z) => z.id === zoneId)!.filter.berries,
        claimed: taskWhileWorked.claimed,
        holders: taskWhileWorked.holders.length,
        choppers,
        cancelled: cancelled.ok,
        tasksAfter: colony.tasks().length,
        jobsInRows: ids.filter((_, row) => colony.rowValue(row, 'jobType') !== -1).length,
        wrongType,
      };
    });
    expect(result).toMatchObject({
      count: 4,
      distinctIds: 4,
      zonesBefore: 1,
      painted: true,
      filtered: true,
      berriesAllowed: false,
      cancelled: true,
      tasksAfter: 0,
      jobsInRows: 0,
      wrongType: 'TypeError: cancelTask: id must be a whole number',
    });
    expect(result.labels.every((label) => label.length > 0)).toBe(true);
    expect(result.tilesAfter).toBe(result.tilesBefore + 4);
    expect(result.claimed).toBeGreaterThan(0);
    expect([result.holders, result.choppers]).toEqual([result.claimed, result.claimed]);
  });
});
