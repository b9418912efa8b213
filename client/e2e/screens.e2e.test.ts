// The screens around play in the browser, on a fresh profile: Play brings the welcome tip, which holds
// game time and swallows keys until "Got it" (written to the tutorial storage); the console runs
// commands (a wall the renderer draws, the fog of war, the wireframe, a logged dig, and the view controls
// read back from the renderer, the terrain and the camera); "\" hides the interface; a death of the whole colony brings the game over screen, and Restart
// starts a new running game. Set KELMARN_SCREENSHOTS to a folder to keep the screenshots.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { EngineSimulation } from '../engine/engine';
import type { SceneRenderer } from '../render/scene-renderer';
import type { GameUi } from '../ui/game-ui';
import { frames as framesOn, saveScreenshot, startBrowser, type BrowserSession, type GamePage } from './browser';

let browser: BrowserSession;
let game: GamePage;
const frames = (n = 3) => framesOn(game.page, n);
const screenshot = (name: string) => saveScreenshot(game.page, name);
const elapsed = () => game.page.evaluate(() => window.__kelmarn!.clock()!.elapsed);

beforeAll(async () => {
  browser = await startBrowser();
  // A small view keeps software WebGL's frames short.
  game = await browser.openGame(12345, { width: 960, height: 600, tutorial: 'fresh' });
  await game.page.evaluate(() => {
    const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
    const [x, y] = sim.colony.zones()[0]!.tiles[0]!;
    const camera = window.__kelmarn!.read('cameraControl') as { snapTo(x: number, y: number, z: number, zoom: number): void };
    const terrain = window.__kelmarn!.read('terrain') as { renderer: { columnTopY(x: number, z: number): number } };
    camera.snapTo((x + 0.5 - 544) * 0.25, terrain.renderer.columnTopY(x, y), (y + 0.5 - 544) * 0.25, 1);
  });
});

afterAll(async () => {
  await browser?.close();
});

describe('the tutorial, the console and game over', () => {
  it('opens What\'s New and the controls help from the start screen, each closing with Escape', async () => {
    expect(await game.page.locator('.start-play').textContent()).toBe('▶ PLAY NOW');
    expect(await game.page.locator('.start-tips-counter').textContent()).toMatch(/^\d\d\/56$/);
    await screenshot('start-screen.png');
    await game.page.locator('.start-music-volume').fill('30');
    await game.page.click('.start-music-toggle');
    expect(await game.page.evaluate(() => [localStorage.getItem('kelmarn.musicVolume'), localStorage.getItem('kelmarn.musicMuted')])).toEqual(['0.3', '1']);
    expect(await game.page.locator('.start-music-toggle').getAttribute('title')).toBe('Turn music on');
    await game.page.click('.start-music-toggle');
    await game.page.click('.start-link:has-text("SEE WHAT\'S NEW")');
    expect(await game.page.locator('.whats-new').isVisible()).toBe(true);
    expect(await game.page.locator('.whats-new-list h3').first().textContent()).toBe('v0.3.7 · August 20, 2026');
    await screenshot('whats-new.png');
    await game.page.keyboard.press('Escape');
    expect(await game.page.locator('.whats-new').isHidden()).toBe(true);
    await game.page.keyboard.press('F1');
    expect(await game.page.locator('.controls-help').isVisible()).toBe(true);
    await game.page.hover('.controls-help-key:has(.controls-help-key-label:text-is("R"))');
    expect(await game.page.locator('.controls-help-tooltip-heading').textContent()).toBe('R — VIEW');
    await screenshot('controls-help.png');
    await game.page.keyboard.press('Escape');
    expect(await game.page.locator('.controls-help').isHidden()).toBe(true);
  });

  it('shows the welcome tip after Play, holds time and keys until Got it, and stores it as seen', async () => {
    expect(await game.page.locator('.tutorial-modal').isHidden()).toBe(true);
    await game.page.click('.start-play');
    await game.page.waitForSelector('.tutorial-modal:not([hidden])', { timeout: 10000 });
    expect(await game.page.locator('.tutorial-tip-title').textContent()).toBe('Welcome to Kelmarn');
    expect(await game.page.evaluate(() => document.activeElement?.className)).toBe('tutorial-got-it');
    await frames(3);
    const held = await elapsed();
    // Keys go nowhere while the tip waits: "=" would speed the game up.
    await game.page.keyboard.press('=');
    await game.page.keyboard.press('F3');
    await frames(3);
    expect(await elapsed()).toBe(held);
    expect(await game.page.evaluate(() => window.__kelmarn!.state().speed)).toBe(1);
    expect(await game.page.locator('.perf-overlay').isHidden()).toBe(true);
    await screenshot('tutorial-welcome.png');
    await game.page.keyboard.press('Enter');
    await frames(3);
    expect(await game.page.locator('.tutorial-modal').isHidden()).toBe(true);
    expect(await elapsed()).toBeGreaterThan(held);
    const stored = await game.page.evaluate(() => window.__kelmarn!.tutorialStorage().getItem('kelmarn.tutorial'));
    expect(JSON.parse(stored!).seenTips).toEqual(['welcome']);
    expect(await game.page.locator('.tutorial-history-title').allTextContents()).toEqual(['Welcome to Kelmarn']);
    await screenshot('tutorial-panel.png');
  });

  it('runs console lines typed after the backquote, without the game hearing the keys', async () => {
    await game.page.keyboard.press('`');
    expect(await game.page.locator('.dev-console').isVisible()).toBe(true);
    await game.page.keyboard.type('wood 7');
    await game.page.keyboard.press('Enter');
    await game.page.keyboard.type('bogus');
    await game.page.keyboard.press('Enter');
    const lines = await game.page.locator('.dev-console-line').allTextContents();
    expect(lines.slice(-4)).toEqual(['> wood 7', 'granted 7 wood', '> bogus', 'unknown command "bogus" — type \'help\'']);
    // "b" typed above did not open the Build menu.
    expect(await game.page.locator('.build-menu').isHidden()).toBe(true);
    await screenshot('console.png');
    await game.page.keyboard.type('tip first-wolf');
    await game.page.keyboard.press('Enter');
    // The tip takes the keyboard from the console until it is read; then the focus goes back.
    await game.page.waitForSelector('.tutorial-modal:not([hidden])');
    expect(await game.page.locator('.tutorial-tip-title').textContent()).toBe('A wolf is prowling');
    await game.page.keyboard.press('Escape');
    expect(await game.page.locator('.dev-console').isVisible()).toBe(true);
    await game.page.keyboard.press(' ');
    expect(await game.page.locator('.tutorial-modal').isHidden()).toBe(true);
    expect(await game.page.evaluate(() => document.activeElement?.className)).toBe('dev-console-input');
    await game.page.keyboard.press('Escape');
    expect(await game.page.locator('.dev-console').isHidden()).toBe(true);
  });

  it('builds a wall the renderer draws, and switches the fog of war and the wireframe from the console', async () => {
    const run = (line: string) =>
      game.page.evaluate((text) => {
        const devConsole = window.__kelmarn!.read('console') as { submit(line: string): void };
        devConsole.submit(text);
        return [...document.querySelectorAll('.dev-console-line')].slice(-1)[0]?.textContent ?? '';
      }, line);
    // Four tiles in a row near home that each take a wall.
    const start = await game.page.evaluate(() => {
      const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
      const [hx, hy] = sim.colony.zones()[0]!.tiles[0]!;
      for (let r = 3; r < 20; r++) {
        for (let dy = -r; dy <= r; dy++) {
          for (let dx = -r; dx <= r; dx++) {
            const tiles = [0, 1, 2, 3].flatMap((i) => [hx + dx + i, hy + dy]);
            if (sim.building.placementCheck('wall', Int32Array.from(tiles)).mask.every((m) => m === 1)) return { x: hx + dx, y: hy + dy };
          }
        }
      }
      return null;
    });
    expect(start).not.toBeNull();
    const built = () => game.page.evaluate(() => (window.__kelmarn!.read('buildings') as { builtGroups: number }).builtGroups);
    const before = await built();
    await game.page.keyboard.press('`');
    expect(await run(`wall ${start!.x} ${start!.y} ${start!.x + 3} ${start!.y}`)).toBe(
      `placed 4 wall(s) (${start!.x},${start!.y})→(${start!.x + 3},${start!.y})`,
    );
    // Look at the new wall from a little way off.
    await game.page.evaluate(({ x, y }) => {
      const camera = window.__kelmarn!.read('cameraControl') as { snapTo(x: number, y: number, z: number, zoom: number): void };
      const terrain = window.__kelmarn!.read('terrain') as { renderer: { columnTopY(x: number, z: number): number } };
      camera.snapTo((x + 0.5 - 544) * 0.25, terrain.renderer.columnTopY(x, y), (y + 0.5 - 544) * 0.25, 0.85);
    }, { x: start!.x + 2, y: start!.y });
    await frames(3);
    expect(await built()).toBeGreaterThan(before);
    expect(await run('fow on')).toBe(
      'fog of war ON — horizon haze up, player zoom cap; a wolf is drawn only while a colonist sees it (threat banner still warns).',
    );
    expect(await game.page.evaluate(() => window.wolfFogOfWar)).toBe(true);
    expect(await run('wall 12abc 3')).toBe('wall: expected "x y [x2 y2]"');
    await screenshot('console-commands.png');
    expect(await run('wireframe overlay')).toBe('wireframe overlay');
    await game.page.keyboard.press('Escape');
    await frames(3);
    await screenshot('wireframe-overlay.png');
    expect(await run('wireframe off')).toBe('wireframe off');
    // Dig mode: a click on the view lowers the column under it one step, and Escape ends the mode.
    const heightSum = () =>
      game.page.evaluate(() => (window.__kelmarn!.read('simulation') as EngineSimulation).world.views().heights.reduce((sum, h) => sum + h, 0));
    expect(await run('dig')).toBe('dig mode on');
    const dug = await heightSum();
    await game.page.mouse.click(480, 380);
    await frames(2);
    expect(await heightSum()).toBe(dug - 1);
    // The dig is one engine command in the game's log, so a play-through with digs replays headless.
    const lastLogged = await game.page.evaluate(() => (window.__kelmarn!.read('ui') as GameUi).commandLog.at(-1));
    expect(lastLogged?.cmd).toBe('setColumnHeight');
    expect(Object.keys(lastLogged!.args)).toEqual(['x', 'y', 'height']);
    await game.page.keyboard.press('Escape');
    expect(await run('dig')).toBe('dig mode on');
    expect(await run('dig')).toBe('dig mode off');
    expect(await run('fow off')).toMatch(/^fog of war off — x-ray/);
    expect(await game.page.evaluate(() => window.wolfFogOfWar)).toBe(false);
  });

  it('runs the view commands on the real renderer, terrain and camera', async () => {
    const run = (line: string) =>
      game.page.evaluate((text) => {
        const devConsole = window.__kelmarn!.read('console') as { submit(line: string): void };
        const before = document.querySelectorAll('.dev-console-line').length;
        devConsole.submit(text);
        // The lines after the echo.
        return [...document.querySelectorAll('.dev-console-line')].slice(before + 1).map((line) => line.textContent ?? '');
      }, line);
    const view = () =>
      game.page.evaluate(() => {
        const terrain = window.__kelmarn!.read('terrain') as { lod: { nearRadius: number; defaultRadius: number } };
        const scene = (window.__kelmarn!.read('render') as { scene: SceneRenderer }).scene;
        const camera = window.__kelmarn!.read('cameraControl') as { getCinePan(): number };
        return {
          nearRadius: terrain.lod.nearRadius,
          defaultRadius: terrain.lod.defaultRadius,
          shadows: scene.shadowInfo(),
          pixelRatio: scene.renderer.getPixelRatio(),
          cine: camera.getCinePan(),
        };
      });
    await frames(2);
    const [census] = await run('tris');
    const counts = /^triangles: ([\d.]+K?M?) streamed in (\d+) chunk\(s\) · ([\d.]+K?M?) drawn in (\d+) call\(s\)$/.exec(census ?? '');
    expect(counts, census).not.toBeNull();
    expect(counts!.slice(1).every((n) => parseFloat(n) > 0)).toBe(true);

    const start = await view();
    expect((await run('lod off'))[0]).toMatch(/^lod off \(full detail everywhere\)/);
    expect((await view()).nearRadius).toBe(Number.POSITIVE_INFINITY);
    expect((await run('lod on'))[0]).toMatch(/^lod near radius \d+/);
    expect((await view()).nearRadius).toBe(start.defaultRadius);

    expect(await run('shadows off')).toEqual([`shadows off · filter ${start.shadows.filter} · map ${start.shadows.mapSize}`]);
    expect((await view()).shadows.enabled).toBe(false);
    await frames(1);
    expect(await run('shadows on pcf 1024')).toEqual(['shadows on · filter pcf · map 1024']);
    expect((await view()).shadows).toEqual({ enabled: true, filter: 'pcf', mapSize: 1024 });

    expect((await run('dpr 1'))[0]).toMatch(/^pixel ratio 1 \(device /);
    expect((await view()).pixelRatio).toBe(1);

    expect(await run('cine 0.3')).toEqual(['cinematic camera on — speed 0.3']);
    expect((await view()).cine).toBe(0.3);
    expect(await run('cine off')).toEqual(['cinematic camera off']);
    expect((await view()).cine).toBe(0);

    // Back as the other tests found it.
    await run(`shadows ${start.shadows.enabled ? 'on' : 'off'} ${start.shadows.filter} ${start.shadows.mapSize}`);
    await run('dpr reset');
    expect((await view()).pixelRatio).toBe(start.pixelRatio);
    await frames(1);
  });

  it('shows two tips armed from the console in turn', async () => {
    await game.page.evaluate(() => {
      const console = window.__kelmarn!.read('console') as { submit(line: string): void };
      console.submit('tip first-hunger');
      console.submit('tip first-nightfall');
    });
    await game.page.waitForSelector('.tutorial-modal:not([hidden])');
    expect(await game.page.locator('.tutorial-tip-title').textContent()).toBe('Someone is getting hungry');
    await game.page.click('.tutorial-got-it');
    expect(await game.page.locator('.tutorial-tip-title').textContent()).toBe('Night falls');
    await game.page.click('.tutorial-got-it');
    expect(await game.page.locator('.tutorial-modal').isHidden()).toBe(true);
  });

  it('hides the interface with "\\" and brings it back', async () => {
    await game.page.keyboard.press('\\');
    expect(await game.page.locator('.hud-clock').isHidden()).toBe(true);
    await screenshot('hud-hidden.png');
    // A tip raised meanwhile still shows: it holds the keyboard, so it must not wait unseen.
    await game.page.evaluate(() => (window.__kelmarn!.read('console') as { submit(line: string): void }).submit('tip storage-full'));
    await game.page.waitForSelector('.tutorial-modal:not([hidden])');
    expect(await game.page.locator('.tutorial-modal').isVisible()).toBe(true);
    await game.page.keyboard.press('Enter');
    expect(await game.page.locator('.tutorial-modal').isHidden()).toBe(true);
    await game.page.keyboard.press('\\');
    expect(await game.page.locator('.hud-clock').isVisible()).toBe(true);
    await game.page.keyboard.press('p');
    expect(await game.page.locator('.pause-tips-counter').textContent()).toMatch(/^\d\d\/56$/);
    await screenshot('paused.png');
    await game.page.keyboard.press('p');
  });

  it('copies a screenshot with F2 when the clipboard may be written, and says so when it may not', async () => {
    const context = game.page.context();
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: browser.url });
    await game.page.keyboard.press('F2');
    await game.page.waitForSelector('.kelmarn-toast:not([hidden])');
    expect(await game.page.locator('.kelmarn-toast').textContent()).toBe('📋 Screenshot copied to clipboard');
    expect(await game.page.locator('.kelmarn-toast').getAttribute('role')).toBe('status');
    const types = await game.page.evaluate(async () => (await navigator.clipboard.read()).flatMap((item) => [...item.types]));
    expect(types).toContain('image/png');
    await screenshot('screenshot-toast.png');
    await context.clearPermissions();
    await game.page.evaluate(() => {
      // A browser without the image clipboard.
      Object.defineProperty(window, 'ClipboardItem', { value: undefined, configurable: true });
    });
    await game.page.keyboard.press('F2');
    await game.page.waitForFunction(() => document.querySelector('.kelmarn-toast')?.textContent === '⚠ Could not copy screenshot');
  });

  it('H brings the camera home, keeping zoom and angle, but not while typing', async () => {
    const readCamera = () => game.page.evaluate(() => window.__kelmarn!.read('camera') as { target: { x: number; z: number }; yaw: number; distance: number });
    await game.page.evaluate(() => {
      const camera = window.__kelmarn!.read('cameraControl') as { snapTo(x: number, y: number, z: number, zoom: number): void };
      camera.snapTo(40, 2, 40, 1);
    });
    await frames(2);
    const away = await readCamera();
    await game.page.evaluate(() => {
      const field = document.createElement('input');
      field.id = 'e2e-name';
      document.body.append(field);
      field.focus();
    });
    await game.page.keyboard.type('hh');
    await frames(2);
    expect((await readCamera()).target).toEqual(away.target);
    await game.page.evaluate(() => document.getElementById('e2e-name')!.remove());
    await game.page.keyboard.press('h');
    await game.page.waitForFunction(
      (from) => {
        const { target } = window.__kelmarn!.read('camera') as { target: { x: number; z: number } };
        return Math.hypot(target.x - from.x, target.z - from.z) > 5;
      },
      away.target,
    );
    const home = await readCamera();
    expect(Math.hypot(home.target.x - away.target.x, home.target.z - away.target.z)).toBeGreaterThan(5);
    expect(home.yaw).toBeCloseTo(away.yaw, 5);
    expect(home.distance).toBeCloseTo(away.distance, 3);
  });

  it('shows game over with the summary when the colony dies, and Restart starts a running game', async () => {
    await game.page.evaluate(() => {
      const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
      const rows = sim.colony.rows();
      const ids: number[] = [];
      for (let row = 0; row < rows.count; row++) ids.push(sim.colony.rowValue(row, 'id'));
      for (const id of ids) {
        sim.runCommand('setStat', { id, stat: 'hunger', n: 300 });
        sim.runCommand('setStat', { id, stat: 'health', n: 1 });
      }
      for (let i = 0; i < 20 && !sim.gameOver; i++) window.__kelmarn!.advance(30);
    });
    await game.page.waitForSelector('.game-over:not([hidden])', { timeout: 10000 });
    expect(await game.page.locator('.game-over-survived').textContent()).toBe('Day 1 — survived 1 day.');
    expect(await game.page.locator('.game-over-headline').textContent()).toBe('Your colony starved.');
    expect(await game.page.locator('.game-over-caption').allTextContents()).toEqual(['Food gathered', 'Peak stockpile', 'Tasks completed']);
    expect(await game.page.evaluate(() => document.activeElement?.className)).toBe('game-over-restart');
    // The first death's tip queues behind game over but neither shows nor holds.
    expect(await game.page.locator('.tutorial-modal').isHidden()).toBe(true);
    await screenshot('game-over.png');
    const seed = await game.page.evaluate(() => (window.__kelmarn!.read('simulation') as EngineSimulation).seed);
    await game.page.click('.game-over-restart');
    await frames(3);
    expect(await game.page.locator('.game-over').isHidden()).toBe(true);
    const after = await game.page.evaluate(() => ({
      seed: (window.__kelmarn!.read('simulation') as EngineSimulation).seed,
      state: window.__kelmarn!.state(),
    }));
    expect(after.seed).not.toBe(seed);
    expect(after.state).toEqual({ started: true, paused: false, speed: 1 });
    // The new game's first death tip was never acknowledged, so it may come again; nothing is in the way now.
    expect(game.errors).toEqual([]);
  });
  it('keeps the hidden guide hidden across a reload', async () => {
    await game.page.click('.tutorial-hide');
    expect(await game.page.locator('.tutorial-panel').isHidden()).toBe(true);
    expect(await game.page.locator('.tutorial-reopen').isVisible()).toBe(true);
    await game.page.waitForFunction(() => JSON.parse(localStorage.getItem('kelmarn.tutorial') ?? '{}').dismissed === true);
    await game.page.reload();
    await game.page.waitForFunction(() => window.__kelmarn?.ready === true, undefined, { timeout: 60000 });
    await game.page.click('.start-play');
    await game.page.waitForSelector('.tutorial-reopen:not([hidden])');
    expect(await game.page.locator('.tutorial-panel').isHidden()).toBe(true);
    await game.page.click('.tutorial-reopen');
    expect(await game.page.locator('.tutorial-panel').isVisible()).toBe(true);
    // The first tips were acknowledged before the reload; none holds the game now.
    expect(await game.page.locator('.tutorial-modal').isHidden()).toBe(true);
  });
});
