// The ground overlays on screen: T and L show the warmth and light around a burning campfire, G the trail
// colonists wore while the Gravel tool is in hand, and loose stones lie beside a gravel path the colonists
// built. Set KELMARN_SCREENSHOTS to a folder to keep the pictures.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { EngineSimulation } from '../engine/engine';
import type { SessionOverlays } from '../render/overlays/session-overlays';
import { frames, lookAt, saveScreenshot, settle, startBrowser, type BrowserSession, type GamePage } from './browser';

const SEED = 12345;

let browser: BrowserSession;
let game: GamePage;

type Readout = ReturnType<SessionOverlays['readout']>;
const readout = (): Promise<Readout> => game.page.evaluate(() => window.__kelmarn!.read('overlays') as Readout);
const pageErrors = (errors: string[]): string[] => errors.filter((e) => !e.startsWith('Failed to load resource'));

beforeAll(async () => {
  browser = await startBrowser();
  game = await browser.openGame(SEED, { width: 960, height: 640 });
  await game.page.click('.start-play');
  await game.page.waitForSelector('.start-screen', { state: 'detached', timeout: 10000 });
  await game.page.keyboard.press('p');
  // The pictures show the ground, not the pause dimming or the panels over it.
  await game.page.addStyleTag({ content: '.pause-overlay, .tutorial-panel, .tasks-panel { display: none !important; }' });
});

afterAll(async () => {
  await browser?.close();
});

describe('ground overlays', () => {
  it('show warmth, light and wear on their keys and stones beside a built gravel path', async () => {
    // An open row near the stockpile: gravel along it, a trail trodden two rows south, a campfire north.
    const site = await game.page.evaluate(() => {
      const hook = window.__kelmarn!;
      const sim = hook.read('simulation') as EngineSimulation;
      sim.runCommand('season', { season: 'summer', dayInSeason: 10 });
      sim.runCommand('time', { phase: 'day' });
      const [hx, hy] = sim.colony.zones()[0]!.tiles[0]!;
      const grass = ['plain_grass', 'fertile_grass'].map((name) => sim.world.tables.materials.indexOf(name as never));
      const open = (x: number, y: number): boolean =>
        sim.navigation.isWalkable(x, y) && grass.includes(sim.world.views().materials[y * sim.world.width + x]!);
      // Nearest first: a row of 10 with open grass two tiles around it, then the engine's own check.
      const spots: Array<[number, number]> = [];
      for (let dy = -80; dy <= 80; dy++) for (let dx = -80; dx <= 80; dx++) spots.push([hx + dx, hy + dy]);
      spots.sort((a, b) => Math.hypot(a[0] - hx, a[1] - hy) - Math.hypot(b[0] - hx, b[1] - hy));
      for (const [x, y] of spots) {
        if (Math.hypot(x - hx, y - hy) < 5) continue;
        let clear = true;
        for (let dy = -4; dy <= 3 && clear; dy++) for (let dx = -2; dx <= 11 && clear; dx++) clear = open(x + dx, y + dy);
        if (!clear) continue;
        const tiles = Array.from({ length: 10 }, (_, i) => [x + i, y] as const);
        const pairs = Int32Array.from(tiles.flat());
        if (!sim.building.placementCheck('floor', pairs, { floorMaterial: 'gravel' }).mask.every((m) => m === 1)) continue;
        sim.runCommand('grantMaterial', { material: 'stone', amount: 30 });
        sim.runCommand('placeRun', { kind: 'floor', tiles: tiles.map(([a, b]) => `${a},${b}`).join(';'), floorMaterial: 'gravel' });
        return { x, y };
      }
      throw new Error('no open row near the stockpile');
    });
    const built = await game.page.evaluate(({ x, y }) => {
      const hook = window.__kelmarn!;
      const sim = hook.read('simulation') as EngineSimulation;
      const gravel = sim.world.tables.floorMaterials.indexOf('gravel');
      const done = (): number => {
        let n = 0;
        for (let i = 0; i < 10; i++) if (sim.world.views().floorMaterials[y * sim.world.width + x + i] === gravel) n++;
        return n;
      };
      for (let i = 0; i < 60 && done() < 10; i++) hook.advance(60);
      sim.runCommand('treadWear', { x1: x, y1: y + 2, x2: x + 9, y2: y + 2, times: 60 });
      sim.runCommand('treadWear', { x1: x + 2, y1: y + 3, x2: x + 7, y2: y + 3, times: 25 });
      sim.runCommand('placeCampfire', { x: x + 4, y: y - 3, fuel: 24 });
      hook.advance(2);
      return done();
    }, site);
    expect(built).toBe(10);
    await lookAt(game.page, site.x + 5, site.y);
    await settle(game.page);
    await frames(game.page, 3);

    let now = await readout();
    expect(now.warmth.shown).toBe(false);
    expect(now.light.shown).toBe(false);
    expect(now.worn.shown).toBe(false);
    expect(now.scatter.stones).toBeGreaterThan(20);
    await saveScreenshot(game.page, 'path-scatter.png');

    await game.page.keyboard.press('t');
    await frames(game.page, 2);
    now = await readout();
    expect(now.warmth).toMatchObject({ shown: true });
    expect(now.warmth.instances).toBeGreaterThan(0);
    await saveScreenshot(game.page, 'overlay-warmth.png');
    await game.page.keyboard.press('t');
    await frames(game.page, 1);
    expect((await readout()).warmth.shown).toBe(false);

    await game.page.evaluate(() => {
      const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
      sim.runCommand('time', { phase: 'night' });
      window.__kelmarn!.advance(1);
    });
    await game.page.keyboard.press('l');
    await frames(game.page, 2);
    now = await readout();
    expect(now.light.shown).toBe(true);
    expect(now.light.instances).toBeGreaterThan(0);
    await saveScreenshot(game.page, 'overlay-light-night.png');
    // Shift+L is not the toggle.
    await game.page.keyboard.press('Shift+L');
    await frames(game.page, 1);
    expect((await readout()).light.shown).toBe(true);
    await game.page.keyboard.press('l');

    await game.page.evaluate(() => {
      const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
      sim.runCommand('time', { phase: 'day' });
      window.__kelmarn!.advance(1);
    });
    // G does nothing without a paving tool; the Gravel tool shows the wear at once, G hides it.
    await game.page.keyboard.press('g');
    await frames(game.page, 1);
    expect((await readout()).worn).toMatchObject({ shown: false, on: true });
    await game.page.keyboard.press('b');
    await game.page.click('.build-item[data-item="gravel"]');
    await game.page.mouse.move(5, 320);
    await frames(game.page, 3);
    now = await readout();
    expect(now.worn.shown).toBe(true);
    expect(now.worn.instances).toBeGreaterThanOrEqual(16);
    await saveScreenshot(game.page, 'overlay-worn-paving.png');
    await game.page.keyboard.press('g');
    await frames(game.page, 2);
    expect((await readout()).worn).toMatchObject({ shown: false, on: false });
    await game.page.keyboard.press('g');
    await game.page.keyboard.press('Escape');
    await frames(game.page, 2);
    expect((await readout()).worn).toMatchObject({ shown: false, on: true });
    expect(pageErrors(game.errors)).toEqual([]);
  });
});
