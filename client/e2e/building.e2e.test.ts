// Construction through the page's engine facade in the browser (the placement tools and the building models
// come separately): walls placed where the preview says they fit, a road planned and laid as one group, the
// colony building both (the outbox brings the structure records), then one wall marked for demolition and
// taken down. The game is paused and moved by the hook's fixed steps.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { EngineSimulation } from '../engine/engine';
import type { EventSubscriber } from '../engine/events';
import { startBrowser, type BrowserSession, type GamePage } from './browser';

const SEED = 12345;

let browser: BrowserSession;
let game: GamePage;

beforeAll(async () => {
  browser = await startBrowser();
  game = await browser.openGame(SEED);
  await game.page.click('.start-play');
  await game.page.waitForSelector('.start-screen', { state: 'detached', timeout: 10000 });
  await game.page.keyboard.press('p');
  await game.page.evaluate(() => {
    const events = window.__kelmarn!.read('events') as EventSubscriber;
    const seen: Array<{ x: number; y: number }> = [];
    events.subscribe('structure', (e) => void seen.push({ x: e.x, y: e.y }));
    window.__kelmarn!.registerReadout('structureRecords', () => seen);
  });
});

afterAll(async () => {
  await browser?.close();
});

/** Runs fixed steps (in slices, so the page's frame loop drains the outbox between them) until the test holds. */
async function stepUntil(test: { built: true } | { gone: { x: number; y: number } }, maxSteps: number): Promise<boolean> {
  for (let done = 0; done < maxSteps; done += 300) {
    const holds = await game.page.evaluate((t) => {
      window.__kelmarn!.advance(300);
      const b = (window.__kelmarn!.read('simulation') as EngineSimulation).building;
      return 'built' in t ? b.blueprints().length === 0 : b.demolitionTarget(t.gone.x, t.gone.y) === null;
    }, test);
    await game.page.evaluate(() => new Promise<void>((r) => requestAnimationFrame(() => r())));
    if (holds) return true;
  }
  return false;
}

describe('construction through the engine facade', () => {
  let walls: Array<{ x: number; y: number }> = [];

  it('places walls where the preview fits them and plans a road beside them', async () => {
    const placed = await game.page.evaluate(() => {
      const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
      sim.runCommand('grantMaterial', { material: 'timber', amount: 30 });
      const b = sim.building;
      const [hx, hy] = sim.colony.zones()[0]!.tiles[0]!;
      // The first open 8 × 3 strip south of the stockpile: walls on its top row, the road on its bottom.
      for (let y = hy + 4; y < hy + 40; y++) {
        for (let x = hx - 20; x < hx + 20; x++) {
          const strip = new Int32Array(48);
          for (let i = 0; i < 24; i++) {
            strip[2 * i] = x + (i % 8);
            strip[2 * i + 1] = y + Math.floor(i / 8);
          }
          if (!b.placementCheck('wall', strip).mask.every((m) => m === 1)) continue;
          const wallTiles = new Int32Array([x + 1, y, x + 2, y, x + 3, y]);
          const group = b.placeRun('wall', wallTiles);
          const plan = b.planRoad({ x, y: y + 2 }, { x: x + 7, y: y + 2 }, 1, 'timber');
          const road = plan.status === 'ok' ? b.placeRun('floor', plan.tiles, 'timber') : 0;
          return {
            walls: [1, 2, 3].map((d) => ({ x: x + d, y })),
            group,
            plan: { status: plan.status, count: plan.count },
            road,
            blueprints: b.blueprints().map((r) => [r.kind, r.group]),
            groups: b.groups().map((g) => [g.id, g.tileCount, g.needs]),
            again: b.reasonName(b.placementCheck('wall', wallTiles).reasons[0]!),
          };
        }
      }
      throw new Error('no open ground south of the stockpile');
    });
    walls = placed.walls;
    expect(placed.group).toBeGreaterThan(0);
    expect(placed.plan).toEqual({ status: 'ok', count: 8 });
    expect(placed.road).toBe(placed.group + 1);
    expect(placed.blueprints).toEqual([
      ...Array.from({ length: 3 }, () => ['wall', placed.group]),
      ...Array.from({ length: 8 }, () => ['floor', placed.road]),
    ]);
    expect(placed.groups).toEqual([
      [`build:group:${placed.group}`, 3, { timber: 3 }],
      [`build:group:${placed.road}`, 8, { timber: 8 }],
    ]);
    expect(placed.again).toBe('blueprint');
  });

  it('builds them: the blueprints go and the outbox brings a structure record per wall', async () => {
    expect(await stepUntil({ built: true }, 30 * 600)).toBe(true);
    const seen = await game.page.evaluate(() => window.__kelmarn!.read('structureRecords') as Array<{ x: number; y: number }>);
    for (const w of walls) expect(seen).toContainEqual(w);
    const columns = await game.page.evaluate((tiles) => {
      const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
      return tiles.map((t) => sim.world.views().structures[t.y * sim.world.width + t.x]);
    }, walls);
    expect(new Set(columns).size).toBe(1);
    expect(columns[0]).toBeGreaterThan(0);
  });

  it('marks a wall for demolition and takes it down', async () => {
    const wall = walls[1]!;
    const marked = await game.page.evaluate((w) => {
      const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
      const jobId = sim.building.demolish(w.x, w.y);
      return { jobId, target: sim.building.demolitionTarget(w.x, w.y), marks: Array.from(sim.building.demolitionMarks()) };
    }, wall);
    expect(marked.jobId).toBeGreaterThan(0);
    expect(marked.target).toMatchObject({ kind: 'wall', anchor: wall, marked: true });
    expect(marked.marks).toEqual([wall.x, wall.y]);
    expect(await stepUntil({ gone: wall }, 30 * 300)).toBe(true);
    expect(await game.page.evaluate(() => Array.from((window.__kelmarn!.read('simulation') as EngineSimulation).building.demolitionMarks()))).toEqual([]);
    expect(game.errors).toEqual([]);
  });
});
