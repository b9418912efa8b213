// Headless Chromium (Debian's) through playwright-core, with software WebGL, for the browser tests.
// Every page opened here records its console errors and uncaught exceptions so a test can assert none.

import { fileURLToPath } from 'node:url';
import { chromium, type Browser, type Page } from 'playwright-core';
import { serveFolder, type StaticServer } from './static-server';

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
}

export interface BrowserSession {
  url: string;
  open(options?: OpenOptions): Promise<GamePage>;
  close(): Promise<void>;
}

export async function startBrowser(folder = E2E_BUILD): Promise<BrowserSession> {
  const server: StaticServer = await serveFolder(folder);
  const browser: Browser = await chromium.launch({
    executablePath: CHROMIUM_PATH,
    // playwright gives every launch a fresh, empty profile of its own.
    args: CHROMIUM_ARGS,
  });
  return {
    url: server.url,
    async open({ width = 1280, height = 800, beforeLoad, waitForReady = true } = {}) {
      const page = await browser.newPage({ viewport: { width, height } });
      const errors: string[] = [];
      page.on('console', (message) => {
        if (message.type() === 'error') errors.push(message.text());
      });
      page.on('pageerror', (error) => errors.push(String(error)));
      await beforeLoad?.(page);
      await page.goto(server.url, { waitUntil: waitForReady ? 'load' : 'domcontentloaded' });
      if (waitForReady) await page.waitForFunction(() => window.__kelmarn?.ready === true, undefined, { timeout: 60000 });
      return { page, errors };
    },
    async close() {
      await browser.close();
      await server.close();
    },
  };
}
