// The same scenarios through both builds of the runner: build/native/kelmarn-sim and the engine module's
// copy (node engine/tools/kelmarn-sim.mjs) must print the same lines and write the same save bytes. Every
// rule that lands in the engine is checked here both ways with a scenario that exercises it.

import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, describe, expect, it } from 'vitest';

const root = fileURLToPath(new URL('../..', import.meta.url));
const native = join(root, 'build/native/kelmarn-sim');
const wasmTool = join(root, 'engine/tools/kelmarn-sim.mjs');
const dir = mkdtempSync(join(tmpdir(), 'kelmarn-runner-'));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

interface Run {
  code: number;
  out: string;
  err: string;
}

function runTool(command: string[], args: string[]): Run {
  try {
    const out = execFileSync(command[0]!, [...command.slice(1), ...args], { cwd: dir, encoding: 'utf8', stdio: 'pipe' });
    return { code: 0, out, err: '' };
  } catch (error) {
    const failed = error as { status: number; stdout: string; stderr: string };
    return { code: failed.status, out: failed.stdout, err: failed.stderr };
  }
}

const both = (args: string[]) => ({
  native: runTool([native], args),
  wasm: runTool([process.execPath, wasmTool], args),
});

/**
 * Lets the test worker answer its runner between long synchronous runs (a test that blocks for minutes
 * trips the worker's message timeout).
 */
const breathe = () => new Promise<void>((resolve) => setImmediate(resolve));

/** The printed lines without the wall time, which no two runs share. */
const lines = (run: Run) => run.out.replace(/ ms=\d+/, '');
const snapshotHex = (run: Run) => /snapshot=([0-9a-f]{16})/.exec(run.out)?.[1];

describe('the headless runner, native and in WebAssembly', () => {
  // Multi-day runs through both builds: allowed more than the default time on a busy machine.
  const LONG_RUN_MS = 120_000;
  const scenario = (name: string) => join(root, 'engine/tools/scenarios', name);

  it('plays a scripted scenario to the same lines and the same save bytes', () => {
    writeFileSync(join(dir, 'script.json'), JSON.stringify([
      { t: 60, cmd: 'time', args: { phase: 'evening' } },
      { t: 400, cmd: 'season', args: { season: 'winter', dayInSeason: 29 } },
      { t: 27000, cmd: 'time', args: { phase: 'morning' } },
      { t: 35000, cmd: 'day', args: { day: 2 } },
    ]));
    const args = (save: string) => ['run', '--seed', '987654321', '--size', '80', '72', '--days', '4.25', '--script', 'script.json', '--save', save];
    const nativeRun = runTool([native], args('native.json'));
    const wasmRun = runTool([process.execPath, wasmTool], args('wasm.json'));
    expect(nativeRun.code, nativeRun.err).toBe(0);
    expect(lines(wasmRun)).toBe(lines(nativeRun));
    expect(readFileSync(join(dir, 'wasm.json'), 'utf8')).toBe(readFileSync(join(dir, 'native.json'), 'utf8'));
    // Winter day 29, the next morning (day 120), back to winter day 2, then 4.25 days on.
    expect(nativeRun.out).toMatch(/^day=95 steps=38250 .*\nseed=987654321 season=winter dayInSeason=5 phase=night /);
  });

  it('continues a saved game exactly as the game it was saved from, both ways', () => {
    const straight = both(['run', '--seed', '12345', '--days', '5']);
    const first = both(['run', '--seed', '12345', '--days', '3', '--save', 'a.json']);
    const chained = both(['run', '--load', 'a.json', '--days', '2']);
    for (const run of [straight.native, straight.wasm, first.native, first.wasm, chained.native, chained.wasm]) {
      expect(run.code, run.err).toBe(0);
    }
    expect(snapshotHex(chained.native)).toBe(snapshotHex(straight.native));
    expect(lines(straight.wasm)).toBe(lines(straight.native));
    expect(lines(chained.wasm)).toBe(lines(chained.native));
  }, LONG_RUN_MS);

  it('puts the colony to work the same way, and a save at day 1 continues as the straight run', () => {
    // Test jobs (chop, forage, a boulder, fishing), a second and a third stockpile, filters that refuse
    // berries and then wood (restocking), a pile, the player's order, a cancelled task, a refused removal,
    // food granted and berries carried.
    writeFileSync(join(dir, 'work.json'), JSON.stringify([
      { t: 61, cmd: 'addTestJobs', args: { type: 'chop', tiles: '546,545;540,544;545,540;540,550;544,534;541,535', yield: 4 } },
      { t: 62, cmd: 'addTestJobs', args: { type: 'forage', tiles: '548,548;549,548;550,548;551,548', yield: 3 } },
      { t: 63, cmd: 'addTestJobs', args: { type: 'break-boulder', tiles: '547,556', yield: 5 } },
      { t: 90, cmd: 'paintStockpile', args: { x: 550, y: 543 } },
      { t: 100, cmd: 'setZoneFilter', args: { zoneId: 2, key: 'berries', allowed: false } },
      { t: 110, cmd: 'dropPile', args: { material: 'wood', x: 541, y: 547, qty: 5 } },
      { t: 150, cmd: 'setGroupOrder', args: { ids: '3,2' } },
      { t: 300, cmd: 'setZoneFilter', args: { zoneId: 1, key: 'wood', allowed: false } },
      { t: 320, cmd: 'addTestJobs', args: { type: 'chop', tiles: '552,541;555,543;536,549;537,538', yield: 4 } },
      { t: 400, cmd: 'cancelTask', args: { id: 4 } },
      { t: 450, cmd: 'paintStockpile', args: { x: 540, y: 540 } },
      { t: 500, cmd: 'removeStockpileSection', args: { x: 540, y: 540 } },
      { t: 550, cmd: 'grantFood', args: { type: 'grain', amount: 10 } },
      { t: 600, cmd: 'carryBerries', args: { id: 2, n: 5 } },
      { t: 650, cmd: 'addTestJobs', args: { type: 'fishing', tiles: '560,560;561,560', yield: 2 } },
      { t: 700, cmd: 'trashGoods', args: { zoneId: 1, type: 'stone', count: 1 } },
    ]));
    const straight = both(['run', '--seed', '12345', '--days', '3', '--script', 'work.json', '--save', 'work-end.json']);
    const first = both(['run', '--seed', '12345', '--days', '1', '--script', 'work.json', '--save', 'work-day1.json']);
    const chained = both(['run', '--load', 'work-day1.json', '--days', '2', '--script', 'work.json']);
    for (const run of [straight.native, straight.wasm, first.native, first.wasm, chained.native, chained.wasm]) {
      expect(run.code, run.err).toBe(0);
    }
    expect(lines(straight.wasm)).toBe(lines(straight.native));
    expect(lines(chained.wasm)).toBe(lines(chained.native));
    expect(snapshotHex(chained.native)).toBe(snapshotHex(straight.native));
    expect(straight.native.out).toMatch(/ colonists=4 jobsDone=\d+ tasksCompleted=\d+ food=\d+ stored=\d+\/\d+ piles=\d+/);
    expect(Number(/jobsDone=(\d+)/.exec(straight.native.out)?.[1])).toBeGreaterThan(5);
  }, LONG_RUN_MS);

  it('starves a colony without food in eight days', () => {
    const starving = both(['run', '--seed', '12345', '--days', '8']);
    expect(starving.native.code, starving.native.err).toBe(0);
    expect(lines(starving.wasm)).toBe(lines(starving.native));
    expect(starving.native.out).toMatch(/ alive=0 deaths=mauled:1,starvation:3 gameOver=1 daysSurvived=\d+ /);
  }, LONG_RUN_MS);

  it('keeps a winter colony by its fire, and a save at night continues as the straight run', () => {
    const straight = both(['run', '--seed', '12345', '--days', '2', '--script', scenario('winter-fire.json')]);
    // Winter nights begin 180 s into the day: 0.5 days after the start at 60 s the colony is asleep.
    const night = both(['run', '--seed', '12345', '--days', '0.5', '--script', scenario('winter-fire.json'), '--save', 'winter-night.json']);
    const chained = both(['run', '--load', 'winter-night.json', '--days', '1.5', '--script', scenario('winter-fire.json')]);
    for (const run of [straight.native, straight.wasm, night.native, night.wasm, chained.native, chained.wasm]) {
      expect(run.code, run.err).toBe(0);
    }
    expect(night.native.out).toMatch(/ phase=night /);
    expect(lines(straight.wasm)).toBe(lines(straight.native));
    expect(lines(chained.wasm)).toBe(lines(chained.native));
    expect(snapshotHex(chained.native)).toBe(snapshotHex(straight.native));
    expect(straight.native.out).toMatch(/ alive=4 deaths=- gameOver=0 daysSurvived=0 fires=1 burning=1 gathered=0 logs=0 spots=0 plots=0\/0 timber=0 blocks=0 blueprints=0 roofed=0 marks=0 tools=\d+ toolsMade=\d+ weapons=\d+ broken=\d+ repairs=\d+ wolves=\d+ wolvesKilled=\d+ newcomers=\d+\n$/);
  }, LONG_RUN_MS);

  it('chops, mines and fishes by the player\'s marks, and a save mid-way continues as the straight run', () => {
    const straight = both(['run', '--seed', '12345', '--days', '2', '--script', scenario('gather.json')]);
    const first = both(['run', '--seed', '12345', '--days', '0.8', '--script', scenario('gather.json'), '--save', 'gather-mid.json']);
    const chained = both(['run', '--load', 'gather-mid.json', '--days', '1.2', '--script', scenario('gather.json')]);
    for (const run of [straight.native, straight.wasm, first.native, first.wasm, chained.native, chained.wasm]) {
      expect(run.code, run.err).toBe(0);
    }
    expect(lines(straight.wasm)).toBe(lines(straight.native));
    expect(lines(chained.wasm)).toBe(lines(chained.native));
    expect(snapshotHex(chained.native)).toBe(snapshotHex(straight.native));
    expect(Number(/ gathered=(\d+)/.exec(straight.native.out)?.[1])).toBeGreaterThan(0);
    // The plot placed on the first morning is tilled and sown by the end of day 2 (the starting axes and
    // pickaxes speed the chopping and digging).
    expect(straight.native.out).toMatch(/ plots=1\/1 /);
  }, LONG_RUN_MS);

  it('follows the colonists\' settings alike, and a save mid-way continues as the straight run', () => {
    // Priorities (first, "–", last, and a 7 stored as 2), duties that rest and return by themselves, the
    // night shift, a stance, a loadout (one refused) and a rename, over the marks of a day's gathering.
    const straight = both(['run', '--seed', '12345', '--days', '2', '--script', scenario('settings.json'), '--save', 'settings-end.json']);
    const first = both(['run', '--seed', '12345', '--days', '0.7', '--script', scenario('settings.json'), '--save', 'settings-mid.json']);
    const chained = both(['run', '--load', 'settings-mid.json', '--days', '1.3', '--script', scenario('settings.json')]);
    for (const run of [straight.native, straight.wasm, first.native, first.wasm, chained.native, chained.wasm]) {
      expect(run.code, run.err).toBe(0);
    }
    expect(lines(straight.wasm)).toBe(lines(straight.native));
    expect(lines(first.wasm)).toBe(lines(first.native));
    expect(lines(chained.wasm)).toBe(lines(chained.native));
    expect(snapshotHex(chained.native)).toBe(snapshotHex(straight.native));

    interface SavedColonist {
      id: number; name: string | null; loadout: string; stance: string; duty: string; nightShift: boolean;
      workPriorities: Record<string, number>;
    }
    const saved = (file: string) =>
      (JSON.parse(readFileSync(join(dir, file), 'utf8')) as { colonists: SavedColonist[] }).colonists;
    const mid = new Map(saved('settings-mid.json').map((c) => [c.id, c]));
    const end = new Map(saved('settings-end.json').map((c) => [c.id, c]));
    // Mid-way colonist 2 still rests, as set, and colonist 1 (resting until rested) is not yet rested; by
    // the end 2 is back at work by command and the two self-ending duties have ended by themselves.
    expect([mid.get(1)!.duty, mid.get(2)!.duty]).toEqual(['rest-until-rested', 'rest']);
    expect([...end.values()].map((c) => c.duty)).toEqual(['work', 'work', 'work', 'work']);
    expect(end.get(1)).toMatchObject({ duty: 'work', loadout: 'auto', workPriorities: { mining: 2, lumberjacking: 0 } });
    expect(end.get(3)).toMatchObject({ duty: 'work', workPriorities: { hauling: 0, foraging: 1 } });
    expect(end.get(4)).toMatchObject({ name: 'Night Owl', nightShift: true, stance: 'flee', loadout: 'bow' });
  }, LONG_RUN_MS);

  it('harvests the plot, sows it again in late fall and loses it to winter, continued alike from any save', async () => {
    // The gathering scenario (all four marks, both recipes, a plot sown and harvested on day 14), then a jump
    // to the last day of fall with the plot sown again and bushes marked: winter withers the young crop and
    // removes the forage task. Saves while it grows, while it waits ripe, in late fall and on a winter night.
    const script = JSON.parse(readFileSync(scenario('gather.json'), 'utf8')) as unknown[];
    script.push(
      { t: 5000, cmd: 'season', args: { season: 'fall', dayInSeason: 29 } },
      { t: 5001, cmd: 'setPlotOrder', args: { x: 527, y: 552, order: 'sow' } },
      { t: 5002, cmd: 'mark', args: { kind: 'forage', tiles: '540,552;541,552' } },
    );
    writeFileSync(join(dir, 'harvest-winter.json'), JSON.stringify(script));
    const days = 20;
    const straight = both(['run', '--seed', '12345', '--days', String(days), '--script', 'harvest-winter.json', '--save', 'hw-end.json']);
    await breathe();
    expect(straight.native.code, straight.native.err).toBe(0);
    expect(lines(straight.wasm)).toBe(lines(straight.native));
    expect(readFileSync(join(dir, 'hw-end.json'), 'utf8')).toMatch(/"plots":\[\{"x":527,"y":552,"span":4,"state":"withered"/);
    expect(straight.native.out).toMatch(/ season=winter dayInSeason=3 .* plots=0\/1 timber=6 blocks=2 blueprints=0 roofed=0 marks=0 tools=\d+ toolsMade=\d+ weapons=\d+ broken=\d+ repairs=\d+ wolves=\d+ wolvesKilled=\d+ newcomers=\d+\n$/s);

    const plotState = (save: string) => /"plots":\[\{"x":527,"y":552,"span":4,"state":"(\w+)"/.exec(readFileSync(join(dir, save), 'utf8'))?.[1];
    const savedStates: string[] = [];
    for (const firstDays of [4, 13.9, 17.3, 18.8]) {
      const save = `hw-${firstDays}.json`;
      const first = both(['run', '--seed', '12345', '--days', String(firstDays), '--script', 'harvest-winter.json', '--save', save]);
      const rest = String(Math.round((days - firstDays) * 10) / 10);
      await breathe();
      const chained = both(['run', '--load', save, '--days', rest, '--script', 'harvest-winter.json']);
      await breathe();
      for (const run of [first.native, first.wasm, chained.native, chained.wasm]) expect(run.code, run.err).toBe(0);
      savedStates.push(plotState(save) ?? 'none');
      expect(snapshotHex(chained.native), `saved after ${firstDays} days`).toBe(snapshotHex(straight.native));
      expect(lines(chained.wasm)).toBe(lines(chained.native));
    }
    // Armed with their staffs, the colonists see the wolves off and sow the plot again in late fall.
    expect(savedStates).toEqual(['growing', 'mature', 'growing', 'withered']);
  }, 4 * LONG_RUN_MS);

  it('builds a roofed room and demolishes a gate the same way, and a save mid-delivery and mid-build continues alike', async () => {
    const straight = both(['run', '--seed', '12345', '--days', '6', '--script', scenario('build.json')]);
    expect(straight.native.code, straight.native.err).toBe(0);
    expect(lines(straight.wasm)).toBe(lines(straight.native));
    expect(straight.native.out).toMatch(/ structures=34 doors=1 .* fires=1 .* blueprints=0 roofed=72 marks=0 tools=\d+ toolsMade=\d+ weapons=\d+ broken=\d+ repairs=\d+ wolves=\d+ wolvesKilled=\d+ newcomers=\d+\n$/s);
    for (const firstDays of [0.1, 2.5]) {
      await breathe();
      const save = `build-${firstDays}.json`;
      const first = both(['run', '--seed', '12345', '--days', String(firstDays), '--script', scenario('build.json'), '--save', save]);
      const chained = both(['run', '--load', save, '--days', String(6 - firstDays), '--script', scenario('build.json')]);
      for (const run of [first.native, first.wasm, chained.native, chained.wasm]) expect(run.code, run.err).toBe(0);
      expect(lines(first.wasm)).toBe(lines(first.native));
      expect(snapshotHex(chained.native), `saved after ${firstDays} days`).toBe(snapshotHex(straight.native));
      expect(lines(chained.wasm)).toBe(lines(chained.native));
    }
  }, 2 * LONG_RUN_MS);

  it('brings a wolf that is fought and killed, a rally and a newcomer the same way, continued alike from a save before the wolf', () => {
    const straight = both(['run', '--seed', '12345', '--days', '1', '--script', scenario('wolves.json')]);
    const first = both(['run', '--seed', '12345', '--days', '0.1', '--script', scenario('wolves.json'), '--save', 'wolves-mid.json']);
    const chained = both(['run', '--load', 'wolves-mid.json', '--days', '0.9', '--script', scenario('wolves.json')]);
    for (const run of [straight.native, straight.wasm, first.native, first.wasm, chained.native, chained.wasm]) {
      expect(run.code, run.err).toBe(0);
    }
    expect(lines(straight.wasm)).toBe(lines(straight.native));
    expect(lines(chained.wasm)).toBe(lines(chained.native));
    expect(snapshotHex(chained.native)).toBe(snapshotHex(straight.native));
    expect(straight.native.out).toMatch(/ alive=5 deaths=- .* wolves=0 wolvesKilled=2 newcomers=1\n$/s);
  }, LONG_RUN_MS);
  it('makes, wears out, repairs and shelves tools and weapons the same way, and saves continue alike', async () => {
    const straight = both(['run', '--seed', '12345', '--days', '12', '--script', scenario('tools.json')]);
    expect(straight.native.code, straight.native.err).toBe(0);
    expect(lines(straight.wasm)).toBe(lines(straight.native));
    expect(straight.native.out).toMatch(/ tools=8 toolsMade=2 weapons=6 broken=2 repairs=2 wolves=\d+ wolvesKilled=\d+ newcomers=\d+\n$/);
    for (const firstDays of [0.5, 5.5]) {
      await breathe();
      const save = `tools-${firstDays}.json`;
      const first = both(['run', '--seed', '12345', '--days', String(firstDays), '--script', scenario('tools.json'), '--save', save]);
      const chained = both(['run', '--load', save, '--days', String(12 - firstDays), '--script', scenario('tools.json')]);
      for (const run of [first.native, first.wasm, chained.native, chained.wasm]) expect(run.code, run.err).toBe(0);
      expect(lines(first.wasm)).toBe(lines(first.native));
      expect(snapshotHex(chained.native), `saved after ${firstDays} days`).toBe(snapshotHex(straight.native));
      expect(lines(chained.wasm)).toBe(lines(chained.native));
    }
  }, 3 * LONG_RUN_MS);

  it('builds at once, tills, stows and stages a repair by the developer\'s commands the same way, and a save continues alike', () => {
    const days = ['--days', '2', '--script', scenario('developer.json')];
    const straight = both(['run', '--seed', '12345', ...days]);
    const first = both(['run', '--seed', '12345', '--days', '0.3', '--script', scenario('developer.json'), '--save', 'developer-mid.json']);
    const chained = both(['run', '--load', 'developer-mid.json', '--days', '1.7', '--script', scenario('developer.json')]);
    for (const run of [straight.native, straight.wasm, first.native, first.wasm, chained.native, chained.wasm]) {
      expect(run.code, run.err).toBe(0);
    }
    expect(lines(straight.wasm)).toBe(lines(straight.native));
    expect(lines(chained.wasm)).toBe(lines(chained.native));
    expect(snapshotHex(chained.native)).toBe(snapshotHex(straight.native));
    // The wall stands built, one plot grows beside a withered one, and the staged sword was mended.
    expect(straight.native.out).toMatch(/ structures=1 .* plots=1\/2 .* blueprints=0 .* tools=5 toolsMade=0 weapons=6 broken=0 repairs=2 /s);
  }, LONG_RUN_MS);

  it('loses a winter colony without a fire to the cold', () => {
    const cold = both(['run', '--seed', '12345', '--days', '2', '--script', scenario('winter-cold.json')]);
    expect(cold.native.code, cold.native.err).toBe(0);
    expect(lines(cold.wasm)).toBe(lines(cold.native));
    expect(cold.native.out).toMatch(/ alive=0 deaths=cold:4 gameOver=1 /);
  }, LONG_RUN_MS);

  it('carries flora and wear through a bloom, dry grass and the winter start, saved and continued', () => {
    // Forage marks near the stockpile keep the colonists walking (and wearing paths); calendar jumps put
    // the game just before the flowers bloom (day 8), the grass dries (day 50) and winter starts (day 91),
    // which cancels the forage task given in fall.
    writeFileSync(join(dir, 'flora.json'), JSON.stringify([
      { t: 61, cmd: 'addTestJobs', args: { type: 'forage', tiles: '556,548;557,548;558,548;559,548', yield: 3 } },
      { t: 400, cmd: 'season', args: { season: 'spring', dayInSeason: 7 } },
      { t: 2300, cmd: 'season', args: { season: 'summer', dayInSeason: 19 } },
      { t: 14900, cmd: 'addTestJobs', args: { type: 'forage', tiles: '536,540;537,540;538,540', yield: 2 } },
      { t: 14950, cmd: 'season', args: { season: 'fall', dayInSeason: 30 } },
      // Wear fades with game time, jumps included: the path is trodden after the last one.
      { t: 26960, cmd: 'treadWear', args: { x1: 530, y1: 560, x2: 560, y2: 566, times: 60 } },
    ]));
    const straight = both(['run', '--seed', '12345', '--days', '5', '--script', 'flora.json']);
    const first = both(['run', '--seed', '12345', '--days', '3', '--script', 'flora.json', '--save', 'flora-3.json']);
    const chained = both(['run', '--load', 'flora-3.json', '--days', '2', '--script', 'flora.json']);
    for (const run of [straight.native, straight.wasm, first.native, first.wasm, chained.native, chained.wasm]) {
      expect(run.code, run.err).toBe(0);
    }
    expect(lines(straight.wasm)).toBe(lines(straight.native));
    expect(lines(chained.wasm)).toBe(lines(chained.native));
    expect(snapshotHex(chained.native)).toBe(snapshotHex(straight.native));
    expect(straight.native.out).toMatch(/^day=9[1-9] .*season=winter .*tasksCompleted=\d+ .* worn=[1-9]\d* depletedBushes=\d+/s);
  });

  it('refuses a spoilt save the same way', () => {
    writeFileSync(join(dir, 'spoilt.json'), '{"version":46,"clock":{"elapsed":60},"world":{"width":8}}');
    const check = both(['check-save', 'spoilt.json']);
    expect(check.native.code).toBe(1);
    expect(check.native.out).toMatch(/^version=46 refused: /);
    expect(check.wasm).toEqual(check.native);
  });
});
