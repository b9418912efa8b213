// The world on screen, in headless Chromium at 1280 × 800 with software WebGL: milliseconds from Play
// until every chunk within the stream radius is built, draw calls and triangles of a frame at the opening
// zoom, and the CPU time of one frame's update and reconcile (simulation plus terrain streaming), apart
// from render time (meaningless as an absolute on a software renderer). Then the same view with a busy
// colony in it (30 colonists at work, walking, carrying and with torches, eight fires, at night): its
// frame CPU, the draw calls of the frame's main pass over the whole scene (as `info.render.calls` counts
// them), and the shadow pass's calls on their own, which three.js leaves out of that count. Also the opening
// frame again with the performance overlay and a tutorial tip shown (goal 4 ms). Needs the browser-test page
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

// The busy colony: the colony's own four colonists and 26 more from hand-made rows (the colonist
// showcase), on walkable tiles around the camera target at the opening zoom: choppers and foragers at
// work, walkers, carriers, torch bearers; eight campfires among them; night, so fires glow and torches
// shine. Wolves are not in it yet. The frame CPU times the session's update plus the extra figures'.
async function busyColony(page) {
  await page.evaluate(async () => {
    const hook = window.__kelmarn;
    const sim = hook.read('simulation');
    const terrain = hook.read('terrain');
    const target = hook.read('camera').target;
    const r = terrain.renderer;
    const cx = Math.round((target.x - r.originX) / 0.25 - 0.5);
    const cy = Math.round((target.z - r.originZ) / 0.25 - 0.5);
    const tiles = [];
    for (let ring = 0; ring < 14 && tiles.length < 80; ring++) {
      for (let dx = -ring; dx <= ring; dx++) {
        for (let dy = -ring; dy <= ring; dy++) {
          if (Math.max(Math.abs(dx), Math.abs(dy)) !== ring) continue;
          const x = cx + dx * 2;
          const y = cy + dy * 2;
          if (sim.navigation.isWalkable(x, y)) tiles.push([x, y]);
        }
      }
    }
    sim.runCommand('time', { phase: 'night' });
    const fires = tiles.filter((_, i) => i % 9 === 4).slice(0, 8);
    for (const [x, y] of fires) sim.runCommand('placeCampfire', { x, y, fuel: 24 });
    const free = tiles.filter((t) => !fires.includes(t));
    const looks = [
      { state: 'idle', job: 'chop' }, { state: 'idle', job: 'forage' }, { state: 'walking' }, { state: 'walking', carry: 3 },
      { state: 'idle', torch: true }, { state: 'wandering' }, { state: 'idle', job: 'mine' }, { state: 'walking', torch: true },
    ];
    const figures = free.slice(0, 26).map(([x, y], k) => ({ id: 500 + k, x, y, face: [x + 1, y], ...looks[k % looks.length] }));
    const showcase = hook.read('colonistShowcase');
    await new Promise((done) => setTimeout(done, 100));
    showcase.set(figures.map((f) => ({ ...f, x: f.x - 0.1 })));
    showcase.update(1 / 30);
    showcase.set(figures);
    for (let i = 0; i < 30; i++) {
      hook.advance(1);
      showcase.update(1 / 30);
    }
    window.__kelmarnShowcase = showcase;
  });
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done()))));
  const frame = await page.evaluate(() => {
    const { scene } = window.__kelmarn.read('render');
    const info = scene.renderer.info;
    scene.render();
    const calls = info.render.calls;
    // The renderer resets its counts after the shadow pass; counting the whole frame once without the
    // reset gives the shadow pass's share.
    info.autoReset = false;
    info.reset();
    scene.renderer.shadowMap.needsUpdate = true;
    scene.render();
    const whole = info.render.calls;
    info.autoReset = true;
    return { calls, shadowCalls: whole - calls };
  });
  const cpuMs = await page.evaluate(() => {
    const hook = window.__kelmarn;
    const showcase = window.__kelmarnShowcase;
    const samples = [];
    for (let i = 0; i < 9; i++) {
      const start = performance.now();
      for (let f = 0; f < 30; f++) {
        hook.advance(1);
        showcase.update(1 / 30);
      }
      samples.push((performance.now() - start) / 30);
    }
    samples.sort((a, b) => a - b);
    return samples[4];
  });
  return { calls: frame.calls, shadowCalls: frame.shadowCalls, cpuMs };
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
    const colony = await busyColony(page);
    return {
      'view.stream_ms': streamMs,
      'view.stream_ms_undrawn': undrawnMs,
      'view.stream_chunks': streamChunks,
      'view.draw_calls': frame.calls,
      'view.triangles': frame.triangles,
      'view.frame_cpu_ms': cpuMs,
      'view.frame_cpu_ms_colony': colony.cpuMs,
      'view.draw_calls_colony': colony.calls,
      'view.shadow_calls_colony': colony.shadowCalls,
      'view.frame_cpu_ms_colony_overlay': overlayCpuMs,
    };
  } finally {
    await browser.close();
    server.close();
  }
}
