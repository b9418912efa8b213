import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { createSimulation, type EngineModule, type EngineSimulation } from '../../engine/engine';
import { loadEngineForNode } from '../../engine/node-loader';
import { CONSOLE_COLOURS, HELP_COLUMN, helpEntry, helpLines, parseDecimal, parseInteger, runConsoleLine, type ConsolePage } from './console-commands';

let engine: EngineModule;
const open: EngineSimulation[] = [];
beforeAll(async () => {
  engine = await loadEngineForNode();
});
afterEach(() => {
  for (const game of open.splice(0)) game.dispose();
});

function page(extra: Partial<ConsolePage> = {}): ConsolePage & { sim: EngineSimulation } {
  const sim = createSimulation(engine, { seed: 12345, width: 64, height: 64 });
  open.push(sim);
  return { sim, simulation: () => sim, ...extra };
}

const answer = (line: string, p: ConsolePage) => runConsoleLine(line, p).lines;

describe('console numbers', () => {
  it.each([
    ['12', 12, 12],
    ['-3', -3, -3],
    ['12abc', null, null],
    ['1.5', null, 1.5],
    ['', null, null],
    ['1e3', null, null],
    ['.5', null, 0.5],
  ])('%j', (text, integer, decimal) => {
    expect(parseInteger(text)).toBe(integer);
    expect(parseDecimal(text)).toBe(decimal);
  });
});

describe('help', () => {
  it('pads the left column to 38 and indents continuation lines by 38', () => {
    const [first, second] = helpEntry('wall x y [x2 y2]', 'a long effect '.repeat(8).trim());
    expect(first!.slice(0, HELP_COLUMN)).toBe('wall x y [x2 y2]'.padEnd(HELP_COLUMN));
    expect(second!.startsWith(' '.repeat(HELP_COLUMN))).toBe(true);
    expect(second![HELP_COLUMN]).not.toBe(' ');
  });

  it('starts with the green heading and lists aliases', () => {
    const lines = helpLines();
    expect(lines[0]).toEqual({ text: 'Commands:', colour: CONSOLE_COLOURS.ok });
    expect(lines.some((line) => line.text.startsWith('help (?)'))).toBe(true);
    expect(lines.some((line) => line.text.startsWith('restart (newworld) [new|seed]'))).toBe(true);
    // roof and unroof share one row.
    expect(lines.filter((line) => /^(un)?roof/.test(line.text)).map((line) => line.text.trimEnd())).toEqual([
      'roof, unroof x y [x2 y2]'.padEnd(HELP_COLUMN) + 'set or clear roofs on a tile or rectangle',
    ]);
    const first = (name: string) => lines.findIndex((line) => line.text.startsWith(`${name} `));
    const order = ['stoneblock', 'wall', 'floor', 'door', 'gate', 'fireplace', 'campfire', 'bed', 'rack', 'farm', 'torch', 'station', 'clear'].map(first);
    expect(order.every((at) => at > 0)).toBe(true);
    expect([...order].sort((a, b) => a - b)).toEqual(order);
  });
});

describe('the threat commands', () => {
  it('spawn a wolf, refuse one off the map, call a rally and stand down, with their answer lines', () => {
    const p = page();
    const rows = p.sim.colony.rows();
    const first = { x: rows.values[rows.fields.x]!, y: rows.values[rows.fields.y]! };
    expect(answer('wolf', p)[0]!.text).toMatch(/^wolf #\d+ spawned on the nearest colonist$/);
    expect(answer(`wolf ${Math.round(first.x)} ${Math.round(first.y)}`, p)[0]!.text).toMatch(
      new RegExp(`^wolf #\\d+ at \\(${Math.round(first.x)},${Math.round(first.y)}\\)$`),
    );
    expect(answer('wolf 99999 5', p)[0]!).toEqual({ text: "wolf: can't spawn at (99999,5) — off map", colour: CONSOLE_COLOURS.error });
    expect(answer('wolf 3', p)[0]!.text).toBe('wolf: expected "[x y]"');
    expect(p.sim.threats.threat()).not.toBeNull();
    expect(answer('rally', p)[0]!.text).toBe('rally: mustering everyone to the home flag');
    expect(p.sim.threats.rallyRemaining()).toBeGreaterThan(0);
    expect(answer('rally down', p)[0]!.text).toBe('rally: stood down');
    expect(p.sim.threats.rallyRemaining()).toBe(0);
    expect(answer('standdown', p)[0]!.text).toBe('rally: stood down');
    expect(answer('reinforce', p)[0]!.text).toMatch(/^reinforcement colonist #\d+ marching in from the map edge$/);
  });
});

describe('running lines', () => {
  it.each([
    ['foo', 'unknown command "foo" — type \'help\''],
    ['FOOD grain 12abc', 'food: expected "grain|fish|berries|all n"'],
    ['wood', 'wood: expected "n"'],
    ['campfire 3', 'campfire: expected "x y [fuel]"'],
    ['dig', 'dig: not available in this build'],
    ['tip welcome', 'tip: not available in this build'],
    ['food pie 3', 'food: unknown food type "pie" (fish/grain/berries/mushroom or all)'],
    ['set 1 mood 3', 'set: usage — set <id> <health|hunger|cold|tiredness> <n>'],
    ['set 999 hunger 3', 'set: no colonist with id 999'],
    ['carry 999', 'carry: no colonist with id 999'],
    ['season autumn', 'season: unknown season "autumn" (spring/summer/fall/winter)'],
    ['day 31', 'day: day 31 is outside 1..30'],
  ])('%s refuses in red', (line, text) => {
    expect(answer(line, page())).toEqual([{ text, colour: CONSOLE_COLOURS.error }]);
  });

  it('grants what fits and reports the rest as dropped, in amber', () => {
    const p = page();
    expect(answer('wood 5', p)).toEqual([{ text: 'granted 5 wood', colour: CONSOLE_COLOURS.ok }]);
    const [line] = answer('food berries 5000', p);
    expect(line!.colour).toBe(CONSOLE_COLOURS.partial);
    expect(line!.text).toMatch(/^granted \d+ berries — stockpile full, \d+ dropped \(build more storage\)$/);
    expect(answer('food all 1', p)).toEqual([{ text: 'granted 1 of each food type', colour: CONSOLE_COLOURS.ok }]);
  });

  it('season winter 5 on day 40 jumps to day 95', () => {
    const p = page();
    expect(answer('season summer 10', p)[0]!.text).toBe('jumped to summer day 10 (day 40)');
    expect(answer('season winter 5', p)).toEqual([{ text: 'jumped to winter day 5 (day 95)', colour: CONSOLE_COLOURS.ok }]);
  });

  it('sets a stat, clamped by the engine, and answers with one decimal', () => {
    const p = page();
    const id = p.sim.colony.rowValue(0, 'id');
    expect(answer(`set ${id} health 150`, p)[0]!.text).toBe(`set colonist #${id} health = 100.0`);
    expect(answer(`set ${id} hunger 300.25`, p)[0]!.text).toBe(`set colonist #${id} hunger = 300.3`);
    expect(p.sim.colony.rowValue(0, 'hunger')).toBeCloseTo(300.25);
  });

  it('restart without an argument keeps the seed; with a seed uses it; a bad seed is refused', () => {
    const restart = vi.fn();
    const p = page({ restart });
    expect(answer('restart', p)[0]!.text).toBe(`restart — wiping save, regenerating the SAME world (seed ${p.sim.seed})…`);
    expect(answer('newworld 77', p)[0]!.text).toBe('new world — wiping save, regenerating (seed 77)…');
    expect(answer('restart 0', p)[0]!.colour).toBe(CONSOLE_COLOURS.error);
    expect(restart.mock.calls).toEqual([[p.sim.seed], [77]]);
  });

  it('tip arms through the page, once', () => {
    const armed = new Set<string>();
    const p = page({ armTip: (id) => (armed.has(id) ? false : (armed.add(id), true)) });
    expect(answer('tip first-wolf', p)[0]!.text).toBe('tip "first-wolf" armed — the modal halts the sim until Got it');
    expect(answer('tip first-wolf', p)[0]!.text).toBe('tip: "first-wolf" unknown, already seen, or already queued');
    expect(answer('tip', p)[0]!.text).toBe('tip: usage — tip <welcome|first-hunger|winter-incoming|first-wolf|first-death>');
  });

  it('an engine refusal prints as an error line', () => {
    const [line] = answer('tread 1 1 99999 1', page());
    expect(line!.colour).toBe(CONSOLE_COLOURS.error);
    expect(line!.text.startsWith('error: ')).toBe(true);
  });

  it('colonist reports one colonist\'s stats, and refuses an unknown id', () => {
    const p = page();
    const id = p.sim.colony.rowValue(0, 'id');
    const lines = answer(`colonist ${id}`, p);
    expect(lines[0]).toEqual({ text: `Colonist #${id}`, colour: CONSOLE_COLOURS.ok });
    expect(lines.map((line) => line.text.trim().split(/\s+/)[0])).toEqual(
      ['Colonist', 'state', 'position', 'health', 'hunger', 'cold', 'job', 'errand', 'carry'],
    );
    expect(lines[4]!.text).toMatch(/^ {2}hunger +\d+\.\d \/ eat 100 · starve 250$/);
    expect(answer('colonist 999', p)).toEqual([{ text: 'colonist: no colonist with id 999', colour: CONSOLE_COLOURS.error }]);
  });

  it('renderer flags go to the page for the next launch', () => {
    const onRenderFlag = vi.fn();
    const p = page({ onRenderFlag, onLitMaterial: (name) => name });
    expect(answer('aa off', p)[0]!.colour).toBe(CONSOLE_COLOURS.attention);
    expect(answer('pdb on', p)[0]!.text).toBe('preserve on — takes effect on the next launch');
    expect(answer('aa maybe', p)[0]!.text).toBe('aa: expected "[on|off]"');
    expect(onRenderFlag.mock.calls).toEqual([['antialias', false], ['preserveDrawingBuffer', true]]);
    expect(answer('material lambert', p)[0]!.text).toBe('lighting lambert — a new world (restart) builds with it');
    expect(answer('aa on', page())[0]!.text).toBe('aa: not available in this build');
  });

  it('clear asks for a cleared output; colonists lists every colonist', () => {
    const p = page();
    expect(runConsoleLine('clear', p)).toEqual({ lines: [], clear: true });
    const lines = answer('stats', p);
    expect(lines[0]!.text).toMatch(/^Day 1 · spring day 1 · \w+ · 4 colonist\(s\)$/);
    expect(lines).toHaveLength(5);
    expect(lines[1]!.text).toMatch(/^#\d+ \w+ @\(\d+\.\d,\d+\.\d\) health 100 hunger \d+ cold \d+ carry empty job —$/);
    const id = p.sim.colony.rowValue(0, 'id');
    answer(`carry ${id} 3`, p);
    expect(answer('colonists', p)[1]!.text).toContain('carry berries×3 ');
  });
});

/** The corner of a side × side square near the first colonist where every tile takes a wall. */
function freeSquare(sim: EngineSimulation, side: number): { x: number; y: number } {
  const rows = sim.colony.rows();
  const cx = Math.round(rows.values[rows.fields.x]!);
  const cy = Math.round(rows.values[rows.fields.y]!);
  for (let r = 3; r < 30; r++) {
    for (let dy = -r; dy <= r; dy++) {
      for (let dx = -r; dx <= r; dx++) {
        if (Math.max(Math.abs(dx), Math.abs(dy)) !== r) continue;
        const tiles: number[] = [];
        for (let y = 0; y < side; y++) for (let x = 0; x < side; x++) tiles.push(cx + dx + x, cy + dy + y);
        const check = sim.building.placementCheck('wall', Int32Array.from(tiles));
        if (check.mask.every((m) => m === 1)) return { x: cx + dx, y: cy + dy };
      }
    }
  }
  throw new Error('no free square');
}

/** The nearest corner to the first colonist where a plot fits as it is. */
function farmSite(sim: EngineSimulation): { x: number; y: number } {
  const rows = sim.colony.rows();
  const cx = Math.round(rows.values[rows.fields.x]!);
  const cy = Math.round(rows.values[rows.fields.y]!);
  for (let r = 2; r < 40; r++) {
    for (let dy = -r; dy <= r; dy++) {
      for (let dx = -r; dx <= r; dx++) {
        const [x, y] = [cx + dx, cy + dy];
        if (Math.max(Math.abs(dx), Math.abs(dy)) !== r || x < 0 || y < 0 || x >= sim.world.width || y >= sim.world.height) continue;
        const preview = sim.runCommand('farmPreview', { x, y });
        if (preview.ok === true && preview.x === x && preview.y === y) return { x, y };
      }
    }
  }
  throw new Error('no room for a plot');
}

describe('placement, item and view commands', () => {
  type Row = [string, (s: { x: number; y: number }) => string, RegExp | ((s: { x: number; y: number }) => string)];
  const t = (x: number, y: number): string => `(${x},${y})`;
  it.each<Row>([
    ['wall', (s) => `wall ${s.x} ${s.y}`, (s) => `wall at ${t(s.x, s.y)}`],
    ['wall run', (s) => `wall ${s.x} ${s.y} ${s.x + 4} ${s.y + 1}`, (s) => `placed 5 wall(s) ${t(s.x, s.y)}→${t(s.x + 4, s.y)}`],
    ['floor', (s) => `floor ${s.x} ${s.y} ${s.x + 1} ${s.y + 1} gravel`, (s) => `placed 4 gravel floor(s) ${t(s.x, s.y)}→${t(s.x + 1, s.y + 1)}`],
    ['door', (s) => `door ${s.x} ${s.y} ns neg`, (s) => `door at ${t(s.x, s.y)} ns neg`],
    ['gate', (s) => `gate ${s.x} ${s.y}`, /^gate #\d+ at \(\d+,\d+\) ew pos open$/],
    ['rack', (s) => `rack ${s.x} ${s.y} e plan`, (s) => `rack plan at ${t(s.x, s.y)} facing e`],
    ['forge', (s) => `forge ${s.x} ${s.y}`, /^forge #\d+ at \(\d+,\d+\)$/],
    ['station plan', (s) => `station bench ${s.x} ${s.y} plan`, (s) => `bench plan at ${t(s.x, s.y)}`],
    ['bed plan', (s) => `bed ${s.x} ${s.y} e plan`, (s) => `bed plan at ${t(s.x, s.y)} head e`],
    ['weapon', (s) => `weapon spear ${s.x} ${s.y} 20 1`, /^weapon spear #\d+ at \(\d+,\d+\)$/],
    ['tool', (s) => `tool steel-axe ${s.x} ${s.y}`, /^tool steel-axe #\d+ at \(\d+,\d+\)$/],
    ['unroof', (s) => `unroof ${s.x} ${s.y} ${s.x + 2} ${s.y + 2}`, (s) => `unroofed 0 tile(s) ${t(s.x, s.y)}→${t(s.x + 2, s.y + 2)}`],
  ])('%s: a good call answers in green', (_name, line, expected) => {
    const p = page();
    const s = freeSquare(p.sim, 6);
    const [first] = answer(line(s), p);
    expect(first!.colour).toBe(CONSOLE_COLOURS.ok);
    if (expected instanceof RegExp) expect(first!.text).toMatch(expected);
    else expect(first!.text).toBe(expected(s));
  });

  it.each([
    ['wall 12abc 4', 'wall: expected "x y [x2 y2]"'],
    ['wall 70 4', "wall: can't place at (70,4) — off map"],
    ['wall 3 4 90 4', "wall: can't place at (90,4) — off map"],
    ['floor 1 2 3', 'floor: expected "x y [x2 y2] [timber|gravel|flagstone]"'],
    ['floor 1 64', "floor: can't place at (1,64) — off map"],
    ['door 1 1 up', 'door: expected "x y [ew|ns] [pos|neg]"'],
    ['door -1 1', "door: can't place at (-1,1) — off map"],
    ['gate 1 1x', 'gate: expected "x y [ew|ns] [pos|neg] [closed]"'],
    ['gate 99 1 ns', "gate: can't place at (99,1) — off map"],
    ['rack 1 1 up', 'rack: expected "x y [n|e|s|w] [plan]"'],
    ['rack 64 64', "rack: can't place at (64,64) — off map"],
    ['rack stow spear 1x', 'rack: expected "x y [n|e|s|w] [plan]"'],
    ['rack stow spear 99', 'rack: can\'t stow on rack #99 (no such rack)'],
    ['farm 1 1 1.5', 'farm: expected "x y [growth 0-1] [wither]"'],
    ['farm 200 1', "farm: can't place at (200,1) — off map"],
    ['station anvil 1 1', 'station: expected "bench|forge x y [plan]"'],
    ['bench 100 1', "station: can't place at (100,1) — off map"],
    ['weapon spear 1 1 12abc', 'weapon: expected "type x y [dur] [reps]"'],
    ['weapon spear 1 100', "weapon: can't spawn at (1,100) — off map"],
    ['weapon club 1 1', 'weapon: unknown type "club" (quarterstaff/bow/spear/shortsword)'],
    ['tool steel-axe station 99', 'tool: no station #99'],
    ['tool steel-axe 70 1', "tool: can't spawn at (70,1) — off map"],
    ['repair spear 1x', 'repair: expected "type stationId [dur]"'],
    ['repair spear 99', "repair: can't stage spear at station #99 (no such station)"],
    ['bed 1 1 up plan', 'bed: expected "x y [n|e|s|w] [plan]"'],
    ['fireplace 1 90 plan', "fireplace: can't place at (1,90) — off map"],
    ['arrow 1 1 2', 'arrow: expected "x1 y1 x2 y2 [miss]"'],
    ['arrow 1 1 80 2', "arrow: can't fire at (80,2) — off map"],
    ['roof 1 1 2', 'roof: expected "x y [x2 y2]"'],
    ['roof 1 1 2 64', "roof: can't roof at (2,64) — off map"],
    ['unroof 64 1', "unroof: can't unroof at (64,1) — off map"],
    ['polys', 'polys: not available in this build'],
    ['lod 2', 'lod: not available in this build'],
    ['shadows off', 'shadows: not available in this build'],
    ['dpr 2', 'dpr: not available in this build'],
    ['wire', 'wireframe: not available in this build'],
    ['fow on', 'fow: not available in this build'],
    ['cine', 'cine: not available in this build'],
  ])('%s refuses in red', (line, text) => {
    expect(answer(line, page())).toEqual([{ text, colour: CONSOLE_COLOURS.error }]);
  });

  it('farm tills a plot at once, grown or withered as asked', () => {
    const p = page();
    const s = farmSite(p.sim);
    expect(answer(`farm ${s.x} ${s.y} 0.5`, p)).toEqual([{ text: `farm plot at ${t(s.x, s.y)} growth 0.50`, colour: CONSOLE_COLOURS.ok }]);
    expect(p.sim.runCommand('plotAt', { x: s.x + 1, y: s.y + 2 }).state).toBe('growing');
    expect(answer(`farm ${s.x + 1} ${s.y + 1} wither`, p)[0]!.text).toBe(`farm: can't place at ${t(s.x + 1, s.y + 1)} (the 4×4 plot does not fit)`);
    const next = farmSite(p.sim);
    expect(answer(`farm ${next.x} ${next.y} wither`, p)[0]!.text).toBe(`farm plot at ${t(next.x, next.y)} withered`);
    expect(p.sim.runCommand('plotAt', next).state).toBe('withered');
  });

  it('builds at once what it places, and the engine shows it', () => {
    const p = page();
    const s = freeSquare(p.sim, 6);
    const { world } = p.sim;
    const structureAt = (x: number, y: number): string | undefined => world.tables.structures[world.views().structures[y * world.width + x]!];
    // A plan already on the run's path stays a plan; the rest of the run is built.
    p.sim.runCommand('place', { kind: 'wall', x: s.x + 2, y: s.y });
    expect(answer(`wall ${s.x} ${s.y} ${s.x + 5} ${s.y}`, p)[0]!.text).toBe(`placed 5 wall(s) (${s.x},${s.y})→(${s.x + 5},${s.y})`);
    expect(p.sim.building.blueprints()).toHaveLength(1);
    p.sim.runCommand('finishBlueprint', { x: s.x + 2, y: s.y });
    expect([0, 1, 2, 3, 4, 5].map((i) => structureAt(s.x + i, s.y))).toEqual(Array(6).fill('wall'));
    expect(p.sim.building.blueprints()).toHaveLength(0);
    answer(`rack ${s.x + 5} ${s.y + 2} n`, p);
    const rack = p.sim.building.racks()[0]!;
    expect(answer(`rack stow bow ${rack.id} 10 2`, p)[0]!.text).toMatch(new RegExp(`^bow #\\d+ stowed on rack #${rack.id} \\(slot 1\\)$`));
    const forge = answer(`forge ${s.x + 4} ${s.y + 5}`, p)[0]!.text.match(/#(\d+)/)![1];
    expect(answer(`repair shortsword ${forge}`, p)[0]!.text).toMatch(new RegExp(`^shortsword #\\d+ staged for repair at station #${forge} \\(order #1\\)$`));
    expect(answer(`repair bow ${forge}`, p)[0]!.colour).toBe(CONSOLE_COLOURS.error);
    expect(answer(`weapon bow station ${forge}`, p)[0]!.text).toMatch(new RegExp(`^weapon bow #\\d+ at station #${forge}$`));
  });

  it('roofs the tiles between two walls at once and takes them off again', () => {
    const p = page();
    const s = freeSquare(p.sim, 6);
    answer(`wall ${s.x} ${s.y} ${s.x} ${s.y + 4}`, p);
    answer(`wall ${s.x + 4} ${s.y} ${s.x + 4} ${s.y + 4}`, p);
    const roofed = () => p.sim.world.views().flags.reduce((n, flag) => n + ((flag & 2) !== 0 ? 1 : 0), 0);
    const [line] = answer(`roof ${s.x + 1} ${s.y + 1} ${s.x + 3} ${s.y + 3}`, p);
    expect(line).toEqual({ text: `roofed 9 tile(s) (${s.x + 1},${s.y + 1})→(${s.x + 3},${s.y + 3})`, colour: CONSOLE_COLOURS.ok });
    expect(roofed()).toBe(9);
    expect(p.sim.building.roofBlueprints()).toHaveLength(0);
    expect(answer(`unroof ${s.x + 2} ${s.y + 2}`, p)[0]!.text).toBe(`unroofed 1 tile(s) (${s.x + 2},${s.y + 2})`);
    expect(roofed()).toBe(8);
    expect(answer(`roof ${s.x - 3} ${s.y - 3}`, p)[0]!.colour).toBe(CONSOLE_COLOURS.error);
  });

  it('view controls answer through the page, with the fog-of-war lines and the colour legend', () => {
    let fog = false;
    const onFogOfWar = vi.fn((on: boolean | null) => (fog = on ?? !fog));
    const modes = ['off', 'overlay', 'lines', 'colors'] as const;
    let mode = 0;
    const p = page({
      onFogOfWar,
      onWireframe: (next) => modes[(mode = next === null ? (mode + 1) % 4 : modes.indexOf(next))]!,
      onShadows: (change) => ({ enabled: change.on ?? true, filter: change.filter ?? 'pcf', mapSize: change.mapSize ?? 2048 }),
      onPixelRatio: (ratio) => ({ ratio: ratio ?? 2, device: 2 }),
      onLod: (radius) => ({ nearRadius: radius === null || radius === undefined ? 48 : radius, defaultRadius: 48, full: 4, far: 9, workerEnabled: false }),
      onPolys: () => ({ chunks: 3, total: 12345, groups: [{ name: 'terrain', tris: 12000, instances: 0, meshes: 3 }, { name: 'water', tris: 0, instances: 0, meshes: 0 }] }),
      onCinePan: (factor) => factor ?? 0,
      onArrow: () => true,
    });
    expect(answer('fow', p)).toEqual([{ text: 'fog of war ON — horizon haze up, player zoom cap; a wolf is drawn only while a colonist sees it (threat banner still warns).', colour: CONSOLE_COLOURS.ok }]);
    expect(answer('fogofwar off', p)[0]!.text).toBe('fog of war off — x-ray: all wolves visible, horizon haze dropped, and the wheel zooms out to the dev cap for design inspection.');
    expect(onFogOfWar.mock.calls).toEqual([[null], [false]]);
    expect(answer('fow maybe', p)[0]!.text).toBe('fow: expected "[on|off]"');
    expect(answer('wire', p)[0]!.text).toBe('wireframe overlay');
    const colours = answer('wireframe colors', p);
    expect(colours[1]).toEqual({ text: expect.stringMatching(/^top #E8E4D8 · wall #FF8A1E · .* · far #B46BFF$/) as string, colour: CONSOLE_COLOURS.legend });
    expect(answer('wireframe mesh', p)[0]!.text).toBe('wireframe: expected "[off|overlay|lines|colors]"');
    expect(answer('shadows', p)).toEqual([{ text: 'shadows on · filter pcf · map 2048', colour: CONSOLE_COLOURS.shadowsOn }]);
    expect(answer('shadow off basic 1024', p)).toEqual([{ text: 'shadows off · filter basic · map 1024', colour: CONSOLE_COLOURS.attention }]);
    expect(answer('shadows 12abc', p)[0]!.text).toBe('shadows: expected "[on|off] [soft|pcf|basic] [map size]"');
    expect(answer('dpr 1.5', p)[0]!.text).toBe('pixel ratio 1.5 (device 2)');
    expect(answer('dpr reset', p)[0]!.text).toBe('pixel ratio 2 (device 2, following the device)');
    expect(answer('dpr 0', p)[0]!.text).toBe('dpr: expected "[ratio|reset]"');
    expect(answer('lod 32', p).map((line) => line.text)).toEqual([
      'lod near radius 32 (default 48) · 4 full · 9 far chunk(s)',
      'mesh worker off — chunks are meshed on the main thread',
    ]);
    expect(answer('lod off', p)[0]!.text).toBe('lod off (full detail everywhere) (default 48) · 4 full · 9 far chunk(s)');
    expect(answer('lod near', p)[0]!.text).toBe('lod: expected "[off|on|radius]"');
    expect(answer('tris', p).map((line) => line.text)).toEqual([
      'triangles: 12.3K streamed in 3 chunk(s)',
      `  ${'terrain'.padEnd(16)} ${'12.0K'.padStart(8)} tris · 0 inst · 3 mesh`,
    ]);
    expect(answer('cine', p)[0]!.text).toBe('cinematic camera on — speed 0.3');
    expect(answer('cine off', p)[0]!.text).toBe('cinematic camera off');
    expect(answer('cine 2', p)[0]!.text).toBe('cine: expected "[speed|off]"');
    expect(answer('arrow 1 1 5 5 miss', p)[0]).toEqual({ text: 'arrow (1,1)→(5,5) miss', colour: CONSOLE_COLOURS.ok });
  });
});
