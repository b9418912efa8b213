// The interface's own cost per frame, in headless Chromium at 1280 × 800: mean milliseconds of one call of the
// game interface's update (resources, clock, the colonists' cue rows, the mark tools and the event feed with
// its chips), apart from the simulation step and the render. The colony is the gathering scenario's (seed
// 12345: chop, mine, fishing and forage marks, both recipes, a plot), four colonists at work for a game
// minute; the feed holds its full 150 entries, 20 of them still showing as chips. Goal ≤ 0.5 ms. Needs the
// browser-test page (build/client-e2e, `make client-e2e`) and /usr/bin/chromium; without them the suite
// reports nothing.
//
// `ui.route_preview_ms`: the page's own cost of one road preview beyond the engine's planRoad (reading the
// planned tiles, the highlight's rebuild, the tooltip's lines), for a road of about 200 tiles at width 4
// from the stockpile, the pointer alternating between two neighbouring end tiles. Mean over 80 previews,
// with planRoad's own time taken out. Goal ≤ 8 ms.
//
// `ui.panels_frame_ms`: the colonist panels' update per frame (the tasks panel with 50 tasks and 1000 open
// jobs, the colonist bar with 30 colonists, the open management card), the game stepped one tick between
// frames. The page clock is too coarse for one frame, so each sample is the mean of 10 frames; the figure is
// the median of 60 samples. Goal ≤ 1 ms.

import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { launchChromium, pageFolder, serve, withTipsSeen } from '../browser.mjs';

const SEED = 12345;
const STEPS_PER_SECOND = 30;

export const usesAllProcessors = true;

export async function run({ root }) {
  const folder = pageFolder(root);
  if (!folder) {
    console.warn('ui suite skipped: needs build/client-e2e (make client-e2e) and /usr/bin/chromium');
    return {};
  }
  const script = JSON.parse(readFileSync(join(root, 'engine', 'tools', 'scenarios', 'gather.json'), 'utf8'))
    .filter((line) => line.t <= 64);
  const server = await serve(folder);
  const browser = await launchChromium();
  try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
    await withTipsSeen(page);
    await page.goto(`http://127.0.0.1:${server.address().port}/?seed=${SEED}`);
    await page.waitForFunction(() => window.__kelmarn?.ready === true, undefined, { timeout: 120000 });
    await page.click('.start-play');
    await page.waitForSelector('.start-screen', { state: 'detached', timeout: 60000 });
    // Paused: the game moves only by the hook's steps, the interface only by the calls timed below.
    await page.keyboard.press('p');
    await page.evaluate(({ lines, perSecond }) => {
      const hook = window.__kelmarn;
      const sim = hook.read('simulation');
      const ui = hook.read('ui');
      for (const line of lines) {
        while (sim.elapsed < line.t) hook.advance(1);
        sim.runCommand(line.cmd, line.args);
      }
      hook.advance(60 * perSecond);
      // 130 entries whose chips age out over a game minute.
      for (let i = 0; i < 130; i++) ui.feed.push(message(i));
      for (let f = 0; f < 61 * perSecond; f++) {
        hook.advance(1);
        ui.update(1 / perSecond);
      }
      function message(i) {
        return { icon: '🪓', text: `Entry ${i} of the bench's feed`, tone: 'info', tile: { x: 540 + (i % 9), y: 545 } };
      }
    }, { lines: script, perSecond: STEPS_PER_SECOND });
    // A faded chip leaves the page after its fade, in wall time.
    await page.waitForTimeout(1000);
    const timed = await page.evaluate((perSecond) => {
      const hook = window.__kelmarn;
      const ui = hook.read('ui');
      ui.update(1 / perSecond);
      for (let i = 130; i < 150; i++) {
        ui.feed.push({ icon: '🪓', text: `Entry ${i} of the bench's feed`, tone: 'info', tile: { x: 540 + (i % 9), y: 545 } });
      }
      const shown = { entries: ui.feed.state.log.length, chips: document.querySelectorAll('.feed-chip').length };
      // The page clock is coarse (0.1 ms without cross-origin isolation) and one call takes far less, so
      // a call reads 0 or one tick: the mean over a game minute of frames is the figure, not a median.
      let spent = 0;
      const frames = 60 * perSecond;
      for (let f = 0; f < frames; f++) {
        hook.advance(1);
        const start = performance.now();
        ui.update(1 / perSecond);
        spent += performance.now() - start;
      }
      return { mean: spent / frames, ...shown };
    }, STEPS_PER_SECOND);
    if (timed.entries !== 150 || timed.chips !== 20) {
      throw new Error(`ui suite: the feed held ${timed.entries} entries and ${timed.chips} chips, not 150 and 20`);
    }
    const route = await page.evaluate(() => {
      const hook = window.__kelmarn;
      const sim = hook.read('simulation');
      const build = hook.read('ui').build;
      const [hx, hy] = sim.colony.zones()[0].tiles[0];
      // A start near the stockpile and an end about 200 tiles of walking away, in whichever direction has one.
      let found = null;
      for (let r = 3; r < 12 && !found; r++) {
        for (const [dx, dy] of [[1, 0], [0, 1], [-1, 0], [0, -1], [1, 1], [-1, 1], [1, -1], [-1, -1]]) {
          const start = { x: hx + r, y: hy + r };
          const end = { x: start.x + dx * 190, y: start.y + dy * 190 };
          const plan = sim.building.planRoad(start, end, 4);
          if (plan.status === 'ok' && plan.count >= 600) {
            found = { start, end };
            break;
          }
        }
      }
      if (!found) throw new Error('ui suite: no 200-tile road from the stockpile');
      const planRoad = sim.building.planRoad;
      let planning = 0;
      sim.building.planRoad = (...args) => {
        const start = performance.now();
        const plan = planRoad(...args);
        planning += performance.now() - start;
        return plan;
      };
      try {
        build.enter('floor');
        build.pressR(false);
        build.hoverTile(found.start);
        build.releaseTile(found.start, true);
        const ends = [found.end, { x: found.end.x + 1, y: found.end.y }];
        // Warm: both plans cached by the engine, the highlight's buffers grown.
        for (const end of ends) build.hoverTile(end);
        planning = 0;
        const previews = 80;
        const start = performance.now();
        for (let i = 0; i < previews; i++) build.hoverTile(ends[i % 2]);
        const spent = performance.now() - start;
        return { mean: (spent - planning) / previews, tiles: build.preview.tiles.length, title: build.tooltip.title };
      } finally {
        sim.building.planRoad = planRoad;
        build.exit();
      }
    });
    if (!route.title.startsWith('Road · 4 wide · ')) throw new Error(`ui suite: the road preview read "${route.title}"`);
    const panels = await page.evaluate(() => {
      const hook = window.__kelmarn;
      const sim = hook.read('simulation');
      const ui = hook.read('ui');
      const [hx, hy] = sim.colony.zones()[0].tiles[0];
      for (let guard = 0; sim.colony.rows().count < 30 && guard < 60; guard++) sim.runCommand('spawnReinforcement', {});
      // 50 forage tasks of 20 tiles each, in rows south of the stockpile.
      for (let t = 0; t < 50; t++) {
        const tiles = Array.from({ length: 20 }, (_, i) => `${hx - 10 + i},${hy + 20 + t}`).join(';');
        sim.runCommand('addTestJobs', { type: 'forage', tiles, yield: 1 });
      }
      ui.card.open(sim.colony.rowValue(0, 'id'));
      const tasks = sim.colony.tasks();
      const open = tasks.reduce((n, task) => n + task.open, 0);
      const update = () => {
        ui.tasks.update();
        ui.bar.update();
        ui.card.update();
      };
      // Warm: the rows, bar cards and card built once.
      for (let f = 0; f < 30; f++) {
        hook.advance(1);
        update();
      }
      const samples = [];
      for (let s = 0; s < 60; s++) {
        let spent = 0;
        for (let f = 0; f < 10; f++) {
          hook.advance(1);
          const start = performance.now();
          update();
          spent += performance.now() - start;
        }
        samples.push(spent / 10);
      }
      samples.sort((a, b) => a - b);
      const median = (samples[29] + samples[30]) / 2;
      const shown = {
        colonists: sim.colony.rows().count,
        barCards: document.querySelectorAll('.colonist-card').length,
        taskRows: document.querySelectorAll('.tasks-row').length,
        cardOpen: ui.card.openId !== null,
      };
      ui.card.close();
      return { median, tasks: tasks.length, open, ...shown };
    });
    if (panels.colonists < 30 || panels.barCards < 30 || panels.taskRows < 50 || panels.open < 900 || !panels.cardOpen) {
      throw new Error(`ui suite: the panels showed ${JSON.stringify(panels)}, not 30 colonists, 50 tasks and 1000 open jobs`);
    }
    return { 'ui.hud_frame_ms': timed.mean, 'ui.route_preview_ms': route.mean, 'ui.panels_frame_ms': panels.median };
  } finally {
    await browser.close();
    server.close();
  }
}
