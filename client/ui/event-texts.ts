// Every sentence the colony says to the player, in one place: the event feed's messages, the floating
// texts' words and the game over lines. One table per cause; the outbox records carry what the words need
// (a dead colonist is gone by the time its record is drained, so the record brings its label). Names are
// player data: callers put these texts into the page with textContent only.

export type FeedTone = 'danger' | 'warn' | 'good' | 'info';

/** One feed message: what the feed's push takes. */
export interface FeedMessage {
  icon: string;
  text: string;
  tone: FeedTone;
  tile: { x: number; y: number } | null;
}

export type SeasonName = 'spring' | 'summer' | 'fall' | 'winter';

/** Capital first letter, the rest as given ("winter" → "Winter"). */
export function capitalised(word: string): string {
  return word.length === 0 ? word : word.charAt(0).toUpperCase() + word.slice(1);
}

/** A colonist as the messages call it: its name, or "Colonist 3" when it has none. */
export function colonistName(label: string | null | undefined, id: number): string {
  return typeof label === 'string' && label.length > 0 ? label : `Colonist ${id}`;
}

/** The display nouns of weapons and tools, by item type. */
export const ITEM_NOUNS: Readonly<Record<string, string>> = {
  'stone-axe': 'Stone Axe',
  'steel-axe': 'Steel Axe',
  'stone-pickaxe': 'Stone Pickaxe',
  'steel-pickaxe': 'Steel Pickaxe',
  quarterstaff: 'Quarterstaff',
  bow: 'Bow',
  spear: 'Spear',
  shortsword: 'Shortsword',
};

/** An item as a message names it: its noun in lower case, or its type id when it has no noun. */
export function itemNoun(type: string): string {
  return Object.hasOwn(ITEM_NOUNS, type) ? ITEM_NOUNS[type]!.toLowerCase() : type;
}

/** How a colonist died: the verb of its message and the message's tone. */
export const DEATH_CAUSES: Readonly<Record<string, { verb: string; tone: FeedTone }>> = {
  mauled: { verb: 'was mauled to death by a wolf', tone: 'danger' },
  starvation: { verb: 'starved to death', tone: 'warn' },
  cold: { verb: 'froze to death', tone: 'warn' },
  exposure: { verb: 'died of exposure', tone: 'warn' },
  exhaustion: { verb: 'collapsed from exhaustion', tone: 'warn' },
};
const OTHER_DEATH = { verb: 'died', tone: 'warn' } as const;

export function deathCause(cause: string): { verb: string; tone: FeedTone } {
  return Object.hasOwn(DEATH_CAUSES, cause) ? DEATH_CAUSES[cause]! : OTHER_DEATH;
}

/** Why a colonist's health started to drain: the message's icon and phrase. */
export const HEALTH_DRAIN_CAUSES: Readonly<Record<string, { icon: string; phrase: string }>> = {
  starvation: { icon: '🥩', phrase: 'is starving' },
  cold: { icon: '❄️', phrase: 'is freezing' },
  exposure: { icon: '❄️', phrase: 'is freezing and starving' },
  exhaustion: { icon: '😴', phrase: 'is collapsing from exhaustion' },
};
const OTHER_DRAIN = { icon: '⚠️', phrase: 'is in danger' } as const;

export function healthDrainCause(cause: string): { icon: string; phrase: string } {
  return Object.hasOwn(HEALTH_DRAIN_CAUSES, cause) ? HEALTH_DRAIN_CAUSES[cause]! : OTHER_DRAIN;
}

export const SEASON_ICONS: Readonly<Record<SeasonName, string>> = {
  spring: '🌱',
  summer: '☀️',
  fall: '🍂',
  winter: '❄️',
};

type Tile = { x: number; y: number };
const tileOf = (x: number, y: number): Tile => ({ x, y });

/**
 * The feed's messages, one per cause, each from the fields its record carries. Wolves, combat, tools and
 * reinforcements word their causes here too; their records arrive with their features.
 */
export const FEED_MESSAGES = {
  death: (e: { colonistId: number; label?: string | null; cause: string; x: number; y: number }): FeedMessage => {
    const { verb, tone } = deathCause(e.cause);
    return { icon: '💀', text: `${colonistName(e.label, e.colonistId)} ${verb}.`, tone, tile: tileOf(e.x, e.y) };
  },
  healthDrain: (e: { colonistId: number; label?: string | null; cause: string; x: number; y: number }): FeedMessage => {
    const { icon, phrase } = healthDrainCause(e.cause);
    return { icon, text: `${colonistName(e.label, e.colonistId)} ${phrase}.`, tone: 'warn', tile: tileOf(e.x, e.y) };
  },
  toolBroke: (e: { colonistId: number; label?: string | null; item: string; x: number; y: number }): FeedMessage => ({
    icon: '🔧',
    text: `${colonistName(e.label, e.colonistId)}'s ${itemNoun(e.item)} wore out and broke.`,
    tone: 'warn',
    tile: tileOf(e.x, e.y),
  }),
  beyondRepair: (e: { item: string; x: number; y: number }): FeedMessage => ({
    icon: '🔧',
    text: `The ${itemNoun(e.item)} is beyond repair — the next break finishes it.`,
    tone: 'warn',
    tile: tileOf(e.x, e.y),
  }),
  wolfArrived: (e: { edge?: string | null; x: number; y: number }): FeedMessage => ({
    icon: '🐺',
    text: e.edge ? `A wolf appeared on the ${e.edge} edge.` : 'A wolf appeared.',
    tone: 'danger',
    tile: tileOf(Math.round(e.x), Math.round(e.y)),
  }),
  attacked: (e: { colonistId: number; label?: string | null; x: number; y: number }): FeedMessage => ({
    icon: '⚔️',
    text: `${colonistName(e.label, e.colonistId)} is under attack by a wolf!`,
    tone: 'danger',
    tile: tileOf(e.x, e.y),
  }),
  wolfKilled: (e: { killerId?: number | null; label?: string | null; x: number; y: number }): FeedMessage => ({
    icon: '🩸',
    text: e.killerId === null || e.killerId === undefined
      ? 'A wolf was slain.'
      : `${colonistName(e.label, e.killerId)} killed a wolf.`,
    tone: 'good',
    tile: tileOf(Math.round(e.x), Math.round(e.y)),
  }),
  weaponShattered: (e: { colonistId: number; label?: string | null; item: string; x: number; y: number }): FeedMessage => ({
    icon: '💥',
    text: `${colonistName(e.label, e.colonistId)}'s ${itemNoun(e.item)} shattered!`,
    tone: 'warn',
    tile: tileOf(e.x, e.y),
  }),
  reinforcements: (e: { x: number; y: number }): FeedMessage => ({
    icon: '👋',
    text: 'The Crown has sent reinforcements.',
    tone: 'good',
    tile: tileOf(e.x, e.y),
  }),
  noReinforcements: (): FeedMessage => ({
    icon: '📜',
    text: 'You watched for a colonist from the Crown this spring, but none came.',
    tone: 'warn',
    tile: null,
  }),
  season: (season: SeasonName): FeedMessage => ({
    icon: SEASON_ICONS[season],
    text: `${capitalised(season)} has arrived.`,
    tone: 'info',
    tile: null,
  }),
} as const;

/** The floating texts' colours, by cue. */
export const FLOATING_COLOURS = {
  skillUp: '#ffd24a',
  yield: '#f5e1a4',
  eat: '#9be36e',
  colonistHurt: '#ef6e5a',
  wolfHurt: '#dfe7ec',
} as const;

/** A skill tier gained, above the colonist: "⬆ Novice". */
export function skillUpText(tier: string): string {
  return `⬆ ${capitalised(tier)}`;
}

/** Eating shows the plate alone. */
export const EAT_EMOJI = '🍽️';

/** Damage above a colonist or a wolf: "-" and the rounded amount. */
export function damageText(amount: number): string {
  return `-${Math.round(amount)}`;
}

/** The game over screen's headline, by the last death cause. */
export function gameOverHeadline(cause: string | null): string {
  switch (cause) {
    case 'starvation': return 'Your colony starved.';
    case 'cold': return 'Your colony froze.';
    case 'exposure': return 'Your colony succumbed to exposure.';
    default: return 'Your colony perished.';
  }
}

/** "Day 4 — survived 4 days." */
export function survivedLine(days: number): string {
  return `Day ${days} — survived ${days} day${days === 1 ? '' : 's'}.`;
}
