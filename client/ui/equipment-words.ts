// Weapons, tools and torches in the game's words: item names with their quality, the condition text and
// colour, the card's torch caption, the crafting window's stats and cost lines and order rows, and the
// rack's repair line.

import type { ItemRecipeRecord, ItemRecord, StationOrderRecord } from '../engine/types';

/** Emoji and noun of each weapon and tool type. */
export const ITEM_NAMES: Readonly<Record<string, readonly [string, string]>> = {
  quarterstaff: ['🪵', 'Quarterstaff'],
  bow: ['🏹', 'Bow'],
  spear: ['🔱', 'Spear'],
  shortsword: ['🗡️', 'Shortsword'],
  'stone-axe': ['🪓', 'Stone Axe'],
  'steel-axe': ['🪓', 'Steel Axe'],
  'stone-pickaxe': ['⛏️', 'Stone Pickaxe'],
  'steel-pickaxe': ['⛏️', 'Steel Pickaxe'],
};

const capital = (text: string): string => (text.length > 0 ? text[0]!.toUpperCase() + text.slice(1) : text);

/** "🏹 Bow", or with a quality "🏹 Fine Bow"; an unknown type shows as its key. */
export function itemName(type: string, quality?: string): string {
  const [emoji, noun] = ITEM_NAMES[type] ?? ['🛠️', type];
  return quality ? `${emoji} ${capital(quality)} ${noun}` : `${emoji} ${noun}`;
}

export const CONDITION_COLOURS = { healthy: '#9be36e', worn: '#f5c14b', broken: '#ef6e5a' } as const;

export interface ConditionView {
  state: 'healthy' | 'worn' | 'broken';
  /** Durability over the current maximum, 0…1. */
  fraction: number;
  text: string;
  colour: string;
}

/** Broken at 0 or less; worn below a quarter of the current maximum; else healthy. */
export function conditionView(item: Pick<ItemRecord, 'durability' | 'maximum'>): ConditionView {
  const durability = Number.isFinite(item.durability) ? item.durability : 0;
  const maximum = Number.isFinite(item.maximum) && item.maximum > 0 ? item.maximum : 0;
  const fraction = maximum > 0 ? Math.min(1, Math.max(0, durability / maximum)) : 0;
  const percent = `${Math.round(fraction * 100)}%`;
  if (durability <= 0) return { state: 'broken', fraction: 0, text: 'Broken', colour: CONDITION_COLOURS.broken };
  if (durability < 0.25 * maximum) return { state: 'worn', fraction, text: `Worn · ${percent}`, colour: CONDITION_COLOURS.worn };
  return { state: 'healthy', fraction, text: percent, colour: CONDITION_COLOURS.healthy };
}

export const TORCH_CAPACITY = 12;
export const TORCH_COST = { wood: 1, timber: 1 } as const;

/** "Fuel 7 / 12 · lit at night" with a torch (fuel rounded), else "Costs 1 wood + 1 timber". */
export const torchCaption = (fuel: number | null): string =>
  fuel === null
    ? `Costs ${TORCH_COST.wood} wood + ${TORCH_COST.timber} timber`
    : `Fuel ${Math.round(Number.isFinite(fuel) ? Math.max(0, fuel) : 0)} / ${TORCH_CAPACITY} · lit at night`;

/** A torch can be given only while the stores hold its cost. */
export const canEquipTorch = (stored: { wood: number; timber: number }): boolean =>
  stored.wood >= TORCH_COST.wood && stored.timber >= TORCH_COST.timber;

/** A number to at most two decimals, trailing zeros dropped: 1.2, 1, 1.25. */
const short = (value: number): string => String(Math.round(value * 100) / 100);

/** "Smithing · ~35s · 120 dur · 1.2× speed", "Smithing · ~40s · 80 dur · 9 dmg · reach 2", "… · 8 dmg · ranged". */
export function recipeStats(recipe: ItemRecipeRecord): string {
  const parts = [capital(recipe.skill), `~${short(recipe.craftTime)}s`, `${short(recipe.baseDurability)} dur`];
  if (recipe.kind === 'tool') {
    parts.push(`${short(recipe.workBonus)}× speed`);
  } else {
    parts.push(`${short(recipe.damage)} dmg`);
    if (recipe.range > 0) parts.push('ranged');
    else if (recipe.reach > 1) parts.push(`reach ${short(recipe.reach)}`);
  }
  return parts.join(' · ');
}

/** The good's name in the cost line: "stone block" for blocks, else its key. */
const costGood = (key: string): string => (key === 'stone-block' ? 'stone block' : key);

/** "Each: 5 ore (have 12) + 2 timber (have 3)", then " — waits for materials" when any input falls short. */
export function recipeCost(recipe: ItemRecipeRecord, have: (good: string) => number): { text: string; short: boolean } {
  return inputsCost(recipe.inputs, have);
}

/**
 * A repair's line in the same words as a recipe's cost: its inputs (a fifth of the recipe's, as worn as the
 * item is, rounded up), or null when the repair takes nothing.
 */
export function repairCost(inputs: ReadonlyArray<{ good: string; qty: number }>, have: (good: string) => number): { text: string; short: boolean } | null {
  return inputs.length === 0 ? null : inputsCost(inputs, have);
}

function inputsCost(inputs: ReadonlyArray<{ good: string; qty: number }>, have: (good: string) => number): { text: string; short: boolean } {
  let short = false;
  const parts = inputs.map((input) => {
    const held = Math.floor(Math.max(0, have(input.good) || 0));
    if (held < input.qty) short = true;
    return `${input.qty} ${costGood(input.good)} (have ${held})`;
  });
  return { text: `Each: ${parts.join(' + ')}${short ? ' — waits for materials' : ''}`, short };
}

export const COST_COLOURS = { covered: '#7bbf5a', short: '#cc6b5a' } as const;

/** "🏹 Bow ×3", and " (of 5)" once some were made. */
export function orderLine(order: Pick<StationOrderRecord, 'type' | 'requestedOutput' | 'remainingOutput'>): string {
  const base = `${itemName(order.type)} ×${order.remainingOutput}`;
  return order.remainingOutput < order.requestedOutput ? `${base} (of ${order.requestedOutput})` : base;
}

/** "⚠ 1 needs repair", "⚠ 2 need repair". */
export const repairLine = (count: number): string => `⚠ ${count} need${count === 1 ? 's' : ''} repair`;

/** The rack's status line: the repair and forge counts joined by " · ", or empty. */
export function rackStatus(needsRepair: number, atForge: number): string {
  const parts: string[] = [];
  if (needsRepair > 0) parts.push(repairLine(needsRepair));
  if (atForge > 0) parts.push(`⚒ ${atForge} at the forge`);
  return parts.join(' · ');
}

export const STATION_TITLES: Readonly<Record<string, string>> = { bench: '🪚 Carpentry Bench', forge: '🔥 Forge' };
export const stationTitle = (type: string): string => STATION_TITLES[type] ?? 'Crafting Station';

/** The tool's "Drop" tip. */
export const DROP_TIP = { tip: 'Drop tool', text: 'Lays the tool on the ground here. Whoever needs it next will come for it.' } as const;
