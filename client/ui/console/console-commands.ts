// The developer console's commands: a line in, the lines to print out. Every game command goes through the
// engine's command table (runCommand); whether a command can run at all comes from the table itself
// (describeCommands), so a command whose engine operation or page option is missing answers "…: not
// available in this build" instead of failing. Numbers are whole unless a command says otherwise; a
// malformed one ("12abc") gets the command's usage line.

import type { CommandResult, EngineSimulation } from '../../engine/engine';
import type { ColonistRowField } from '../../engine/colony';

export const CONSOLE_COLOURS = {
  ok: '#9fe3a0',
  error: '#ff9b9b',
  partial: '#ffd479',
  attention: '#ffd27f',
  reportHeading: '#bcd9ff',
  report: '#cfe8ff',
  note: '#7a8a9a',
  shadowsOn: '#9ee493',
  legend: '#c9c4b4',
} as const;

export interface ConsoleLine {
  text: string;
  colour?: string;
}

/** The page's side of the console: each may be missing, and its command then says so. */
export interface ConsolePage {
  /** The running game's engine handle, or null between games. */
  simulation(): EngineSimulation | null;
  /** Runs an engine command so the game's command log keeps it; without it, straight on the handle. */
  runCommand?(name: string, args: Record<string, unknown>): CommandResult;
  armTip?(id: string, body?: string): boolean;
  restart?(seed?: number): void;
  focusTile?(x: number, y: number): void;
  onTogglePerf?(): boolean;
  onToggleDig?(): boolean;
  /** A fresh random world's seed (the page's new-game seed). */
  newSeed?(): number;
  /** Stores a renderer flag for the next launch ("antialias", "preserveDrawingBuffer"). */
  onRenderFlag?(name: 'antialias' | 'preserveDrawingBuffer', on: boolean): void;
  /** Chooses the lighting model for the next rebuild; answers the model now chosen. */
  onLitMaterial?(name: 'lambert' | 'standard'): string;
  /** Changes what is given of the sun's shadows and answers the settings in force. */
  onShadows?(change: ShadowChange): ShadowState;
  /** A pixel ratio, or null for the device's own; answers the ratio in force and the device's. */
  onPixelRatio?(ratio: number | null): { ratio: number; device: number };
  /** A terrain wireframe mode, or null to take the next one; answers the mode in force. */
  onWireframe?(mode: WireframeName | null): WireframeName;
  /** The terrain's full-detail radius (null: the default; Infinity: full detail everywhere), or undefined to read it. */
  onLod?(radius?: number | null): LodReport;
  /** The triangle census of the streamed view. */
  onPolys?(): PolyCensus;
  /** Fog of war on or off, or null to toggle; answers the state in force. */
  onFogOfWar?(on: boolean | null): boolean;
  /** The cinematic camera factor, or null for off; answers the factor in force (0: off). */
  onCinePan?(factor: number | null): number;
  /** Fires a display arrow between two tile centres; false when nothing can draw it. */
  onArrow?(from: { x: number; y: number }, to: { x: number; y: number }, hit: boolean): boolean;
}

export type WireframeName = 'off' | 'overlay' | 'lines' | 'colors';
export interface ShadowChange {
  on?: boolean;
  filter?: 'soft' | 'pcf' | 'basic';
  mapSize?: number;
}
export interface ShadowState {
  enabled: boolean;
  filter: string;
  mapSize: number;
}
export interface LodReport {
  nearRadius: number;
  defaultRadius: number;
  full: number;
  far: number;
  workerEnabled: boolean;
}
export interface PolyCensus {
  chunks: number;
  total: number;
  groups: Array<{ name: string; tris: number; instances: number; meshes: number }>;
  /** Triangles the renderer drew last frame, when known. */
  drawn?: number;
  drawCalls?: number;
}

interface Context {
  page: ConsolePage;
  sim: EngineSimulation;
  /** Runs an engine command; null when the engine has none by that name. */
  run(name: string, args: Record<string, unknown>): CommandResult | null;
  /** Whether the engine has a command by that name. */
  known(name: string): boolean;
}

interface Command {
  names: string[];
  /** The argument syntax, shown in help and in the usage line. */
  syntax: string;
  help: string;
  /** Without a game, only commands that need none run. */
  needsGame?: boolean;
  /** Help's left column names these instead of the names and aliases (two commands sharing one row). */
  helpNames?: string;
  /** Left out of help: another command's row stands for it. */
  helpHidden?: boolean;
  /** `word` is the name or alias the line used. */
  run(args: string[], context: Context, word: string): ConsoleLine[] | Usage;
}

/** The command's arguments did not parse: answer with its usage line. */
const USAGE = Symbol('usage');
type Usage = typeof USAGE;

const ok = (text: string): ConsoleLine => ({ text, colour: CONSOLE_COLOURS.ok });
const error = (text: string): ConsoleLine => ({ text, colour: CONSOLE_COLOURS.error });
const partial = (text: string): ConsoleLine => ({ text, colour: CONSOLE_COLOURS.partial });

/** A whole number, or null for anything else (including "12abc" and "1.5"). */
export function parseInteger(text: string | undefined): number | null {
  if (text === undefined || !/^[-+]?\d+$/.test(text)) return null;
  const n = Number(text);
  return Number.isSafeInteger(n) ? n : null;
}

/** A decimal number, or null. */
export function parseDecimal(text: string | undefined): number | null {
  if (text === undefined || !/^[-+]?(\d+\.?\d*|\.\d+)$/.test(text)) return null;
  const n = Number(text);
  return Number.isFinite(n) ? n : null;
}

const tile = (x: number, y: number): string => `(${x},${y})`;
/** A colonist's carry limit in weight. */
const CARRY_CAP = 24;
const FOOD_TYPES = ['fish', 'grain', 'berries', 'mushroom'];
const SIDES = ['n', 'e', 's', 'w'];

/** Grants a good through the engine and words the answer, with the part that did not fit. */
function grant(context: Context, command: string, args: Record<string, unknown>, amount: number, name: string): ConsoleLine {
  const result = context.run(command, args);
  if (!result) return notAvailable(command);
  const stored = typeof result.stored === 'number' ? result.stored : 0;
  if (stored >= amount) return ok(`granted ${amount} ${name}`);
  return partial(`granted ${stored} ${name} — stockpile full, ${amount - stored} dropped (build more storage)`);
}

const notAvailable = (name: string): ConsoleLine => error(`${name}: not available in this build`);

/** What a colonist carries, as kind×amount and the weight over the limit, or "empty". */
function carryText(sim: EngineSimulation, id: number): string {
  const carry = sim.colony.colonist(id)?.carry;
  const goods = carry ? Object.entries(carry.goods).filter(([, n]) => n > 0) : [];
  if (!carry || goods.length === 0) return 'empty';
  return `${goods.map(([good, n]) => `${good}×${n}`).join(' ')} ${carry.weight}/${CARRY_CAP}`;
}

/** A colonist's row by id, read from the colony's rows. */
function colonistRow(sim: EngineSimulation, id: number): number | null {
  const rows = sim.colony.rows();
  for (let row = 0; row < rows.count; row++) if (sim.colony.rowValue(row, 'id') === id) return row;
  return null;
}

// ---- placing things: built at once (the developer's shortcut), or as plans where the syntax says so ----

const report = (text: string): ConsoleLine => ({ text, colour: CONSOLE_COLOURS.report });
const offMap = (name: string, verb: string, x: number, y: number): ConsoleLine =>
  error(`${name}: can't ${verb} at ${tile(x, y)} — off map`);
const onMap = (context: Context, x: number, y: number): boolean =>
  x >= 0 && y >= 0 && x < context.sim.world.width && y < context.sim.world.height;
const reasonOf = (result: CommandResult): string =>
  typeof result.reason === 'string' && result.reason.length > 0 ? result.reason : 'blocked';
const numberOf = (result: CommandResult, key: string): number => (typeof result[key] === 'number' ? (result[key] as number) : 0);
/** The most tiles one run or rectangle may cover (the engine's own limit for a run). */
const MAX_TILES = 20000;
const WEAPON_TYPES = ['quarterstaff', 'bow', 'spear', 'shortsword'];
const TOOL_TYPES = ['stone-axe', 'stone-pickaxe', 'steel-axe', 'steel-pickaxe'];

/** Whole numbers, or null when any is missing or malformed. */
function integers(texts: ReadonlyArray<string | undefined>): number[] | null {
  const values = texts.map(parseInteger);
  return values.every((n): n is number => n !== null) ? values : null;
}

/** A rectangle's tiles, row by row, as the engine's "x,y;x,y" list. */
function rectangleTiles(x1: number, y1: number, x2: number, y2: number): string {
  const tiles: string[] = [];
  for (let y = Math.min(y1, y2); y <= Math.max(y1, y2); y++) {
    for (let x = Math.min(x1, x2); x <= Math.max(x1, x2); x++) tiles.push(`${x},${y}`);
  }
  return tiles.join(';');
}
const rectangleSize = (x1: number, y1: number, x2: number, y2: number): number =>
  (Math.abs(x2 - x1) + 1) * (Math.abs(y2 - y1) + 1);

/**
 * Places one blueprint and, unless it is to stay a plan, builds it at once. Null when the engine lacks
 * either command; otherwise the refusal's reason, or null reason on success.
 */
function placeOne(context: Context, args: Record<string, unknown>, plan: boolean): { reason: string | null } | null {
  const placed = context.run('place', args);
  if (!placed) return null;
  if (placed.ok !== true) return { reason: reasonOf(placed) };
  if (plan) return { reason: null };
  const built = context.run('finishBlueprint', { x: args.x, y: args.y });
  if (!built) return null;
  return { reason: built.ok === true ? null : 'blocked' };
}

/** A run or rectangle of structure blueprints, each built at once; the number built, or null. */
function placeMany(context: Context, kind: 'wall' | 'floor', tiles: string, floorMaterial?: string): number | null {
  const placed = context.run('placeRun', { kind, tiles, ...(floorMaterial ? { floorMaterial } : {}) });
  if (!placed || !context.known('finishBlueprint') || !context.known('blueprintAt')) return null;
  const group = numberOf(placed, 'group');
  if (group === 0) return 0;
  let built = 0;
  for (const item of tiles.split(';')) {
    const [x, y] = item.split(',').map(Number);
    // Only this run's blueprints: a plan the player left on a blocked tile stays a plan.
    if (context.run('blueprintAt', { x, y })?.group !== group) continue;
    if (context.run('finishBlueprint', { x, y })?.ok === true) built += 1;
  }
  return built;
}

/** Splits a trailing "plan" word off the arguments. */
function takePlan(args: string[]): [string[], boolean] {
  return args[args.length - 1] === 'plan' ? [args.slice(0, -1), true] : [args, false];
}

/** A blueprint placed as a plan, answered with its line or the reason it was refused. */
function planAnswer(context: Context, name: string, args: Record<string, unknown>, line: string): ConsoleLine {
  const x = args.x as number;
  const y = args.y as number;
  if (!onMap(context, x, y)) return offMap(name, 'place', x, y);
  const answer = placeOne(context, args, true);
  if (!answer) return notAvailable(name);
  return answer.reason === null ? ok(line) : error(`${name}: can't place at ${tile(x, y)} (${answer.reason})`);
}

/** The gate whose line starts or ends at the tile, by the world's gate lines. */
function gateIdAt(sim: EngineSimulation, x: number, y: number): number | null {
  for (const gate of sim.world.gates()) {
    if ((gate.firstX === x && gate.firstY === y) || (gate.lastX === x && gate.lastY === y)) return gate.id;
  }
  return null;
}

/** "type x y [dur] [reps]" or "type station id": an item on the ground or at a station. */
function itemCommand(kind: 'weapon' | 'tool', types: string[]): Command {
  return {
    names: [kind],
    syntax: 'type x y [dur] [reps]',
    help: `spawn a sturdy ${kind} on the ground or at a station ("${kind} type station id")`,
    needsGame: true,
    run([type, a, b, c, d, ...rest], context) {
      if (type === undefined || rest.length > 0) return USAGE;
      if (!types.includes(type)) return [error(`${kind}: unknown type "${type}" (${types.join('/')})`)];
      if (a === 'station') {
        const id = parseInteger(b);
        if (id === null || c !== undefined) return USAGE;
        const result = context.run('grantStationItem', { type, stationId: id });
        if (!result) return [notAvailable(kind)];
        if (result.ok !== true) return [error(`${kind}: no station #${id}`)];
        return [ok(`${kind} ${type} #${numberOf(result, 'id')} at station #${id}`)];
      }
      const x = parseInteger(a);
      const y = parseInteger(b);
      const durability = c === undefined ? undefined : parseDecimal(c);
      const repairs = d === undefined ? undefined : parseInteger(d);
      if (x === null || y === null || durability === null || repairs === null) return USAGE;
      if ((durability ?? 0) < 0 || (repairs ?? 0) < 0) return USAGE;
      if (!onMap(context, x, y)) return [offMap(kind, 'spawn', x, y)];
      const args: Record<string, unknown> = { type, x, y };
      if (durability !== undefined) args.durability = durability;
      if (repairs !== undefined) args.repairs = repairs;
      const result = context.run('grantItem', args);
      if (!result) return [notAvailable(kind)];
      if (result.ok !== true) return [error(`${kind}: can't spawn at ${tile(x, y)}`)];
      return [ok(`${kind} ${type} #${numberOf(result, 'id')} at ${tile(x, y)}`)];
    },
  };
}

const BUILD_COMMANDS: Command[] = [
  {
    names: ['wall'],
    syntax: 'x y [x2 y2]',
    help: 'place a wall, or a straight run along the longer axis',
    needsGame: true,
    run(args, context) {
      if (args.length !== 2 && args.length !== 4) return USAGE;
      const n = integers(args);
      if (!n) return USAGE;
      const [x, y] = n as [number, number];
      if (!onMap(context, x, y)) return [offMap('wall', 'place', x, y)];
      if (n.length === 2) {
        const answer = placeOne(context, { kind: 'wall', x, y }, false);
        if (!answer) return [notAvailable('wall')];
        return [answer.reason === null ? ok(`wall at ${tile(x, y)}`) : error(`wall: can't place at ${tile(x, y)} (${answer.reason})`)];
      }
      // A straight run along the longer axis, from the first tile.
      const [x2, y2] = Math.abs(n[2]! - x) >= Math.abs(n[3]! - y) ? [n[2]!, y] : [x, n[3]!];
      if (!onMap(context, x2, y2)) return [offMap('wall', 'place', x2, y2)];
      if (rectangleSize(x, y, x2, y2) > MAX_TILES) return [error(`wall: a run is at most ${MAX_TILES} tiles`)];
      const tiles: string[] = [];
      const steps = Math.max(Math.abs(x2 - x), Math.abs(y2 - y));
      for (let i = 0; i <= steps; i++) tiles.push(`${x + Math.sign(x2 - x) * i},${y + Math.sign(y2 - y) * i}`);
      const built = placeMany(context, 'wall', tiles.join(';'));
      if (built === null) return [notAvailable('wall')];
      if (built === 0) return [error(`wall: nothing placed ${tile(x, y)}→${tile(x2, y2)} (blocked)`)];
      return [ok(`placed ${built} wall(s) ${tile(x, y)}→${tile(x2, y2)}`)];
    },
  },
  {
    names: ['floor'],
    syntax: 'x y [x2 y2] [timber|gravel|flagstone]',
    help: 'place a floor, or fill a rectangle',
    needsGame: true,
    run(args, context) {
      const materials = ['timber', 'gravel', 'flagstone'];
      const material = args.length > 0 && materials.includes(args[args.length - 1]!) ? args[args.length - 1]! : 'timber';
      const numbers = materials.includes(args[args.length - 1] ?? '') ? args.slice(0, -1) : args;
      if (numbers.length !== 2 && numbers.length !== 4) return USAGE;
      const n = integers(numbers);
      if (!n) return USAGE;
      const [x, y] = n as [number, number];
      const [x2, y2] = n.length === 4 ? [n[2]!, n[3]!] : [x, y];
      if (!onMap(context, x, y)) return [offMap('floor', 'place', x, y)];
      if (!onMap(context, x2, y2)) return [offMap('floor', 'place', x2, y2)];
      if (n.length === 2) {
        const answer = placeOne(context, { kind: 'floor', x, y, floorMaterial: material }, false);
        if (!answer) return [notAvailable('floor')];
        return [answer.reason === null ? ok(`${material} floor at ${tile(x, y)}`) : error(`floor: can't place at ${tile(x, y)} (${answer.reason})`)];
      }
      if (rectangleSize(x, y, x2, y2) > MAX_TILES) return [error(`floor: a rectangle is at most ${MAX_TILES} tiles`)];
      const built = placeMany(context, 'floor', rectangleTiles(x, y, x2, y2), material);
      if (built === null) return [notAvailable('floor')];
      if (built === 0) return [error(`floor: nothing placed ${tile(x, y)}→${tile(x2, y2)} (blocked)`)];
      return [ok(`placed ${built} ${material} floor(s) ${tile(x, y)}→${tile(x2, y2)}`)];
    },
  },
  ...(['door', 'gate'] as const).map((kind): Command => ({
    names: [kind],
    syntax: kind === 'door' ? 'x y [ew|ns] [pos|neg]' : 'x y [ew|ns] [pos|neg] [closed]',
    help: kind === 'door'
      ? 'hang a built door on the 4-cell line from the anchor (defaults ew, pos)'
      : 'raise a built 6-cell gate, open unless "closed"',
    needsGame: true,
    run([xs, ys, ...rest], context) {
      const x = parseInteger(xs);
      const y = parseInteger(ys);
      if (x === null || y === null) return USAGE;
      const words = [...rest];
      const closed = kind === 'gate' && words[words.length - 1] === 'closed';
      if (closed) words.pop();
      const [line = 'ew', side = 'pos', ...extra] = words;
      if (extra.length > 0 || !['ew', 'ns'].includes(line) || !['pos', 'neg'].includes(side)) return USAGE;
      if (!onMap(context, x, y)) return [offMap(kind, 'place', x, y)];
      const answer = placeOne(context, { kind, x, y, orientation: line, swing: side === 'pos' ? 'positive' : 'negative' }, false);
      if (!answer) return [notAvailable(kind)];
      if (answer.reason !== null) return [error(`${kind}: can't place at ${tile(x, y)} (${answer.reason})`)];
      if (kind === 'door') return [ok(`door at ${tile(x, y)} ${line} ${side}`)];
      const id = gateIdAt(context.sim, x, y);
      if (!closed && id !== null) context.run('toggleGate', { id });
      return [ok(`gate #${id ?? '?'} at ${tile(x, y)} ${line} ${side} ${closed ? 'closed' : 'open'}`)];
    },
  })),
  {
    names: ['rack'],
    syntax: 'x y [n|e|s|w] [plan]',
    help: 'place a weapon rack; or "rack stow type rackId [dur] [reps]" puts a weapon on rack #id',
    needsGame: true,
    run(all, context) {
      if (all[0] === 'stow') {
        const [, type, ids, durs, repss, ...rest] = all;
        const rackId = parseInteger(ids);
        const durability = durs === undefined ? undefined : parseDecimal(durs);
        const repairs = repss === undefined ? undefined : parseInteger(repss);
        if (type === undefined || rackId === null || durability === null || repairs === null || rest.length > 0) return USAGE;
        if (!WEAPON_TYPES.includes(type)) return [error(`rack: unknown weapon type "${type}" (${WEAPON_TYPES.join('/')})`)];
        if ((durability ?? 0) < 0 || (repairs ?? 0) < 0) return USAGE;
        const args: Record<string, unknown> = { type, rackId };
        if (durability !== undefined) args.durability = durability;
        if (repairs !== undefined) args.repairs = repairs;
        const result = context.run('stowWeapon', args);
        if (!result) return [notAvailable('rack')];
        if (result.ok !== true) return [error(`rack: can't stow on rack #${rackId} (${result.message})`)];
        return [ok(`${type} #${numberOf(result, 'id')} stowed on rack #${rackId} (slot ${numberOf(result, 'slot') + 1})`)];
      }
      const [args, plan] = takePlan(all);
      const [xs, ys, side = 'n', ...rest] = args;
      const x = parseInteger(xs);
      const y = parseInteger(ys);
      if (x === null || y === null || !SIDES.includes(side) || rest.length > 0) return USAGE;
      if (!onMap(context, x, y)) return [offMap('rack', 'place', x, y)];
      const answer = placeOne(context, { kind: 'rack', x, y, orientation: side }, plan);
      if (!answer) return [notAvailable('rack')];
      if (answer.reason !== null) return [error(`rack: can't place at ${tile(x, y)} (${answer.reason})`)];
      return [ok(`rack ${plan ? 'plan ' : ''}at ${tile(x, y)} facing ${side}`)];
    },
  },
  {
    names: ['farm'],
    syntax: 'x y [growth 0-1] [wither]',
    help: 'place a tilled plot, optionally with forced growth, optionally withered',
    needsGame: true,
    run([xs, ys, ...rest], context) {
      const x = parseInteger(xs);
      const y = parseInteger(ys);
      const words = [...rest];
      const withered = words[words.length - 1] === 'wither';
      if (withered) words.pop();
      if (x === null || y === null || words.length > 1) return USAGE;
      const growth = words[0] === undefined ? undefined : parseDecimal(words[0]);
      if (growth === null || (growth !== undefined && (growth < 0 || growth > 1))) return USAGE;
      if (!onMap(context, x, y)) return [offMap('farm', 'place', x, y)];
      const args: Record<string, unknown> = { x, y };
      if (growth !== undefined) args.growth = growth;
      if (withered) args.withered = true;
      const result = context.run('placeTilledFarm', args);
      if (!result) return [notAvailable('farm')];
      if (result.ok !== true) return [error(`farm: can't place at ${tile(x, y)} (the 4×4 plot does not fit)`)];
      const extra = `${growth !== undefined ? ` growth ${growth.toFixed(2)}` : ''}${withered ? ' withered' : ''}`;
      return [ok(`farm plot at ${tile(x, y)}${extra}`)];
    },
  },
  {
    names: ['station', 'bench', 'forge'],
    syntax: 'bench|forge x y [plan]',
    help: 'place a crafting station',
    needsGame: true,
    run(all, context, word) {
      const [given, plan] = takePlan(all);
      // "bench 3 4" and "forge 3 4" name the type by the command word itself.
      const args = word !== 'station' && parseInteger(given[0]) !== null ? [word, ...given] : given;
      const [type, xs, ys, ...rest] = args;
      const x = parseInteger(xs);
      const y = parseInteger(ys);
      if (type === undefined || !['bench', 'forge'].includes(type) || x === null || y === null || rest.length > 0) return USAGE;
      if (!onMap(context, x, y)) return [offMap('station', 'place', x, y)];
      if (plan) {
        const answer = placeOne(context, { kind: type, x, y }, true);
        if (!answer) return [notAvailable('station')];
        if (answer.reason !== null) return [error(`station: can't place at ${tile(x, y)} (${answer.reason})`)];
        return [ok(`${type} plan at ${tile(x, y)}`)];
      }
      const result = context.run('placeStation', { type, x, y });
      if (!result) return [notAvailable('station')];
      if (result.ok !== true) return [error(`station: can't place at ${tile(x, y)} (blocked)`)];
      return [ok(`${type} #${numberOf(result, 'id')} at ${tile(x, y)}`)];
    },
  },
  itemCommand('weapon', WEAPON_TYPES),
  itemCommand('tool', TOOL_TYPES),
  {
    names: ['repair'],
    syntax: 'type stationId [dur]',
    help: 'stage a weapon for repair at a station',
    needsGame: true,
    run([type, ids, durs, ...rest], context) {
      const stationId = parseInteger(ids);
      const durability = durs === undefined ? undefined : parseDecimal(durs);
      if (type === undefined || stationId === null || durability === null || rest.length > 0) return USAGE;
      if ((durability ?? 0) < 0) return USAGE;
      const types = [...WEAPON_TYPES, ...TOOL_TYPES];
      if (!types.includes(type)) return [error(`repair: unknown type "${type}" (${types.join('/')})`)];
      const args: Record<string, unknown> = { type, stationId };
      if (durability !== undefined) args.durability = durability;
      const result = context.run('stageRepair', args);
      if (!result) return [notAvailable('repair')];
      if (result.ok !== true) return [error(`repair: can't stage ${type} at station #${stationId} (${result.message})`)];
      return [ok(`${type} #${numberOf(result, 'id')} staged for repair at station #${stationId} (order #${numberOf(result, 'orderId')})`)];
    },
  },
  {
    names: ['arrow'],
    syntax: 'x1 y1 x2 y2 [miss]',
    help: 'fire a display arrow between tiles',
    needsGame: true,
    run(args, context) {
      const miss = args[4] === 'miss';
      if (args.length !== (miss ? 5 : 4)) return USAGE;
      const n = integers(args.slice(0, 4));
      if (!n) return USAGE;
      const [x1, y1, x2, y2] = n as [number, number, number, number];
      if (!onMap(context, x1, y1)) return [offMap('arrow', 'fire', x1, y1)];
      if (!onMap(context, x2, y2)) return [offMap('arrow', 'fire', x2, y2)];
      if (!context.page.onArrow) return [notAvailable('arrow')];
      if (!context.page.onArrow({ x: x1 + 0.5, y: y1 + 0.5 }, { x: x2 + 0.5, y: y2 + 0.5 }, !miss)) return [notAvailable('arrow')];
      return [ok(`arrow ${tile(x1, y1)}→${tile(x2, y2)} ${miss ? 'miss' : 'hit'}`)];
    },
  },
  ...(['roof', 'unroof'] as const).map((name): Command => ({
    names: [name],
    syntax: 'x y [x2 y2]',
    // One help row for the pair.
    help: 'set or clear roofs on a tile or rectangle',
    ...(name === 'roof' ? { helpNames: 'roof, unroof' } : { helpHidden: true }),
    needsGame: true,
    run(args, context) {
      if (args.length !== 2 && args.length !== 4) return USAGE;
      const n = integers(args);
      if (!n) return USAGE;
      const [x, y] = n as [number, number];
      const [x2, y2] = n.length === 4 ? [n[2]!, n[3]!] : [x, y];
      if (!onMap(context, x, y)) return [offMap(name, name, x, y)];
      if (!onMap(context, x2, y2)) return [offMap(name, name, x2, y2)];
      if (rectangleSize(x, y, x2, y2) > MAX_TILES) return [error(`${name}: a rectangle is at most ${MAX_TILES} tiles`)];
      const tiles = rectangleTiles(x, y, x2, y2);
      const span = n.length === 4 ? `${tile(x, y)}→${tile(x2, y2)}` : tile(x, y);
      let count = 0;
      if (name === 'roof') {
        if (!context.run('placeRoofs', { tiles }) || !context.known('finishBlueprint')) return [notAvailable(name)];
        for (const item of tiles.split(';')) {
          const [tx, ty] = item.split(',').map(Number);
          if (context.run('finishBlueprint', { x: tx, y: ty, roof: true })?.ok === true) count += 1;
        }
        if (count === 0) return [error(`roof: nothing roofable at ${span} (a roof needs walls within reach)`)];
        return [ok(`roofed ${count} tile(s) ${span}`)];
      }
      if (!context.known('clearRoof')) return [notAvailable(name)];
      for (const item of tiles.split(';')) {
        const [tx, ty] = item.split(',').map(Number);
        if (context.run('clearRoof', { x: tx, y: ty })?.ok === true) count += 1;
      }
      return [ok(`unroofed ${count} tile(s) ${span}`)];
    },
  })),
];

// ---- renderer controls: page options, no game state ----

const WIREFRAME_NAMES: readonly WireframeName[] = ['off', 'overlay', 'lines', 'colors'];
/** The key colours of the "colors" wireframe mode, shown as its legend. */
const WIREFRAME_LEGEND =
  'top #E8E4D8 · wall #FF8A1E · chamfer #2F6BFF · facet #FF3B3B · notch #22D36A · concave #FFD21F · fill #FF3BD0 · far #B46BFF';
const FOW_ON = 'fog of war ON — horizon haze up, player zoom cap; a wolf is drawn only while a colonist sees it (threat banner still warns).';
const FOW_OFF =
  'fog of war off — x-ray: all wolves visible, horizon haze dropped, and the wheel zooms out to the dev cap for design inspection.';
const CINE_DEFAULT = 0.3;

/** Thousands as K (one decimal) and millions as M (two decimals). */
function shortCount(n: number): string {
  if (n >= 1e6) return `${(n / 1e6).toFixed(2)}M`;
  if (n >= 1e3) return `${(n / 1e3).toFixed(1)}K`;
  return String(Math.round(n));
}

function shadowLine(state: ShadowState): ConsoleLine {
  return {
    text: `shadows ${state.enabled ? 'on' : 'off'} · filter ${state.filter} · map ${state.mapSize}`,
    colour: state.enabled ? CONSOLE_COLOURS.shadowsOn : CONSOLE_COLOURS.attention,
  };
}

const RENDER_COMMANDS: Command[] = [
  {
    names: ['polys', 'tris'],
    syntax: '',
    help: 'triangle census of the streamed view',
    run(args, context) {
      if (args.length > 0) return USAGE;
      if (!context.page.onPolys) return [notAvailable('polys')];
      const census = context.page.onPolys();
      const lines: ConsoleLine[] = [
        {
          text: `triangles: ${shortCount(census.total)} streamed in ${census.chunks} chunk(s)` +
            (census.drawn !== undefined ? ` · ${shortCount(census.drawn)} drawn in ${census.drawCalls ?? 0} call(s)` : ''),
          colour: CONSOLE_COLOURS.reportHeading,
        },
      ];
      for (const group of census.groups) {
        if (group.tris === 0 && group.meshes === 0) continue;
        lines.push(report(`  ${group.name.padEnd(16)} ${shortCount(group.tris).padStart(8)} tris · ${group.instances} inst · ${group.meshes} mesh`));
      }
      return lines;
    },
  },
  {
    names: ['lod'],
    syntax: '[off|on|radius]',
    help: 'terrain detail distance',
    run(args, context) {
      if (!context.page.onLod) return [notAvailable('lod')];
      const [value, ...rest] = args;
      if (rest.length > 0) return USAGE;
      let state: LodReport;
      if (value === undefined) state = context.page.onLod();
      else if (value === 'on') state = context.page.onLod(null);
      else if (value === 'off') state = context.page.onLod(Number.POSITIVE_INFINITY);
      else {
        const radius = parseInteger(value);
        if (radius === null || radius < 0) return USAGE;
        state = context.page.onLod(radius);
      }
      const radius = Number.isFinite(state.nearRadius) ? `near radius ${state.nearRadius}` : 'off (full detail everywhere)';
      const lines: ConsoleLine[] = [ok(`lod ${radius} (default ${state.defaultRadius}) · ${state.full} full · ${state.far} far chunk(s)`)];
      if (!state.workerEnabled) lines.push({ text: 'mesh worker off — chunks are meshed on the main thread', colour: CONSOLE_COLOURS.attention });
      return lines;
    },
  },
  {
    names: ['shadows', 'shadow'],
    syntax: '[on|off] [soft|pcf|basic] [map size]',
    help: 'sun shadows on/off, filter, map resolution',
    run(args, context) {
      if (!context.page.onShadows) return [notAvailable('shadows')];
      const change: ShadowChange = {};
      for (const word of args) {
        if (word === 'on' || word === 'off') change.on = word === 'on';
        else if (word === 'soft' || word === 'pcf' || word === 'basic') change.filter = word;
        else {
          const size = parseInteger(word);
          if (size === null || size <= 0) return USAGE;
          change.mapSize = size;
        }
      }
      return [shadowLine(context.page.onShadows(change))];
    },
  },
  {
    names: ['dpr'],
    syntax: '[ratio|reset]',
    help: 'device pixel ratio',
    run(args, context) {
      if (!context.page.onPixelRatio) return [notAvailable('dpr')];
      const [value, ...rest] = args;
      if (rest.length > 0) return USAGE;
      let ratio: number | null = null;
      if (value !== undefined && value !== 'reset') {
        ratio = parseDecimal(value);
        if (ratio === null || ratio <= 0) return USAGE;
      }
      const state = context.page.onPixelRatio(ratio);
      return [ok(`pixel ratio ${state.ratio} (device ${state.device}${ratio === null ? ', following the device' : ''})`)];
    },
  },
  {
    names: ['wireframe', 'wire'],
    syntax: '[off|overlay|lines|colors]',
    help: 'terrain wireframe mode (no argument cycles)',
    run(args, context) {
      if (!context.page.onWireframe) return [notAvailable('wireframe')];
      const [mode, ...rest] = args;
      if (rest.length > 0 || (mode !== undefined && !WIREFRAME_NAMES.includes(mode as WireframeName))) return USAGE;
      const now = context.page.onWireframe((mode as WireframeName | undefined) ?? null);
      const lines: ConsoleLine[] = [ok(`wireframe ${now}`)];
      if (now === 'colors') lines.push({ text: WIREFRAME_LEGEND, colour: CONSOLE_COLOURS.legend });
      return lines;
    },
  },
  {
    names: ['fow', 'fogofwar'],
    syntax: '[on|off]',
    help: 'fog-of-war preview (no argument toggles)',
    run(args, context) {
      if (!context.page.onFogOfWar) return [notAvailable('fow')];
      const [value, ...rest] = args;
      if (rest.length > 0 || (value !== undefined && value !== 'on' && value !== 'off')) return USAGE;
      const on = context.page.onFogOfWar(value === undefined ? null : value === 'on');
      return [on ? ok(FOW_ON) : { text: FOW_OFF, colour: CONSOLE_COLOURS.attention }];
    },
  },
  {
    names: ['cine'],
    syntax: '[speed|off]',
    help: 'slowed, eased camera keys for video capture (speed 0.05 to 1, default 0.3)',
    run(args, context) {
      if (!context.page.onCinePan) return [notAvailable('cine')];
      const [value, ...rest] = args;
      if (rest.length > 0) return USAGE;
      let factor: number | null = CINE_DEFAULT;
      if (value === 'off') factor = null;
      else if (value !== undefined) {
        factor = parseDecimal(value);
        if (factor === null || factor < 0.05 || factor > 1) return USAGE;
      }
      const now = context.page.onCinePan(factor);
      return [ok(now > 0 ? `cinematic camera on — speed ${now}` : 'cinematic camera off')];
    },
  },
];

const COMMANDS: Command[] = [
  {
    names: ['help', '?'],
    syntax: '',
    help: 'print the command list',
    run: () => helpLines(),
  },
  {
    names: ['food'],
    syntax: 'grain|fish|berries|all n',
    help: 'grant n units of food to the stores ("all": n of each food)',
    needsGame: true,
    run([type, count], context) {
      const amount = parseInteger(count);
      if (type === undefined || amount === null) return USAGE;
      if (amount <= 0) return [error(`food: bad amount ${count}`)];
      if (type === 'all') {
        for (const food of FOOD_TYPES) {
          if (!context.run('grantFood', { type: food, amount })) return [notAvailable('food')];
        }
        return [ok(`granted ${amount} of each food type`)];
      }
      if (!FOOD_TYPES.includes(type)) return [error(`food: unknown food type "${type}" (fish/grain/berries/mushroom or all)`)];
      return [grant(context, 'grantFood', { type, amount }, amount, type)];
    },
  },
  ...(['wood', 'stone', 'ore', 'timber', 'thatch'] as const).map((material): Command => ({
    names: [material],
    syntax: 'n',
    help: `grant n units of ${material}`,
    needsGame: true,
    run([count], context) {
      const amount = parseInteger(count);
      if (amount === null) return USAGE;
      if (amount <= 0) return [error(`${material}: bad amount ${count}`)];
      return [grant(context, 'grantMaterial', { material, amount }, amount, material)];
    },
  })),
  {
    names: ['stoneblock', 'block'],
    syntax: 'n',
    help: 'grant n stone blocks',
    needsGame: true,
    run([count], context) {
      const amount = parseInteger(count);
      if (amount === null) return USAGE;
      if (amount <= 0) return [error(`stoneblock: bad amount ${count}`)];
      return [grant(context, 'grantMaterial', { material: 'stone-block', amount }, amount, 'stone blocks')];
    },
  },
  {
    names: ['campfire'],
    syntax: 'x y [fuel]',
    help: 'place a fuelled campfire (default fuel 24)',
    needsGame: true,
    run([xs, ys, fuels], context) {
      const x = parseInteger(xs);
      const y = parseInteger(ys);
      const fuel = fuels === undefined ? 24 : parseInteger(fuels);
      if (x === null || y === null || fuel === null) return USAGE;
      const result = context.run('placeCampfire', { x, y, fuel });
      if (!result) return [notAvailable('campfire')];
      return [result.ok === true ? ok(`campfire at ${tile(x, y)}`) : error(`campfire: can't place at ${tile(x, y)} (unwalkable / reserved / occupied)`)];
    },
  },
  {
    names: ['fireplace'],
    syntax: 'x y [plan]',
    help: 'place a fireplace backed by a wall (with "plan", a blueprint instead)',
    needsGame: true,
    run(all, context) {
      const [[xs, ys, ...rest], plan] = takePlan(all);
      const x = parseInteger(xs);
      const y = parseInteger(ys);
      if (x === null || y === null || rest.length > 0) return USAGE;
      if (plan) return [planAnswer(context, 'fireplace', { kind: 'fireplace', x, y }, `fireplace plan at ${tile(x, y)}`)];
      const result = context.run('placeFireplace', { x, y });
      if (!result) return [notAvailable('fireplace')];
      return [result.ok === true ? ok(`fireplace at ${tile(x, y)}`) : error(`fireplace: can't place at ${tile(x, y)} (needs a wall behind open ground)`)];
    },
  },
  {
    names: ['bed'],
    syntax: 'x y [n|e|s|w] [plan]',
    help: 'place a bed with its head direction (default n)',
    needsGame: true,
    run(all, context) {
      const [[xs, ys, side = 'n', ...rest], plan] = takePlan(all);
      const x = parseInteger(xs);
      const y = parseInteger(ys);
      if (x === null || y === null || !SIDES.includes(side) || rest.length > 0) return USAGE;
      if (plan) return [planAnswer(context, 'bed', { kind: 'bed', x, y, orientation: side }, `bed plan at ${tile(x, y)} head ${side}`)];
      const result = context.run('placeBed', { x, y, facing: side });
      if (!result) return [notAvailable('bed')];
      return [result.ok === true ? ok(`bed at ${tile(x, y)} head ${side}`) : error(`bed: can't place at ${tile(x, y)} (blocked)`)];
    },
  },
  {
    names: ['torch'],
    syntax: 'x y [n|e|s|w] [plan]',
    help: 'mount a wall torch on a wall column, facing the open side',
    needsGame: true,
    run(all, context) {
      const [[xs, ys, side = 'n', ...rest], plan] = takePlan(all);
      const x = parseInteger(xs);
      const y = parseInteger(ys);
      if (x === null || y === null || !SIDES.includes(side) || rest.length > 0) return USAGE;
      if (plan) return [planAnswer(context, 'torch', { kind: 'torch', x, y, face: side }, `torch plan at ${tile(x, y)} facing ${side}`)];
      const result = context.run('placeWallTorch', { x, y, face: side });
      if (!result) return [notAvailable('torch')];
      return [result.ok === true ? ok(`torch at ${tile(x, y)} facing ${side}`) : error(`torch: can't mount at ${tile(x, y)} (needs a wall)`)];
    },
  },
  {
    names: ['pile'],
    syntax: 'material x y [qty]',
    help: 'drop a ground pile (default 4) of wood, timber, thatch, stone or stone-block',
    needsGame: true,
    run([material, xs, ys, qtys], context) {
      const x = parseInteger(xs);
      const y = parseInteger(ys);
      const qty = qtys === undefined ? 4 : parseInteger(qtys);
      const materials = ['wood', 'timber', 'thatch', 'stone', 'stone-block'];
      if (material === undefined || !materials.includes(material) || x === null || y === null || qty === null || qty <= 0) return USAGE;
      const result = context.run('dropPile', { material, x, y, qty });
      if (!result) return [notAvailable('pile')];
      return [result.ok === true ? ok(`pile of ${qty} ${material} at ${tile(x, y)}`) : error(`pile: can't drop at ${tile(x, y)}`)];
    },
  },
  {
    names: ['tread'],
    syntax: 'x1 y1 x2 y2 [times]',
    help: 'walk ground wear onto the tiles of a straight line (default 10 times)',
    needsGame: true,
    run([a, b, c, d, t], context) {
      const [x1, y1, x2, y2] = [a, b, c, d].map(parseInteger);
      const times = t === undefined ? 10 : parseInteger(t);
      if (x1 == null || y1 == null || x2 == null || y2 == null || times === null) return USAGE;
      const result = context.run('treadWear', { x1, y1, x2, y2, times });
      if (!result) return [notAvailable('tread')];
      return [ok(`trod ${tile(x1, y1)}→${tile(x2, y2)} ${times} time(s)`)];
    },
  },
  {
    names: ['wear'],
    syntax: 'x y',
    help: "report a tile's ground-wear value and band",
    needsGame: true,
    run([xs, ys], context) {
      const x = parseInteger(xs);
      const y = parseInteger(ys);
      if (x === null || y === null) return USAGE;
      const wear = context.run('wearAt', { x, y });
      const band = context.run('bandAt', { x, y });
      if (!wear || !band) return [notAvailable('wear')];
      return [{ text: `wear at ${tile(x, y)}: ${wear.message} · ${band.message}`, colour: CONSOLE_COLOURS.report }];
    },
  },
  {
    names: ['tip'],
    syntax: 'id',
    help: 'arm a tutorial tip',
    run([id, ...body], context) {
      if (!context.page.armTip) return [notAvailable('tip')];
      if (id === undefined) return [error('tip: usage — tip <welcome|first-hunger|winter-incoming|first-wolf|first-death>')];
      const armed = context.page.armTip(id, body.length > 0 ? body.join(' ') : undefined);
      return [armed ? ok(`tip "${id}" armed — the modal halts the sim until Got it`) : error(`tip: "${id}" unknown, already seen, or already queued`)];
    },
  },
  ...(['time', 'season', 'day'] as const).map((name): Command => ({
    names: [name],
    syntax: name === 'time' ? '[morning|day|evening|night]' : name === 'season' ? 'spring|summer|fall|winter [dayInSeason 1-30]' : '1-30',
    help:
      name === 'time'
        ? 'jump to the middle of the next such phase (default night)'
        : name === 'season'
          ? "jump to that season's day (default 1), keeping the time of day"
          : 'jump to that day of the current season',
    needsGame: true,
    run(args, context) {
      const [first, second] = args;
      let call: Record<string, unknown>;
      if (name === 'time') {
        call = first === undefined ? {} : { phase: first };
        if (first !== undefined && !['morning', 'day', 'evening', 'night'].includes(first)) return USAGE;
      } else if (name === 'season') {
        if (first === undefined || !['spring', 'summer', 'fall', 'winter'].includes(first)) {
          return [error(`season: unknown season "${first ?? ''}" (spring/summer/fall/winter)`)];
        }
        const dayIn = second === undefined ? 1 : parseInteger(second);
        if (dayIn === null) return USAGE;
        if (dayIn < 1 || dayIn > 30) return [error(`season: day ${dayIn} is outside 1..30`)];
        call = { season: first, dayInSeason: dayIn };
      } else {
        const day = parseInteger(first);
        if (day === null) return USAGE;
        if (day < 1 || day > 30) return [error(`day: day ${day} is outside 1..30`)];
        call = { day };
      }
      const result = context.run(name, call);
      if (!result) return [notAvailable(name)];
      return [ok(result.message)];
    },
  })),
  {
    names: ['colonists', 'stats'],
    syntax: '',
    help: 'list every colonist with stats',
    needsGame: true,
    run(_args, { sim }) {
      const calendar = sim.calendar();
      const rows = sim.colony.rows();
      const states = sim.colony.tables.activityStates;
      const lines: ConsoleLine[] = [
        ok(`Day ${sim.day} · ${calendar.season} day ${calendar.dayInSeason} · ${calendar.phase.phase} · ${rows.count} colonist(s)`),
      ];
      if (rows.count === 0) lines.push({ text: '  (none — colony wiped out)', colour: CONSOLE_COLOURS.report });
      for (let row = 0; row < rows.count; row++) {
        const v = (field: ColonistRowField): number => sim.colony.rowValue(row, field);
        const state = states[v('state')] ?? '?';
        const id = v('id');
        const jobType = v('jobType') >= 0 ? sim.colony.tables.jobTypes[v('jobType')] : undefined;
        const jobPhase = v('jobPhase') >= 0 ? sim.colony.tables.jobPhases[v('jobPhase')] : undefined;
        lines.push({
          text:
            `#${id} ${state.toLowerCase()} @(${v('x').toFixed(1)},${v('y').toFixed(1)}) ` +
            `health ${Math.round(v('health'))} hunger ${Math.round(v('hunger'))} cold ${Math.round(v('cold'))} ` +
            `carry ${carryText(sim, id)} job ${jobType ? `${jobType}${jobPhase ? `/${jobPhase}` : ''}` : '—'}`,
          colour: CONSOLE_COLOURS.report,
        });
      }
      return lines;
    },
  },
  {
    names: ['colonist'],
    syntax: 'id',
    help: 'detailed stats of one colonist',
    needsGame: true,
    run([ids], { sim }) {
      const id = parseInteger(ids);
      if (id === null) return USAGE;
      const row = colonistRow(sim, id);
      const record = sim.colony.colonist(id);
      if (row === null || !record) return [error(`colonist: no colonist with id ${id}`)];
      const v = (field: ColonistRowField): number => sim.colony.rowValue(row, field);
      const jitter = v('coldJitter');
      const report = (text: string): ConsoleLine => ({ text, colour: CONSOLE_COLOURS.report });
      return [
        ok(`Colonist #${id}`),
        report(`  state     ${record.state}`),
        report(`  position  (${v('x').toFixed(2)}, ${v('y').toFixed(2)})`),
        report(`  health    ${v('health').toFixed(1)} / 100`),
        report(`  hunger    ${v('hunger').toFixed(1)} / eat 100 · starve 250`),
        report(`  cold      ${v('cold').toFixed(1)} / shiver ${100 + jitter} · freeze ${250 + jitter} (jitter ${jitter})`),
        report(`  job       ${record.jobType ?? '—'}`),
        report(`  errand    ${record.errand ?? '—'}`),
        report(`  carry     ${carryText(sim, id)}`),
      ];
    },
  },
  ...([
    [['aa', 'antialias'], 'antialias', 'antialias flag for the next launch'],
    [['preserve', 'pdb'], 'preserveDrawingBuffer', 'keep-drawing-buffer flag for the next launch'],
  ] as const).map(([names, flag, help]): Command => ({
    names: [...names],
    syntax: '[on|off]',
    help,
    run([value], context) {
      if (!context.page.onRenderFlag) return [notAvailable(names[0])];
      if (value !== 'on' && value !== 'off') return USAGE;
      context.page.onRenderFlag(flag, value === 'on');
      return [{ text: `${names[0]} ${value} — takes effect on the next launch`, colour: CONSOLE_COLOURS.attention }];
    },
  })),
  {
    names: ['lighting', 'material'],
    syntax: '[lambert|standard]',
    help: 'lighting model for the next rebuild',
    run([value], context) {
      if (!context.page.onLitMaterial) return [notAvailable('lighting')];
      if (value !== 'lambert' && value !== 'standard') return USAGE;
      const chosen = context.page.onLitMaterial(value);
      return [{ text: `lighting ${chosen} — a new world (restart) builds with it`, colour: CONSOLE_COLOURS.attention }];
    },
  },
  {
    names: ['set'],
    syntax: 'id health|hunger|cold|tiredness n',
    help: 'set a survival stat (n a decimal)',
    needsGame: true,
    run([ids, stat, ns], context) {
      const id = parseInteger(ids);
      const n = parseDecimal(ns);
      if (id === null || n === null || stat === undefined || !['health', 'hunger', 'cold', 'tiredness'].includes(stat)) {
        return [error('set: usage — set <id> <health|hunger|cold|tiredness> <n>')];
      }
      if (colonistRow(context.sim, id) === null) return [error(`set: no colonist with id ${id}`)];
      const result = context.run('setStat', { id, stat, n });
      if (!result) return [notAvailable('set')];
      const value = typeof result.value === 'number' ? result.value : n;
      return [ok(`set colonist #${id} ${stat} = ${value.toFixed(1)}`)];
    },
  },
  {
    names: ['carry'],
    syntax: 'id [n]',
    help: 'put n berries (default 4) into a colonist\'s carry',
    needsGame: true,
    run([ids, ns], context) {
      const id = parseInteger(ids);
      const n = ns === undefined ? 4 : parseInteger(ns);
      if (id === null || n === null || n < 0) return [error('carry: usage — carry <id> [n]')];
      if (colonistRow(context.sim, id) === null) return [error(`carry: no colonist with id ${id}`)];
      const result = context.run('carryBerries', { id, n });
      if (!result) return [notAvailable('carry')];
      const food = context.sim.colony.colonist(id)?.carry.goods;
      const total = food ? ['grain', 'fish', 'berries', 'mushroom'].reduce((sum, good) => sum + (food[good] ?? 0), 0) : n;
      return [ok(`colonist #${id} now carries ${total} food`)];
    },
  },
  {
    names: ['equiptorch'],
    syntax: 'colonistId [off]',
    help: 'give or take away a carried torch',
    needsGame: true,
    run([ids, off], context) {
      const id = parseInteger(ids);
      if (id === null || (off !== undefined && off !== 'off')) return USAGE;
      if (colonistRow(context.sim, id) === null) return [error(`equiptorch: no colonist #${id}`)];
      const result = context.run(off ? 'unequipTorch' : 'equipTorch', { colonistId: id });
      if (!result) return [notAvailable('equiptorch')];
      if (result.ok === false) return [error(`equiptorch: ${result.message}`)];
      return [ok(`colonist #${id} torch ${off ? 'unequipped' : 'equipped'}`)];
    },
  },
  {
    names: ['goto'],
    syntax: 'x y',
    help: 'point the camera at a tile',
    needsGame: true,
    run([xs, ys], context) {
      const x = parseInteger(xs);
      const y = parseInteger(ys);
      if (x === null || y === null) return USAGE;
      if (!context.page.focusTile) return [notAvailable('goto')];
      context.page.focusTile(x, y);
      return [ok(`camera → ${tile(x, y)}`)];
    },
  },
  {
    names: ['restart', 'newworld'],
    syntax: '[new|seed]',
    help: 'wipe the save and restart: the same world without argument, a fresh random world with "new", or the given seed',
    needsGame: true,
    run([arg], context) {
      if (!context.page.restart) return [notAvailable('restart')];
      let seed: number;
      let line: string;
      if (arg === undefined) {
        seed = context.sim.seed;
        line = `restart — wiping save, regenerating the SAME world (seed ${seed})…`;
      } else {
        if (arg === 'new') {
          seed = context.page.newSeed?.() ?? randomSeed();
        } else {
          const given = parseInteger(arg);
          if (given === null || given < 1 || given > 4294967295) return [error(`restart: bad seed "${arg}" (new, or 1..4294967295)`)];
          seed = given;
        }
        line = `new world — wiping save, regenerating (seed ${seed})…`;
      }
      context.page.restart(seed);
      return [ok(line)];
    },
  },
  {
    names: ['dig'],
    syntax: '',
    help: 'toggle dig mode (left click lowers a column one step; Esc clears)',
    run(_args, context) {
      if (!context.page.onToggleDig) return [notAvailable('dig')];
      return [ok(`dig mode ${context.page.onToggleDig() ? 'on' : 'off'}`)];
    },
  },
  {
    names: ['perf', 'fps'],
    syntax: '',
    help: 'toggle the performance overlay',
    run(_args, context) {
      if (!context.page.onTogglePerf) return [notAvailable('perf')];
      return [ok(`performance overlay ${context.page.onTogglePerf() ? 'shown' : 'hidden'}`)];
    },
  },
  {
    names: ['wolf'],
    syntax: '[x y]',
    help: "spawn a hunting wolf at the tile, or on the first colonist's tile",
    needsGame: true,
    run([xs, ys, ...rest], context) {
      if (rest.length > 0 || (xs === undefined) !== (ys === undefined)) return USAGE;
      if (xs === undefined) {
        const result = context.run('spawnWolf', {});
        if (!result) return [notAvailable('wolf')];
        if (result.ok !== true) return [error('wolf: could not spawn (no valid tile)')];
        return [ok(`wolf #${String(result.wolfId)} spawned on the nearest colonist`)];
      }
      const x = parseInteger(xs);
      const y = parseInteger(ys);
      if (x === null || y === null) return USAGE;
      const world = context.sim.world;
      if (x < 0 || y < 0 || x >= world.width || y >= world.height) return [error(`wolf: can't spawn at ${tile(x, y)} — off map`)];
      const result = context.run('spawnWolf', { x, y });
      if (!result) return [notAvailable('wolf')];
      if (result.ok !== true) return [error('wolf: could not spawn (no valid tile)')];
      return [ok(`wolf #${String(result.wolfId)} at ${tile(x, y)}`)];
    },
  },
  {
    names: ['reinforcement', 'reinforce'],
    syntax: '',
    help: 'spawn a newcomer at the map edge now',
    needsGame: true,
    run(args, context) {
      if (args.length > 0) return USAGE;
      const result = context.run('spawnReinforcement', {});
      if (!result) return [notAvailable('reinforcement')];
      if (result.ok !== true) return [error('reinforcement: could not spawn (no valid edge tile)')];
      return [ok(`reinforcement colonist #${String(result.colonistId)} marching in from the map edge`)];
    },
  },
  {
    names: ['rally'],
    syntax: '[off|stop|down]',
    help: 'start the rally, or stand down',
    needsGame: true,
    run([mode, ...rest], context) {
      if (rest.length > 0 || (mode !== undefined && !['off', 'stop', 'down'].includes(mode))) return USAGE;
      const result = context.run(mode === undefined ? 'startRally' : 'standDown', {});
      if (!result) return [notAvailable('rally')];
      return [ok(mode === undefined ? 'rally: mustering everyone to the home flag' : 'rally: stood down')];
    },
  },
  {
    names: ['standdown'],
    syntax: '',
    help: 'stand down',
    needsGame: true,
    run(args, context) {
      if (args.length > 0) return USAGE;
      if (!context.run('standDown', {})) return [notAvailable('standdown')];
      return [ok('rally: stood down')];
    },
  },
  ...BUILD_COMMANDS,
  ...RENDER_COMMANDS,
  {
    names: ['clear'],
    syntax: '',
    help: 'clear the output',
    run: () => [],
  },
];

/** A uniform 32-bit seed, 1 when it came out 0. */
function randomSeed(): number {
  return Math.floor(Math.random() * 4294967296) >>> 0 || 1;
}

const BY_NAME = new Map<string, Command>();
for (const command of COMMANDS) for (const name of command.names) BY_NAME.set(name, command);

export const HELP_COLUMN = 38;
const HELP_WIDTH = 60;

/** One help entry: the left column padded to 38, the effect wrapped with continuation lines indented 38. */
export function helpEntry(left: string, effect: string): string[] {
  const words = effect.split(' ');
  const lines: string[] = [];
  let current = '';
  for (const word of words) {
    if (current.length > 0 && current.length + 1 + word.length > HELP_WIDTH) {
      lines.push(current);
      current = word;
    } else {
      current = current.length > 0 ? `${current} ${word}` : word;
    }
  }
  lines.push(current);
  const head = left.length >= HELP_COLUMN ? `${left} ` : left.padEnd(HELP_COLUMN);
  return lines.map((line, i) => (i === 0 ? head : ' '.repeat(HELP_COLUMN)) + line);
}

/** The order help lists the commands in: grants, placing, threats and time, colonists, then the view. */
const HELP_ORDER = [
  'help', 'food', 'wood', 'stone', 'ore', 'timber', 'thatch', 'stoneblock', 'wall', 'floor', 'door', 'gate',
  'fireplace', 'campfire', 'bed', 'rack', 'farm', 'torch', 'station', 'weapon', 'tool', 'repair', 'pile',
  'tread', 'wear', 'wolf', 'reinforcement', 'rally', 'standdown', 'tip', 'arrow', 'time', 'equiptorch', 'roof',
  'goto', 'season', 'day', 'colonists', 'colonist', 'set', 'carry', 'restart', 'dig', 'perf', 'polys',
  'lod', 'shadows', 'dpr', 'aa', 'preserve', 'lighting', 'wireframe', 'fow', 'cine', 'clear',
];
const helpRank = (command: Command): number => {
  const at = HELP_ORDER.indexOf(command.names[0]!);
  return at < 0 ? HELP_ORDER.length : at;
};

export function helpLines(): ConsoleLine[] {
  const lines: ConsoleLine[] = [ok('Commands:')];
  for (const command of [...COMMANDS].sort((a, b) => helpRank(a) - helpRank(b))) {
    if (command.helpHidden) continue;
    const [name, ...aliases] = command.names;
    const names = command.helpNames ?? `${name}${aliases.length > 0 ? ` (${aliases.join(', ')})` : ''}`;
    const left = `${names}${command.syntax ? ` ${command.syntax}` : ''}`;
    for (const text of helpEntry(left, command.help)) lines.push({ text });
  }
  return lines;
}

/** The result of a line: what to print and whether the output is cleared first. */
export interface ConsoleAnswer {
  lines: ConsoleLine[];
  clear: boolean;
}

/** Runs one typed line (already trimmed and not empty) and answers with the lines to print after the echo. */
export function runConsoleLine(line: string, page: ConsolePage): ConsoleAnswer {
  const words = line.trim().split(/\s+/);
  const word = (words.shift() ?? '').toLowerCase();
  const command = BY_NAME.get(word);
  if (!command) return { lines: [error(`unknown command "${word}" — type 'help'`)], clear: false };
  if (command.names[0] === 'clear') return { lines: [], clear: true };
  const sim = page.simulation();
  if (command.needsGame && !sim) return { lines: [error(`${word}: no game running`)], clear: false };
  const known = sim ? new Set(sim.describeCommands().map((definition) => definition.name)) : new Set<string>();
  const context: Context = {
    page,
    sim: sim!,
    run: (name, args) => {
      if (!known.has(name)) return null;
      return page.runCommand ? page.runCommand(name, args) : sim!.runCommand(name, args);
    },
    known: (name) => known.has(name),
  };
  try {
    const answer = command.run(words, context, word);
    if (answer === USAGE) return { lines: [error(`${command.names[0]}: expected "${command.syntax}"`)], clear: false };
    return { lines: answer, clear: false };
  } catch (thrown) {
    return { lines: [error(`error: ${thrown instanceof Error ? thrown.message : String(thrown)}`)], clear: false };
  }
}
