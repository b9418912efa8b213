// Colonists living through the night on screen: the colony's own sleepers in a bed and on the ground by
// a fire, and a line-up up close of sleepers, an eater and torch carriers at night, and shivering colonists
// breathing out in winter. KELMARN_SCREENSHOTS keeps the pictures.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { EngineSimulation } from '../engine/engine';
import { frames, saveScreenshot, settle, startBrowser, type BrowserSession, type GamePage } from './browser';

const SEED = 20261216;

let browser: BrowserSession;
let game: GamePage;

interface Readout {
  model: string;
  figures: number;
  rigged: number;
  roles: Record<number, string>;
  gestures: Record<number, string | null>;
  sleepers: { inBed: number; onGround: number };
  torches: number;
  breath: number;
}

const pageErrors = (errors: string[]): string[] => errors.filter((e) => !e.startsWith('Failed to load resource'));

beforeAll(async () => {
  browser = await startBrowser();
  game = await browser.openGame(SEED, { width: 960, height: 640 });
  await game.page.click('.start-play');
  await game.page.waitForSelector('.start-screen', { state: 'detached', timeout: 10000 });
  await game.page.keyboard.press('p');
  await game.page.addStyleTag({ content: '.pause-overlay { display: none !important; }' });
});

afterAll(async () => {
  await browser?.close();
});

/** A free patch beside the first colonist: [x, y] with the 12 × 8 tiles from it walkable. */
async function freePatch(): Promise<[number, number]> {
  return game.page.evaluate(() => {
    const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
    const x0 = Math.round(sim.colony.rowValue(0, 'x'));
    const y0 = Math.round(sim.colony.rowValue(0, 'y'));
    for (let r = 4; r < 30; r++) {
      for (let dx = -r; dx <= r; dx++) {
        let ok = true;
        for (let x = x0 + dx; x < x0 + dx + 12 && ok; x++) for (let y = y0 + r; y < y0 + r + 8 && ok; y++) ok = sim.navigation.isWalkable(x, y);
        if (ok) return [x0 + dx, y0 + r] as [number, number];
      }
    }
    return [x0 + 6, y0 + 6] as [number, number];
  });
}

async function look(x: number, y: number, zoom = 1): Promise<void> {
  await game.page.evaluate(({ x, y, zoom }) => {
    const hook = window.__kelmarn!;
    const camera = hook.read('cameraControl') as { snapTo(x: number, y: number, z: number, zoom: number): void };
    const terrain = hook.read('terrain') as { renderer: { columnTopY(x: number, z: number): number; originX: number; originZ: number } };
    camera.snapTo(terrain.renderer.originX + (x + 0.5) * 0.25, terrain.renderer.columnTopY(Math.round(x), Math.round(y)), terrain.renderer.originZ + (y + 0.5) * 0.25, zoom);
  }, { x, y, zoom });
  await settle(game.page);
  await frames(game.page, 2);
}

describe('colonists through the night', () => {
  it('the colony sleeps in its bed and on the ground by the fire', async () => {
    const [px, py] = await freePatch();
    const result = await game.page.evaluate(([px, py]) => {
      const hook = window.__kelmarn!;
      const sim = hook.read('simulation') as EngineSimulation;
      sim.runCommand('placeBed', { x: px!, y: py!, facing: 'n' });
      sim.runCommand('placeCampfire', { x: px! + 7, y: py! + 3, fuel: 24 });
      sim.runCommand('time', { phase: 'night' });
      const colonists = () => hook.read('colonists') as Readout;
      for (let i = 0; i < 60; i++) {
        hook.advance(30);
        const r = colonists();
        if (r.sleepers.inBed >= 1 && r.sleepers.inBed + r.sleepers.onGround === r.figures) break;
      }
      return colonists();
    }, [px, py]);
    expect(result.sleepers.inBed).toBe(1);
    expect(result.sleepers.onGround).toBe(3);
    for (const role of Object.values(result.roles)) expect(role).toBe('sleep');
    await look(px + 4, py + 2);
    await saveScreenshot(game.page, 'colonists-asleep-night.png');
    expect(pageErrors(game.errors)).toEqual([]);
  });

  it('shows sleepers, an eater and torch bearers up close at night, and breath in winter', async () => {
    const [px, py] = await freePatch();
    const show = async (season: string, phase: string, winter: boolean): Promise<Readout> => game.page.evaluate(async ({ px, py, season, phase, winter }) => {
      const hook = window.__kelmarn!;
      const sim = hook.read('simulation') as EngineSimulation;
      sim.runCommand('season', { season, dayInSeason: 20 });
      sim.runCommand('time', { phase });
      type Showcase = {
        set(f: Array<Record<string, unknown>>, fires?: Array<{ x: number; y: number }>): void;
        update(dt: number): void;
        renderer: { readout(): Readout };
      };
      const w = window as unknown as { __showcase?: Showcase };
      if (!w.__showcase) {
        w.__showcase = hook.read('colonistShowcase') as Showcase;
        await new Promise((done) => setTimeout(done, 50));
      }
      const fire = { x: px + 8, y: py + 2 };
      const figures = winter
        ? [0, 1, 2, 3, 4].map((k) => ({ id: 200 + k, x: px + 2 + k * 1.6, y: py + 4 - k * 0.4, state: k === 4 ? 'walking' : 'idle', cold: true, torch: k === 2 }))
        : [
            { id: 200, x: px + 1, y: py + 1, state: 'sleeping', bed: { orientation: 'n', centerX: px + 1, centerY: py + 2 } },
            { id: 201, x: px + 4, y: py + 1, state: 'sleeping', bed: { orientation: 'e', centerX: px + 5, centerY: py + 4 } },
            { id: 202, x: px + 8, y: py + 4, state: 'sleeping' },
            { id: 203, x: px + 10, y: py + 2, state: 'sleeping' },
            { id: 204, x: px + 6, y: py + 6, state: 'eating' },
            { id: 205, x: px + 3, y: py + 6.5, state: 'walking', torch: true },
            { id: 206, x: px + 9, y: py + 6.5, state: 'idle', torch: true },
          ];
      // A step toward the camera turns the awake ones to face it.
      w.__showcase.set(figures.map((f) => ({ ...f, x: f.x - 0.2, y: f.y - 0.2 })), [fire]);
      w.__showcase.update(1 / 30);
      w.__showcase.set(figures, [fire]);
      for (let i = 0; i < 40; i++) w.__showcase.update(1 / 30);
      return w.__showcase.renderer.readout();
    }, { px, py, season, phase, winter });

    // A real campfire beside the sleepers, for its light and glow.
    await game.page.evaluate(([px, py]) => {
      const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
      sim.runCommand('placeCampfire', { x: px! + 8, y: py! + 2, fuel: 24 });
    }, [px, py]);
    const night = await show('summer', 'night', false);
    expect(night.sleepers).toEqual({ inBed: 2, onGround: 2 });
    expect(night.gestures[204]).toBe('eat');
    expect(night.roles[204]).toBe('idle');
    expect(night.torches).toBe(2);
    await look(px + 5.5, py + 4);
    await saveScreenshot(game.page, 'colonists-sleep-eat-torch-night.png');
    const lights = await game.page.evaluate(() => (window.__kelmarn!.read('fires') as { lights: { lit: number; size: number } }).lights);
    // The campfire and the two torches shine, from the same fixed pool.
    expect(lights.size).toBe(16);
    expect(lights.lit).toBeGreaterThanOrEqual(3);

    await show('winter', 'day', true);
    // Puffs come at random, 0.8 a second from each shivering colonist: some are in the air within seconds.
    const breath = await game.page.evaluate(() => {
      const w = window as unknown as { __showcase: { update(dt: number): void; renderer: { readout(): { breath: number } } } };
      let most = 0;
      for (let i = 0; i < 150; i++) {
        w.__showcase.update(1 / 30);
        most = Math.max(most, w.__showcase.renderer.readout().breath);
      }
      return most;
    });
    expect(breath).toBeGreaterThan(0);
    await look(px + 5, py + 3.5);
    await game.page.evaluate(() => {
      const w = window as unknown as { __showcase: { update(dt: number): void } };
      for (let i = 0; i < 20; i++) w.__showcase.update(1 / 30);
    });
    await frames(game.page, 2);
    await saveScreenshot(game.page, 'colonists-winter-breath.png');
    expect(pageErrors(game.errors)).toEqual([]);
  });

  it('plays each gesture on every colonist when the page forces it', async () => {
    const [px, py] = await freePatch();
    await look(px + 5, py + 3);
    for (const gesture of ['eat', 'melee', 'bow', 'rally']) {
      const r = await game.page.evaluate(({ px, py, gesture }) => {
        const hook = window.__kelmarn!;
        const sim = hook.read('simulation') as EngineSimulation;
        sim.runCommand('season', { season: 'summer', dayInSeason: 10 });
        sim.runCommand('time', { phase: 'day' });
        (window as unknown as { colonistForceGesture: unknown }).colonistForceGesture = gesture;
        const w = window as unknown as { __showcase: { set(f: Array<Record<string, unknown>>): void; update(dt: number): void; renderer: { readout(): Readout } } };
        const figures = [0, 1, 2, 3, 4].map((k) => ({ id: 300 + k, x: px + 1 + k * 2, y: py + 3 - k * 0.5, state: k % 2 ? 'walking' : 'idle', carry: k === 0 ? 2 : 0 }));
        w.__showcase.set(figures.map((f) => ({ ...f, x: f.x - 0.2, y: f.y - 0.2 })));
        w.__showcase.update(1 / 30);
        w.__showcase.set(figures);
        // Into each gesture's telling moment: the bite, the raised blow, the full draw, the sway.
        const seconds = { eat: 0.6, melee: 0.3, bow: 1.1, rally: 0.9 }[gesture]!;
        for (let t = 0; t < seconds + 1; t += 1 / 30) w.__showcase.update(1 / 30);
        return w.__showcase.renderer.readout();
      }, { px, py, gesture });
      for (const id of [300, 301, 302, 303, 304]) {
        expect(r.gestures[id]).toBe(gesture);
        expect(r.roles[id]).toBe('idle');
      }
      await frames(game.page, 2);
      await saveScreenshot(game.page, `colonists-gesture-${gesture}.png`);
    }
    // Hovering the carrier lights its satchel with the rest of it, from the glowing copy of the batch.
    const satchels = await game.page.evaluate(() => {
      const w = window as unknown as { __showcase: { update(dt: number): void; renderer: { group: { getObjectByName(n: string): { count: number } | undefined }; setHighlighted(id: number | null): void } } };
      const count = (name: string) => w.__showcase.renderer.group.getObjectByName(name)?.count ?? 0;
      w.__showcase.renderer.setHighlighted(300);
      w.__showcase.update(1 / 30);
      const hovered = { plain: count('colonist-satchels'), glowing: count('colonist-satchel-hovered') };
      w.__showcase.renderer.setHighlighted(null);
      w.__showcase.update(1 / 30);
      return { hovered, after: { plain: count('colonist-satchels'), glowing: count('colonist-satchel-hovered') } };
    });
    expect(satchels.hovered.glowing).toBe(3);
    expect(satchels.after).toEqual({ plain: satchels.hovered.plain + 3, glowing: 0 });
    // Anything but a gesture's name lets the colonists be.
    const cleared = await game.page.evaluate(() => {
      const w = window as unknown as { colonistForceGesture: unknown };
      w.colonistForceGesture = 'cartwheel';
      return w.colonistForceGesture;
    });
    expect(cleared).toBeNull();
    expect(pageErrors(game.errors)).toEqual([]);
  });
});
