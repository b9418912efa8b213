// The Craft menu's arithmetic, kept apart from the DOM: what the colony has of an input (stored and
// carried, floored), what the open orders already reserve of it, the most the player can order, and the
// cost line under the count field. The engine decides what an order really takes; these figures only
// tell the player whether one is worth queueing.

/** An open material order as the menu counts it. */
export interface OpenOrderInput {
  /** The good the order's recipe takes. */
  input: string;
  /** Input per unit of output (1 wood per timber, 3 stone per block). */
  inputPerUnit: number;
  remainingOutput: number;
}

export interface CraftFigures {
  /** The input held now, stored and carried, floored. */
  have: number;
  /** What open orders of the same input still need. */
  reserved: number;
  /** have − reserved, never below 0. */
  available: number;
  /** The Max button's count: floor(available / input per unit), at least 1. */
  max: number;
  /** Whether a single unit can be afforded (Max is disabled when not). */
  anyAffordable: boolean;
}

/** The figures for one Craft item. */
export function craftFigures(
  input: string,
  inputPerUnit: number,
  held: number,
  orders: readonly OpenOrderInput[],
): CraftFigures {
  const have = Number.isFinite(held) && held > 0 ? Math.floor(held) : 0;
  let reserved = 0;
  for (const order of orders) {
    if (order.input !== input || !(order.remainingOutput > 0)) continue;
    reserved += Math.ceil(order.remainingOutput * order.inputPerUnit);
  }
  // Orders may reserve more than the colony holds (they wait for materials); nothing is then available,
  // rather than a negative amount.
  const available = Math.max(0, have - reserved);
  const units = Math.floor(available / inputPerUnit);
  return { have, reserved, available, max: Math.max(1, units), anyAffordable: units >= 1 };
}

/** Counts above this are taken as this (no colony holds that much). */
export const MAX_CRAFT_COUNT = 999_999_999;

/** The count field's text as a whole number of at least 1 (fractions floored; anything else counts as 1). */
export function parseCraftCount(text: string): number {
  const trimmed = text.trim();
  const value = trimmed.length === 0 ? NaN : Number(trimmed);
  if (!Number.isFinite(value) || value < 1) return 1;
  return Math.min(Math.floor(value), MAX_CRAFT_COUNT);
}

export interface CostLine {
  text: string;
  affordable: boolean;
}

/**
 * "up to 2 wood — you have 2 (3 reserved)" for timber (the roll can only give more per wood), "6 stone —
 * you have 7" for blocks.
 */
export function craftCostLine(
  item: { input: string; inputPerUnit: number; upTo: boolean },
  count: number,
  figures: CraftFigures,
): CostLine {
  const needed = count * item.inputPerUnit;
  const reserved = figures.reserved > 0 ? ` (${figures.reserved} reserved)` : '';
  const text = `${item.upTo ? 'up to ' : ''}${needed} ${item.input} — you have ${figures.available}${reserved}`;
  return { text, affordable: needed <= figures.available };
}
