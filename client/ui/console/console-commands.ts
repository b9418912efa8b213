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
} as const;

export interface ConsoleLine {
  text: string;
  colour?: string;
}

/** The page's side of the console: each may be missing, and its command then says so. */
export interface ConsolePage {
  /** The running game's engine handle, or null between games. */
  simulation(): EngineSimulation | null;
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
}

interface Context {
  page: ConsolePage;
  sim: EngineSimulation;
  /** Runs an engine command; null when the engine has none by that name. */
  run(name: string, args: Record<string, unknown>): CommandResult | null;
}

interface Command {
  names: string[];
  /** The argument syntax, shown in help and in the usage line. */
  syntax: string;
  help: string;
  /** Without a game, only commands that need none run. */
  needsGame?: boolean;
  run(args: string[], context: Context): ConsoleLine[] | Usage;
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

/** Commands the engine or page does not offer yet: listed in help, answering that they are missing. */
const MISSING: Array<[string[], string, string]> = [
  [['wall'], 'x y [x2 y2]', 'place a wall, or a straight run along the longer axis'],
  [['floor'], 'x y [x2 y2] [timber|gravel|flagstone]', 'place a floor, or fill a rectangle'],
  [['door'], 'x y [ew|ns] [pos|neg]', 'hang a built door on the 4-cell line from the anchor (defaults ew, pos)'],
  [['gate'], 'x y [ew|ns] [pos|neg] [closed]', 'raise a built 6-cell gate, open unless "closed"'],
  [['rack'], 'x y [n|e|s|w] [plan]', 'place a weapon rack; or stow type rackId [dur] [reps]'],
  [['farm'], 'x y [growth 0-1] [wither]', 'place a tilled plot, optionally with forced growth, optionally withered'],
  [['station', 'bench', 'forge'], 'bench|forge x y [plan]', 'place a crafting station'],
  [['weapon'], 'type x y [dur] [reps]', 'spawn a sturdy weapon on the ground or at a station'],
  [['tool'], 'type x y [dur] [reps]', 'spawn a sturdy tool on the ground or at a station'],
  [['repair'], 'type stationId [dur]', 'stage a weapon for repair at a station'],
  [['arrow'], 'x1 y1 x2 y2 [miss]', 'fire a display arrow between tiles'],
  [['roof', 'unroof'], 'x y [x2 y2]', 'set or clear roofs on a tile or rectangle'],
  [['polys', 'tris'], '', 'triangle census of the streamed view'],
  [['lod'], '[off|on|radius]', 'terrain detail distance'],
  [['shadows', 'shadow'], '[on|off] [soft|pcf|basic] [map size]', 'sun shadows on/off, filter, map resolution'],
  [['dpr'], '[ratio|reset]', 'device pixel ratio'],
  [['wireframe', 'wire'], '[off|overlay|lines|colors]', 'terrain wireframe mode (no argument cycles)'],
  [['fow', 'fogofwar'], '[on|off]', 'fog-of-war preview (no argument toggles)'],
  [['cine'], '[speed|off]', 'slowed, eased camera keys for video capture (speed 0.05 to 1, default 0.3)'],
];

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
    syntax: 'x y',
    help: 'place a fireplace backed by a wall',
    needsGame: true,
    run([xs, ys, ...rest], context) {
      const x = parseInteger(xs);
      const y = parseInteger(ys);
      if (x === null || y === null || rest.length > 0) return USAGE;
      const result = context.run('placeFireplace', { x, y });
      if (!result) return [notAvailable('fireplace')];
      return [result.ok === true ? ok(`fireplace at ${tile(x, y)}`) : error(`fireplace: can't place at ${tile(x, y)} (needs a wall behind open ground)`)];
    },
  },
  {
    names: ['bed'],
    syntax: 'x y [n|e|s|w]',
    help: 'place a bed with its head direction (default n)',
    needsGame: true,
    run([xs, ys, side = 'n', ...rest], context) {
      const x = parseInteger(xs);
      const y = parseInteger(ys);
      if (x === null || y === null || !SIDES.includes(side) || rest.length > 0) return USAGE;
      const result = context.run('placeBed', { x, y, facing: side });
      if (!result) return [notAvailable('bed')];
      return [result.ok === true ? ok(`bed at ${tile(x, y)} head ${side}`) : error(`bed: can't place at ${tile(x, y)} (blocked)`)];
    },
  },
  {
    names: ['torch'],
    syntax: 'x y [n|e|s|w]',
    help: 'mount a wall torch on a wall column, facing the open side',
    needsGame: true,
    run([xs, ys, side = 'n', ...rest], context) {
      const x = parseInteger(xs);
      const y = parseInteger(ys);
      if (x === null || y === null || !SIDES.includes(side) || rest.length > 0) return USAGE;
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
  ...MISSING.map(([names, syntax, help]): Command => ({
    names,
    syntax,
    help,
    run: () => [notAvailable(names[0]!)],
  })),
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

export function helpLines(): ConsoleLine[] {
  const lines: ConsoleLine[] = [ok('Commands:')];
  for (const command of COMMANDS) {
    const [name, ...aliases] = command.names;
    const left = `${name}${aliases.length > 0 ? ` (${aliases.join(', ')})` : ''}${command.syntax ? ` ${command.syntax}` : ''}`;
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
    run: (name, args) => (known.has(name) ? sim!.runCommand(name, args) : null),
  };
  try {
    const answer = command.run(words, context);
    if (answer === USAGE) return { lines: [error(`${command.names[0]}: expected "${command.syntax}"`)], clear: false };
    return { lines: answer, clear: false };
  } catch (thrown) {
    return { lines: [error(`error: ${thrown instanceof Error ? thrown.message : String(thrown)}`)], clear: false };
  }
}
