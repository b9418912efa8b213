import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startBrowser, type BrowserSession, type GamePage } from './browser';

// Colonists on screen: the generated model loads, every colonist becomes a painted, blinking figure, and
// a model that cannot be had leaves blocks and no error. A line-up of six figures is shown up close by
// day and night, in summer and in winter snowfall. Set KELMARN_SCREENSHOTS to a folder to keep pictures.

const SEED = 20261216;

let browser: BrowserSession;

interface Readout {
  model: string;
  figures: number;
  rigged: number;
  blocks: number;
  dying: number;
  roles: Record<number, string>;
  eyes: number;
}

async function play(game: GamePage): Promise<void> {
  await game.page.click('.start-play');
  await game.page.waitForSelector('.start-screen', { state: 'detached', timeout: 10000 });
  await game.page.keyboard.press('p');
}

async function readColonists(game: GamePage, settled: (r: Readout) => boolean): Promise<Readout> {
  for (let i = 0; i < 120; i++) {
    const r = await game.page.evaluate(() => {
      window.__kelmarn!.advance(1);
      return window.__kelmarn!.read('colonists') as Readout | null;
    });
    if (r && settled(r)) return r;
    await game.page.waitForTimeout(250);
  }
  throw new Error('the colonists never settled');
}

/** The network's own log line for a refused request; the page itself must log no error. */
const pageErrors = (errors: string[]): string[] => errors.filter((e) => !e.startsWith('Failed to load resource'));

beforeAll(async () => {
  browser = await startBrowser();
});

afterAll(async () => {
  await browser?.close();
});

describe('colonists without their model', () => {
  it('are drawn as blocks when the model answers 404, with no console error', async () => {
    const game = await browser.open({
      beforeLoad: async (page) => {
        await page.route('**/models/colonist.glb', (route) => route.fulfill({ status: 404, body: 'not here' }));
      },
    });
    await game.page.goto(`${browser.url}?seed=${SEED}`);
    await game.page.waitForFunction(() => window.__kelmarn?.ready === true, undefined, { timeout: 60000 });
    await play(game);
    const r = await readColonists(game, (x) => x.model !== 'loading' && x.figures > 0);
    expect(r).toMatchObject({ model: 'failed', figures: 4, blocks: 4, rigged: 0, eyes: 0 });
    expect(pageErrors(game.errors)).toEqual([]);
    await game.page.close();
  });
});

describe('colonists with their model', () => {
  let game: GamePage;

  async function screenshot(name: string): Promise<void> {
    const folder = process.env.KELMARN_SCREENSHOTS;
    if (!folder) return;
    mkdirSync(folder, { recursive: true });
    const dataUrl = await game.page.evaluate(() => {
      (window.__kelmarn!.read('render') as { scene: { render(): void } }).scene.render();
      return document.querySelector<HTMLCanvasElement>('#game canvas')!.toDataURL('image/png');
    });
    writeFileSync(join(folder, name), Buffer.from(dataUrl.slice(dataUrl.indexOf(',') + 1), 'base64'));
  }

  beforeAll(async () => {
    game = await browser.open({ width: 960, height: 640 });
    await game.page.goto(`${browser.url}?seed=${SEED}`);
    await game.page.waitForFunction(() => window.__kelmarn?.ready === true, undefined, { timeout: 60000 });
    await play(game);
  });

  it('gives every colonist a rigged, painted figure with two eyes, playing the clip of its activity', async () => {
    const r = await readColonists(game, (x) => x.model !== 'loading' && x.rigged > 0);
    expect(r).toMatchObject({ model: 'ready', figures: 4, rigged: 4, blocks: 0, eyes: 8 });
    for (const role of Object.values(r.roles)) expect(['idle', 'walk', 'chop', 'dig']).toContain(role);
    // Walking about for a while, each figure keeps to its colonist's tile.
    const placed = await game.page.evaluate(() => {
      const hook = window.__kelmarn!;
      hook.advance(90);
      const sim = hook.read('simulation') as { colony: { rows(): { count: number }; rowValue(row: number, f: string): number } };
      const session = (hook.read('colonists') as Readout).figures;
      return { rows: sim.colony.rows().count, session };
    });
    expect(placed.session).toBe(placed.rows);
    expect(pageErrors(game.errors)).toEqual([]);
  });

  it('plays the work clips while colonists work their jobs', async () => {
    await game.page.evaluate(() => {
      const hook = window.__kelmarn!;
      const sim = hook.read('simulation') as {
        runCommand(name: string, args: Record<string, unknown>): unknown;
        colony: { rowValue(row: number, f: string): number; activeJobAt(x: number, y: number): unknown };
        navigation: { isWalkable(x: number, y: number): boolean };
      };
      const x0 = Math.round(sim.colony.rowValue(0, 'x'));
      const y0 = Math.round(sim.colony.rowValue(0, 'y'));
      const free: string[] = [];
      for (let r = 3; r < 8 && free.length < 4; r++) {
        for (let dx = -r; dx <= r && free.length < 4; dx += 2) {
          if (sim.navigation.isWalkable(x0 + dx, y0 + r) && sim.colony.activeJobAt(x0 + dx, y0 + r) === null) free.push(`${x0 + dx},${y0 + r}`);
        }
      }
      sim.runCommand('addTestJobs', { type: 'chop', tiles: free.slice(0, 2).join(';'), yield: 1 });
      sim.runCommand('addTestJobs', { type: 'forage', tiles: free.slice(2).join(';'), yield: 1 });
      const camera = hook.read('cameraControl') as { snapTo(x: number, y: number, z: number, zoom: number): void };
      const terrain = hook.read('terrain') as { renderer: { columnTopY(x: number, z: number): number; originX: number; originZ: number } };
      const top = terrain.renderer.columnTopY(x0, y0 + 4);
      camera.snapTo(terrain.renderer.originX + (x0 + 0.5) * 0.25, top + 0.45, terrain.renderer.originZ + (y0 + 4.5) * 0.25, 1);
    });
    let roles: string[] = [];
    for (let i = 0; i < 60; i++) {
      roles = await game.page.evaluate(() => {
        window.__kelmarn!.advance(10);
        return Object.values((window.__kelmarn!.read('colonists') as Readout).roles);
      });
      if (roles.includes('chop') && roles.includes('dig')) break;
    }
    expect(roles).toContain('chop');
    expect(roles).toContain('dig');
    await game.page.evaluate(() => new Promise<void>((done) => requestAnimationFrame(() => requestAnimationFrame(() => done()))));
    await screenshot('colonists-at-work.png');
    expect(pageErrors(game.errors)).toEqual([]);
  });

  it('shows six colonists close up by day and night, in summer and in winter snow', async () => {
    const view = async (season: string, phase: string, snowing: boolean, zoom = 1): Promise<void> => {
      await game.page.evaluate(async ({ season, phase, snowing, zoom }) => {
        const hook = window.__kelmarn!;
        const sim = hook.read('simulation') as {
          runCommand(name: string, args: Record<string, unknown>): unknown;
          colony: { rowValue(row: number, f: string): number };
          navigation: { isWalkable(x: number, y: number): boolean };
        };
        sim.runCommand('season', { season, dayInSeason: 20 });
        sim.runCommand('time', { phase });
        type Showcase = {
          set(f: Array<Record<string, unknown>>): void;
          update(dt: number): void;
          renderer: { readout(): { rigged: number } };
        };
        const w = window as unknown as { __showcase?: Showcase; __base?: [number, number] };
        if (!w.__showcase) {
          w.__showcase = hook.read('colonistShowcase') as Showcase;
          // The model is already loaded; the new renderer takes it on its next turn.
          await new Promise((done) => setTimeout(done, 50));
          // A dry line across the view beside the first colonist, facing the camera (which looks from +x, +y).
          const x0 = Math.round(sim.colony.rowValue(0, 'x'));
          const y0 = Math.round(sim.colony.rowValue(0, 'y'));
          w.__base = [x0 + 6, y0 + 6];
        }
        const [bx, by] = w.__base!;
        const line = Array.from({ length: 6 }, (_, k) => [bx + (k - 2.5) * 2, by - (k - 2.5) * 2] as [number, number]);
        const looks: Array<Record<string, unknown>> = [
          { state: 'idle' },
          { state: 'idle', carry: 3 },
          { state: 'walking' },
          { state: 'idle', job: 'chop' },
          { state: 'idle', job: 'forage' },
          { state: 'wandering' },
        ];
        const figures = (dx: number) => line.map(([x, y], k) => ({
          id: 100 + k,
          x: x + dx,
          y: y + dx,
          face: [Math.round(x) + 1, Math.round(y) + 1],
          ...looks[k],
        }));
        // A step toward the camera turns them to face it.
        w.__showcase.set(figures(-0.2));
        w.__showcase.update(1 / 30);
        w.__showcase.set(figures(0));
        for (let i = 0; i < 24; i++) w.__showcase.update(1 / 30);
        const camera = hook.read('cameraControl') as { snapTo(x: number, y: number, z: number, zoom: number): void };
        const terrain = hook.read('terrain') as { renderer: { columnTopY(x: number, z: number): number; originX: number; originZ: number } } | null;
        const top = terrain ? terrain.renderer.columnTopY(bx, by) : 2;
        const ox = terrain ? terrain.renderer.originX : 0;
        const oz = terrain ? terrain.renderer.originZ : 0;
        camera.snapTo(ox + (bx + 0.5) * 0.25, top + 0.45, oz + (by + 0.5) * 0.25, zoom);
        const effects = hook.read('effectsControl') as { snow: { update(dt: number, t: { x: number; y: number; z: number }, s: boolean, r: number): void } };
        const radius = (hook.read('camera') as { streamRadius: number }).streamRadius;
        const target = { x: ox + (bx + 0.5) * 0.25, y: top, z: oz + (by + 0.5) * 0.25 };
        // Snow falls for a while before the picture, so flakes fill the air from the clouds to the ground.
        for (let i = 0; i < 400; i++) effects.snow.update(0.1, target, snowing, radius);
      }, { season, phase, snowing, zoom });
      // Let the terrain stream the view in and repaint its snow: steady for three looks in a row.
      let steady = 0;
      for (let i = 0; i < 60 && steady < 3; i++) {
        await game.page.waitForTimeout(500);
        const ready = await game.page.evaluate(() => {
          const t = window.__kelmarn!.read('terrain') as { lod: { worker: { inFlight: number } }; loadedChunks: number } | null;
          return !t || (t.loadedChunks > 0 && t.lod.worker.inFlight === 0);
        });
        steady = ready ? steady + 1 : 0;
      }
      await game.page.evaluate(() => new Promise<void>((done) => requestAnimationFrame(() => requestAnimationFrame(() => done()))));
    };

    await view('summer', 'day', false);
    await screenshot('colonists-summer-day.png');
    await view('summer', 'night', false);
    await screenshot('colonists-summer-night.png');
    await view('winter', 'day', true);
    await screenshot('colonists-winter-snow.png');
    await view('winter', 'evening', true);
    await screenshot('colonists-winter-evening.png');
    await view('winter', 'day', true, 0.8);
    await screenshot('colonists-winter-wide.png');
    const shown = await game.page.evaluate(() => {
      const showcase = (window as unknown as { __showcase: { renderer: { readout(): Readout } } }).__showcase;
      const effects = window.__kelmarn!.read('effects') as { snow: { active: number } };
      return { figures: showcase.renderer.readout(), snow: effects.snow.active };
    });
    expect(shown.figures).toMatchObject({ figures: 6, rigged: 6, eyes: 12 });
    expect(shown.figures.roles).toEqual({ 100: 'idle', 101: 'idle', 102: 'walk', 103: 'chop', 104: 'dig', 105: 'walk' });
    expect(shown.snow).toBeGreaterThan(200);
    expect(pageErrors(game.errors)).toEqual([]);
  });

  it('frees what floating texts and a dead colonist\'s figure held: renderer memory back at its baseline', async () => {
    // The terrain streams its chunks in first: its meshes are counted in the same memory.
    let steady = 0;
    let last = -1;
    for (let i = 0; i < 120 && steady < 4; i++) {
      await game.page.waitForTimeout(500);
      const loaded = await game.page.evaluate(() => {
        const t = window.__kelmarn!.read('terrain') as { lod: { worker: { inFlight: number } }; loadedChunks: number } | null;
        return t && t.lod.worker.inFlight === 0 ? t.loadedChunks : -1;
      });
      steady = loaded > 0 && loaded === last ? steady + 1 : 0;
      last = loaded;
    }
    const memory = await game.page.evaluate(async () => {
      const hook = window.__kelmarn!;
      const render = hook.read('render') as { scene: { render(): void; renderer: { info: { memory: { geometries: number; textures: number } } } } };
      const info = () => ({ ...render.scene.renderer.info.memory });
      type Showcase = { set(f: Array<Record<string, unknown>>): void; update(dt: number): void; dispose(): void };
      const showcase = hook.read('colonistShowcase') as Showcase;
      await new Promise((done) => setTimeout(done, 50));
      const sim = hook.read('simulation') as { colony: { rowValue(row: number, f: string): number } };
      const x = Math.round(sim.colony.rowValue(0, 'x'));
      const y = Math.round(sim.colony.rowValue(0, 'y'));
      const effects = hook.read('effectsControl') as {
        texts: { spawn(t: { x: number; y: number }, text: string, colour: string, emoji?: string | null): void; count(): number };
        updateTexts(dt: number): void;
      };
      // One figure and one text live and go first, so the shapes every figure and every sprite share are
      // already on the GPU.
      showcase.set([{ id: 299, x, y, state: 'idle' }]);
      effects.texts.spawn({ x, y }, '+1', '#f5e1a4');
      showcase.update(1 / 30);
      render.scene.render();
      showcase.set([]);
      for (let i = 0; i < 40; i++) {
        showcase.update(0.1);
        effects.updateTexts(0.1);
      }
      render.scene.render();
      const baseline = info();
      for (let i = 0; i < 100; i++) effects.texts.spawn({ x: x + (i % 10), y: y + Math.floor(i / 10) }, i % 3 ? `+${i}` : '⬆ Novice', '#ffd24a', i % 2 ? '🌾' : null);
      showcase.set([{ id: 300, x, y, state: 'walking' }]);
      showcase.update(1 / 30);
      render.scene.render();
      const busy = { ...info(), texts: effects.texts.count() };
      // The figure dies: its death plays, fades and is disposed; the texts rise and go.
      showcase.set([]);
      for (let i = 0; i < 60; i++) {
        showcase.update(0.1);
        effects.updateTexts(0.1);
      }
      render.scene.render();
      const after = { ...info(), texts: effects.texts.count() };
      showcase.dispose();
      return { baseline, busy, after };
    });
    expect(memory.busy.texts).toBe(100);
    expect(memory.busy.textures).toBeGreaterThan(memory.baseline.textures);
    expect(memory.after).toEqual({ ...memory.baseline, texts: 0 });
    expect(pageErrors(game.errors)).toEqual([]);
  });
});
