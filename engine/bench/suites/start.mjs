// Start-up: the gzip size (zlib level 9) of the page's engine .wasm as built into build/client-e2e (or
// build/wasm before the page is built), goal ≤ 1 MB; and the milliseconds from navigation to the first
// drawn frame in headless Chromium (the frame loop's `kelmarn:first-frame` mark), median of three fresh
// loads, goal ≤ 1500 ms, with the medians of the stages before it. Without the page or Chromium the
// browser figures are left out.

import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { launchChromium, pageFolder, serve } from '../browser.mjs';

const LOADS = 3;
const FIRST_FRAME_MARK = 'kelmarn:first-frame';
// The page's stage marks before the first frame (client/core/main.ts), reported beside it so a slow
// start shows where its time went: renderer made, engine compiled with the save read, session built.
const STAGE_MARKS = {
  'start.renderer_made_ms': 'kelmarn:renderer-made',
  'start.engine_loaded_ms': 'kelmarn:engine-loaded',
  'start.session_made_ms': 'kelmarn:session-made',
};

function engineWasm(root) {
  const assets = join(root, 'build', 'client-e2e', 'assets');
  const built = existsSync(assets) ? readdirSync(assets).filter((f) => /^kelmarn-engine.*\.wasm$/.test(f)) : [];
  if (built.length > 1) throw new Error(`more than one engine module in ${assets}: ${built.join(', ')}`);
  return built.length === 1 ? join(assets, built[0]) : join(root, 'build', 'wasm', 'kelmarn-engine.wasm');
}

/** One fresh load's mark times (ms from navigation), the first frame's and the stages'. */
async function loadMarks(browser, url) {
  // A fresh context per load: nothing cached from the last one.
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  try {
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForFunction(
      (mark) => performance.getEntriesByName(mark, 'mark')[0]?.startTime,
      FIRST_FRAME_MARK, { timeout: 120000, polling: 50 });
    return await page.evaluate((names) => Object.fromEntries(names.map(
      (name) => [name, performance.getEntriesByName(name, 'mark')[0]?.startTime ?? null])), [FIRST_FRAME_MARK, ...Object.values(STAGE_MARKS)]);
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
    const loads = [];
    for (let i = 0; i < LOADS; i++) loads.push(await loadMarks(browser, url));
    const median = (mark) => {
      const samples = loads.map((load) => load[mark]).filter((v) => typeof v === 'number').sort((a, b) => a - b);
      return samples.length ? samples[Math.floor(samples.length / 2)] : undefined;
    };
    figures['start.first_frame_ms'] = median(FIRST_FRAME_MARK);
    for (const [figure, mark] of Object.entries(STAGE_MARKS)) {
      const value = median(mark);
      if (value !== undefined) figures[figure] = value;
    }
  } finally {
    await browser.close();
    server.close();
  }
  return figures;
}
