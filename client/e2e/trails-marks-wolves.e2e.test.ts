// Three pieces of the interface in the browser, on a fixed world: a trail trodden with the developer's
// treadWear brings up "🐾 Pave the worn route" under the Gravel tool, its tooltip counts the trail, and a
// click places it as one placeRun; the Destroy tool's "⛏️" over its target and "🚫" once marked; a wolf
// (the developer's spawn) raising the pill, one banner and the feed entry, and the home flag moved by a
// click. Set KELMARN_SCREENSHOTS to a folder to keep the screenshots.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { EngineSimulation } from '../engine/engine';
import type { GameUi } from '../ui/game-ui';
import { frames as framesOn, lookAt, saveScreenshot, settle, startBrowser, tileOnScreen, type BrowserSession, type GamePage } from './browser';

const SEED = 12345;

let browser: BrowserSession;
let game: GamePage;

const frames = (n = 3) => framesOn(game.page, n);
const text = (selector: string) => game.page.locator(selector).first().textContent();
const lastCommand = () =>
  game.page.evaluate(() => {
    const last = (window.__kelmarn!.read('ui') as GameUi).commandLog.at(-1);
    return last ? ([last.cmd, last.args] as [string, Record<string, unknown>]) : null;
  });
const badges = () =>
  game.page.evaluate(() => (window.__kelmarn!.read('effects') as { badges: { badges: number } }).badges.badges);

beforeAll(async () => {
  browser = await startBrowser();
  game = await browser.openGame(SEED);
  await game.page.click('.start-play');
  await game.page.waitForSelector('.start-screen', { state: 'detached', timeout: 10000 });
  // Stopped, so nothing the colonists do moves the counts under the checks.
  await game.page.keyboard.press('p');
});

afterAll(async () => {
  await browser?.close();
});

describe('trails, demolition markers and wolves', () => {
  let trail: Array<{ x: number; y: number }> = [];

  it('offers a trodden trail to the Gravel tool and paves it in one group', async () => {
    // A straight row of open ground near the stockpile where gravel fits on every tile.
    const line = await game.page.evaluate(() => {
      const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
      const [hx, hy] = sim.colony.zones()[0]!.tiles[0]!;
      for (let r = 4; r < 40; r++) {
        for (let y = hy - r; y <= hy + r; y++) {
          const x = hx - 6;
          const tiles = Array.from({ length: 12 }, (_, i) => ({ x: x + i, y }));
          const pairs = Int32Array.from(tiles.flatMap((t) => [t.x, t.y]));
          if (!sim.building.placementCheck('floor', pairs, { floorMaterial: 'gravel' }).mask.every((m) => m === 1)) continue;
          return { x1: x, y1: y, x2: x + 11, y2: y };
        }
      }
      throw new Error('no open row near the stockpile');
    });
    const trod = await game.page.evaluate((l) => {
      const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
      const result = sim.runCommand('treadWear', { ...l, times: 60 });
      return { result, worn: sim.world.wornOverlayTiles().map(({ x, y }) => ({ x, y })) };
    }, line);
    expect(trod.result.tiles).toBe(12);
    trail = trod.worn;
    expect(trail).toHaveLength(12);
    await lookAt(game.page, line.x1 + 6, line.y1);
    await settle(game.page);

    // Hidden until a paving tool is active.
    expect(await game.page.locator('.worn-route-button').isHidden()).toBe(true);
    await game.page.keyboard.press('b');
    await game.page.click('.build-item[data-item="gravel"]');
    await frames(2);
    expect(await text('.worn-route-button')).toBe('🐾 Pave the worn route');
    await game.page.hover('.worn-route-button');
    await frames(1);
    expect(await text('.placement-tooltip-title')).toBe('Worn route · 12 tiles');
    expect(await text('.placement-tooltip-cost')).toBe('🪨 12 stone');
    expect(await text('.placement-tooltip-hint')).toBe('click: pave the highlighted trail');
    await saveScreenshot(game.page, 'worn-route-preview.png');

    await game.page.click('.worn-route-button');
    expect(await lastCommand()).toEqual([
      'placeRun',
      { kind: 'floor', tiles: trail.map((t) => `${t.x},${t.y}`).join(';'), floorMaterial: 'gravel' },
    ]);
    const placed = await game.page.evaluate(() =>
      (window.__kelmarn!.read('simulation') as EngineSimulation).building.blueprints().map((b) => ({ x: b.x, y: b.y, group: b.group, floor: b.floorMaterial })));
    expect(placed.map(({ x, y }) => ({ x, y }))).toEqual(trail);
    expect(new Set(placed.map((b) => `${b.group}:${b.floor}`))).toEqual(new Set([`${placed[0]!.group}:gravel`]));
    // Every worn tile now holds a blueprint: nothing is left to offer.
    await frames(2);
    expect(await game.page.locator('.worn-route-button').isHidden()).toBe(true);
    await game.page.keyboard.press('Escape');
  });

  it('shows "⛏️" over the Destroy target and "🚫" once it is marked', async () => {
    // A farm plot beside the trail to take down.
    const plot = await game.page.evaluate((row) => {
      const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
      for (let r = 2; r < 30; r++) {
        for (let y = row.y - r; y <= row.y + r; y++) {
          for (let x = row.x - r; x <= row.x + r; x++) {
            if (Math.max(Math.abs(x - row.x), Math.abs(y - row.y)) !== r) continue;
            const preview = sim.farming.preview(x, y);
            if (!preview.ok || preview.anchor.x !== x || preview.anchor.y !== y) continue;
            sim.runCommand('placeFarm', { x, y });
            return { x, y };
          }
        }
      }
      throw new Error('no room for a plot');
    }, trail[6]!);
    await lookAt(game.page, plot.x + 1, plot.y + 1);
    await settle(game.page);
    await frames(2);
    expect(await badges()).toBe(0);
    await game.page.keyboard.press('b');
    await game.page.click('.build-item[data-item="destroy"]');
    const at = await tileOnScreen(game.page, plot.x + 1, plot.y + 1);
    await game.page.mouse.move(at.px, at.py);
    await frames(2);
    expect(await badges()).toBe(1);
    await game.page.mouse.click(at.px, at.py);
    await frames(2);
    const marks = await game.page.evaluate(() =>
      (window.__kelmarn!.read('simulation') as EngineSimulation).building.demolitionMarks().length / 2);
    expect(marks).toBeGreaterThan(0);
    // The hovered target is marked now: its "⛏️" became a "🚫", one per marked tile.
    expect(await badges()).toBe(marks);
    await saveScreenshot(game.page, 'demolition-markers.png');
    await game.page.keyboard.press('Escape');
    await game.page.mouse.move(5, 5);
    await frames(2);
    expect(await badges()).toBe(marks);
  });

  it('raises the wolf pill, one banner and the feed entry; the flag moves with one click', async () => {
    const threat = await game.page.evaluate(() => {
      const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
      sim.runCommand('spawnWolf', {});
      return sim.threats.threat();
    });
    expect(threat).not.toBeNull();
    // The banner stays up 4.5 s of wall-clock time, which a few slow frames of software drawing can use up:
    // read the pill and the banner together, as soon as the banner is up.
    await game.page.waitForFunction(() => document.querySelector('.wolf-alert-banner--shown') !== null, undefined, { timeout: 20000 });
    const alert = await game.page.evaluate(() => ({
      label: document.querySelector('.wolf-alert-label')?.textContent ?? null,
      banner: document.querySelector('.wolf-alert-banner')?.textContent ?? null,
      shown: document.querySelectorAll('.wolf-alert-banner--shown').length,
    }));
    const edge = threat!.edge.charAt(0).toUpperCase() + threat!.edge.slice(1);
    expect(alert).toEqual({ label: `Wolf · ${edge}`, banner: `⚠️ ${threat!.message}`, shown: 1 });
    const feed = await game.page.evaluate(() => (window.__kelmarn!.read('ui') as GameUi).feed.state.log.map((e) => e.text));
    expect(feed).toContain('A wolf appeared.');
    await saveScreenshot(game.page, 'wolf-alert.png');

    // Move home: a click on a walkable tile sends setHome and ends the mode.
    const spot = trail[3]!;
    await lookAt(game.page, spot.x, spot.y);
    await settle(game.page);
    const moving = () => game.page.evaluate(() => (window.__kelmarn!.read('ui') as GameUi).moveHome.active);
    // Escape leaves the mode like any placement.
    await game.page.evaluate(() => (window.__kelmarn!.read('ui') as GameUi).beginMoveHome());
    expect(await moving()).toBe(true);
    await game.page.keyboard.press('Escape');
    expect(await moving()).toBe(false);
    await game.page.evaluate(() => (window.__kelmarn!.read('ui') as GameUi).beginMoveHome());
    const at = await tileOnScreen(game.page, spot.x, spot.y);
    await game.page.mouse.move(at.px, at.py);
    await frames(1);
    expect(await game.page.evaluate(() => (window.__kelmarn!.read('ui') as GameUi).moveHome.ghost)).toEqual({ tile: at.picked, ok: true });
    await game.page.mouse.click(at.px, at.py);
    expect(await lastCommand()).toEqual(['setHome', at.picked]);
    const flag = await game.page.evaluate(() => (window.__kelmarn!.read('simulation') as EngineSimulation).threats.homeFlag());
    expect({ x: Math.floor(flag.x), y: Math.floor(flag.y) }).toEqual(at.picked);
    expect(await moving()).toBe(false);
    expect(game.errors).toEqual([]);
  });
});
