// The management card's words: the settings' option lists with their captions, tips and explanations,
// the work priorities' labels and titles, skill rows and progress, attribute descriptors and the need
// rows' values and colours.

import type { Duty, Loadout, Stance, WorkPriority } from '../engine/types';

export interface SettingOption<V> {
  value: V;
  glyph: string;
  caption: string;
  tip: string;
  text: string;
}

export const LOADOUT_OPTIONS: ReadonlyArray<SettingOption<Loadout>> = [
  { value: 'auto', glyph: '⟳', caption: 'Auto', tip: 'Auto', text: 'Carries the best weapon the colony can spare.' },
  { value: 'quarterstaff', glyph: '│', caption: 'Staff', tip: 'Quarterstaff', text: 'A wooden pole. Cheap to make at the bench, and it hits lightest.' },
  { value: 'bow', glyph: '🏹', caption: 'Bow', tip: 'Bow', text: 'Shoots at range, but needs a clear line of sight. Trains Archery.' },
  { value: 'spear', glyph: '🔱', caption: 'Spear', tip: 'Spear', text: 'Strikes from two tiles away — it lands a blow before the wolf closes.' },
  { value: 'shortsword', glyph: '🗡️', caption: 'Sword', tip: 'Shortsword', text: 'Forged steel — the heaviest hitter, and the priciest to keep mended.' },
  { value: 'unarmed', glyph: '⊘', caption: 'None', tip: 'Unarmed', text: 'Carries no weapon at all, leaving the armoury for someone else.' },
];

export const STANCE_OPTIONS: ReadonlyArray<SettingOption<Stance>> = [
  { value: 'fight', glyph: '⚔️', caption: 'Fight', tip: 'Fight', text: 'Engages a wolf that comes near — bare-handed if the weapon is broken or gone.' },
  { value: 'flee', glyph: '🏃', caption: 'Flee', tip: 'Flee', text: 'Always falls back to the home flag and waits there while the others fight.' },
];

export const DUTY_OPTIONS: ReadonlyArray<SettingOption<Duty>> = [
  { value: 'work', glyph: '⚒️', caption: 'Work', tip: 'Work', text: 'Claims jobs normally, by the work priorities.' },
  { value: 'rest', glyph: '🛌', caption: 'Rest', tip: 'Rest', text: 'Takes no new work until you say otherwise. The job in hand finishes first.' },
  { value: 'rest-until-rested', glyph: '💤', caption: 'Rested', tip: 'Rest until rested', text: 'Stops working and goes back on duty by itself at full rest.' },
  { value: 'rest-until-healed', glyph: '🩹', caption: 'Healed', tip: 'Rest until healed', text: 'Stops working and goes back on duty by itself at full health.' },
];

export const NIGHT_SHIFT_OPTIONS: ReadonlyArray<SettingOption<boolean>> = [
  { value: false, glyph: '☀️', caption: 'Day', tip: 'Day shift', text: 'Rests at the fire through the night with everyone else.' },
  {
    value: true, glyph: '🌙', caption: 'Night', tip: 'Night shift',
    text: 'Works on by whatever light it has and sleeps only once truly weary. Work is slower in the dark, and wolves see better than we do.',
  },
];

export const PRIORITY_OPTIONS: ReadonlyArray<{ value: WorkPriority; label: string; title: string }> = [
  { value: 0, label: '–', title: 'Off — never does this work' },
  { value: 1, label: '1', title: '1 — highest priority, done first' },
  { value: 2, label: '2', title: '2 — normal priority (the default)' },
  { value: 3, label: '3', title: '3 — lowest priority, done last' },
];

/** The active option's tip line: the tip in bold with a full stop, then its explanation. */
export const tipLine = (option: { tip: string; text: string }): { bold: string; text: string } => ({ bold: `${option.tip}.`, text: option.text });

export const WORK_SKILLS: ReadonlyArray<readonly [string, string]> = [
  ['farming', '🌾 Farming'], ['foraging', '🍎 Foraging'], ['fishing', '🐟 Fishing'], ['lumberjacking', '🪓 Lumberjacking'],
  ['mining', '⛏️ Mining'], ['carpentry', '🪚 Carpentry'], ['masonry', '🧱 Masonry'], ['smithing', '⚒️ Smithing'],
  ['building', '🔨 Building'],
];
export const COMBAT_SKILLS: ReadonlyArray<readonly [string, string]> = [
  ['swordsmanship', '🗡️ Swordsmanship'], ['spearmanship', '🔱 Spearmanship'], ['archery', '🏹 Archery'], ['unarmed', '👊 Unarmed'],
];
export const HAULING_ROW = { key: 'hauling', label: '📦 Hauling', hint: 'fires · torches · tidying' } as const;

/** Progress within a tier: "1350 / 2000" with the fill across the tier; "Max" and full from 3000. */
export function skillProgress(points: number): { text: string; fill: number } {
  const p = Number.isFinite(points) ? Math.max(0, points) : 0;
  if (p >= 3000) return { text: 'Max', fill: 1 };
  const base = Math.floor(p / 1000) * 1000;
  const next = base + 1000;
  return { text: `${Math.floor(p)} / ${next}`, fill: (p - base) / 1000 };
}

export function attributeView(value: number): { descriptor: string; colour: string | null; text: string } {
  const v = Number.isFinite(value) ? value : 1;
  if (v < 0.9) return { descriptor: 'Weak', colour: '#9a958a', text: v.toFixed(2) };
  if (v < 1.15) return { descriptor: 'Average', colour: null, text: v.toFixed(2) };
  return { descriptor: 'Strong', colour: '#9be36e', text: v.toFixed(2) };
}

export const STATUS_COLOURS = { safe: '#9be36e', warn: '#f5c14b', danger: '#ef6e5a' } as const;

export interface NeedRow {
  label: string;
  fill: number;
  text: string;
  colour: string;
  ticks: readonly [number, number];
}

const clamp01 = (v: number): number => (Number.isFinite(v) ? Math.min(1, Math.max(0, v)) : 0);
const percent = (fill: number): string => `${Math.round(fill * 100)}%`;
/** Fills like 1 − 175 / 250 land a hair off their threshold; they count as on it. */
const EPS = 1e-9;
const lowIsBad = (fill: number, danger: number, warn: number): string =>
  fill <= danger + EPS ? STATUS_COLOURS.danger : fill <= warn + EPS ? STATUS_COLOURS.warn : STATUS_COLOURS.safe;

/** The card's four need rows: health, hunger (filling as it grows), warmth and rest. */
export function needRows(v: { health: number; hunger: number; cold: number; tiredness: number }): NeedRow[] {
  const health = clamp01(v.health / 100);
  const hunger = clamp01(Math.min(1, v.hunger / 250));
  const warmth = clamp01(1 - v.cold / 250);
  const rest = clamp01(1 - v.tiredness / 100);
  return [
    { label: '❤️ Health', fill: health, text: `${Math.round(v.health)} / 100`, colour: lowIsBad(health, 0.25, 0.5), ticks: [0.25, 0.5] },
    {
      label: '🍖 Hunger', fill: hunger, text: `${Math.round(v.hunger)} / 250`,
      colour: hunger >= 0.7 - EPS ? STATUS_COLOURS.danger : hunger >= 0.4 - EPS ? STATUS_COLOURS.warn : STATUS_COLOURS.safe, ticks: [0.4, 0.7],
    },
    { label: '🔥 Warmth', fill: warmth, text: percent(warmth), colour: lowIsBad(warmth, 0.3, 0.6), ticks: [0.3, 0.6] },
    { label: '💤 Rest', fill: rest, text: percent(rest), colour: lowIsBad(rest, 0.1, 0.4), ticks: [0.1, 0.4] },
  ];
}

/** "Sleep recovery ×1.25 · Bed #3" or "… · No bed". */
export const sleepCaption = (rate: number, bed: number | null): string =>
  `Sleep recovery ×${(Number.isFinite(rate) ? rate : 1).toFixed(2)} · ${bed !== null && bed >= 0 ? `Bed #${bed}` : 'No bed'}`;

/** "‹ 2 / 5 ›": the position only with more than one colonist. */
export const positionText = (index: number, count: number): string => (count > 1 ? `${index + 1} / ${count}` : '');

/** The next colonist id, wrapping around; the same id with one colonist (or an id no longer listed: the first). */
export function cycleId(ids: readonly number[], current: number, step: 1 | -1): number | null {
  if (ids.length === 0) return null;
  const at = ids.indexOf(current);
  if (at < 0) return ids[0]!;
  return ids[(at + step + ids.length) % ids.length]!;
}

/** The rename field's limit. */
export const NAME_LIMIT = 24;
