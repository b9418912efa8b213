// Fires on screen: campfires burning, down to embers and dead, and a fireplace against a built wall;
// their warm pools on the ground only after dark, and the scene's fixed pool of point lights given to the
// burning fires. Pictures by day and night, in summer and in winter (KELMARN_SCREENSHOTS keeps them).

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { EngineSimulation } from '../engine/engine';
import { frames, saveScreenshot, settle, startBrowser, type BrowserSession, type GamePage } from './browser';

const SEED = 20261216;

let browser: BrowserSession;
let game: GamePage;

interface FiresReadout {
  fires: { fires: number; flames: number; sparks: number; smoke: number; draws: number };
  glow: { drawn: number; recomputed: number; strengths: Record<number, number> };
  lights: { size: number; lit: number; offered: number };
}

const pageErrors = (errors: string[]): string[] => errors.filter((e) => !e.startsWith('Failed to load resource'));

beforeAll(async () => {
  browser = await startBrowser();
  game = await browser.openGame(SEED, { width: 960, height: 640 });
  await game.page.click('.start-play');
  await game.page.waitForSelector('.start-screen', { state: 'detached', timeout: 10000 });
  await game.page.keyboard.press('p');
  // The pictures show the world, not the pause overlay's dimming.
  await game.page.addStyleTag({ content: '.pause-overlay { display: none !important; }' });
});

afterAll(async () => {
  await browser?.close();
});

/** Sets the season and time, centres the view on the site and lets the terrain draw it. */
async function view(season: string, phase: string, site: [number, number], zoom = 1): Promise<FiresReadout> {
  await game.page.evaluate(({ season, phase, site, zoom }) => {
    const hook = window.__kelmarn!;
    const sim = hook.read('simulation') as EngineSimulation;
    sim.runCommand('season', { season, dayInSeason: 20 });
    sim.runCommand('time', { phase });
    hook.advance(1);
    const camera = hook.read('cameraControl') as { snapTo(x: number, y: number, z: number, zoom: number): void };
    const terrain = hook.read('terrain') as { renderer: { columnTopY(x: number, z: number): number; originX: number; originZ: number } };
    const [x, y] = site;
    camera.snapTo(terrain.renderer.originX + (x + 0.5) * 0.25, terrain.renderer.columnTopY(x, y), terrain.renderer.originZ + (y + 0.5) * 0.25, zoom);
  }, { season, phase, site, zoom });
  await settle(game.page);
  // Frames in game time for sparks and smoke to rise.
  await game.page.evaluate(() => { for (let i = 0; i < 20; i++) window.__kelmarn!.advance(1); });
  await frames(game.page, 2);
  return game.page.evaluate(() => window.__kelmarn!.read('fires') as FiresReadout);
}

describe('fires on screen', () => {
  it('burn, glow only after dark and take lights from the one fixed pool', async () => {
    const site = await game.page.evaluate(() => {
      const hook = window.__kelmarn!;
      const sim = hook.read('simulation') as EngineSimulation;
      const x0 = Math.round(sim.colony.rowValue(0, 'x'));
      const y0 = Math.round(sim.colony.rowValue(0, 'y'));
      // A short wall with room in front for a fireplace, built by the colonists; campfires beside it.
      const walkable = (x: number, y: number) => sim.navigation.isWalkable(x, y);
      let base: [number, number] = [x0 + 6, y0 + 6];
      search: for (let r = 4; r < 20; r++) {
        for (let dx = -r; dx <= r; dx++) {
          const bx = x0 + dx;
          const by = y0 + r;
          let ok = true;
          for (let x = bx - 6; x <= bx + 6 && ok; x++) for (let y = by - 1; y <= by + 4 && ok; y++) ok = walkable(x, y);
          if (ok) {
            base = [bx, by];
            break search;
          }
        }
      }
      const [bx, by] = base;
      sim.runCommand('grantMaterial', { material: 'timber', amount: 40 });
      for (let x = bx - 2; x <= bx + 2; x++) sim.runCommand('place', { kind: 'wall', x, y: by - 1 });
      return base;
    });
    // The colonists fetch timber and build the wall.
    const built = await game.page.evaluate(([bx, by]) => {
      const hook = window.__kelmarn!;
      const sim = hook.read('simulation') as EngineSimulation;
      for (let i = 0; i < 120; i++) {
        hook.advance(60);
        if (!sim.navigation.isWalkable(bx!, by! - 1) && sim.runCommand('blueprintAt', { x: bx, y: by! - 1 }).ok === false) break;
      }
      const fireplace = sim.runCommand('placeFireplace', { x: bx, y: by });
      // A new fireplace is cold: the colonists bring it wood.
      sim.runCommand('grantMaterial', { material: 'wood', amount: 40 });
      const fuelOf = (id: unknown): number => {
        const rows = sim.hearth.fires();
        for (let i = 0; i < rows.count; i++) if (rows.values[i * rows.stride + rows.fields.id] === id) return rows.values[i * rows.stride + rows.fields.fuel]!;
        return 0;
      };
      for (let i = 0; i < 120 && fireplace.ok && fuelOf(fireplace.fireId) <= 12; i++) hook.advance(60);
      sim.runCommand('placeCampfire', { x: bx - 5, y: by + 2, fuel: 24 });
      // Embers and a dead fire stay as they are: nobody feeds them.
      // Embers and a dead fire stay as they are: nobody feeds them. Fires take whole logs, so the
      // embers' fire gets one and burns down to about half of it.
      for (const [x, y, fuel] of [[bx + 4, by + 2, 1], [bx + 6, by + 3, 0]] as const) {
        const placed = sim.runCommand('placeCampfire', { x, y, fuel });
        sim.runCommand('setKeepStocked', { kind: 'fire', id: placed.fireId, on: false });
      }
      hook.advance(240);
      return fireplace.ok;
    }, site);
    const focus: [number, number] = [site[0], site[1] + 1];

    const day = await view('summer', 'day', focus);
    expect(day.fires.fires).toBe(built ? 4 : 3);
    expect(day.fires.flames).toBe(built ? 2 : 1);
    expect(day.fires.sparks).toBeGreaterThan(0);
    expect(day.glow.drawn).toBe(0);
    // By day the lights still burn from the pool: the pool's size never changes.
    expect(day.lights).toMatchObject({ size: 16, lit: built ? 3 : 2 });
    expect(day.fires.draws).toBeLessThanOrEqual(6);
    await saveScreenshot(game.page, 'fires-summer-day.png');

    const night = await view('summer', 'night', focus);
    expect(night.glow.drawn).toBe(built ? 3 : 2);
    expect(night.lights).toMatchObject({ size: 16, lit: built ? 3 : 2 });
    await saveScreenshot(game.page, 'fires-summer-night.png');
    const winter = await view('winter', 'night', focus);
    expect(winter.glow.drawn).toBe(night.glow.drawn);
    await saveScreenshot(game.page, 'fires-winter-night.png');
    await view('winter', 'day', focus);
    await saveScreenshot(game.page, 'fires-winter-day.png');
    if (built) expect(day.fires.smoke + night.fires.smoke).toBeGreaterThan(0);
    expect(pageErrors(game.errors)).toEqual([]);
  });
});
