// The hover cards' words for fires, torches, beds, gates, stockpiles, stations, racks, the home flag and loose
// items: the fuel shown rounded but never 0 while any is left, the bars' colours, the keep-stocked line and
// button, the bed's owner and its list of colonists, the gate's state, the stockpile's fill, the station
// blurbs and order count, the rack's slots and status, and the flag's rally button.

import { conditionView, itemName, rackStatus } from './equipment-words';
import type { ItemRecord } from '../engine/types';
import { RACK_SLOTS, rackColour } from './storage-words';

export const CARD_COLOURS = { good: '#9be36e', warning: '#f5c14b', bad: '#ef6e5a', muted: '#c9c1b3', on: '#6fbf6f' } as const;

/** Fuel rounded, but at least 1 while above 0: 0.4 of 24 reads "1/24". */
export function fuelText(fuel: number, capacity: number): string {
  const f = Number.isFinite(fuel) ? Math.max(0, fuel) : 0;
  return `${f > 0 ? Math.max(1, Math.round(f)) : 0}/${capacity}`;
}

/** Bad at 0 fuel, warning below a third (0.34), else good. */
export function fuelColour(fuel: number, capacity: number): string {
  const fraction = capacity > 0 && Number.isFinite(fuel) ? fuel / capacity : 0;
  return fraction <= 0 ? CARD_COLOURS.bad : fraction < 0.34 ? CARD_COLOURS.warning : CARD_COLOURS.good;
}

export interface CardRow {
  label: string;
  value: string;
  colour?: string;
}

export interface CardAction {
  text: string;
  disabled?: boolean;
}

/** One line of a card's drop-down list (the bed's colonists). */
export interface CardMenuItem {
  text: string;
  bold?: boolean;
  colour?: string;
}

export interface CardView {
  title: string;
  blurb?: string;
  rows: CardRow[];
  bar?: { fraction: number; colour: string };
  status?: { text: string; colour: string };
  action?: CardAction;
  /** A second button, shown before the action (the flag's "Move flag"). */
  secondary?: CardAction;
  /** With a menu, the action button opens and closes the list instead of acting; `openText` is its text while open. */
  menu?: { openText: string; items: CardMenuItem[] };
}

const clamp01 = (v: number): number => (Number.isFinite(v) ? Math.min(1, Math.max(0, v)) : 0);

export function fireCard(kind: 'campfire' | 'fireplace' | 'torch', fuel: number, keepStocked: boolean): CardView {
  const capacity = kind === 'torch' ? 12 : 24;
  const colour = fuelColour(fuel, capacity);
  return {
    title: kind === 'fireplace' ? '🔥 Fireplace' : kind === 'campfire' ? '🔥 Campfire' : '🔦 Torch',
    rows: [
      { label: '🪵 Wood', value: fuelText(fuel, capacity), colour },
      { label: kind === 'torch' ? '🔦 Keep stocked' : '🔥 Keep stocked', value: keepStocked ? 'On' : 'Off', colour: keepStocked ? CARD_COLOURS.on : CARD_COLOURS.muted },
    ],
    bar: { fraction: clamp01(fuel / capacity), colour },
    action: { text: keepStocked ? 'Stop stocking' : 'Keep it stocked' },
  };
}

const STATION_CARDS: Readonly<Record<string, readonly [string, string]>> = {
  bench: ['🪚 Carpentry Bench', 'Crafts wooden weapons and stone tools.'],
  forge: ['⚒️ Forge', 'Crafts metal weapons and steel tools.'],
};

export function stationCard(type: string, queued: number): CardView {
  const [title, blurb] = STATION_CARDS[type] ?? ['⚒️ Crafting Station', 'Queue orders here and a colonist will craft them.'];
  return {
    title,
    blurb,
    rows: [queued > 0 ? { label: '⚒ Orders', value: `${queued} queued`, colour: CARD_COLOURS.good } : { label: '⚒ Orders', value: 'None yet', colour: CARD_COLOURS.muted }],
    action: { text: '⚒ Craft…' },
  };
}

export function rackCard(used: number, needsRepair: number, atForge: number): CardView {
  const line = rackStatus(needsRepair, atForge);
  return {
    title: '🗡️ Weapon Rack',
    blurb: 'Colonists shelve finished weapons here and take them down when arming.',
    rows: [{ label: '🗡️ Slots', value: `${used}/${RACK_SLOTS}` }],
    bar: { fraction: clamp01(used / RACK_SLOTS), colour: rackColour(used) },
    ...(line ? { status: { text: line, colour: needsRepair > 0 ? CARD_COLOURS.warning : CARD_COLOURS.muted } } : {}),
    action: { text: '🗡️ Armory…' },
  };
}

/** "Stand down (12s)": the rally's seconds left, rounded up. */
export const standDownText = (remaining: number): string => `Stand down (${Math.ceil(Math.max(0, remaining))}s)`;

export function flagCard(rallyRemaining: number): CardView {
  const rallying = rallyRemaining > 0;
  return {
    title: rallying ? '🚩 Home flag — rallying' : '🚩 Home flag',
    rows: [],
    secondary: { text: 'Move flag' },
    action: { text: rallying ? standDownText(rallyRemaining) : 'Rally to flag' },
  };
}

/** A weapon or tool lying on the ground: its name, condition text and bar; no action. */
export function itemCard(item: Pick<ItemRecord, 'type' | 'quality' | 'durability' | 'maximum'>): CardView {
  const condition = conditionView(item);
  return {
    title: itemName(item.type, item.quality),
    rows: [{ label: '🛠️ Condition', value: condition.text, colour: condition.colour }],
    bar: { fraction: condition.fraction, colour: condition.colour },
  };
}

export const UNASSIGN_COLOUR = '#ef9a8a';

/**
 * The bed's card: its owner, and "Assign ▾" opening every colonist by name (the owner ticked and bold), with
 * "Unassign" last while it has an owner. The menu's items are the colonists in the order given, then Unassign.
 */
export function bedCard(ownerId: number | null, colonists: ReadonlyArray<{ id: number; label: string }>): CardView {
  const owner = ownerId === null ? undefined : colonists.find((c) => c.id === ownerId);
  const items: CardMenuItem[] = colonists.map((c) => (c.id === ownerId ? { text: `✓ ${c.label}`, bold: true } : { text: c.label }));
  if (ownerId !== null) items.push({ text: 'Unassign', colour: UNASSIGN_COLOUR });
  return {
    title: '🛏️ Bed',
    blurb: owner ? `Owner: ${owner.label}` : ownerId === null ? 'Unassigned' : `Owner: Colonist ${ownerId}`,
    rows: [],
    action: { text: 'Assign ▾' },
    menu: { openText: 'Assign ▴', items },
  };
}

export function gateCard(open: boolean): CardView {
  return { title: open ? '🚪 Gate — Open' : '🚪 Gate — Closed', rows: [], action: { text: open ? 'Close gate' : 'Open gate' } };
}

/** A scrap zone holds this many weapons and tools per tile. */
export const SCRAP_PER_TILE = 4;

/**
 * The stockpile's card: the floor of what it holds over what it can hold (a scrap pile counts items, 4 a
 * tile; any other zone its stored units), the bar good, warning from 0.75, bad when full.
 */
export function stockpileCard(scrap: boolean, used: number, capacity: number): CardView {
  const u = Number.isFinite(used) ? Math.max(0, used) : 0;
  const fraction = capacity > 0 ? u / capacity : 1;
  const colour = fraction >= 1 ? CARD_COLOURS.bad : fraction >= 0.75 ? CARD_COLOURS.warning : CARD_COLOURS.good;
  return {
    title: scrap ? '🗑️ Scrap Pile' : '📦 Stockpile',
    rows: [{ label: scrap ? '🗑️ Scrapped' : '📦 Stored', value: `${Math.floor(u)}/${capacity}`, colour }],
    bar: { fraction: clamp01(fraction), colour },
    action: { text: '⚙ Manage' },
  };
}
