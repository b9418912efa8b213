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
    ['wall 1 2', 'wall: not available in this build'],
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
