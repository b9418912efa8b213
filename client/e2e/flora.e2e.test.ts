import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startBrowser, type BrowserSession, type GamePage } from './browser';

// Flora through the year and a worn path, played through calendar jumps on a fixed seed while paused: the
// engine's flora passes must reach the drawn flowers, mushrooms, bushes and grass, and treading a line
// must darken it and clear its grass. Set KELMARN_SCREENSHOTS to a folder to keep the pictures.

const SEED = 20261216;

interface Budget {
  loadedChunks: number;
  lod: { worker: { inFlight: number }; queued: number };
  groups: Record<string, number>;
}

let browser: BrowserSession;
let game: GamePage;

const readBudget = () =>
  game.page.evaluate((): Budget | null => {
    const t = window.__kelmarn!.read('terrain') as {
      lod: { worker: { inFlight: number }; queued: number };
      budget: { groups: { name: string; instances: number }[] };
      loadedChunks: number;
    } | null;
    if (!t) return null;
    return { loadedChunks: t.loadedChunks, lod: t.lod, groups: Object.fromEntries(t.budget.groups.map((g) => [g.name, g.instances])) };
  });

const nextFrames = () =>
  game.page.evaluate(() => new Promise<void>((done) => requestAnimationFrame(() => requestAnimationFrame(() => done()))));

/** Waits for the view to be built; a change of snow re-meshes every loaded chunk, which takes minutes here. */
async function settle(tries = 240): Promise<Budget> {
  let last = -1;
  let steady = 0;
  for (let i = 0; i < tries; i++) {
    const t = await readBudget();
    // Steady chunks, no job in flight and no background rebuild (snow, worn ground) still waiting.
    if (t && t.loadedChunks > 0 && t.loadedChunks === last && t.lod.worker.inFlight === 0 && t.lod.queued === 0) {
      if (++steady >= 3) return t;
    } else {
      steady = 0;
    }
    last = t?.loadedChunks ?? -1;
    await game.page.waitForTimeout(400);
  }
  throw new Error('the terrain never settled');
}

async function screenshot(name: string): Promise<void> {
  const folder = process.env.KELMARN_SCREENSHOTS;
  if (!folder) return;
  mkdirSync(folder, { recursive: true });
  await nextFrames();
  const dataUrl = await game.page.evaluate(() => document.querySelector<HTMLCanvasElement>('#game canvas')!.toDataURL('image/png'));
  writeFileSync(join(folder, name), Buffer.from(dataUrl.slice(dataUrl.indexOf(',') + 1), 'base64'));
}

/** Runs a command on the page's game; the session drains and dispatches its records on the next frame. */
const command = (name: string, args: Record<string, unknown>) =>
  game.page.evaluate(([n, a]) => {
    const sim = window.__kelmarn!.read('simulation') as { runCommand(n: string, a: object): Record<string, unknown> };
    return sim.runCommand(n, a);
  }, [name, args] as const);

async function jump(season: string, dayInSeason: number): Promise<Budget> {
  await command('season', { season, dayInSeason });
  await nextFrames();
  return settle();
}

/** Counts of the contents' states over the whole map, from the engine's content codes. */
const floraCounts = () =>
  game.page.evaluate(() => {
    const world = (window.__kelmarn!.read('simulation') as { world: { views(): { contents: Uint16Array } } }).world;
    const codes = world.views().contents;
    const counts = { flowers: 0, blooming: 0, mushrooms: 0, mature: 0, grass: 0, dryGrass: 0, bushes: 0, barren: 0 };
    for (const code of codes) {
      const kind = code & 15;
      const stage = (code >> 4) & 7; // stage + 1 for flowers and mushrooms
      if (kind === 6) {
        counts.flowers++;
        if (stage === 3) counts.blooming++;
      } else if (kind === 5) {
        counts.mushrooms++;
        if (stage === 3) counts.mature++;
      } else if (kind === 4) {
        counts.grass++;
        if (code & 32) counts.dryGrass++;
      } else if (kind === 2) {
        counts.bushes++;
        if (code & 16) counts.barren++;
      }
    }
    return counts;
  });

/**
 * Points the camera at an open place near the map centre with many tiles of the kind (and stage + 1, when
 * given) around it and few trees in front of them, so the plants are seen, not the crowns.
 */
const lookAtBest = (kind: number, stage = -1) =>
  game.page.evaluate(([k, st]) => {
    const sim = window.__kelmarn!.read('simulation') as { world: { width: number; height: number; views(): { contents: Uint16Array } } };
    const { width, height } = sim.world;
    const codes = sim.world.views().contents;
    const at = (x: number, y: number) => (x >= 0 && y >= 0 && x < width && y < height ? codes[y * width + x]! : 0);
    const matches = (code: number) => (code & 15) === k && (st < 0 || ((code >> 4) & 7) === st);
    let best: { x: number; y: number; score: number } | null = null;
    for (let y = (height >> 1) - 120; y <= (height >> 1) + 120; y += 2) {
      for (let x = (width >> 1) - 120; x <= (width >> 1) + 120; x += 2) {
        if (!matches(at(x, y))) continue;
        let score = 0;
        for (let dy = -4; dy <= 4; dy++) {
          for (let dx = -4; dx <= 4; dx++) {
            const code = at(x + dx, y + dy);
            if (matches(code)) score += 1;
            if ((code & 15) === 1 && dy >= -1) score -= 6;
          }
        }
        if (!best || score > best.score) best = { x, y, score };
      }
    }
    if (!best) return null;
    const t = window.__kelmarn!.read('terrain') as { renderer: { originX: number; originZ: number; columnTopY(x: number, z: number): number } };
    const camera = window.__kelmarn!.read('cameraControl') as { snapTo(x: number, y: number, z: number, zoom: number): void };
    camera.snapTo(t.renderer.originX + (best.x + 0.5) * 0.25, t.renderer.columnTopY(best.x, best.y), t.renderer.originZ + (best.y + 0.5) * 0.25, 1);
    return best;
  }, [kind, stage] as const);

beforeAll(async () => {
  browser = await startBrowser();
  game = await browser.open({ width: 1280, height: 800 });
  await game.page.goto(`${browser.url}?seed=${SEED}`);
  await game.page.waitForFunction(() => window.__kelmarn?.ready === true, undefined, { timeout: 60000 });
  await game.page.click('.start-play');
  await game.page.waitForSelector('.start-screen', { state: 'detached', timeout: 10000 });
  await game.page.keyboard.press('p');
});

afterAll(async () => {
  await browser?.close();
});

describe('flora through the seasons in the browser', () => {
  it('blooms flowers on about 60 % of their tiles on spring day 8 and none in summer', async () => {
    await command('season', { season: 'spring', dayInSeason: 8 });
    await lookAtBest(6, 3);
    const spring = await jump('spring', 8);
    const counts = await floraCounts();
    expect(counts.flowers).toBeGreaterThan(100);
    expect(counts.blooming / counts.flowers).toBeGreaterThan(0.55);
    expect(counts.blooming / counts.flowers).toBeLessThan(0.65);
    expect(spring.groups.flower ?? 0).toBeGreaterThan(0);
    await screenshot('flora-spring-bloom.png');
    const summer = await jump('summer', 10);
    expect(summer.groups.flower ?? 0).toBe(0);
    expect((await floraCounts()).blooming).toBe(0);
  });

  it('dries the grass on day 50', async () => {
    await lookAtBest(4);
    const summer = await jump('summer', 20);
    const counts = await floraCounts();
    expect(counts.dryGrass).toBe(counts.grass);
    expect(summer.groups.grass ?? 0).toBeGreaterThan(0);
    await screenshot('flora-dry-grass.png');
  });

  it('treads a worn path: the band view, the shaded ground and no grass on hard-packed tiles', async () => {
    // Still summer day 20 (no change of snow, so no re-meshing of the whole view).
    await lookAtBest(4);
    await nextFrames();
    const before = await settle();
    const line = await game.page.evaluate(() => {
      const t = window.__kelmarn!.read('terrain') as { renderer: { originX: number; originZ: number } };
      const target = (window.__kelmarn!.read('camera') as { target: { x: number; z: number } }).target;
      const x = Math.floor((target.x - t.renderer.originX) / 0.25);
      const y = Math.floor((target.z - t.renderer.originZ) / 0.25);
      // Along the row of the chosen grass tile, so the line crosses grass.
      return { x1: x - 14, y1: y, x2: x + 14, y2: y };
    });
    const trod = await command('treadWear', { ...line, times: 100 });
    expect(trod.tiles).toBe(29);
    await nextFrames();
    const after = await settle();
    const seen = await game.page.evaluate(({ x1, y1 }) => {
      const sim = window.__kelmarn!.read('simulation') as {
        world: { width: number; views(): { wearBands: Uint8Array }; wornOverlayTiles(): { x: number; y: number; band: string }[] };
      };
      const codes = (sim.world.views() as unknown as { contents: Uint16Array }).contents;
      const worn = sim.world.wornOverlayTiles();
      const grassWorn = worn.filter((t) => (codes[t.y * sim.world.width + t.x]! & 15) === 4).length;
      return { first: sim.world.views().wearBands[y1 * sim.world.width + x1], worn, grassWorn };
    }, line);
    expect(seen.worn.length).toBeGreaterThan(15);
    expect(seen.worn.every((t) => t.band === 'hardpacked')).toBe(true);
    if (seen.worn.some((t) => t.x === line.x1 && t.y === line.y1)) expect(seen.first).toBe(3);
    // Every grass tuft on the hard-packed tiles is gone, and nothing else changed.
    expect(seen.grassWorn).toBeGreaterThan(0);
    expect((before.groups.grass ?? 0) - (after.groups.grass ?? 0)).toBe(seen.grassWorn);
    await screenshot('wear-worn-path.png');
    expect(game.errors).toEqual([]);
  });

  it('brings mature mushrooms on fall day 8', async () => {
    await command('season', { season: 'fall', dayInSeason: 8 });
    await lookAtBest(5, 3);
    const fall = await jump('fall', 8);
    const counts = await floraCounts();
    expect(counts.mature / counts.mushrooms).toBeGreaterThan(0.45);
    expect(counts.mature / counts.mushrooms).toBeLessThan(0.65);
    expect(fall.groups.mushroom ?? 0).toBeGreaterThan(0);
    await screenshot('flora-autumn-mushrooms.png');
  });

  it('leaves the bushes without berries in winter', async () => {
    await lookAtBest(2);
    const fall = await jump('fall', 20);
    await command('season', { season: 'winter', dayInSeason: 5 });
    await nextFrames();
    const winter = await settle(650);
    const counts = await floraCounts();
    expect(counts.barren).toBe(counts.bushes);
    // Bodies stay; every berry instance goes.
    expect(winter.groups.bush ?? 0).toBeGreaterThan(0);
    expect(winter.groups.bush ?? 0).toBeLessThan(fall.groups.bush ?? 0);
    await screenshot('flora-winter-bush.png');
    expect(game.errors).toEqual([]);
  });

});
