// The HUD, the event feed and the stockpile tools in the browser, with a fixed world: Play, the resource
// counter rising with stored wood, the clock box's speed and pause buttons against the "=" key, a crate
// painted with the Stockpile tool at a tile aimed through the terrain's projection, removed again with
// Destroy, the refusal on a zone too full to lose its crate, the season message, and a chip with a tile
// moving the camera. Set KELMARN_SCREENSHOTS to a folder to keep the screenshots.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { EngineSimulation } from '../engine/engine';
import type { GameUi } from '../ui/game-ui';
import {
  frames as framesOn,
  saveScreenshot,
  settle as settleOn,
  startBrowser,
  tileOnScreen as tileOnScreenOf,
  type BrowserSession,
  type GamePage,
} from './browser';

const SEED = 12345;
const WIDTH = 1280;
const HEIGHT = 800;

let browser: BrowserSession;
let game: GamePage;

const screenshot = (name: string) => saveScreenshot(game.page, name);

const text = (selector: string) => game.page.locator(selector).first().textContent();
const speed = () => game.page.evaluate(() => window.__kelmarn!.state().speed);
/** Lets the page draw a few real frames (the HUD updates per frame). */
const frames = (n = 3) => framesOn(game.page, n);
const settle = () => settleOn(game.page);
const tileOnScreen = (x: number, y: number) => tileOnScreenOf(game.page, x, y);

beforeAll(async () => {
  browser = await startBrowser();
  game = await browser.openGame(SEED, { width: WIDTH, height: HEIGHT });
  // Close over the starting stockpile: a small view keeps software WebGL's frames short.
  await game.page.evaluate(() => {
    const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
    const [x, y] = sim.colony.zones()[0]!.tiles[0]!;
    const camera = window.__kelmarn!.read('cameraControl') as { snapTo(x: number, y: number, z: number, zoom: number): void };
    const terrain = window.__kelmarn!.read('terrain') as { renderer: { columnTopY(x: number, z: number): number } };
    camera.snapTo((x + 0.5 - 544) * 0.25, terrain.renderer.columnTopY(x, y), (y + 0.5 - 544) * 0.25, 1);
  });
  await settle();
});

afterAll(async () => {
  await browser?.close();
});

describe('the HUD, the feed and the stockpile tools', () => {
  let home: [number, number];
  let crate: [number, number];

  it('shows the HUD after Play and counts stored wood, floored', async () => {
    await game.page.click('.start-play');
    await game.page.waitForSelector('.start-screen', { state: 'detached', timeout: 10000 });
    await frames();
    expect(await text('.hud-season')).toBe('Spring, Day 1/30');
    expect(await text('.hud-year')).toBe('Year 1, Day 1');
    expect([await text('.hud-speed'), await text('.hud-pause')]).toEqual(['1×', '⏸ Pause']);
    expect(await game.page.locator('.speed-badge').count()).toBe(0);
    const before = Number(await text('.hud-resource[data-good="wood"] .hud-resource-value'));
    await game.page.evaluate(() => {
      const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
      sim.runCommand('grantMaterial', { material: 'wood', amount: 12 });
    });
    await frames();
    expect(Number(await text('.hud-resource[data-good="wood"] .hud-resource-value'))).toBe(before + 12);
    expect(await game.page.locator('.hud-resource').evaluateAll((rows) => rows.map((r) => r.textContent))).toHaveLength(9);
  });

  it('cycles the speed button 1 → 2 → 4 → 1, while "=" at 4× does nothing, and words the pause button', async () => {
    await game.page.click('.hud-speed');
    await frames(2);
    expect([await speed(), await text('.hud-speed')]).toEqual([2, '2×']);
    await game.page.click('.hud-speed');
    await game.page.keyboard.press('=');
    await frames(2);
    expect([await speed(), await text('.hud-speed')]).toEqual([4, '4×']);
    await game.page.click('.hud-speed');
    await frames(2);
    expect([await speed(), await text('.hud-speed')]).toEqual([1, '1×']);
    await game.page.click('.hud-pause');
    await frames(2);
    expect(await text('.hud-pause')).toBe('▶ Resume');
    expect(await game.page.locator('.hud-pause').getAttribute('aria-pressed')).toBe('true');
    await game.page.click('.hud-pause');
    await frames(2);
    expect(await text('.hud-pause')).toBe('⏸ Pause');
  });

  it('leaves the Build menu alone while a name is typed into a text field', async () => {
    await game.page.evaluate(() => {
      const field = document.createElement('input');
      field.id = 'e2e-name';
      document.body.append(field);
      field.focus();
    });
    await game.page.keyboard.type('Bob bb');
    expect(await game.page.locator('.build-menu').isHidden()).toBe(true);
    await game.page.evaluate(() => document.getElementById('e2e-name')!.remove());
  });

  it('paints a crate with the Stockpile tool where the pointer aims, and removes it with Destroy', async () => {
    // The camera close over a free crate near the starting stockpile.
    const found = await game.page.evaluate(() => {
      const hook = window.__kelmarn!;
      const sim = hook.read('simulation') as EngineSimulation;
      const { colony } = sim;
      const [hx, hy] = colony.zones()[0]!.tiles[0]!;
      // A free 2 × 2 crate five steps out, whose anchor stays where it is (it touches no zone).
      for (let r = 5; r < 9; r++) {
        for (let y = hy - r; y <= hy + r; y++) {
          for (let x = hx - r; x <= hx + r; x++) {
            if (Math.max(Math.abs(x - hx), Math.abs(y - hy)) !== r) continue;
            const tiles = [{ x, y }, { x: x + 1, y }, { x, y: y + 1 }, { x: x + 1, y: y + 1 }];
            const anchor = colony.snapStockpileAnchor(x, y);
            if (anchor?.x === x && anchor.y === y && colony.stockpilePaintMask(tiles).every((m) => m === 1)) {
              return { home: [hx, hy] as [number, number], crate: [x, y] as [number, number] };
            }
          }
        }
      }
      return null;
    });
    expect(found).not.toBeNull();
    home = found!.home;
    crate = found!.crate;
    await game.page.evaluate(([x, y]) => {
      const camera = window.__kelmarn!.read('cameraControl') as { snapTo(x: number, y: number, z: number, zoom: number): void };
      const terrain = window.__kelmarn!.read('terrain') as { renderer: { columnTopY(x: number, z: number): number } };
      camera.snapTo((x! + 0.5 - 544) * 0.25, terrain.renderer.columnTopY(x!, y!), (y! + 0.5 - 544) * 0.25, 1);
    }, crate);
    await settle();
    const tilesBefore = await game.page.evaluate(() =>
      (window.__kelmarn!.read('simulation') as EngineSimulation).colony.zones().reduce((n, z) => n + z.tiles.length, 0));

    await game.page.keyboard.press('b');
    expect(await game.page.locator('.build-menu').isVisible()).toBe(true);
    expect([await text('.build-menu-title'), await text('.build-menu-hint')]).toEqual(['Build', 'B / Esc']);
    expect(await text('.build-details-label')).toBe('Hover an item to see its details.');
    await game.page.locator('.build-menu-tab', { hasText: '🌾 Zones' }).click();
    await game.page.locator('.build-item[data-item="stockpile"]').focus();
    expect([await text('.build-details-label'), await text('.build-details-cost')]).toEqual(['📦 Stockpile', 'Cost: 16 timber']);
    // The Furniture tab's Rack enters its own placement; B opens the menu again on the tab chosen last.
    await game.page.locator('.build-menu-tab', { hasText: '🛏️ Furniture' }).click();
    await game.page.locator('.build-item[data-item="rack"]').click();
    expect(await game.page.locator('.build-menu').isHidden()).toBe(true);
    expect(await game.page.getAttribute('[data-launcher="build"]', 'data-placement')).toBe('rack');
    await game.page.keyboard.press('b');
    expect(await game.page.getAttribute('[data-launcher="build"]', 'data-placement')).toBe('');
    expect(await game.page.locator('.build-menu-tab[aria-selected="true"]').textContent()).toBe('🛏️ Furniture');
    await game.page.locator('.build-menu-tab', { hasText: '🌾 Zones' }).click();
    await game.page.locator('.build-item[data-item="stockpile"]').click();
    expect(await game.page.locator('.build-menu').isHidden()).toBe(true);
    expect(await game.page.locator('.tool-launcher').first().getAttribute('aria-pressed')).toBe('true');

    const target = await tileOnScreen(crate[0], crate[1]);
    expect(target.picked).toEqual({ x: crate[0], y: crate[1] });
    await game.page.mouse.move(target.px, target.py);
    await frames(2);
    const preview = await game.page.evaluate(() => (window.__kelmarn!.read('ui') as GameUi).placement.preview);
    expect(preview).toEqual({
      tiles: [
        { x: crate[0], y: crate[1] }, { x: crate[0] + 1, y: crate[1] },
        { x: crate[0], y: crate[1] + 1 }, { x: crate[0] + 1, y: crate[1] + 1 },
      ],
      mask: [1, 1, 1, 1],
    });
    // The crate a click would make stands over the four tiles as a ghost.
    expect(await game.page.evaluate(() => window.__kelmarn!.read('stockpilePreview'))).toMatchObject({ visible: true, valid: true });
    await screenshot('hud-stockpile-preview.png');
    await game.page.mouse.down();
    await game.page.mouse.up();
    await frames(2);
    const afterPaint = await game.page.evaluate(() =>
      (window.__kelmarn!.read('simulation') as EngineSimulation).colony.zones().reduce((n, z) => n + z.tiles.length, 0));
    expect(afterPaint).toBe(tilesBefore + 4);
    // The preview follows at once and never offers a painted tile again.
    const next = await game.page.evaluate(() => (window.__kelmarn!.read('ui') as GameUi).placement.preview!);
    const offered = next.tiles.filter((_, i) => next.mask[i] === 1);
    expect(offered.filter((t) => t.x - crate[0] >= 0 && t.x - crate[0] <= 1 && t.y - crate[1] >= 0 && t.y - crate[1] <= 1)).toEqual([]);
    await screenshot('hud-stockpile-painted.png');

    // Destroy: the crate's whole section highlights, and a click removes it.
    await game.page.keyboard.press('b');
    await game.page.locator('.build-item[data-item="destroy"]').click();
    await game.page.mouse.move(target.px + 3, target.py + 1);
    await game.page.mouse.move(target.px, target.py);
    await frames(2);
    expect(await game.page.evaluate(() => (window.__kelmarn!.read('ui') as GameUi).placement.preview?.tiles.length)).toBe(4);
    await game.page.mouse.down();
    await game.page.mouse.up();
    await frames(2);
    const afterRemove = await game.page.evaluate(() =>
      (window.__kelmarn!.read('simulation') as EngineSimulation).colony.zones().reduce((n, z) => n + z.tiles.length, 0));
    expect(afterRemove).toBe(tilesBefore);

    // Both gestures were logged as runner script lines.
    const log = await game.page.evaluate(() => (window.__kelmarn!.read('ui') as GameUi).commandLog.map((l) => [l.cmd, l.args]));
    expect(log).toEqual([
      ['paintStockpile', { x: crate[0], y: crate[1] }],
      ['removeStockpileSection', { x: crate[0], y: crate[1] }],
    ]);
    // Escape leaves the mode; the camera pans again.
    await game.page.keyboard.press('Escape');
    expect(await game.page.evaluate(() => (window.__kelmarn!.read('ui') as GameUi).placement.mode)).toBeNull();
    expect(game.errors).toEqual([]);
  });

  it('refuses to destroy the crate of a zone too full to lose it: "Trash items first"', async () => {
    await game.page.evaluate(() => {
      const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
      // Filled to the brim: no crate of the zone can go without its goods.
      sim.runCommand('grantMaterial', { material: 'stone', amount: 5000 });
    });
    const [hx, hy] = home;
    await game.page.evaluate(([x, y]) => {
      const camera = window.__kelmarn!.read('cameraControl') as { snapTo(x: number, y: number, z: number, zoom: number): void };
      const terrain = window.__kelmarn!.read('terrain') as { renderer: { columnTopY(x: number, z: number): number } };
      camera.snapTo((x! + 0.5 - 544) * 0.25, terrain.renderer.columnTopY(x!, y!), (y! + 0.5 - 544) * 0.25, 1);
    }, [hx, hy]);
    await settle();
    const before = await game.page.evaluate(() =>
      (window.__kelmarn!.read('simulation') as EngineSimulation).colony.zones().reduce((n, z) => n + z.tiles.length, 0));
    await game.page.keyboard.press('b');
    await game.page.locator('.build-item[data-item="destroy"]').click();
    const target = await tileOnScreen(hx, hy);
    await game.page.mouse.move(target.px, target.py);
    await game.page.mouse.down();
    await game.page.mouse.up();
    // Shown at once, for 1.6 s of wall time.
    expect(await text('.toolbar-message')).toBe('Trash items first');
    expect(await game.page.locator('.toolbar-message').getAttribute('class')).toContain('toolbar-message--shown');
    const after = await game.page.evaluate(() =>
      (window.__kelmarn!.read('simulation') as EngineSimulation).colony.zones().reduce((n, z) => n + z.tiles.length, 0));
    expect(after).toBe(before);
    await screenshot('hud-trash-first.png');
    await game.page.waitForTimeout(1800);
    expect(await game.page.locator('.toolbar-message').getAttribute('class')).not.toContain('toolbar-message--shown');
    await game.page.keyboard.press('Escape');
  });

  it('announces a new season once, and a chip with a tile moves the camera there', async () => {
    await game.page.evaluate(() => {
      const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
      sim.runCommand('season', { season: 'summer' });
    });
    await frames(3);
    const chips = await game.page.locator('.feed-chip').evaluateAll((els) => els.map((e) => e.textContent));
    expect(chips).toEqual(['☀️Summer has arrived.']);
    expect(await game.page.locator('.feed-chip').first().evaluate((e) => e.tagName)).toBe('DIV');
    expect(await game.page.locator('.feed-log-button').isVisible()).toBe(true);

    // A message with a tile, as the health records will bring: a button that focuses the camera.
    const [tx, ty] = [home[0] + 30, home[1] - 25];
    await game.page.evaluate(([x, y]) => {
      (window.__kelmarn!.read('ui') as GameUi).feed.push({ icon: '🥩', text: 'Ada is starving.', tone: 'warn', tile: { x: x!, y: y! } });
    }, [tx, ty]);
    await frames(2);
    const cameraBefore = await game.page.evaluate(() => (window.__kelmarn!.read('camera') as { target: { x: number; z: number } }).target);
    await game.page.locator('button.feed-chip', { hasText: 'Ada is starving.' }).click();
    await game.page.waitForFunction(([x, y]) => {
      const t = (window.__kelmarn!.read('camera') as { target: { x: number; z: number } }).target;
      return Math.abs(t.x - (x! + 0.5 - 544) * 0.25) < 0.05 && Math.abs(t.z - (y! + 0.5 - 544) * 0.25) < 0.05;
    }, [tx, ty], { timeout: 120000 });
    const cameraAfter = await game.page.evaluate(() => (window.__kelmarn!.read('camera') as { target: { x: number; z: number } }).target);
    expect(Math.hypot(cameraAfter.x - cameraBefore.x, cameraAfter.z - cameraBefore.z)).toBeGreaterThan(5);

    // The log lists newest first, with the day under each row.
    await game.page.click('.feed-log-button');
    const rows = await game.page.locator('.feed-row').evaluateAll((els) => els.map((e) => e.textContent));
    expect(rows[0]).toBe('🥩Ada is starving.Day 31');
    expect(rows[1]).toBe('☀️Summer has arrived.Day 31');
    await screenshot('hud-feed-log.png');
    await game.page.click('.feed-log-close');
    expect(game.errors).toEqual([]);
  });
});
