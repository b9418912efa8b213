// Gathering from the toolbar in the browser, on a fixed world: the Mine tool painted along beach tiles
// beside the sea (each tile aimed through the terrain's projection) and the Forage tool dragged over a
// berry bush near the stockpile. The colony digs the pits, which flood from the sea, and picks the bush;
// the drained outbox brings the berries as yield records. The screenshot of the flooded pits is saved to
// KELMARN_SCREENSHOTS when it is set (docs/screenshots/ keeps the one looked at).

import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { EngineSimulation } from '../engine/engine';
import type { EventSubscriber } from '../engine/events';
import type { GameUi } from '../ui/game-ui';
import {
  frames as framesOn,
  lookAt as lookAtOn,
  saveScreenshot,
  settle as settleOn,
  startBrowser,
  tileOnScreen as tileOnScreenOf,
  type BrowserSession,
  type GamePage,
} from './browser';

const SEED = 12345;
const WIDTH = 1280;
const HEIGHT = 800;
/** The water's level in columns: a beach column lowered below it beside the sea floods. */
const WATER_LEVEL = 6;

let browser: BrowserSession;
let game: GamePage;

const screenshot = (name: string) => saveScreenshot(game.page, name);
/** A screenshot with the game running for a moment, so the pause text does not cover the view. */
async function runningScreenshot(name: string): Promise<void> {
  await game.page.keyboard.press('p');
  await frames(2);
  await screenshot(name);
  await game.page.keyboard.press('p');
}
const frames = (n = 3) => framesOn(game.page, n);
const settle = () => settleOn(game.page);
const lookAt = (x: number, y: number) => lookAtOn(game.page, x, y);
const tileOnScreen = (x: number, y: number) => tileOnScreenOf(game.page, x, y);

/** The mark tools' state and the logged commands, as the test hook shows them. */
const marks = () =>
  game.page.evaluate(() => {
    const ui = window.__kelmarn!.read('ui') as GameUi;
    return {
      tool: ui.marks?.tool ?? null,
      hoverTile: ui.marks?.hoverTile ?? null,
      previewTiles: [...(ui.marks?.previewTiles ?? [])],
      log: ui.commandLog.map((l) => [l.cmd, l.args] as [string, Record<string, unknown>]),
    };
  });

beforeAll(async () => {
  browser = await startBrowser();
  game = await browser.openGame(SEED, { width: WIDTH, height: HEIGHT });
  await game.page.click('.start-play');
  await game.page.waitForSelector('.start-screen', { state: 'detached', timeout: 10000 });
  // Paused: the game moves only by the hook's fixed steps.
  await game.page.keyboard.press('p');
  await game.page.evaluate(() => {
    const events = window.__kelmarn!.read('events') as EventSubscriber;
    const seen: Array<{ type: string; good?: string; amount?: number; x: number; y: number }> = [];
    events.subscribe('yield', (e) => void seen.push({ type: 'yield', good: e.good, amount: e.amount, x: e.x, y: e.y }));
    events.subscribe('catchNone', (e) => void seen.push({ type: 'catchNone', x: e.x, y: e.y }));
    window.__kelmarn!.registerReadout('gatheringRecords', () => seen);
  });
});

afterAll(async () => {
  await browser?.close();
});

describe('gathering from the toolbar', () => {
  let beach: Array<{ x: number; y: number }> = [];
  let bush: { x: number; y: number } = { x: 0, y: 0 };

  it('finds a beach beside the sea and a berry bush near the stockpile', async () => {
    const found = await game.page.evaluate((waterLevel) => {
      const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
      const { width } = sim.world;
      const heights = sim.world.views().heights;
      const [hx, hy] = sim.colony.zones()[0]!.tiles[0]!;
      const box: Array<{ x: number; y: number }> = [];
      for (let y = hy - 120; y <= hy + 120; y++) for (let x = hx - 120; x <= hx + 120; x++) box.push({ x, y });
      const pairs = new Int32Array(box.flatMap((t) => [t.x, t.y]));
      const mine = sim.gathering.markValidity('mine', pairs);
      const shore = sim.gathering.markValidity('fishing', pairs);
      const forage = sim.gathering.markValidity('forage', pairs);
      const distance = (t: { x: number; y: number }) => Math.abs(t.x - hx) + Math.abs(t.y - hy);
      // Beach tiles whose top block is dug by hand: a rock or ore block wants a pickaxe nobody holds yet.
      const byHand = (t: { x: number; y: number }) => {
        const top = sim.world.materialAtHeight(t.x, t.y, waterLevel - 1);
        return top !== 'rock' && top !== 'ore';
      };
      const beachTiles = box
        .filter((t, i) => mine[i] === 1 && shore[i] === 1 && heights[t.y * width + t.x] === waterLevel && byHand(t))
        .sort((a, b) => distance(a) - distance(b));
      // Three beach tiles in a row along x, nearest the stockpile first.
      const isBeach = new Set(beachTiles.map((t) => `${t.x},${t.y}`));
      const run = beachTiles.find((t) => isBeach.has(`${t.x + 1},${t.y}`) && isBeach.has(`${t.x + 2},${t.y}`));
      const bushes = box
        .filter((t, i) => forage[i] === 1 && sim.world.contentAt(t.x, t.y)?.type === 'berry_bush')
        .sort((a, b) => distance(a) - distance(b));
      return { run: run ? [run, { x: run.x + 1, y: run.y }, { x: run.x + 2, y: run.y }] : null, bush: bushes[0] ?? null };
    }, WATER_LEVEL);
    expect(found.run).not.toBeNull();
    expect(found.bush).not.toBeNull();
    beach = found.run!;
    bush = found.bush!;
  });

  it('paints a Mine stroke along the beach: one markStroke per tile, the first deciding to add', async () => {
    await lookAt(beach[1]!.x, beach[1]!.y);
    await settle();
    await game.page.keyboard.press('m');
    expect(await game.page.locator('.tool-button[data-tool="mine"]').getAttribute('aria-pressed')).toBe('true');
    const points = [];
    for (const t of beach) {
      const at = await tileOnScreen(t.x, t.y);
      expect(at.picked).toEqual(t);
      points.push(at);
    }
    await game.page.mouse.move(points[0]!.px, points[0]!.py);
    await frames(2);
    expect((await marks()).hoverTile).toEqual(beach[0]);
    await game.page.mouse.down();
    for (const p of points.slice(1)) await game.page.mouse.move(p.px, p.py, { steps: 4 });
    await game.page.mouse.up();
    await frames(2);
    const { log } = await marks();
    expect(log[0]).toEqual(['markStroke', { kind: 'mine', x: beach[0]!.x, y: beach[0]!.y, mode: 'auto' }]);
    const strokes = log.filter(([cmd]) => cmd === 'markStroke');
    expect(strokes.length).toBeGreaterThanOrEqual(3);
    expect(strokes.slice(1).every(([, args]) => args.mode === 'add')).toBe(true);
    // The later tiles went into the first tile's task.
    expect(new Set(strokes.slice(1).map(([, args]) => args.taskId)).size).toBe(1);
    const targets = await game.page.evaluate(() =>
      Array.from((window.__kelmarn!.read('simulation') as EngineSimulation).gathering.markTargets('mine')));
    const marked = [];
    for (let i = 0; i < targets.length; i += 2) marked.push({ x: targets[i], y: targets[i + 1] });
    expect(marked).toEqual(expect.arrayContaining(beach));
    await runningScreenshot('gathering-mine-marked.png');
    // Pressing M again leaves no tool selected.
    await game.page.keyboard.press('m');
    expect((await marks()).tool).toBeNull();
  });

  it('drags a Forage rectangle over the bush: valid tiles previewed, one mark on release', async () => {
    await lookAt(bush.x, bush.y);
    await settle();
    await game.page.keyboard.press('f');
    const centre = await tileOnScreen(bush.x, bush.y);
    await game.page.mouse.move(centre.px - 60, centre.py - 60);
    await game.page.mouse.down();
    await game.page.mouse.move(centre.px + 60, centre.py + 60, { steps: 3 });
    await frames(2);
    const preview = (await marks()).previewTiles;
    expect(preview).toEqual(expect.arrayContaining([bush]));
    await runningScreenshot('gathering-forage-drag.png');
    const before = (await marks()).log.length;
    await game.page.mouse.up();
    const { log } = await marks();
    expect(log.length).toBe(before + 1);
    expect(log.at(-1)![0]).toBe('mark');
    expect(log.at(-1)![1].kind).toBe('forage');
    expect(String(log.at(-1)![1].tiles).split(';')).toContain(`${bush.x},${bush.y}`);
    await game.page.keyboard.press('Escape');
    expect((await marks()).tool).toBeNull();
  });

  it('digs the pits, which flood from the sea, and picks the bush: the outbox brings the berries', async () => {
    const outcome = await game.page.evaluate(([tiles, picked]) => {
      const hook = window.__kelmarn!;
      const sim = hook.read('simulation') as EngineSimulation;
      const open = () => sim.gathering.markTargets('mine').length + sim.gathering.markTargets('forage').length;
      // Up to a game day, ten seconds at a time, until no mine or forage job is left.
      for (let i = 0; i < 30 && open() > 0; i++) hook.advance(300);
      return {
        open: open(),
        pits: tiles!.map((t) => {
          const column = sim.world.columnAt(t.x, t.y);
          return { height: column.height, dry: column.dry };
        }),
        bush: sim.world.contentAt(picked!.x, picked!.y),
        records: hook.read('gatheringRecords') as Array<{ type: string; good?: string; amount?: number; x: number; y: number }>,
      };
    }, [beach, bush] as const);
    expect(outcome.open).toBe(0);
    // Lowered below the water's level beside the sea: flooded (not dry).
    for (const pit of outcome.pits) expect(pit).toEqual({ height: WATER_LEVEL - 1, dry: false });
    expect(outcome.bush).toMatchObject({ type: 'berry_bush', depleted: true });
    const berries = outcome.records.filter((r) => r.type === 'yield' && r.good === 'berries');
    expect(berries).toHaveLength(1);
    expect(berries[0]!.amount).toBeGreaterThanOrEqual(2);
    expect(berries[0]!.amount).toBeLessThanOrEqual(5);
    // Sand yields nothing.
    expect(outcome.records.filter((r) => r.type === 'yield' && r.good !== 'berries')).toEqual([]);

    // Running, so the pause overlay does not cover the picture.
    await game.page.keyboard.press('p');
    await lookAt(beach[1]!.x, beach[1]!.y);
    await settle();
    await frames(3);
    await screenshot('gathering-flooded-pits.png');
    expect(game.errors).toEqual([]);
  });

  it('ends on the bytes the headless runner gives when it replays the page\'s logged commands', async () => {
    // Paused again, so the game stands still while it is read.
    await game.page.keyboard.press('p');
    const played = await game.page.evaluate(() => {
      const ui = window.__kelmarn!.read('ui') as GameUi;
      const sim = window.__kelmarn!.read('simulation') as EngineSimulation;
      return { script: ui.commandLog, elapsed: sim.elapsed, save: sim.serialize() };
    });
    expect(played.script.length).toBeGreaterThan(2);
    // The game starts 60 s into its first day and moves only in whole steps of 1/30 s.
    const steps = Math.round((played.elapsed - 60) * 30);
    expect(Math.abs(played.elapsed - 60 - steps / 30)).toBeLessThan(1e-6);
    const dir = mkdtempSync(join(tmpdir(), 'kelmarn-replay-'));
    try {
      writeFileSync(join(dir, 'page.json'), JSON.stringify(played.script));
      const runner = fileURLToPath(new URL('../../build/native/kelmarn-sim', import.meta.url));
      execFileSync(runner, ['run', '--seed', String(SEED), '--days', String(steps / 9000), '--script', 'page.json', '--save', 'replayed.json'], { cwd: dir, stdio: 'pipe' });
      expect(readFileSync(join(dir, 'replayed.json'), 'utf8') === played.save).toBe(true);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });
});
