// Doors and gates through the world facade: their rows read back as lines in the world's order, and the
// frame block's openings name the doors a colonist stands in and the gates standing open.

import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { createSimulation, restoreSimulation, type EngineModule, type EngineSimulation } from './engine';
import { loadEngineForNode } from './node-loader';

let engine: EngineModule;
const open: EngineSimulation[] = [];
beforeAll(async () => {
  engine = await loadEngineForNode();
});
afterEach(() => {
  for (const game of open.splice(0)) game.dispose();
});

describe('doors and gates on the page', () => {
  it('reads the lines once per world version and the openings every frame', () => {
    const first = createSimulation(engine, { seed: 12345, width: 64, height: 64 });
    open.push(first);
    expect(first.world.doors()).toEqual([]);
    expect(first.world.openings().length).toBe(0);
    const save = JSON.parse(first.serialize()) as {
      world: { width: number; structures: Array<{ i: number; type: string }>; doors: unknown[]; gates: unknown[] };
      colonists: Array<{ x: number; y: number }>;
    };
    const { x: cx, y: cy } = save.colonists[0]!;
    const tx = Math.round(cx), ty = Math.round(cy);
    const cells = (x0: number, y0: number, n: number, ns: boolean): Array<{ x: number; y: number }> =>
      Array.from({ length: n }, (_, i) => (ns ? { x: x0, y: y0 + i } : { x: x0 + i, y: y0 }));
    // A door across the first colonist's tile, and a gate standing open away from everyone.
    const door = cells(tx, ty - 1, 4, true);
    const gate = cells(tx + 6, ty + 8, 6, false);
    const w = save.world.width;
    for (const c of door) save.world.structures.push({ i: c.y * w + c.x, type: 'door' });
    for (const c of gate) save.world.structures.push({ i: c.y * w + c.x, type: 'gate' });
    save.world.doors.push({ anchor: door[0], orientation: 'ns', swing: 'negative', cells: door });
    save.world.gates.push({ id: 4, anchor: gate[0], orientation: 'ew', swing: 'positive', open: true, cells: gate });
    save.world.structures.sort((a, b) => a.i - b.i);
    const game = restoreSimulation(engine, JSON.stringify(save));
    open.push(game);
    game.update(0.01, 1);
    expect(game.world.doors()).toEqual([{ firstX: tx, firstY: ty - 1, lastX: tx, lastY: ty + 2, orientation: 'ns', swing: 'negative' }]);
    expect(game.world.gates()).toEqual([{ id: 4, firstX: tx + 6, firstY: ty + 8, lastX: tx + 11, lastY: ty + 8, orientation: 'ew', swing: 'positive' }]);
    expect([...game.world.openings()]).toEqual([1, 1]);
    // The same list object while the world's version stands still.
    expect(game.world.doors()).toBe(game.world.doors());
  });
});
