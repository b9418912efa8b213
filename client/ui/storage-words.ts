// The storage and armory windows' words: the goods in their canonical order with the storage labels (thatch
// keeps its grain sheaf, as the window has always shown it), the filter chips' groups, the bars' lines and
// colours, and the racked weapons' status flags.

import { conditionView, type ConditionView } from './equipment-words';

export const STORAGE_FOODS: ReadonlyArray<readonly [string, string]> = [
  ['grain', '🌾 Grain'], ['fish', '🐟 Fish'], ['berries', '🍎 Berries'], ['mushroom', 'mushroom'],
];
export const STORAGE_MATERIALS: ReadonlyArray<readonly [string, string]> = [
  ['wood', '🪵 Wood'], ['stone', '🪨 Stone'], ['ore', '⛏️ Ore'], ['timber', '🪚 Timber'], ['stone-block', '🧱 Stone Block'],
  ['thatch', '🌾 Thatch'],
];

/** The "Accept deposits" chips, grouped. */
export const FILTER_GROUPS: ReadonlyArray<{ title: string; chips: ReadonlyArray<readonly [string, string]> }> = [
  { title: 'Food', chips: STORAGE_FOODS },
  { title: 'Materials', chips: STORAGE_MATERIALS },
  { title: 'Weapons', chips: [['weapons', 'Weapons']] },
  { title: 'Scrap', chips: [['scrap', 'Scrap']] },
];

export const FILTER_CHIP = { accepted: '#3a5a36', refused: '#5a3a36' } as const;
/** A refused chip's label carries " ✕", so colour is not the only sign. */
export const chipLabel = (label: string, accepted: boolean): string => (accepted ? label : `${label} ✕`);

export const SPOILING_COLOUR = '#f5c14b';

export interface ContentRow {
  key: string;
  label: string;
  amount: number;
  /** "🐟 Fish ×13". */
  text: string;
  /** "3 spoiling" (shown in SPOILING_COLOUR), or null when none of it spoils yet. */
  spoiling: string | null;
}

/** The content rows: each held good, foods first, with its amount and what of it is spoiling. */
export function contentRows(goods: Readonly<Record<string, number>>, spoiling: Readonly<Record<string, number>> = {}): ContentRow[] {
  const whole = (v: number | undefined): number => (Number.isFinite(v) ? Math.floor(Math.max(0, v!)) : 0);
  return [...STORAGE_FOODS, ...STORAGE_MATERIALS]
    .map(([key, label]) => ({ key, label, amount: whole(goods[key]) }))
    .filter((row) => row.amount > 0)
    .map((row) => {
      // Never more spoiling than held: a part unit spoiling still shows as 1.
      const raw = spoiling[row.key];
      const spoilingUnits = Number.isFinite(raw) && raw! > 0 ? Math.min(row.amount, Math.max(1, Math.floor(raw!))) : 0;
      return { ...row, text: `${row.label} ×${row.amount}`, spoiling: spoilingUnits > 0 ? `${spoilingUnits} spoiling` : null };
    });
}

/** "80 / 100": the rounded stored units over the capacity. */
export const storageLine = (stored: number, capacity: number): string => `${Math.round(stored)} / ${Math.round(capacity)}`;

export const BAR_COLOURS = { good: '#9be36e', warning: '#f5c14b', bad: '#ef6e5a' } as const;

/** A store's bar: good, warning from 0.75, bad when full. */
export function fillColour(used: number, capacity: number): string {
  const fraction = capacity > 0 ? used / capacity : 1;
  return fraction >= 1 ? BAR_COLOURS.bad : fraction >= 0.75 ? BAR_COLOURS.warning : BAR_COLOURS.good;
}

/** The trash field: a whole number from 0 to the amount held. */
export const trashCount = (text: string, amount: number): number => {
  const n = Math.floor(Number(text));
  return Number.isFinite(n) ? Math.min(Math.max(0, n), Math.max(0, Math.floor(amount))) : 0;
};

export const RACK_SLOTS = 6;

/** "4 / 6 · 2 free". */
export const slotsLine = (used: number): string => `${used} / ${RACK_SLOTS} · ${RACK_SLOTS - used} free`;

/** The rack's bar: good, warning with one slot free, bad when full. */
export const rackColour = (used: number): string =>
  used >= RACK_SLOTS ? BAR_COLOURS.bad : used === RACK_SLOTS - 1 ? BAR_COLOURS.warning : BAR_COLOURS.good;

export type RackWeaponStatus = 'healthy' | 'needs-repair' | 'at-the-forge';

/** At the forge while a repair order holds it; needs repair while its condition is not healthy. */
export function rackWeaponStatus(condition: ConditionView, underRepair: boolean): RackWeaponStatus {
  if (underRepair) return 'at-the-forge';
  return condition.state === 'healthy' ? 'healthy' : 'needs-repair';
}

export const STATUS_FLAGS: Readonly<Record<RackWeaponStatus, { text: string; colour: string } | null>> = {
  healthy: null,
  'needs-repair': { text: '⚠ Needs repair', colour: '#f5c14b' },
  'at-the-forge': { text: '⚒ At the forge', colour: '#9a9486' },
};

export { conditionView };
