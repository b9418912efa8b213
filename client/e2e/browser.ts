// Headless Chromium (Debian's) through playwright-core, with software WebGL, for the browser tests.
// Every page opened here records its console errors and uncaught exceptions so a test can assert none.

import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium, type Browser, type Page } from 'playwright-core';
import { serveFolder, type StaticServer } from './static-server';
import { TIPS } from '../ui/tutorial/tutorial-texts';

export const CHROMIUM_PATH = process.env.KELMARN_CHROMIUM ?? '/usr/bin/chromium';
// KELMARN_E2E_BUILD lets an engineer test a page built into their own folder.
export const E2E_BUILD = process.env.KELMARN_E2E_BUILD ?? fileURLToPath(new URL('../../build/client-e2e', import.meta.url));

// WebGL on SwiftShader in the GPU process, composited there as a player's browser does. With
// --disable-gpu the page would be composited in software, reading every WebGL frame back on the page's
// main thread, which then waits seconds per frame of a fully streamed view.
const CHROMIUM_ARGS = [
  '--headless', '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
  '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync',
];

export interface GamePage {
  page: Page;
  errors: string[];
}

export interface OpenOptions {
  width?: number;
  height?: number;
  /** Runs before the page loads (request routing, for example). */
  beforeLoad?: (page: Page) => Promise<void>;
  /** Wait for the test hook's ready (default); a test of a failing start-up does not. */
  waitForReady?: boolean;
  /**
   * The tutorial's progress in a fresh profile: every tip already seen (default), so tips never hold the
   * game of a test about something else, or fresh, as a new player's.
   */
  tutorial?: 'seen' | 'fresh';
}

export interface BrowserSession {
  url: string;
  open(options?: OpenOptions): Promise<GamePage>;
  /** A page on the world of a fixed seed, ready (the start screen still shows: the game waits for Play). */
  openGame(seed: number, options?: Omit<OpenOptions, 'waitForReady'>): Promise<GamePage>;
  close(): Promise<void>;
}

export async function startBrowser(folder = E2E_BUILD): Promise<BrowserSession> {
  const server: StaticServer = await serveFolder(folder);
  const browser: Browser = await chromium.launch({
    executablePath: CHROMIUM_PATH,
    // playwright gives every launch a fresh, empty profile of its own.
    args: CHROMIUM_ARGS,
  });
  const open = async (
    { width = 1280, height = 800, beforeLoad, waitForReady = true, tutorial = 'seen' }: OpenOptions = {},
    query = '',
  ): Promise<GamePage> => {
    const page = await browser.newPage({ viewport: { width, height } });
    const errors: string[] = [];
    page.on('console', (message) => {
      if (message.type() === 'error') errors.push(message.text());
    });
    page.on('pageerror', (error) => errors.push(String(error)));
    if (tutorial === 'seen') {
      const progress = JSON.stringify({ dismissed: false, completed: [], seenTips: TIPS.map((tip) => tip.id), tipsHistory: [] });
      // Only into an empty profile, so progress written by the page survives a reload.
      await page.addInitScript((text) => {
        if (window.localStorage.getItem('kelmarn.tutorial') === null) window.localStorage.setItem('kelmarn.tutorial', text);
      }, progress);
    }
    await beforeLoad?.(page);
    await page.goto(`${server.url}${query}`, { waitUntil: waitForReady ? 'load' : 'domcontentloaded' });
    if (waitForReady) await page.waitForFunction(() => window.__kelmarn?.ready === true, undefined, { timeout: 60000 });
    return { page, errors };
  };
  return {
    url: server.url,
    open: (options) => open(options),
    openGame: (seed, options) => open(options, `?seed=${seed}`),
    async close() {
      await browser.close();
      await server.close();
    },
  };
}

// ---- helpers for tests that look at the game on screen ----

/** Lets the page draw a few real frames (the interface updates per frame). */
export const frames = (page: Page, n = 3): Promise<void> =>
  page.evaluate((count) => new Promise<void>((done) => {
    let left = count;
    const tick = (): void => (--left <= 0 ? done() : void requestAnimationFrame(tick));
    requestAnimationFrame(tick);
  }), n);

/** Waits until the terrain's chunk count stops rising, so picking has land to hit. */
export async function settle(page: Page): Promise<void> {
  let last = -1;
  let steady = 0;
  for (let i = 0; i < 240; i++) {
    const loaded = await page.evaluate(() => (window.__kelmarn!.read('terrain') as { loadedChunks: number } | null)?.loadedChunks ?? 0);
    if (loaded > 0 && loaded === last) {
      if (++steady >= 3) return;
    } else {
      steady = 0;
    }
    last = loaded;
    await page.waitForTimeout(500);
  }
  throw new Error('the terrain never settled');
}

/** Centres the camera on a tile at the default zoom. */
export const lookAt = (page: Page, x: number, y: number): Promise<void> =>
  page.evaluate(([tx, ty]) => {
    const camera = window.__kelmarn!.read('cameraControl') as { snapTo(x: number, y: number, z: number, zoom: number): void };
    const terrain = window.__kelmarn!.read('terrain') as { renderer: { columnTopY(x: number, z: number): number } };
    camera.snapTo((tx! + 0.5 - 544) * 0.25, terrain.renderer.columnTopY(tx!, ty!), (ty! + 0.5 - 544) * 0.25, 1);
  }, [x, y]);

/** The screen pixel where a tile's top centre appears, and the tile picked back through it. */
export async function tileOnScreen(
  page: Page,
  x: number,
  y: number,
): Promise<{ px: number; py: number; picked: { x: number; y: number } | null }> {
  const at = await page.evaluate(([tx, ty]) => {
    const terrain = window.__kelmarn!.read('terrain') as {
      pickThroughTile(x: number, y: number): { screen: { x: number; y: number }; picked: { x: number; y: number } | null };
    };
    return terrain.pickThroughTile(tx!, ty!);
  }, [x, y]);
  const { width, height } = page.viewportSize() ?? { width: 1280, height: 800 };
  return { px: ((at.screen.x + 1) / 2) * width, py: ((1 - at.screen.y) / 2) * height, picked: at.picked };
}

/** Saves a screenshot into KELMARN_SCREENSHOTS when it is set (docs/screenshots/ keeps the ones looked at). */
export async function saveScreenshot(page: Page, name: string): Promise<void> {
  const folder = process.env.KELMARN_SCREENSHOTS;
  if (!folder) return;
  mkdirSync(folder, { recursive: true });
  await page.screenshot({ path: join(folder, name) });
}
