// Material orders through the facade: a count that is no number never becomes an order, the order list is
// re-read only when its version moves, and cancelling empties it.

import { afterEach, beforeAll, describe, expect, it } from 'vitest';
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

describe('material orders', () => {
  it('refuses counts that are not numbers of at least 1 and follows the orders by their version', () => {
    const game = createSimulation(engine, { seed: 12345, width: 64, height: 64 });
    open.push(game);
    const crafting = game.crafting;
    expect(crafting.recipes.map((r) => [r.key, r.input, r.inputPerBatch, r.output])).toEqual([
      ['TIMBER', 'wood', 1, 'timber'],
      ['BLOCK', 'stone', 3, 'stone-block'],
    ]);
    expect(crafting.addOrder('TIMBER', Number.NaN)).toBeNull();
    expect(crafting.addOrder('TIMBER', Number.POSITIVE_INFINITY)).toBeNull();
    expect(crafting.addOrder('TIMBER', 0)).toBeNull();
    expect(() => game.runCommand('addMaterialOrder', { recipe: 'TIMBER', count: Number.NaN })).toThrow();
    const before = crafting.orders();
    expect(before).toEqual([]);
    expect(crafting.orders()).toBe(before);

    const id = crafting.addOrder('BLOCK', 2.5);
    expect(id).toBe(1);
    const after = crafting.orders();
    expect(after).toEqual([{ id: 1, recipeKey: 'BLOCK', requestedOutput: 2, remainingOutput: 2, taskId: 1 }]);
    expect(crafting.orders()).toBe(after);

    expect(crafting.cancelOrder(1)).toBe(true);
    expect(crafting.cancelOrder(1)).toBe(false);
    expect(crafting.orders()).toEqual([]);
  });
});
