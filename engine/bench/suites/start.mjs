// Start-up: the gzip size (zlib level 9) of the page's engine .wasm as built into build/client-e2e (or
// build/wasm before the page is built), goal ≤ 1 MB; and the milliseconds from navigation to the first
// drawn frame in headless Chromium (the frame loop's `kelmarn:first-frame` mark), median of three fresh
// loads, goal ≤ 1500 ms. Without the page or Chromium the browser figure is left out.

import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { launchChromium, pageFolder, serve } from '../browser.mjs';

const LOADS = 3;
const FIRST_FRAME_MARK = 'kelmarn:first-frame';

function engineWasm(root) {
  const assets = join(root, 'build', 'client-e2e', 'assets');
  const built = existsSync(assets) ? readdirSync(assets).filter((f) => /^kelmarn-engine.*\.wasm$/.test(f)) : [];
  if (built.length > 1) throw new Error(`more than one engine module in ${assets}: ${built.join(', ')}`);
  return built.length === 1 ? join(assets, built[0]) : join(root, 'build', 'wasm', 'kelmarn-engine.wasm');
}

async function firstFrameMs(browser, url) {
  // A fresh context per load: nothing cached from the last one.
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  try {
    const page = await context.newPage();
    await page.goto(url);
    const handle = await page.waitForFunction(
      (mark) => performance.getEntriesByName(mark, 'mark')[0]?.startTime,
      FIRST_FRAME_MARK, { timeout: 120000, polling: 50 });
    return await handle.jsonValue();
  } finally {
    await context.close();
  }
}

// Chromium's processes need the whole machine, as a player's browser has it.
export const usesAllProcessors = true;

export async function run({ root }) {
  const figures = { 'start.wasm_gzip_bytes': gzipSync(readFileSync(engineWasm(root)), { level: 9 }).length };
  const folder = pageFolder(root);
  if (!folder) {
    console.warn('start suite: first-frame time skipped, needs build/client-e2e (make client-e2e) and /usr/bin/chromium');
    return figures;
  }
  const server = await serve(folder);
  const browser = await launchChromium();
  try {
    // The test build's fixed world, so every run generates the same one before its first frame.
    const url = `http://127.0.0.1:${server.address().port}/?seed=12345`;
    const samples = [];
    for (let i = 0; i < LOADS; i++) samples.push(await firstFrameMs(browser, url));
    samples.sort((a, b) => a - b);
    figures['start.first_frame_ms'] = samples[Math.floor(samples.length / 2)];
  } finally {
    await browser.close();
    server.close();
  }
  return figures;
}
