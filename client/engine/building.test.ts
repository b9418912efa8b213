// The construction facade against the engine's own commands: the preview's mask and reasons must say what
// `place` then does, the road plan must be what a run of floors then places, and the records must follow
// the change counters (a stale cache, or one that never refreshes, shows here).

import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { createSimulation, type EngineModule, type EngineSimulation } from './engine';
import { tilePairs } from './gathering';
import { loadEngineForNode } from './node-loader';

let engine: EngineModule;
const open: EngineSimulation[] = [];
beforeAll(async () => {
  engine = await loadEngineForNode();
});
afterEach(() => {
  for (const game of open.splice(0)) game.dispose();
});

function newGame(): EngineSimulation {
  const game = createSimulation(engine, { seed: 12345, width: 96, height: 96 });
  open.push(game);
  return game;
}

/** A walkable tile with walkable, water-free ground for `span` tiles east and south of it. */
function openGround(game: EngineSimulation, span: number): { x: number; y: number } {
  for (let y = 4; y < 90 - span; y += 1) {
    for (let x = 4; x < 90 - span; x += 1) {
      let ok = true;
      for (let dy = 0; dy < span && ok; dy += 1) {
        for (let dx = 0; dx < span && ok; dx += 1) {
          ok = game.building.placementCheck('floor', new Int32Array([x + dx, y + dy])).mask[0] === 1;
        }
      }
      if (ok) return { x, y };
    }
  }
  throw new Error('no open ground in the test world');
}

describe('the placement check', () => {
  it('says per tile what place then does, with the first failing rule by name', () => {
    const game = newGame();
    const b = game.building;
    const tiles: number[] = [];
    for (let y = 0; y < 96; y += 6) for (let x = 0; x < 96; x += 6) tiles.push(x, y);
    tiles.push(-1, 5, 200, 3);
    const check = b.placementCheck('wall', new Int32Array(tiles));
    expect(check.mask.length).toBe(tiles.length / 2);
    expect(b.reasonName(check.reasons[check.reasons.length - 1]!)).toBe('outside');
    const names = new Set<string>();
    for (let i = 0; i < tiles.length / 2; i += 1) {
      const reason = b.reasonName(check.reasons[i]!);
      names.add(reason);
      expect(reason === '').toBe(check.mask[i] === 1);
      if (tiles[2 * i]! < 0 || tiles[2 * i]! >= 96) continue;
      expect(b.place('wall', tiles[2 * i]!, tiles[2 * i + 1]!)).toBe(check.mask[i] === 1);
    }
    expect(names.has('')).toBe(true);
    // Every placed wall now answers "blueprint".
    const again = b.placementCheck('wall', new Int32Array(tiles));
    for (let i = 0; i < again.mask.length; i += 1) {
      if (check.mask[i] === 1) expect(b.reasonName(again.reasons[i]!)).toBe('blueprint');
    }
  });

  it('gives multi-tile kinds one verdict with their footprint, and refuses malformed calls', () => {
    const game = newGame();
    const b = game.building;
    const at = openGround(game, 6);
    const door = b.placementCheck('door', new Int32Array([at.x, at.y]), { orientation: 'ew' });
    expect([door.mask.length, door.reasons.length]).toEqual([1, 1]);
    expect(Array.from(door.cells)).toEqual([at.x, at.y, at.x + 1, at.y, at.x + 2, at.y, at.x + 3, at.y]);
    const bed = b.placementCheck('bed', new Int32Array([at.x, at.y]), { orientation: 'e' });
    expect(bed.cells.length).toBe(30);
    const crate = b.stockpilePreview(at.x, at.y)!;
    expect([crate.ok, crate.reason, crate.cells.length]).toEqual([true, '', 8]);
    expect(b.placementCheck('stockpile', new Int32Array([crate.anchor.x, crate.anchor.y])).mask[0]).toBe(1);
    const hearth = b.fireplacePreview(at.x, at.y);
    expect([hearth.ok, hearth.reason, hearth.facing, hearth.cells.length]).toEqual([false, 'no-site', 'n', 12]);
    expect([b.resolveTorch(at.x, at.y), b.resolveTorch(-1, 0), b.demolitionTarget(at.x, at.y)]).toEqual([null, null, null]);
    expect(() => b.placementCheck('door', new Int32Array([1, 1, 2, 2]))).toThrow(RangeError);
    expect(() => b.placementCheck('door', new Int32Array([1, 1]), { orientation: 'n' })).toThrow(RangeError);
    expect(() => b.placementCheck('wall', [1, 1] as unknown as Int32Array)).toThrow(TypeError);
    expect(() => b.placementCheck('tower' as 'wall', new Int32Array([1, 1]))).toThrow(RangeError);
  });
});

describe('the road planner', () => {
  it('plans a stamped route whose tiles a floor run places, and answers no-route and nothing', () => {
    const game = newGame();
    const b = game.building;
    const at = openGround(game, 12);
    const plan = b.planRoad(at, { x: at.x + 11, y: at.y + 11 }, 3, 'gravel');
    expect(plan.status).toBe('ok');
    expect(plan.count).toBeGreaterThanOrEqual(12 * 3 - 2);
    const check = b.placementCheck('floor', plan.tiles, { floorMaterial: 'gravel' });
    expect(Array.from(check.mask).every((m) => m === 1)).toBe(true);
    const seen = new Set<string>();
    for (let i = 0; i < plan.tiles.length; i += 2) seen.add(`${plan.tiles[i]},${plan.tiles[i + 1]}`);
    expect(seen.size).toBe(plan.count);

    const group = b.placeRun('floor', plan.tiles, 'gravel');
    expect(group).toBeGreaterThan(0);
    expect(b.blueprints().length).toBe(plan.count);
    // The world did not move but the blueprints did: the same road now has nothing left to pave.
    expect(b.planRoad(at, { x: at.x + 11, y: at.y + 11 }, 3, 'gravel').status).toBe('nothing');

    const water = b.placementCheck('wall', tilePairs(Array.from({ length: 96 * 96 }, (_, i) => ({ x: i % 96, y: Math.floor(i / 96) }))));
    const wet = Array.from(water.reasons).findIndex((r) => b.reasonName(r) === 'water');
    expect(wet).toBeGreaterThanOrEqual(0);
    expect(b.planRoad(at, { x: wet % 96, y: Math.floor(wet / 96) }, 4).status).toBe('no-route');
    expect(b.planRoad(at, { x: -5, y: 3 }, 4).status).toBe('no-route');
    expect(() => b.planRoad(at, at, 7)).toThrow(RangeError);
  });
});

describe('the construction records', () => {
  it('follow the change counters: blueprints, groups, marks, cancel', () => {
    const game = newGame();
    const b = game.building;
    const at = openGround(game, 6);
    const run = tilePairs([0, 1, 2, 3, 4].map((d) => ({ x: at.x + d, y: at.y })));
    const first = b.blueprints();
    expect(first).toEqual([]);
    expect(b.blueprints()).toBe(first);
    const group = b.placeRun('wall', run);
    const walls = b.blueprints();
    expect(walls).not.toBe(first);
    expect(walls.map((w) => [w.kind, w.x, w.y, w.group])).toEqual([0, 1, 2, 3, 4].map((d) => ['wall', at.x + d, at.y, group]));
    expect(walls[0]!.materials).toEqual([{ material: 'timber', qty: 1, delivered: 0 }]);
    expect(b.groups()).toEqual([
      { id: `build:group:${group}`, group, kind: 'wall', x: at.x, y: at.y, roof: false, tileCount: 5, needs: { timber: 5 },
        claimed: false, unreachable: false },
    ]);

    expect(b.place('door', at.x, at.y + 2, { orientation: 'ew', swing: 'negative' })).toBe(true);
    const door = b.blueprints().find((r) => r.kind === 'door')!;
    expect([door.orientation, door.swing, door.cells.length, door.group]).toEqual(['ew', 'negative', 8, null]);

    expect(b.cancelGroup(`build:group:${group}`)).toBe(true);
    expect(b.blueprints().map((r) => r.kind)).toEqual(['door']);
    expect(b.cancelBlueprint(at.x + 1, at.y + 2)).toBe(true);
    expect(b.blueprints()).toEqual([]);

    // A planned wall is cancelled, not demolished: the destroy tool finds nothing there.
    game.runCommand('place', { kind: 'wall', x: at.x, y: at.y + 4 });
    expect(b.demolitionTarget(at.x, at.y + 4)).toBeNull();
    expect(b.demolish(at.x, at.y + 4)).toBe(0);
    expect(Array.from(b.demolitionMarks())).toEqual([]);
    expect([b.toggleGate(999), b.stations(), b.racks()]).toEqual([false, [], []]);
  });
});
