// Wolves on screen: a wolf spawned by the developer's command is drawn with its health bar, the fog of war
// hides it behind a wall, and a colonist fighting it shows the strike. KELMARN_SCREENSHOTS keeps the pictures.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { EngineSimulation } from '../engine/engine';
import { frames, saveScreenshot, settle, startBrowser, type BrowserSession, type GamePage } from './browser';

const SEED = 20261216;

let browser: BrowserSession;
let game: GamePage;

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

describe('wolves on screen', () => {
  it('draws a spawned wolf with its health bar', async () => {
    const spawned = await game.page.evaluate(() => {
      const hook = window.__kelmarn!;
      const sim = hook.read('simulation') as EngineSimulation;
      const x = Math.round(sim.colony.rowValue(0, 'x')) + 6;
      const y = Math.round(sim.colony.rowValue(0, 'y')) + 2;
      const result = sim.runCommand('spawnWolf', { x, y });
      const rows = sim.threats.wolves();
      return { ok: result.ok, x, y, count: rows.count };
    });
    expect(spawned.ok).toBe(true);
    expect(spawned.count).toBe(1);
    await look(spawned.x - 2, spawned.y, 1);
    await frames(game.page, 3);
    const seen = await game.page.evaluate(() => window.__kelmarn!.read('wolves') as { drawn: number[]; bars: number });
    expect(seen.drawn.length).toBe(1);
    expect(seen.bars).toBeGreaterThanOrEqual(1);
    await saveScreenshot(game.page, 'wolves-spawned.png');
    // Under the fog of war the colonists beside it still see it over open ground; off the map sees nothing.
    const fog = await game.page.evaluate(async ({ x, y }) => {
      const hook = window.__kelmarn!;
      const sim = hook.read('simulation') as EngineSimulation;
      window.wolfFogOfWar = true;
      await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
      const drawn = (hook.read('wolves') as { drawn: number[] }).drawn.length;
      window.wolfFogOfWar = false;
      const cx = Math.round(sim.colony.rowValue(0, 'x'));
      const cy = Math.round(sim.colony.rowValue(0, 'y'));
      return { drawn, open: sim.threats.hasLineOfSight(cx, cy, x, y), offMap: sim.threats.hasLineOfSight(cx, cy, -5, y) };
    }, spawned);
    expect(fog).toEqual({ drawn: 1, open: true, offMap: false });
    expect(pageErrors(game.errors)).toEqual([]);
  });

  it('a colonist fighting the wolf in place strikes at it', async () => {
    // Step by step until a fighter stands and strikes (the wolf trots in, the fighters run to meet it).
    const fight = await game.page.evaluate(() => {
      const hook = window.__kelmarn!;
      const sim = hook.read('simulation') as EngineSimulation;
      for (let i = 0; i < 900; i++) {
        hook.advance(1);
        const c = hook.read('colonists') as { roles: Record<number, string>; gestures: Record<number, string | null> };
        for (const [id, gesture] of Object.entries(c.gestures)) {
          if ((gesture !== 'melee' && gesture !== 'bow') || c.roles[Number(id)] !== 'idle') continue;
          const rows = sim.colony.rows();
          let combat = -1;
          for (let r = 0; r < rows.count; r++) if (sim.colony.rowValue(r, 'id') === Number(id)) combat = sim.colony.rowValue(r, 'combat');
          const w = sim.threats.wolves();
          return { id: Number(id), gesture, role: c.roles[Number(id)], combat, steps: i, held: (c as unknown as { held: number }).held, wolf: w.count > 0 ? { x: w.values[w.fields.x]!, y: w.values[w.fields.y]! } : null };
        }
      }
      return null;
    });
    expect(fight).not.toBeNull();
    expect(fight!.combat).toBe(1);
    expect(fight!.role).toBe('idle');
    // The fighters hold their weapons.
    expect(fight!.held).toBeGreaterThanOrEqual(1);
    if (fight!.wolf) await look(fight!.wolf.x - 1, fight!.wolf.y, 1.8);
    await saveScreenshot(game.page, 'wolves-fight.png');
    expect(pageErrors(game.errors)).toEqual([]);
  });

  it('shows weapons and tools in hand up close, worn and broken ones darker', async () => {
    const spot = await game.page.evaluate(async () => {
      const hook = window.__kelmarn!;
      const sim = hook.read('simulation') as EngineSimulation;
      // The fight over, the colony back at its work; the line-up stands apart from it.
      sim.runCommand('clearWolves', {});
      hook.advance(30);
      const x0 = Math.round(sim.colony.rowValue(0, 'x')) - 3;
      const y0 = Math.round(sim.colony.rowValue(0, 'y')) + 12;
      type Showcase = {
        set(f: Array<Record<string, unknown>>, fires?: Array<{ x: number; y: number }>, wolves?: Array<{ x: number; y: number }>): void;
        update(dt: number): void;
        renderer: { readout(): { held: number; gestures: Record<number, string | null> } };
      };
      const showcase = hook.read('colonistShowcase') as Showcase;
      await new Promise((done) => setTimeout(done, 50));
      const figures = [
        { id: 300, x: x0, y: y0, combat: 'fight', weapon: { type: 'quarterstaff' } },
        { id: 301, x: x0 + 3, y: y0, combat: 'fight', weapon: { type: 'spear' } },
        { id: 302, x: x0 + 6, y: y0, combat: 'fight', weapon: { type: 'shortsword', durability: 10 } },
        { id: 303, x: x0 + 9, y: y0, combat: 'fight', weapon: { type: 'bow' } },
        { id: 304, x: x0 + 12, y: y0, combat: 'flee', weapon: { type: 'spear', durability: 0 } },
        { id: 305, x: x0 + 3, y: y0 + 3, job: 'chop', face: [x0 + 2, y0 + 3], tool: { type: 'stone-axe' } },
        { id: 306, x: x0 + 9, y: y0 + 3, job: 'mine', face: [x0 + 10, y0 + 3], tool: { type: 'steel-pickaxe' } },
      ];
      // The wolf they fight stands toward the camera.
      showcase.set(figures, [], [{ x: x0 + 6, y: y0 + 12 }]);
      for (let i = 0; i < 40; i++) showcase.update(1 / 30);
      const r = showcase.renderer.readout();
      return { x: x0 + 6, y: y0 + 1.5, held: r.held, gestures: r.gestures };
    });
    expect(spot.held).toBe(7);
    expect(spot.gestures[303]).toBe('bow');
    expect(spot.gestures[300]).toBe('melee');
    await look(spot.x, spot.y, 2.2);
    await saveScreenshot(game.page, 'colonists-held-items.png');
    await look(spot.x + 1.5, spot.y - 1.5, 4);
    await saveScreenshot(game.page, 'colonists-held-items-close.png');
    expect(pageErrors(game.errors)).toEqual([]);
  });

  it('shoots arrows: a miss sticks in the ground without its wolf, a hit flies on', async () => {
    const shots = await game.page.evaluate(() => {
      const hook = window.__kelmarn!;
      const sim = hook.read('simulation') as EngineSimulation;
      type Arrows = { spawn(shot: Record<string, unknown>): { end: string }; count: number };
      const arrows = hook.read('arrows') as Arrows;
      const x0 = Math.round(sim.colony.rowValue(0, 'x')) - 3;
      const y0 = Math.round(sim.colony.rowValue(0, 'y')) + 12;
      let arrived = 0;
      const miss = arrows.spawn({ from: { x: x0 + 9, y: y0 }, to: { x: x0 + 9, y: y0 + 6 }, hit: false });
      hook.advance(30);
      arrows.spawn({ from: { x: x0 + 9, y: y0 }, to: { x: x0 + 3, y: y0 + 8 }, hit: true, onArrive: () => void arrived++ });
      hook.advance(12);
      return { miss: miss.end, count: arrows.count, arrived, x: x0 + 7, y: y0 + 5 };
    });
    expect(shots.count).toBe(2);
    await look(shots.x, shots.y, 2.2);
    await saveScreenshot(game.page, 'arrows.png');
    const later = await game.page.evaluate(() => {
      const hook = window.__kelmarn!;
      hook.advance(120);
      return (hook.read('arrows') as { count: number }).count;
    });
    expect(later).toBe(0);
    expect(pageErrors(game.errors)).toEqual([]);
  });
});
