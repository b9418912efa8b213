// Material orders (timber and stone blocks) as the page reads and gives them: the recipes read once, the
// open orders re-read only when the frame block's ordersVersion moves, and ordering and cancelling through
// the engine's commands.

import type { FrameBlock } from './frame-block';
import type { EngineModule, MaterialOrder, MaterialRecipe, MaterialRecipeKey, SimulationHandle } from './types';

export type { MaterialOrder, MaterialRecipe, MaterialRecipeKey } from './types';

export interface EngineCrafting {
  readonly recipes: readonly MaterialRecipe[];
  /** The open orders in the order they were made (a cached list while nothing changed). */
  orders(): readonly MaterialOrder[];
  /** The new order's id, or null when the count is not a finite number of at least 1. */
  addOrder(recipe: MaterialRecipeKey, count: number): number | null;
  /** False for an order that is gone. */
  cancelOrder(id: number): boolean;
}

/** Throws when the engine's frame block lacks the orders' version slot (a mismatched build). */
export function createEngineCrafting(engine: EngineModule, handle: SimulationHandle, frame: FrameBlock): EngineCrafting {
  const versionSlot = frame.slotIndex('ordersVersion');
  if (versionSlot < 0) throw new Error('the engine\'s frame block has no slot "ordersVersion"');
  const recipes = engine.materialRecipes();
  let seenVersion: number | null = null;
  let orders: readonly MaterialOrder[] = [];
  return {
    recipes,
    orders() {
      const version = frame.values[versionSlot]!;
      if (seenVersion !== version) {
        orders = engine.materialOrders(handle);
        seenVersion = version;
      }
      return orders;
    },
    addOrder(recipe, count) {
      // NaN and the infinities never reach the engine: they are no count at all.
      if (!Number.isFinite(count)) return null;
      const result = handle.runCommand('addMaterialOrder', { recipe, count });
      return result.ok === true && typeof result.orderId === 'number' ? result.orderId : null;
    },
    cancelOrder(id) {
      return handle.runCommand('cancelMaterialOrder', { id }).ok === true;
    },
  };
}
