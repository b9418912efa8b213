// The world on screen, in headless Chromium at 1280 × 800 with software WebGL: milliseconds from Play
// until every chunk within the stream radius is built, draw calls and triangles of a frame at the opening
// zoom, and the CPU time of one frame's update and reconcile (simulation plus terrain streaming), apart
// from render time (meaningless as an absolute on a software renderer). Then a village built at night in
// the same view (houses, palisade, torches, stockpiles, stations, farms), and the same view with a busy
// colony in and around that village (30 colonists at work, walking, carrying and with torches, ten of them
// fighting ten wolves, eight fires, at night): for each its frame CPU, the draw calls of the frame's main
// pass over the whole scene (as `info.render.calls` counts them), and the shadow pass's calls on their
// own, which three.js leaves out of that count; the main pass's calls by scene group go to the log. Also
// the busy colony's frames again with the performance overlay and a tutorial tip shown (goal 4 ms). Needs the
// browser-test page (build/client-e2e, `make client-e2e`) and /usr/bin/chromium; without them the suite
// reports nothing. KELMARN_SCREENSHOTS=<folder> keeps a picture of the village and of the colony.

import { join } from 'node:path';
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
            if (!t.renderer.landMeshOf(row * cols + col)) missing++;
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

// A village at night in the opening view, built with the developer's commands: eight roofed houses
// (walls, a door, a timber floor, a fireplace and two beds each) in two rows along a gravel street, a
// palisade with two gates round it, 20 wall torches on the houses' outer walls, and a yard with
// stockpiles full of goods, piles, a bench, a forge, racks, tools on the ground, four farm plots and the
// home flag. The site is the walkable stretch near the camera target that takes the most of it.
async function buildVillage(page) {
  return page.evaluate(() => {
    const hook = window.__kelmarn;
    const sim = hook.read('simulation');
    const terrain = hook.read('terrain');
    const target = hook.read('camera').target;
    const r = terrain.renderer;
    const cx = Math.round((target.x - r.originX) / 0.25 - 0.5);
    const cy = Math.round((target.z - r.originZ) / 0.25 - 0.5);
    const W = 66;
    const H = 45;
    const run = (name, args) => sim.runCommand(name, args);
    const tiles = (list) => list.map(([x, y]) => `${x},${y}`).join(';');
    let best = null;
    for (let oy = -22 - 12; oy <= -22 + 12; oy += 2) {
      for (let ox = -33 - 12; ox <= -33 + 12; ox += 2) {
        let score = 0;
        for (let y = 0; y < H; y += 3) {
          for (let x = 0; x < W; x += 3) if (sim.navigation.isWalkable(cx + ox + x, cy + oy + y)) score++;
        }
        score -= (Math.abs(ox + 33) + Math.abs(oy + 22)) * 0.02;
        if (!best || score > best.score) best = { score, x0: cx + ox, y0: cy + oy };
      }
    }
    const { x0, y0 } = best;
    const counts = { houses: 0, doors: 0, fireplaces: 0, beds: 0, torches: 0, gates: 0, stockpiles: 0, piles: 0, stations: 0, racks: 0, farms: 0 };
    const houses = [];
    for (let j = 0; j < 2; j++) for (let i = 0; i < 4; i++) houses.push({ hx: x0 + 3 + i * 16, hy: y0 + 3 + j * 14, top: j === 0, i });
    for (const h of houses) {
      const doorY = h.top ? h.hy + 9 : h.hy;
      const ring = [];
      for (let x = h.hx; x < h.hx + 12; x++) {
        for (let y = h.hy; y < h.hy + 10; y++) {
          const edge = x === h.hx || x === h.hx + 11 || y === h.hy || y === h.hy + 9;
          if (edge && !(y === doorY && x >= h.hx + 4 && x <= h.hx + 7)) ring.push([x, y]);
        }
      }
      run('placeRun', { kind: 'wall', tiles: tiles(ring) });
      if (run('place', { kind: 'door', x: h.hx + 4, y: doorY, orientation: 'ew' }).ok) counts.doors++;
      const inside = [];
      for (let x = h.hx + 1; x < h.hx + 11; x++) for (let y = h.hy + 1; y < h.hy + 9; y++) inside.push([x, y]);
      run('placeRun', { kind: 'floor', tiles: tiles(inside), floorMaterial: 'timber' });
    }
    // Gravel: the street between the rows, the lane down the middle and the yard's path.
    const street = [];
    for (let x = x0 + 1; x < x0 + W - 1; x++) for (const y of [y0 + 14, y0 + 15, y0 + 29]) street.push([x, y]);
    for (let y = y0 + 1; y < y0 + H - 1; y++) for (const x of [x0 + 32, x0 + 33]) if (y !== y0 + 14 && y !== y0 + 15 && y !== y0 + 29) street.push([x, y]);
    run('placeRun', { kind: 'floor', tiles: tiles(street), floorMaterial: 'gravel' });
    const fence = [];
    const gateAt = (x) => x >= x0 + 30 && x <= x0 + 35;
    for (let x = x0; x < x0 + W; x++) {
      if (!gateAt(x)) fence.push([x, y0], [x, y0 + H - 1]);
    }
    for (let y = y0 + 1; y < y0 + H - 1; y++) fence.push([x0, y], [x0 + W - 1, y]);
    run('placeRun', { kind: 'palisade', tiles: tiles(fence) });
    for (const y of [y0, y0 + H - 1]) if (run('place', { kind: 'gate', x: x0 + 30, y, orientation: 'ew' }).ok) counts.gates++;
    // Racks from blueprints too; then everything is built at once.
    for (const x of [x0 + 24, x0 + 27]) if (run('place', { kind: 'rack', x, y: y0 + 34, orientation: 's' }).ok) counts.racks++;
    run('finishBlueprints', {});
    for (const h of houses) {
      const roof = [];
      for (let x = h.hx; x < h.hx + 12; x++) for (let y = h.hy; y < h.hy + 10; y++) roof.push([x, y]);
      if (run('placeRoofs', { tiles: tiles(roof) }).ok) counts.houses++;
      if (run('placeFireplace', { x: h.hx + 6, y: h.top ? h.hy + 1 : h.hy + 8 }).ok) counts.fireplaces++;
      for (const bx of [h.hx + 1, h.hx + 8]) {
        if (run('placeBed', { x: bx, y: h.top ? h.hy + 1 : h.hy + 4, facing: h.top ? 'n' : 's' }).ok) counts.beds++;
      }
    }
    // Wall torches: two by each door on the street side, one on each end house's outer side, then spare
    // spots on the back walls should one of those not take a torch.
    const spots = [];
    const spare = [];
    for (const h of houses) {
      const wallY = h.top ? h.hy + 9 : h.hy;
      const face = h.top ? 's' : 'n';
      spots.push([h.hx + 1, wallY, face], [h.hx + 10, wallY, face]);
      if (h.i === 0) spots.push([h.hx, h.hy + 5, 'w']);
      if (h.i === 3) spots.push([h.hx + 11, h.hy + 5, 'e']);
      spare.push([h.hx + 5, h.top ? h.hy : h.hy + 9, h.top ? 'n' : 's']);
    }
    for (const [x, y, face] of [...spots, ...spare]) {
      if (counts.torches < 20 && run('placeWallTorch', { x, y, face }).ok) counts.torches++;
    }
    run('finishBlueprints', {});
    for (const [k, x] of [[0, x0 + 4], [1, x0 + 7], [2, x0 + 10], [3, x0 + 13]]) {
      if (run('paintStockpile', { x, y: y0 + 32 + (k % 2) * 3 }).ok) counts.stockpiles++;
    }
    for (const [material, amount] of [['wood', 80], ['stone', 60], ['timber', 40], ['thatch', 30], ['ore', 20], ['stone-block', 20]]) {
      run('grantMaterial', { material, amount });
    }
    run('grantFood', { type: 'grain', amount: 40 });
    run('grantFood', { type: 'berries', amount: 30 });
    for (const [k, material] of ['wood', 'stone', 'timber', 'thatch', 'wood', 'stone'].entries()) {
      if (run('dropPile', { material, x: x0 + 4 + k * 2, y: y0 + 40, qty: 2 + k * 2 }).ok) counts.piles++;
    }
    if (run('placeStation', { type: 'bench', x: x0 + 18, y: y0 + 34, orientation: 's' }).ok) counts.stations++;
    if (run('placeStation', { type: 'forge', x: x0 + 21, y: y0 + 34, orientation: 's' }).ok) counts.stations++;
    for (const [k, type] of ['spear', 'bow', 'stone-axe', 'stone-pickaxe'].entries()) run('grantItem', { type, x: x0 + 18 + k, y: y0 + 38 });
    // Farm plots want one height of fertile grass: the first five that fit nearest the village, tilled at
    // once with crops at several stages (bare soil, sprouts, half grown, ripe, lost to frost).
    const plots = [{}, { growth: 0.2 }, { growth: 0.55 }, { growth: 1 }, { growth: 0.7, withered: true }];
    const farms = [];
    for (let ring = 0; ring < 40 && counts.farms < plots.length; ring += 2) {
      for (let y = y0 - ring; y <= y0 + H + ring && counts.farms < plots.length; y++) {
        for (let x = x0 - ring; x <= x0 + W + ring && counts.farms < plots.length; x++) {
          const d = Math.max(x0 - x, x - x0 - W, y0 - y, y - y0 - H);
          if (d >= ring - 2 && d < ring + 1 && run('placeTilledFarm', { x, y, ...plots[counts.farms] }).ok) {
            farms.push({ x: x + 2, y: y + 2 });
            counts.farms++;
          }
        }
      }
    }
    run('setHome', { x: x0 + 34, y: y0 + 16 });
    sim.runCommand('time', { phase: 'night' });
    for (let i = 0; i < 10; i++) hook.advance(1);
    window.__kelmarnVillage = { x: x0 + 26, y: y0 + 20, farms };
    return counts;
  });
}

const nextFrames = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done()))));

/** Frames drawn for a few seconds, so the terrain remeshes the columns the buildings changed. */
async function settle(page) {
  const until = Date.now() + 3000;
  while (Date.now() < until) await nextFrames(page);
}

/**
 * One frame's draw calls: the main pass's, the shadow pass's apart, and the main pass's by the scene's
 * top-level group (terrain, structures, colonists, …), counted at the renderer's one draw entry point.
 */
function frameCalls(page) {
  return page.evaluate(() => {
    const { scene } = window.__kelmarn.read('render');
    const renderer = scene.renderer;
    const info = renderer.info;
    const groups = {};
    const draw = renderer.renderBufferDirect;
    const shadowRender = renderer.shadowMap.render;
    let shadowPass = false;
    renderer.renderBufferDirect = function (camera, drawn, geometry, material, object, group) {
      if (!shadowPass) {
        let top = object;
        while (top.parent && top.parent.parent) top = top.parent;
        const name = top.name || top.type;
        groups[name] = (groups[name] ?? 0) + 1;
      }
      return draw.call(this, camera, drawn, geometry, material, object, group);
    };
    renderer.shadowMap.render = function (...args) {
      shadowPass = true;
      try { return shadowRender.apply(this, args); } finally { shadowPass = false; }
    };
    scene.render();
    renderer.renderBufferDirect = draw;
    renderer.shadowMap.render = shadowRender;
    const calls = info.render.calls;
    // The renderer resets its counts after the shadow pass; counting the whole frame once without the
    // reset gives the shadow pass's share.
    info.autoReset = false;
    info.reset();
    renderer.shadowMap.needsUpdate = true;
    scene.render();
    const whole = info.render.calls;
    info.autoReset = true;
    const byGroup = Object.fromEntries(Object.entries(groups).sort((a, b) => b[1] - a[1]));
    return { calls, shadowCalls: whole - calls, byGroup };
  });
}

// The scene groups the building renderers draw into: the village's share of a frame.
const VILLAGE_GROUPS = ['structures', 'roofs', 'farms', 'storage', 'ghosts', 'stockpile-preview', 'piles', 'wall-torches', 'furniture', 'home-flag'];
const villageShare = (byGroup) => VILLAGE_GROUPS.reduce((sum, name) => sum + (byGroup[name] ?? 0), 0);

/** Median milliseconds of a frame's update over 9 batches of 30 (the page clock is coarse). */
function frameCpu(page) {
  return page.evaluate(() => {
    const hook = window.__kelmarn;
    const showcase = window.__kelmarnShowcase;
    const samples = [];
    for (let i = 0; i < 9; i++) {
      const start = performance.now();
      for (let f = 0; f < 30; f++) {
        hook.advance(1);
        showcase?.update(1 / 30);
      }
      samples.push((performance.now() - start) / 30);
    }
    samples.sort((a, b) => a - b);
    return samples[4];
  });
}

/**
 * The busy colony's frames again with the performance overlay shown and a tutorial tip on screen: the overlay
 * gets each frame's sample as the frame loop hands it over, the tutorial redraws nothing while its tip waits.
 */
function overlayCpu(page) {
  return page.evaluate(() => {
    const hook = window.__kelmarn;
    const showcase = window.__kelmarnShowcase;
    const overlay = hook.read('perfOverlay');
    overlay.setVisible(true);
    hook.read('tutorial').armTipById('first-wolf', 'A wolf is prowling (bench).');
    const session = hook.read('simulation');
    const samples = [];
    for (let i = 0; i < 9; i++) {
      const start = performance.now();
      for (let f = 0; f < 30; f++) {
        hook.advance(1);
        showcase?.update(1 / 30);
        overlay.sample({
          frameDt: 1 / 60, simMs: session.simMs, reconcileMs: 1, renderMs: 1, ticks: session.ticks,
          systems: session.stepTimes(), info: null, sceneChildren: 0, sizes: session.perfSizes(), day: session.day,
        });
      }
      samples.push((performance.now() - start) / 30);
    }
    samples.sort((a, b) => a - b);
    overlay.setVisible(false);
    return samples[4];
  });
}

/** With KELMARN_SCREENSHOTS set, a picture of the view (at a tile and zoom when given: the camera stays there). */
async function keepPicture(page, name, at) {
  const folder = process.env.KELMARN_SCREENSHOTS;
  if (!folder) return;
  await page.addStyleTag({ content: '.pause-overlay { display: none !important; }' });
  await page.evaluate((spot) => {
    const hook = window.__kelmarn;
    hook.read('perfOverlay').setVisible(false);
    if (!spot) return;
    const r = hook.read('terrain').renderer;
    hook.read('cameraControl').snapTo(r.originX + (spot.x + 0.5) * 0.25, r.columnTopY(spot.x, spot.y), r.originZ + (spot.y + 0.5) * 0.25, spot.zoom);
  }, at ?? null);
  if (at) await settle(page);
  await nextFrames(page);
  await page.screenshot({ path: join(folder, name) });
}

async function villageScene(page) {
  const built = await buildVillage(page);
  console.log(`view suite: village ${JSON.stringify(built)}`);
  await settle(page);
  const frame = await frameCalls(page);
  console.log(`view suite: village draws by group ${JSON.stringify(frame.byGroup)}; village share ${villageShare(frame.byGroup)}`);
  const cpuMs = await frameCpu(page);
  await keepPicture(page, 'bench-village-night.png');
  return { ...frame, cpuMs };
}

// The busy colony, in and around the village: the colony's own four colonists and 26 more from hand-made
// rows (the colonist showcase), on walkable tiles around the camera target at the opening zoom: choppers
// and foragers at work, walkers, carriers, torch bearers, and ten fighters with spears, bows and swords,
// each beside one of ten hunting wolves spawned by the developer's command; arrows from the bows; eight
// campfires among them; night, so fires glow and torches shine. The frame CPU times the session's update
// plus the extra figures'.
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
    // Every other figure until ten do fights a wolf spawned on a walkable tile beside it.
    const weapons = ['spear', 'bow', 'shortsword', 'quarterstaff', 'bow'];
    const wolves = [];
    const archers = [];
    for (let k = 0; k < figures.length && wolves.length < 10; k += 2) {
      const f = figures[k];
      const spot = [[2, 0], [-2, 0], [0, 2], [0, -2], [3, 1]].map(([dx, dy]) => [f.x + dx, f.y + dy])
        .find(([x, y]) => sim.navigation.isWalkable(x, y) && sim.runCommand('spawnWolf', { x, y }).ok);
      if (!spot) continue;
      const type = weapons[wolves.length % weapons.length];
      Object.assign(f, { state: 'idle', job: undefined, carry: undefined, torch: undefined, combat: 'fight', weapon: { type }, face: spot });
      if (type === 'bow') archers.push({ from: f, to: spot });
      wolves.push({ x: spot[0], y: spot[1] });
    }
    const showcase = hook.read('colonistShowcase');
    await new Promise((done) => setTimeout(done, 100));
    showcase.set(figures.map((f) => ({ ...f, x: f.x - 0.1 })), fires.map(([x, y]) => ({ x, y })), wolves);
    showcase.update(1 / 30);
    showcase.set(figures, fires.map(([x, y]) => ({ x, y })), wolves);
    for (let i = 0; i < 30; i++) {
      hook.advance(1);
      showcase.update(1 / 30);
    }
    // Each archer's last two shots: one stuck in the ground short of its wolf, one in flight.
    const arrows = hook.read('arrows');
    for (const { from, to } of archers) {
      arrows.spawn({ from: { x: from.x, y: from.y }, to: { x: to[0], y: to[1] + 1 }, hit: false });
      arrows.spawn({ from: { x: from.x, y: from.y }, to: { x: to[0], y: to[1] }, hit: true });
    }
    hook.advance(1);
    showcase.update(1 / 30);
    window.__kelmarnShowcase = showcase;
    window.__kelmarnBusy = { wolves: wolves.length, archers: archers.length };
  });
  await nextFrames(page);
  const frame = await frameCalls(page);
  const busy = await page.evaluate(() => ({
    ...window.__kelmarnBusy,
    wolvesDrawn: window.__kelmarn.read('wolves')?.drawn.length ?? 0,
    bars: window.__kelmarn.read('wolves')?.bars ?? 0,
    arrows: window.__kelmarn.read('arrows')?.count ?? 0,
  }));
  console.log(`view suite: colony ${JSON.stringify(busy)}; draws by group ${JSON.stringify(frame.byGroup)}`);
  const cpuMs = await frameCpu(page);
  await keepPicture(page, 'bench-colony-wolves-night.png');
  // Close up, once the figures are taken: a fight, then the houses with the colony among them.
  const spots = await page.evaluate(() => {
    const w = window.__kelmarn.read('simulation').threats.wolves();
    return { wolf: w.count > 0 ? { x: Math.round(w.values[w.fields.x]), y: Math.round(w.values[w.fields.y]) } : null, village: window.__kelmarnVillage };
  });
  if (spots.wolf) await keepPicture(page, 'bench-colony-wolves-close.png', { ...spots.wolf, zoom: 1.8 });
  await keepPicture(page, 'bench-colony-village-close.png', { ...spots.village, zoom: 0.93 });
  return { ...frame, cpuMs };
}

/** With KELMARN_SCREENSHOTS set, the village by day once everything is measured: whole, then its crops. */
async function dayPictures(page) {
  if (!process.env.KELMARN_SCREENSHOTS) return;
  const village = await page.evaluate(() => {
    const hook = window.__kelmarn;
    hook.read('simulation').runCommand('time', { phase: 'day' });
    for (let i = 0; i < 5; i++) hook.advance(1);
    return window.__kelmarnVillage;
  });
  console.log(`view suite: farm plots at ${JSON.stringify(village.farms)}`);
  await keepPicture(page, 'bench-village-day.png', { ...village, zoom: 0.8 });
  // The plots lie side by side where the grass allowed: the middle one, with its neighbours in view.
  const farms = village.farms;
  if (farms.length > 0) await keepPicture(page, 'bench-village-crops.png', { ...farms[Math.floor(farms.length / 2)], zoom: 1.2 });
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
    const cpuMs = await frameCpu(page);
    const streamChunks = await page.evaluate(() => window.__kelmarnStreamWanted ?? 0);
    const village = await villageScene(page);
    const colony = await busyColony(page);
    const overlayCpuMs = await overlayCpu(page);
    await dayPictures(page);
    return {
      'view.stream_ms': streamMs,
      'view.stream_ms_undrawn': undrawnMs,
      'view.stream_chunks': streamChunks,
      'view.draw_calls': frame.calls,
      'view.triangles': frame.triangles,
      'view.frame_cpu_ms': cpuMs,
      'view.frame_cpu_ms_village': village.cpuMs,
      'view.draw_calls_village': village.calls,
      'view.shadow_calls_village': village.shadowCalls,
      'view.draw_calls_village_terrain': village.byGroup.terrain ?? 0,
      'view.draw_calls_village_share': villageShare(village.byGroup),
      'view.frame_cpu_ms_colony': colony.cpuMs,
      'view.draw_calls_colony': colony.calls,
      'view.shadow_calls_colony': colony.shadowCalls,
      'view.draw_calls_colony_terrain': colony.byGroup.terrain ?? 0,
      'view.frame_cpu_ms_colony_overlay': overlayCpuMs,
    };
  } finally {
    await browser.close();
    server.close();
  }
}
