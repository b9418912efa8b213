// The world on screen, in headless Chromium at 1280 × 800 with software WebGL: milliseconds from Play
// until every chunk within the stream radius is built, draw calls and triangles of a frame at the opening
// zoom, and the CPU time of one frame's update and reconcile (simulation plus terrain streaming), apart
// from render time (meaningless as an absolute on a software renderer), and that frame again with the
// performance overlay and a tutorial tip shown (goal 4 ms). Needs the browser-test page
// (build/client-e2e, `make client-e2e`) and /usr/bin/chromium; without them the suite reports nothing.

import { launchChromium, pageFolder, serve, withTipsSeen } from '../browser.mjs';

const SEED = 20261216;
// Software WebGL on a shared machine fills the opening view slowly; past this the figure is NaN.
const STREAM_LIMIT_MS = 600000;

/** Opens the page on the test seed, presses Play and pauses; `drawing` false leaves frames undrawn. */
async function openAndPlay(browser, port, drawing) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  // Every tutorial tip seen, so no tip holds the opening; the overlay figure arms one on purpose.
  await withTipsSeen(page);
  await page.goto(`http://127.0.0.1:${port}/?seed=${SEED}`);
  await page.waitForFunction(() => window.__kelmarn?.ready === true, undefined, { timeout: 120000 });
  if (!drawing) await page.evaluate(() => { window.__kelmarn.read('render').scene.render = () => {}; });
  await page.evaluate(() => { window.__kelmarnPlayAt = performance.now(); });
  await page.click('.start-play');
  // Paused after Play: the view stays still, so only streaming changes what is drawn.
  await page.keyboard.press('p');
  return page;
}

/** Milliseconds from Play until every chunk within the camera's stream radius is on screen. */
function streamTime(page) {
  return page.evaluate((limit) => new Promise((resolve) => {
    const hook = window.__kelmarn;
    const check = () => {
      const t = hook.read('terrain');
      const cam = hook.read('camera');
      const elapsed = performance.now() - window.__kelmarnPlayAt;
      if (t && cam && cam.streamRadius > 0) {
        const r = t.renderer;
        const world = t.world;
        let wanted = 0;
        let missing = 0;
        const cols = Math.ceil(world.width / 16);
        const rows = Math.ceil(world.height / 16);
        for (let row = 0; row < rows; row++) {
          for (let col = 0; col < cols; col++) {
            const cx = r.originX + (col * 16 + 8) * 0.25 - cam.target.x;
            const cz = r.originZ + (row * 16 + 8) * 0.25 - cam.target.z;
            if (cx * cx + cz * cz > cam.streamRadius * cam.streamRadius) continue;
            wanted++;
            if (!t.renderer.group.getObjectByName(`chunk:${row * cols + col}`)) missing++;
          }
        }
        window.__kelmarnStreamWanted = wanted;
        if (wanted > 0 && missing === 0) { resolve(elapsed); return; }
      }
      if (elapsed > limit) { resolve(Number.NaN); return; }
      setTimeout(check, 100);
    };
    check();
  }), STREAM_LIMIT_MS);
}

// Chromium's processes (page, GPU, mesh worker) need the whole machine, as a player's browser has it.
export const usesAllProcessors = true;

export async function run({ root }) {
  const folder = pageFolder(root);
  if (!folder) {
    console.warn('view suite skipped: needs build/client-e2e (make client-e2e) and /usr/bin/chromium');
    return {};
  }
  const server = await serve(folder);
  const browser = await launchChromium();
  try {
    // The same opening with frames left undrawn: what the streaming itself (worker meshing, installing,
    // flora) costs, apart from software WebGL, which spends seconds on each frame of the full view.
    const undrawn = await openAndPlay(browser, server.address().port, false);
    const undrawnMs = await streamTime(undrawn);
    await undrawn.close();
    const page = await openAndPlay(browser, server.address().port, true);
    const streamMs = await streamTime(page);
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done()))));
    const frame = await page.evaluate(() => {
      const info = window.__kelmarn.read('render').scene.renderer.info.render;
      return { calls: info.calls, triangles: info.triangles };
    });
    // The page clock is coarse (0.1 ms without cross-origin isolation): time batches of frames.
    const cpuMs = await page.evaluate(() => {
      const hook = window.__kelmarn;
      const samples = [];
      for (let i = 0; i < 9; i++) {
        const start = performance.now();
        for (let f = 0; f < 30; f++) hook.advance(1);
        samples.push((performance.now() - start) / 30);
      }
      samples.sort((a, b) => a - b);
      return samples[4];
    });
    // The same frames with the performance overlay shown and a tutorial tip on screen: the overlay gets
    // each frame's sample as the frame loop hands it over, the tutorial redraws nothing while its tip waits.
    const overlayCpuMs = await page.evaluate(() => {
      const hook = window.__kelmarn;
      const overlay = hook.read('perfOverlay');
      overlay.setVisible(true);
      hook.read('tutorial').armTipById('first-wolf', 'A wolf is prowling (bench).');
      const session = hook.read('simulation');
      const samples = [];
      for (let i = 0; i < 9; i++) {
        const start = performance.now();
        for (let f = 0; f < 30; f++) {
          hook.advance(1);
          overlay.sample({
            frameDt: 1 / 60, simMs: session.simMs, reconcileMs: 1, renderMs: 1, ticks: session.ticks,
            systems: session.stepTimes(), info: null, sceneChildren: 0, sizes: session.perfSizes(), day: session.day,
          });
        }
        samples.push((performance.now() - start) / 30);
      }
      samples.sort((a, b) => a - b);
      return samples[4];
    });
    const streamChunks = await page.evaluate(() => window.__kelmarnStreamWanted ?? 0);
    return {
      'view.stream_ms': streamMs,
      'view.stream_ms_undrawn': undrawnMs,
      'view.stream_chunks': streamChunks,
      'view.draw_calls': frame.calls,
      'view.triangles': frame.triangles,
      'view.frame_cpu_ms': cpuMs,
      'view.frame_cpu_ms_colony_overlay': overlayCpuMs,
    };
  } finally {
    await browser.close();
    server.close();
  }
}
