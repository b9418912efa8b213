// The Build tool's construction placements in the browser, on a fixed world: B, then Wall, and a drag over
// four tiles aimed through the terrain's projection (the tooltip reads "4 tiles long"); the run sent as one
// placeRun and listed among the blueprints; the wheel setting the Floor brush and road widths without
// zooming, a road previewed from a start and Escape clearing it, then leaving; a door's footprint turned by R;
// the colony building the walls (the test hook's steps); and a Destroy click marking one for demolition. Set
// KELMARN_SCREENSHOTS to a folder to keep the screenshots.

import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { EngineSimulation } from '../engine/engine';
import type { GameUi } from '../ui/game-ui';
import {
  frames as framesOn,
  lookAt,
  saveScreenshot,
  settle,
  startBrowser,
  tileOnScreen,
  type BrowserSession,
  type GamePage,
} from './browser';

const SEED = 12345;

let browser: BrowserSession;
let game: GamePage;
/** The tester's timber grant, a runner script line of its own. */
let grant: { t: number; cmd: string; args: Record<string, unknown> } | null = null;

const frames = (n = 3) => framesOn(game.page, n);
const text = (selector: string) => game.page.locator(selector).first().textContent();
const lastCommand = () =>
  game.page.evaluate(() => {
    const log = (window.__kelmarn!.read('ui') as GameUi).commandLog;
    const last = log.at(-1);
    return last ? ([last.cmd, last.args] as [string, Record<string, unknown>]) : null;
  });

beforeAll(async () => {
  browser = await startBrowser();
  game = await browser.openGame(SEED);
  await game.page.click('.start-play');
  await game.page.waitForSelector('.start-screen', { state: 'detached', timeout: 10000 });
});

afterAll(async () => {
  await browser?.close();
});

describe('the Build tool', () => {
  let run: Array<{ x: number; y: number }> = [];

  it('drags a four-tile wall from the Build menu: "4 tiles long", one placeRun, four blueprints', async () => {
    // Open ground a few tiles from the stockpile where the engine says four walls fit in a row.
    run = await game.page.evaluate(() => {
      const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
      const [hx, hy] = sim.colony.zones()[0]!.tiles[0]!;
      for (let r = 5; r < 40; r++) {
        for (let y = hy - r; y <= hy + r; y++) {
          for (let x = hx - r; x <= hx + r; x++) {
            if (Math.max(Math.abs(x - hx), Math.abs(y - hy)) !== r) continue;
            const tiles = [0, 1, 2, 3].map((i) => ({ x: x + i, y }));
            const pairs = Int32Array.from(tiles.flatMap((t) => [t.x, t.y]));
            if (!sim.building.placementCheck('wall', pairs).mask.every((m) => m === 1)) continue;
            // No tree beside the run, so the pictures show it.
            if (tiles.some((t) => sim.world.contentAt(t.x, t.y - 1) !== null || sim.world.contentAt(t.x, t.y + 1) !== null)) continue;
            return tiles;
          }
        }
      }
      throw new Error('no open wall run near the stockpile');
    });
    await lookAt(game.page, run[1]!.x, run[1]!.y);
    await settle(game.page);

    await game.page.keyboard.press('b');
    await game.page.hover('.build-item[data-item="wall"]');
    expect(await text('.build-details-label')).toBe('🧱 Wall');
    expect(await text('.build-details-cost')).toBe('Cost: 1 timber / tile');
    await saveScreenshot(game.page, 'build-menu.png');
    await game.page.click('.build-item[data-item="wall"]');
    expect(await game.page.getAttribute('[data-launcher="build"]', 'data-placement')).toBe('wall');
    expect(await game.page.getAttribute('[data-launcher="build"]', 'aria-pressed')).toBe('true');

    const from = await tileOnScreen(game.page, run[0]!.x, run[0]!.y);
    const to = await tileOnScreen(game.page, run[3]!.x, run[3]!.y);
    expect([from.picked, to.picked]).toEqual([run[0], run[3]]);
    await game.page.mouse.move(from.px, from.py);
    await game.page.mouse.down();
    await game.page.mouse.move(to.px, to.py, { steps: 3 });
    await frames(2);
    expect(await text('.placement-tooltip-title')).toBe('4 tiles long');
    expect(await text('.placement-tooltip-cost')).toBe('🪚 4 timber');
    expect(await game.page.locator('.placement-tooltip-warning').isHidden()).toBe(true);
    const preview = await game.page.evaluate(() => (window.__kelmarn!.read('ui') as GameUi).placement.preview);
    expect(preview).toEqual({ tiles: run, mask: [1, 1, 1, 1] });
    await saveScreenshot(game.page, 'wall-preview.png');
    await game.page.mouse.up();

    expect(await lastCommand()).toEqual(['placeRun', { kind: 'wall', tiles: run.map((t) => `${t.x},${t.y}`).join(';') }]);
    const walls = await game.page.evaluate(() =>
      (window.__kelmarn!.read('simulation') as EngineSimulation).building.blueprints().map((b) => ({ kind: b.kind, x: b.x, y: b.y, group: b.group })));
    expect(walls.map(({ kind, x, y }) => ({ kind, x, y }))).toEqual(run.map((t) => ({ kind: 'wall', ...t })));
    expect(new Set(walls.map((w) => w.group)).size).toBe(1);
  });

  it('sets the Floor brush width with the wheel, and the camera does not zoom', async () => {
    await game.page.keyboard.press('b');
    await game.page.click('.build-item[data-item="floor"]');
    const at = await tileOnScreen(game.page, run[1]!.x, run[1]!.y + 3);
    await game.page.mouse.move(at.px, at.py);
    const distance = () => game.page.evaluate(() =>
      (window.__kelmarn!.read('cameraControl') as { getDistance(): number }).getDistance());
    const before = await distance();
    await game.page.mouse.wheel(0, -100);
    await game.page.mouse.wheel(0, -100);
    await frames(3);
    expect(await game.page.evaluate(() => (window.__kelmarn!.read('ui') as GameUi).placement.widths)).toEqual({ brush: 3, route: 4 });
    expect(await distance()).toBe(before);
    expect(await text('.placement-tooltip-title')).toMatch(/^Floor · 3 wide · \d+$/);
    // Route mode: the tooltip asks for the start, the wheel now sets the route width.
    await game.page.keyboard.press('r');
    await game.page.mouse.move(at.px + 3, at.py + 3);
    await game.page.mouse.wheel(0, 100);
    await frames(2);
    expect(await text('.placement-tooltip-title')).toBe('Road · 3 wide');
    expect(await text('.placement-tooltip-hint')).toBe('click: set start · scroll: width · R: leave route');
    await game.page.mouse.click(at.px, at.py);
    const start = await game.page.evaluate(() => (window.__kelmarn!.read('ui') as GameUi).build!.state!.routeStart);
    expect(start).toEqual(at.picked);
    // An end the planner reaches, a few tiles off.
    const goal = await game.page.evaluate((from) => {
      const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
      for (let dy = 5; dy < 12; dy++) {
        for (let dx = 4; dx < 12; dx++) {
          const to = { x: from!.x + dx, y: from!.y + dy };
          if (sim.building.planRoad(from!, to, 3).status === 'ok') return to;
        }
      }
      throw new Error('no road end near the start');
    }, start);
    const end = await tileOnScreen(game.page, goal.x, goal.y);
    await game.page.mouse.move(end.px, end.py);
    await frames(2);
    expect(await text('.placement-tooltip-title')).toMatch(/^Road · 3 wide · \d+ tiles$/);
    await saveScreenshot(game.page, 'road-preview.png');
    // Escape clears the start, then leaves the mode; nothing was paved.
    await game.page.keyboard.press('Escape');
    expect(await game.page.evaluate(() => (window.__kelmarn!.read('ui') as GameUi).placement.mode)).toBe('floor');
    await game.page.keyboard.press('Escape');
    expect(await game.page.evaluate(() => (window.__kelmarn!.read('ui') as GameUi).placement.mode)).toBeNull();
    expect((await lastCommand())![0]).toBe('placeRun');

    // A door's preview is its footprint in the current variant; R turns it across.
    await game.page.keyboard.press('b');
    await game.page.click('.build-item[data-item="door"]');
    await game.page.mouse.move(at.px + 2, at.py + 2);
    await frames(2);
    const cellsOf = () => game.page.evaluate(() => (window.__kelmarn!.read('ui') as GameUi).placement.preview!.tiles);
    const along = await cellsOf();
    expect(await text('.placement-tooltip-title')).toBe('Door');
    expect(new Set(along.map((t) => t.y)).size).toBe(1);
    await game.page.keyboard.press('r');
    await frames(2);
    const across = await cellsOf();
    expect(new Set(across.map((t) => t.x)).size).toBe(1);
    expect(across).toHaveLength(along.length);
    await saveScreenshot(game.page, 'door-preview.png');
    await game.page.keyboard.press('Escape');
  });

  it('sees the walls built, and a Destroy click marks one for demolition', async () => {
    const built = await game.page.evaluate((tiles) => {
      const hook = window.__kelmarn!;
      const sim = hook.read('simulation') as EngineSimulation;
      // Timber for the walls, as a tester's grant.
      const line = { t: sim.elapsed, cmd: 'grantMaterial', args: { material: 'timber', amount: 8 } };
      sim.runCommand(line.cmd, line.args);
      hook.registerReadout('timberGrant', () => line);
      const standing = () => tiles.filter((t) => sim.building.demolitionTarget(t.x, t.y)?.kind === 'wall').length;
      for (let i = 0; i < 60 && standing() < tiles.length; i++) hook.advance(300);
      return { standing: standing(), blueprints: sim.building.blueprints().length };
    }, run);
    expect(built).toEqual({ standing: 4, blueprints: 0 });
    grant = (await game.page.evaluate(() => window.__kelmarn!.read('timberGrant'))) as typeof grant;

    await game.page.keyboard.press('b');
    await game.page.click('.build-item[data-item="destroy"]');
    const at = await tileOnScreen(game.page, run[2]!.x, run[2]!.y);
    await game.page.mouse.move(at.px, at.py);
    await frames(2);
    const target = await game.page.evaluate(() => (window.__kelmarn!.read('ui') as GameUi).placement.preview);
    expect(target?.tiles).toContainEqual(run[2]);
    await game.page.mouse.click(at.px, at.py);
    expect(await lastCommand()).toEqual(['demolish', run[2]]);
    const marks = await game.page.evaluate(() =>
      Array.from((window.__kelmarn!.read('simulation') as EngineSimulation).building.demolitionMarks()));
    expect(marks).toEqual([run[2]!.x, run[2]!.y]);
    await frames(2);
    await saveScreenshot(game.page, 'demolition-mark.png');
    expect(game.errors).toEqual([]);
  });

  it("ends on the bytes the headless runner gives when it replays the page's commands and the grant", async () => {
    await game.page.keyboard.press('p');
    const played = await game.page.evaluate(() => {
      const ui = window.__kelmarn!.read('ui') as GameUi;
      const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
      return { log: ui.commandLog, elapsed: sim.elapsed, save: sim.serialize() };
    });
    expect(played.log.map((l) => l.cmd)).toEqual(['placeRun', 'demolish']);
    const script = [...played.log.filter((l) => l.t <= grant!.t), grant!, ...played.log.filter((l) => l.t > grant!.t)];
    const steps = Math.round((played.elapsed - 60) * 30);
    expect(Math.abs(played.elapsed - 60 - steps / 30)).toBeLessThan(1e-6);
    const dir = mkdtempSync(join(tmpdir(), 'kelmarn-build-replay-'));
    try {
      writeFileSync(join(dir, 'page.json'), JSON.stringify(script));
      const runner = fileURLToPath(new URL('../../build/native/kelmarn-sim', import.meta.url));
      execFileSync(runner, ['run', '--seed', String(SEED), '--days', String(steps / 9000), '--script', 'page.json', '--save', 'replayed.json'], { cwd: dir, stdio: 'pipe' });
      expect(readFileSync(join(dir, 'replayed.json'), 'utf8') === played.save).toBe(true);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });
});
