// The bench's browser harness, shared by the suites that open the page (view, start): a static server
// for the built page and Debian's headless Chromium with software WebGL, as the browser tests launch it
// (client/e2e/browser.ts).

import { createReadStream, existsSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize } from 'node:path';

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm', '.png': 'image/png', '.woff': 'font/woff', '.woff2': 'font/woff2' };
export const CHROMIUM_PATH = '/usr/bin/chromium';

/** The browser-test page's folder (build/client-e2e, or KELMARN_E2E_BUILD), or null when it or Chromium is missing. */
export function pageFolder(root) {
  const folder = process.env.KELMARN_E2E_BUILD ?? join(root, 'build', 'client-e2e');
  return existsSync(join(folder, 'index.html')) && existsSync(CHROMIUM_PATH) ? folder : null;
}

export function serve(folder) {
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname)).replace(/^(\.\.[/\\])+/, '');
    let file = join(folder, path);
    if (!file.startsWith(folder)) { response.writeHead(403).end(); return; }
    if (existsSync(file) && statSync(file).isDirectory()) file = join(file, 'index.html');
    if (!existsSync(file)) { response.writeHead(404).end(); return; }
    response.writeHead(200, { 'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream' });
    createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

export async function launchChromium() {
  const { chromium } = await import('playwright-core');
  return chromium.launch({
    executablePath: CHROMIUM_PATH,
    // WebGL on SwiftShader in the GPU process, composited there as a player's browser does. With
    // --disable-gpu the page is composited in software instead, which reads every WebGL frame back on the
    // page's main thread: the thread then waits seconds per frame and worker replies queue up behind it.
    args: ['--headless', '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
      '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
}

/**
 * A profile whose player has seen every tutorial tip, so no tip holds the game of a figure about
 * something else. Only into an empty profile: progress the page writes survives a reload.
 */
export async function withTipsSeen(page) {
  await page.addInitScript(() => {
    const ids = ['welcome', 'first-hunger', 'winter-incoming', 'first-nightfall', 'first-wolf', 'first-weapon-break',
      'first-tool-break', 'storage-full', 'first-station-built', 'first-death'];
    if (localStorage.getItem('kelmarn.tutorial') === null) {
      localStorage.setItem('kelmarn.tutorial', JSON.stringify({ dismissed: false, completed: [], seenTips: ids, tipsHistory: [] }));
    }
  });
}
