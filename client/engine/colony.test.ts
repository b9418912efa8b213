// The colony through the facade on a small world: the colonists' rows read by field name, storage sums,
// painting and filtering zones, test jobs claimed and worked, a task cancelled, and the caches of zones()
// and tasks() following the versions in the frame block. Wrong argument types stop at the boundary.

import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { COLONIST_ROW_FIELDS, WORK_TYPES, settingsWithSave } from './colony';
import { createSimulation, type EngineModule, type EngineSimulation } from './engine';
import { loadEngineForNode } from './node-loader';

let engine: EngineModule;
const open: EngineSimulation[] = [];
beforeAll(async () => {
  engine = await loadEngineForNode();
});
afterEach(() => {
  for (const game of open.splice(0)) game.dispose();
});

function smallGame(): EngineSimulation {
  const game = createSimulation(engine, { seed: 12345, width: 64, height: 64 });
  open.push(game);
  return game;
}

/** Tiles at a Chebyshev distance r from the stockpile's first tile that pass a test. */
function ringAround(game: EngineSimulation, r: number, keep: (x: number, y: number) => boolean): Array<[number, number]> {
  const [hx, hy] = game.colony.zones()[0]!.tiles[0]!;
  const out: Array<[number, number]> = [];
  for (let y = hy - r; y <= hy + r; y += 1) {
    for (let x = hx - r; x <= hx + r; x += 1) {
      if (Math.max(Math.abs(x - hx), Math.abs(y - hy)) === r && keep(x, y)) out.push([x, y]);
    }
  }
  return out;
}

/** Runs the game for some seconds at 30 frames a second. */
function advance(game: EngineSimulation, seconds: number): void {
  for (let i = 0; i < seconds * 30; i += 1) game.update(1 / 30);
}

describe('the colonists\' rows', () => {
  it('hold the four colonists by field name, matching their records and following commands', () => {
    const game = smallGame();
    const { colony } = game;
    const rows = colony.rows();
    expect(colony.tables.rowFields).toEqual([...COLONIST_ROW_FIELDS]);
    expect([rows.count, rows.stride, rows.values.length]).toEqual([4, COLONIST_ROW_FIELDS.length, 4 * rows.stride]);
    const ids = [0, 1, 2, 3].map((row) => colony.rowValue(row, 'id'));
    expect(new Set(ids).size).toBe(4);
    for (const [row, id] of ids.entries()) {
      const record = colony.colonist(id)!;
      expect([colony.rowValue(row, 'x'), colony.rowValue(row, 'y')]).toEqual([record.x, record.y]);
      expect(colony.tables.activityStates[colony.rowValue(row, 'state')]).toBe(record.state);
      expect(record.label.length).toBeGreaterThan(0);
      // No job yet: type, phase, tiles and errand read as "none".
      expect(['jobType', 'jobPhase', 'targetX', 'faceX', 'stuck'].map((f) => colony.rowValue(row, f as 'jobType'))).toEqual([-1, 0, -1, -1, 0]);
    }
    expect(colony.colonist(999)).toBeNull();
    expect([...colony.labels().entries()]).toEqual(ids.map((id) => [id, colony.colonist(id)!.label]));
    expect(colony.labels()).toBe(colony.labels());

    // A command rewrites the rows in place: the same view, new numbers.
    const view = rows.values;
    expect(game.runCommand('carryBerries', { id: ids[1], n: 3 }).ok).toBe(true);
    expect(rows.values).toBe(view);
    expect(colony.rowValue(1, 'carryWeight')).toBeGreaterThan(0);
    expect(colony.colonist(ids[1]!)!.carry.goods.berries).toBe(3);
  });

  it('are read through a fresh view after engine memory grows', async () => {
    const fresh = await loadEngineForNode();
    const game = createSimulation(fresh, { seed: 12345, width: 64, height: 64 });
    open.push(game);
    const rows = game.colony.rows();
    const before = rows.values;
    const xs = [0, 1, 2, 3].map((row) => game.colony.rowValue(row, 'x'));
    // Full-size worlds need more memory than the module starts with; growing it detaches old views.
    for (let seed = 1; seed <= 4 && before.byteLength > 0; seed++) open.push(createSimulation(fresh, { seed }));
    expect(before.byteLength).toBe(0);
    expect(rows.count).toBe(4);
    expect([0, 1, 2, 3].map((row) => game.colony.rowValue(row, 'x'))).toEqual(xs);
  });

  it('sum the storage as the frame block counts it', () => {
    const game = smallGame();
    game.runCommand('grantFood', { type: 'grain', amount: 7 });
    game.runCommand('grantMaterial', { material: 'wood', amount: 5 });
    const sums = game.colony.storage();
    const frame = game.frame();
    expect(sums).toMatchObject({ food: 7, stored: 12, capacity: frame.values[frame.slotIndex('capacity')] });
    expect(sums.materials.wood).toBe(5);
    expect(Object.keys(sums.materials)).toEqual(game.colony.tables.storageHeader.slice(3));
  });
});

describe('zones and tasks', () => {
  it('paint, filter, work test jobs and cancel them, re-reading only when the versions move', () => {
    const game = smallGame();
    const { colony } = game;
    const before = colony.zones();
    expect(before).toHaveLength(1);
    expect(colony.zones()).toBe(before); // nothing moved: the cached records

    // A crate painted beside the stockpile snaps to it and grows the zone (or makes a second one).
    const [px, py] = ringAround(game, 6, (x, y) => colony.canPaintTile(x, y) && colony.canPaintTile(x + 1, y + 1))[0]!;
    const anchor = colony.snapStockpileAnchor(px, py)!;
    const painted = game.runCommand('paintStockpile', { x: px, y: py });
    expect(painted).toMatchObject({ ok: true, x: anchor.x, y: anchor.y });
    const after = colony.zones();
    expect(after).not.toBe(before);
    const tileCount = (zones: typeof before): number => zones.reduce((n, z) => n + z.tiles.length, 0);
    expect(tileCount(after)).toBe(tileCount(before) + 4);
    expect(colony.canPaintTile(anchor.x, anchor.y)).toBe(false);

    const zoneId = painted.zoneId as number;
    expect(game.runCommand('setZoneFilter', { zoneId, key: 'wood', allowed: false }).ok).toBe(true);
    expect(colony.zones().find((z) => z.id === zoneId)!.filter.wood).toBe(false);
    expect(game.runCommand('setZoneFilter', { zoneId: 77, key: 'wood', allowed: false }).ok).toBe(false);

    // One forage task on three tiles: listed, on its tiles, then claimed by colonists as they walk out.
    const tiles = ringAround(game, 4, (x, y) => game.navigation.isWalkable(x, y) && colony.activeJobAt(x, y) === null).slice(0, 3);
    const added = game.runCommand('addTestJobs', { type: 'forage', tiles: tiles.map((t) => t.join(',')).join(';'), yield: 1 });
    const taskId = added.taskId as number;
    expect(colony.tasks()).toMatchObject([{ id: taskId, type: 'forage', open: 3, claimed: 0, holders: [] }]);
    expect(colony.taskJobTargets(taskId)).toEqual(tiles);
    expect(colony.activeJobAt(tiles[0]![0], tiles[0]![1])).toMatchObject({ type: 'forage', taskId, state: 'open' });

    advance(game, 2);
    const [task] = colony.tasks();
    expect(task!.claimed).toBeGreaterThan(0);
    expect(task!.holders).toHaveLength(task!.claimed);
    const forage = colony.tables.jobTypes.indexOf('forage');
    const working = [0, 1, 2, 3].filter((row) => colony.rowValue(row, 'jobType') === forage);
    expect(working.map((row) => colony.rowValue(row, 'id')).sort()).toEqual([...task!.holders].sort());
    for (const row of working) {
      expect(colony.rowValue(row, 'jobPhase')).toBeGreaterThan(0);
      expect(tiles).toContainEqual([colony.rowValue(row, 'targetX'), colony.rowValue(row, 'targetY')]);
    }

    // Cancelling frees the holders at once: no task, no job on the tiles, no job in any row.
    expect(game.runCommand('cancelTask', { id: taskId }).ok).toBe(true);
    expect(colony.tasks()).toEqual([]);
    expect(colony.taskJobTargets(taskId)).toEqual([]);
    expect(tiles.map(([x, y]) => colony.activeJobAt(x, y))).toEqual([null, null, null]);
    expect([0, 1, 2, 3].map((row) => colony.rowValue(row, 'jobType'))).toEqual([-1, -1, -1, -1]);
    expect(game.runCommand('cancelTask', { id: taskId }).ok).toBe(false);
  });

  it('answer plainly for tiles outside the world or not whole', () => {
    const { colony } = smallGame();
    expect([colony.canPaintTile(-1, 0), colony.canPaintTile(64, 3), colony.canPaintTile(2.5, 3)]).toEqual([false, false, false]);
    expect([colony.snapStockpileAnchor(1e12, 0), colony.activeJobAt(NaN, 1)]).toEqual([null, null]);
  });

  it('reads the stockpile mask of a tile list in one call, tile for tile as canPaintTile answers', () => {
    const { colony } = smallGame();
    const [hx, hy] = colony.zones()[0]!.tiles[0]!;
    const tiles = [];
    for (let y = hy - 3; y <= hy + 3; y += 1) for (let x = hx - 3; x <= hx + 3; x += 1) tiles.push({ x, y });
    tiles.push({ x: -1, y: 0 }, { x: 64, y: 3 }, { x: 2.5, y: 3 });
    const mask = colony.stockpilePaintMask(tiles);
    expect(Array.from(mask)).toEqual(tiles.map((t) => (colony.canPaintTile(t.x, t.y) ? 1 : 0)));
    // The stockpile's own tiles are refused, the open ground around it is not.
    expect(mask[tiles.findIndex((t) => t.x === hx && t.y === hy)]).toBe(0);
    expect(mask.includes(1)).toBe(true);
    expect(colony.stockpilePaintMask([])).toEqual(new Uint8Array(0));
  });
});

describe('the colonist card\'s settings', () => {
  it('read back as set, refuse what is not on their lists, and relabel a renamed colonist', () => {
    const game = smallGame();
    const { colony } = game;
    const id = colony.rowValue(0, 'id');
    const settings = colony.settings;
    const before = settings.read(id)!;
    expect(before).toMatchObject({ id, loadout: 'auto', stance: 'fight', duty: 'work', nightShift: false });
    expect(Object.keys(before.workPriorities).sort()).toEqual([...WORK_TYPES].sort());
    expect(settings.read(999)).toBeNull();

    expect([
      settings.setLoadout(id, 'spear'),
      settings.setStance(id, 'flee'),
      settings.setDuty(id, 'rest-until-rested'),
      settings.setNightShift(id, true),
      settings.setWorkPriority(id, 'hauling', 0),
      settings.setWorkPriority(id, 'mining', 1),
    ]).toEqual([true, true, true, true, true, true]);
    // Values from outside the page's types: refused, or a priority stored as 2; unknown ids apply nothing.
    const ok = (name: string, args: Record<string, unknown>) => game.runCommand(name, { id, ...args }).ok;
    expect([ok('setLoadout', { value: 'axe' }), ok('setWorkPriority', { workType: 'cooking', value: 1 }), settings.setLoadout(999, 'bow')])
      .toEqual([false, false, false]);
    expect(ok('setWorkPriority', { workType: 'farming', value: 7 })).toBe(true);
    expect(settings.read(id)).toMatchObject({
      loadout: 'spear', stance: 'flee', duty: 'rest-until-rested', nightShift: true,
      workPriorities: { hauling: 0, mining: 1, farming: 2, building: 2 },
    });

    const labelsBefore = colony.labels();
    expect(settings.rename(id, '   Wren of the Ford, the Elder  ')).toBe(true);
    game.update(0);
    expect(settings.read(id)!.name).toBe('Wren of the Ford, the El');
    expect(colony.labels()).not.toBe(labelsBefore);
    expect(colony.labels().get(id)).toBe('Wren of the Ford, the El');
    expect(settings.rename(id, ' \t ')).toBe(true);
    game.update(0);
    expect(settings.read(id)).toMatchObject({ name: null, label: `Colonist ${id}` });
    expect(colony.labels().get(id)).toBe(`Colonist ${id}`);
  });

  it('ask for a save after every change that applied, and only then', () => {
    const game = smallGame();
    const id = game.colony.rowValue(0, 'id');
    let saves = 0;
    const settings = settingsWithSave(game.colony.settings, () => { saves += 1; });
    settings.setDuty(id, 'rest');
    settings.setWorkPriority(id, 'building', 3);
    settings.setNightShift(999, true);
    settings.rename(999, 'Bo');
    expect(saves).toBe(2);
    settings.read(id);
    expect(saves).toBe(2);
  });
});

describe('wrong argument types', () => {
  /** Calls with arguments of any type, as untyped page code could. */
  const call = (run: (...a: never[]) => unknown, ...args: unknown[]) => () => Reflect.apply(run, undefined, args);

  it.each([
    { name: 'colonist', args: ['1'], message: 'colonistRecord: id must be a number' },
    { name: 'taskJobTargets', args: [null], message: 'taskJobTargets: taskId must be a number' },
    { name: 'activeJobAt', args: [1, '2'], message: 'activeJobAt: y must be a number' },
    { name: 'canPaintTile', args: [{}, 2], message: 'canPaintTile: x must be a number' },
    { name: 'snapStockpileAnchor', args: [[3], 2], message: 'snapStockpileAnchor: x must be a number' },
  ] as const)('colony.$name throws TypeError "$message"', ({ name, args, message }) => {
    const { colony } = smallGame();
    expect(call(colony[name], ...args)).toThrow(new TypeError(message));
  });

  it.each([
    { command: 'paintStockpile', args: { x: '3', y: 4 }, message: 'paintStockpile: x must be a whole number' },
    { command: 'setZoneFilter', args: { zoneId: 1, key: 'wood', allowed: 'no' }, message: 'setZoneFilter: allowed must be true or false' },
    { command: 'cancelTask', args: { id: [1] }, message: 'cancelTask: id must be a whole number' },
    { command: 'addTestJobs', args: { type: 'chop', tiles: 5, yield: 1 }, message: 'addTestJobs: tiles must be a text' },
  ])('runCommand("$command") throws TypeError "$message"', ({ command, args, message }) => {
    const game = smallGame();
    expect(() => game.runCommand(command, args)).toThrow(new TypeError(message));
    expect(game.colony.tasks()).toEqual([]);
  });

  it('keeps values of the right type but out of range as Error, not TypeError', () => {
    const game = smallGame();
    let thrown: unknown;
    try {
      game.runCommand('paintStockpile', { x: 1.5, y: 4 });
    } catch (error) {
      thrown = error;
    }
    expect(thrown).toBeInstanceOf(Error);
    expect(thrown).not.toBeInstanceOf(TypeError);
    expect((thrown as Error).message).toBe('paintStockpile: x must be a whole number');
  });
});
