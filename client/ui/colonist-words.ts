// The colonists' words and fills as the bar and the card show them: the engine's activity codes as icon
// and label (with the tier after " · "), which activities are calm or alert, the need bars' fills and
// colours, the fallback name, skill progress and the work priorities' labels and titles.

export interface ActivityWords {
  icon: string;
  label: string;
}

export const ACTIVITY_WORDS: Readonly<Record<string, ActivityWords>> = {
  fleeing: { icon: '🏃', label: 'Fleeing' },
  fighting: { icon: '⚔️', label: 'Fighting' },
  sleeping: { icon: '💤', label: 'Sleeping' },
  eating: { icon: '🍽️', label: 'Eating' },
  resting: { icon: '🧘', label: 'Resting' },
  wandering: { icon: '🚶', label: 'Wandering' },
  arriving: { icon: '🚶', label: 'Arriving' },
  hauling: { icon: '📦', label: 'Hauling' },
  'getting-food': { icon: '🍽️', label: 'Getting food' },
  building: { icon: '🔨', label: 'Building' },
  warming: { icon: '♨️', label: 'Warming up' },
  'stocking-fire': { icon: '🪵', label: 'Stocking fire' },
  restocking: { icon: '📦', label: 'Restocking' },
  'stocking-torches': { icon: '🕯️', label: 'Stocking torches' },
  equipping: { icon: '🗡️', label: 'Equipping' },
  'fetching-tool': { icon: '🪓', label: 'Fetching a tool' },
  'storing-weapons': { icon: '🗡️', label: 'Storing weapons' },
  'hauling-scrap': { icon: '🗑️', label: 'Hauling scrap' },
  'delivering-repair': { icon: '🛠️', label: 'Delivering for repair' },
  'delivering-tool-repair': { icon: '🛠️', label: 'Delivering a tool for repair' },
  'gathering-materials': { icon: '📦', label: 'Gathering materials' },
  walking: { icon: '🚶', label: 'Walking' },
  'cant-store': { icon: '❓', label: "Can't store goods" },
  idle: { icon: '🧍', label: 'Idle' },
  farming: { icon: '🌾', label: 'Farming' },
  foraging: { icon: '🍎', label: 'Foraging' },
  fishing: { icon: '🐟', label: 'Fishing' },
  chopping: { icon: '🪓', label: 'Chopping' },
  'breaking-boulder': { icon: '⛏️', label: 'Breaking a boulder' },
  mining: { icon: '⛏️', label: 'Mining' },
  crafting: { icon: '🪚', label: 'Crafting' },
  repairing: { icon: '🛠️', label: 'Repairing' },
  destroying: { icon: '💥', label: 'Destroying' },
  working: { icon: '🛠️', label: 'Working' },
};

const CALM = new Set(['idle', 'resting', 'wandering']);
const ALERT = new Set(['fighting', 'fleeing', 'cant-store']);

export const TIER_NAMES: Readonly<Record<string, string>> = {
  beginner: 'Beginner', novice: 'Novice', skilled: 'Skilled', master: 'Master',
};
export const TIER_COLOURS: Readonly<Record<string, string>> = {
  beginner: '#9a958a', novice: '#9be36e', skilled: '#5ab0f0', master: '#f5c14b',
};

export interface ActivityView extends ActivityWords {
  /** The label, then " · " and the tier's name when there is one. */
  text: string;
  calm: boolean;
  alert: boolean;
}

export function activityView(code: string, tier: string | null): ActivityView {
  const words = ACTIVITY_WORDS[code] ?? ACTIVITY_WORDS.working!;
  const tierName = tier === null ? null : TIER_NAMES[tier] ?? null;
  return {
    ...words,
    text: tierName === null ? words.label : `${words.label} · ${tierName}`,
    calm: CALM.has(code),
    alert: ALERT.has(code),
  };
}

/** "Colonist 3" when the name was cleared. */
export const fallbackName = (id: number): string => `Colonist ${id}`;
export const shownName = (label: string, id: number): string => (label.trim().length > 0 ? label : fallbackName(id));

const clamp01 = (v: number): number => (Number.isFinite(v) ? Math.min(1, Math.max(0, v)) : 0);

export type NeedKind = 'health' | 'hunger' | 'rest' | 'warmth';

export interface NeedFills {
  health: number;
  hunger: number;
  rest: number;
  /** null outside winter: the bar shows only three bars then. */
  warmth: number | null;
}

/** The bar's fills from a colonist's row values, each clamped to 0 … 1. */
export function needFills(row: { health: number; hunger: number; tiredness: number; cold: number }, winter: boolean): NeedFills {
  return {
    health: clamp01(row.health / 100),
    hunger: clamp01(1 - Math.min(1, row.hunger / 250)),
    rest: clamp01(1 - row.tiredness / 100),
    warmth: winter ? clamp01(1 - row.cold / 250) : null,
  };
}

/** Each bar's warn and danger levels: amber at or below warn, red at or below danger. */
const BAR_LEVELS: Readonly<Record<NeedKind, { warn: number; danger: number }>> = {
  health: { warn: 0.5, danger: 0.25 },
  hunger: { warn: 0.6, danger: 0.3 },
  rest: { warn: 0.5, danger: 0.25 },
  warmth: { warn: 0.6, danger: 0.3 },
};
export const BAR_COLOURS = { good: '#6fbf6f', warn: '#f5c14b', danger: '#ef6e5a' } as const;

export function barColour(kind: NeedKind, fill: number): string {
  const levels = BAR_LEVELS[kind];
  // Fills like 1 − 175 / 250 land a hair above their threshold; they count as on it.
  if (fill <= levels.danger + 1e-9) return BAR_COLOURS.danger;
  if (fill <= levels.warn + 1e-9) return BAR_COLOURS.warn;
  return BAR_COLOURS.good;
}

/** Carry lines: foods first, then the materials, each with its icon. */
export const GOOD_LABELS: ReadonlyArray<readonly [string, string]> = [
  ['grain', '🌾 Grain'], ['fish', '🐟 Fish'], ['berries', '🍎 Berries'], ['mushroom', 'mushroom'],
  ['wood', '🪵 Wood'], ['stone', '🪨 Stone'], ['ore', '⛏️ Ore'], ['timber', '🪚 Timber'],
  ['stone-block', '🧱 Stone Block'], ['thatch', '🌿 Thatch'],
];

/** The bar's detail sub-line: "🐺 wolf" in combat, else "carrying " and each good's icon and amount. */
export function subLine(inCombat: boolean, goods: Readonly<Record<string, number>>): string {
  if (inCombat) return '🐺 wolf';
  const parts: string[] = [];
  for (const [key, label] of GOOD_LABELS) {
    const amount = goods[key] ?? 0;
    if (amount > 0) parts.push(`${label.split(' ')[0]} ${amount}`);
  }
  return parts.length > 0 ? `carrying ${parts.join(' · ')}` : '';
}
