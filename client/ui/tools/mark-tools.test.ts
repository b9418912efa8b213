// The mark tools against the real engine on a small world, with a top-down fake camera: a paint stroke's
// first tile deciding (through the engine's "auto") whether the whole stroke adds or removes, the task
// reused while the tool stays selected, a drag previewing the engine's valid tiles and marking them with
// one command on release, and the selected tool's job targets following the queue.

import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { createSimulation, type EngineModule, type EngineSimulation } from '../../engine/engine';
import type { MarkKind } from '../../engine/gathering';
import { tilePairs } from '../../engine/gathering';
import { loadEngineForNode } from '../../engine/node-loader';
import { createMarkTools, type MarkTools } from './mark-tools';
import type { Tile, TilePicking } from './tool-geometry';

let engine: EngineModule;
const open: EngineSimulation[] = [];
beforeAll(async () => {
  engine = await loadEngineForNode();
});
afterEach(() => {
  for (const game of open.splice(0)) game.dispose();
});

const SIZE = 64;
/** Tile (x, y) is under the screen point (10x + 5, 10y + 5). */
const picking: TilePicking = {
  world: { width: SIZE, height: SIZE },
  pick: (sx, sy) => (sx >= 0 && sy >= 0 && sx < SIZE * 10 && sy < SIZE * 10 ? { x: Math.floor(sx / 10), y: Math.floor(sy / 10) } : null),
  project: (x, y) => ({ x: x * 10 + 5, y: y * 10 + 5 }),
};
const screenOf = (t: Tile): [number, number] => [t.x * 10 + 5, t.y * 10 + 5];

interface Rig {
  game: EngineSimulation;
  tools: MarkTools;
  log: Array<[string, Record<string, unknown>]>;
  shown: { targets: Tile[]; valid: Tile[]; invalid: Tile[] };
}

function setUp(): Rig {
  const game = createSimulation(engine, { seed: 12345, width: SIZE, height: SIZE });
  open.push(game);
  const log: Array<[string, Record<string, unknown>]> = [];
  const shown = { targets: [] as Tile[], valid: [] as Tile[], invalid: [] as Tile[] };
  const tools = createMarkTools({
    gathering: game.gathering,
    run: (name, args) => {
      log.push([name, { ...args }]);
      return game.runCommand(name, args);
    },
    picking,
    layers: {
      targets: { show: (t) => void (shown.targets = [...t]), hide: () => void (shown.targets = []) },
      preview: {
        show: (v, i) => {
          shown.valid = [...v];
          shown.invalid = [...i];
        },
        hide: () => {
          shown.valid = [];
          shown.invalid = [];
        },
      },
      hover: { show() {}, hide() {} },
    },
  });
  return { game, tools, log, shown };
}

const allTiles = (): Tile[] => {
  const tiles: Tile[] = [];
  for (let y = 0; y < SIZE; y++) for (let x = 0; x < SIZE; x++) tiles.push({ x, y });
  return tiles;
};
const validTiles = (game: EngineSimulation, kind: MarkKind): Tile[] => {
  const tiles = allTiles();
  const mask = game.gathering.markValidity(kind, tilePairs(tiles));
  return tiles.filter((_, i) => mask[i] === 1);
};
const targetsOf = (game: EngineSimulation, kind: MarkKind): Tile[] => {
  const pairs = game.gathering.markTargets(kind);
  const tiles: Tile[] = [];
  for (let i = 0; i < pairs.length; i += 2) tiles.push({ x: pairs[i]!, y: pairs[i + 1]! });
  return tiles;
};
const key = (t: Tile): string => `${t.x},${t.y}`;

describe('the engine gathering facade', () => {
  it('answers a validity flag per tile and refuses what is not a pair list', () => {
    const { game } = setUp();
    const trees = validTiles(game, 'chop');
    expect(trees.length).toBeGreaterThan(3);
    const mask = game.gathering.markValidity('chop', new Int32Array([trees[0]!.x, trees[0]!.y, -1, 0, 9999, 5]));
    expect(Array.from(mask)).toEqual([1, 0, 0]);
    // A plain list is refused, not read as an empty one.
    expect(() => Reflect.apply(game.gathering.markValidity, null, ['chop', [1, 2]])).toThrow(TypeError);
    expect(() => game.gathering.markValidity('chop', new Int32Array(3))).toThrow(RangeError);
    expect(() => game.gathering.markValidity('dig' as MarkKind, new Int32Array(0))).toThrow(RangeError);
  });
});

describe('the mark tools', () => {
  it('selects with a second press clearing, and a stroke whose first tile decides adds into one task', () => {
    const { game, tools, log } = setUp();
    tools.select('chop');
    expect(tools.tool).toBe('chop');
    tools.select('chop');
    expect(tools.tool).toBeNull();

    const trees = validTiles(game, 'chop').slice(0, 4);
    tools.select('chop');
    tools.press(...screenOf(trees[0]!));
    for (const t of [trees[1]!, trees[1]!, trees[2]!]) tools.move(...screenOf(t), true);
    tools.release(...screenOf(trees[2]!));
    // Each tile once, the first in "auto", the rest in the mode it decided, all in its task.
    expect(log.map(([, a]) => [a.x, a.y, a.mode])).toEqual([
      [trees[0]!.x, trees[0]!.y, 'auto'], [trees[1]!.x, trees[1]!.y, 'add'], [trees[2]!.x, trees[2]!.y, 'add'],
    ]);
    const taskId = log[1]![1].taskId;
    expect(typeof taskId).toBe('number');
    expect(log[2]![1].taskId).toBe(taskId);
    expect(targetsOf(game, 'chop').map(key).sort()).toEqual(trees.slice(0, 3).map(key).sort());
    // The work panel counts each marked tile once.
    expect(game.colony.tasks().find((t) => t.id === taskId)?.tileCount).toBe(3);

    // A stroke begun on a marked tree only removes, even across an unmarked one.
    log.length = 0;
    tools.press(...screenOf(trees[1]!));
    tools.move(...screenOf(trees[3]!), true);
    tools.move(...screenOf(trees[2]!), true);
    tools.release(...screenOf(trees[2]!));
    expect(log.map(([, a]) => a.mode)).toEqual(['auto', 'remove', 'remove']);
    expect(targetsOf(game, 'chop').map(key)).toEqual([key(trees[0]!)]);

    // A new stroke while the tool stays selected adds to the same task.
    log.length = 0;
    tools.press(...screenOf(trees[3]!));
    tools.release(...screenOf(trees[3]!));
    expect(log[0]![1].taskId).toBe(taskId);
    // Reselecting starts over: no task is passed.
    tools.clearTool();
    tools.select('chop');
    log.length = 0;
    tools.press(...screenOf(trees[2]!));
    expect(log[0]![1].taskId).toBeUndefined();
  });

  it('ignores a stroke press on a tile the kind cannot take', () => {
    const { game, tools, log } = setUp();
    const valid = new Set(validTiles(game, 'chop').map(key));
    const bare = allTiles().find((t) => !valid.has(key(t)))!;
    tools.select('chop');
    expect(tools.press(...screenOf(bare))).toBe(true);
    tools.move(...screenOf(bare), false);
    expect(tools.hoverTile).toBeNull();
    expect(log).toEqual([]);
  });

  it('previews the engine\'s valid tiles while dragging and marks them with one command on release', () => {
    const { game, tools, log, shown } = setUp();
    const bushes = validTiles(game, 'forage');
    expect(bushes.length).toBeGreaterThan(0);
    const bush = bushes[0]!;
    tools.select('forage');
    const from: Tile = { x: Math.max(0, bush.x - 3), y: Math.max(0, bush.y - 3) };
    const to: Tile = { x: Math.min(SIZE - 1, bush.x + 3), y: Math.min(SIZE - 1, bush.y + 3) };
    tools.press(...screenOf(from));
    tools.move(...screenOf(to), true);
    expect(tools.dragging).toBe(true);
    expect(shown.valid.map(key)).toContain(key(bush));
    expect(tools.previewTiles).toEqual(shown.valid);
    const boxTiles = (to.x - from.x + 1) * (to.y - from.y + 1);
    expect(shown.valid.length + shown.invalid.length).toBe(boxTiles);
    expect(log).toEqual([]);
    const previewed = shown.valid.map(key).sort();
    tools.release(...screenOf(to));
    expect(log).toHaveLength(1);
    expect(log[0]![0]).toBe('mark');
    expect(String(log[0]![1].tiles).split(';').sort()).toEqual(previewed);
    expect(shown.valid).toEqual([]);
    expect(targetsOf(game, 'forage').map(key)).toContain(key(bush));
  });

  it('cancels a drag without marking, and a drag over open water makes only an empty task', () => {
    const { game, tools, log } = setUp();
    tools.select('fishing');
    tools.press(...screenOf({ x: 0, y: 0 }));
    tools.move(...screenOf({ x: 5, y: 5 }), true);
    tools.cancelDrag();
    tools.release(...screenOf({ x: 5, y: 5 }));
    expect(log).toEqual([]);
    expect(tools.tool).toBe('fishing');

    const views = game.world.views();
    const water = allTiles().find((t) => {
      if (t.x + 2 >= SIZE || t.y + 2 >= SIZE) return false;
      for (let dy = 0; dy <= 2; dy++) for (let dx = 0; dx <= 2; dx++) {
        const i = (t.y + dy) * SIZE + t.x + dx;
        if (views.heights[i]! >= 6) return false;
      }
      return true;
    });
    expect(water).toBeDefined();
    if (!water) return;
    tools.select('forage');
    tools.press(...screenOf(water));
    tools.move(...screenOf({ x: water.x + 2, y: water.y + 2 }), true);
    tools.release(...screenOf({ x: water.x + 2, y: water.y + 2 }));
    expect(log).toEqual([['mark', { kind: 'forage', tiles: '' }]]);
    expect(targetsOf(game, 'forage')).toEqual([]);
  });

  it('shows the targets of the selected tool\'s family and follows the queue', () => {
    const { game, tools, shown } = setUp();
    const trees = validTiles(game, 'chop').slice(0, 2);
    tools.select('chop');
    tools.update();
    expect(shown.targets).toEqual([]);
    for (const t of trees) game.runCommand('markStroke', { kind: 'chop', x: t.x, y: t.y, mode: 'add' });
    tools.update();
    expect(shown.targets.map(key).sort()).toEqual(trees.map(key).sort());
    tools.select('mine');
    tools.update();
    expect(shown.targets).toEqual([]);
  });
});
