// What floats above colonists and tiles, decided in the page and drawn by the effects renderer: the yield
// rules, eating, skill-ups, and the recurring cues read every frame from the colonists' rows. The cues'
// countdowns run in scaled game time (none pass while paused, faster at higher speed), start at 0 so a
// cue shows at once, and use the page's ordinary random source: cues are looks, not game rules.

import { EAT_EMOJI, FLOATING_COLOURS, skillUpText } from './event-texts';

/** One floating text or emoji at a tile, for the effects renderer. */
export interface FloatingText {
  x: number;
  y: number;
  text: string;
  colour: string;
  /** Size factor, 1 by default. */
  size: number;
  /** Shake the colonist standing there instead of (or besides) the text. */
  shake?: boolean;
  /** The colonist to shake when it stands beside the tile rather than on it (a fisher at the shore). */
  colonistId?: number;
}

export type FloatingSink = (text: FloatingText) => void;

/** The goods whose gathering yield floats, and their emoji; wood, stone and ore never do. */
export const YIELD_EMOJI: Readonly<Record<string, string>> = {
  grain: '🌾',
  berries: '🍎',
  thatch: '🌿',
  mushroom: '🍄',
  fish: '🐟',
};

/**
 * A gathering completion's float: "+2 🍎" for the goods above, nothing for the rest. A fishing catch of
 * nothing shakes the fisher instead.
 */
export function yieldFloat(good: string, amount: number, at: { x: number; y: number }): FloatingText | null {
  if (good === 'fish' && amount <= 0) return { x: at.x, y: at.y, text: '', colour: FLOATING_COLOURS.yield, size: 1, shake: true };
  const emoji = Object.hasOwn(YIELD_EMOJI, good) ? YIELD_EMOJI[good] : undefined;
  if (!emoji || !(amount > 0)) return null;
  return { x: at.x, y: at.y, text: `+${amount} ${emoji}`, colour: FLOATING_COLOURS.yield, size: 1 };
}

export function skillUpFloat(tier: string, at: { x: number; y: number }): FloatingText {
  return { x: at.x, y: at.y, text: skillUpText(tier), colour: FLOATING_COLOURS.skillUp, size: 1 };
}

export function eatFloat(at: { x: number; y: number }): FloatingText {
  return { x: at.x, y: at.y, text: EAT_EMOJI, colour: FLOATING_COLOURS.eat, size: 1 };
}

/** What the cues read of one colonist's row. */
export interface CueColonist {
  id: number;
  x: number;
  y: number;
  hunger: number;
  cold: number;
  health: number;
  sleeping: boolean;
  stuck: boolean;
}

export type CueKind = 'sweat' | 'sleep' | 'cold' | 'hurt' | 'stuck';

interface CueRule {
  kind: CueKind;
  applies(c: CueColonist): boolean;
  emoji(c: CueColonist): string;
  colour: string;
  size: number;
  /** Seconds of game time between cues: a random value in [min, max). */
  interval: readonly [number, number];
  /** Random offset in tiles on each axis, ± this much. */
  jitter: number;
}

export const CUE_RULES: readonly CueRule[] = [
  // Midway between the eating threshold 100 and the starving threshold 250.
  { kind: 'sweat', applies: (c) => c.hunger >= 175, emoji: () => '💦', colour: '#cfe8f3', size: 0.45, interval: [1.6, 3.2], jitter: 0.225 },
  { kind: 'sleep', applies: (c) => c.sleeping, emoji: () => '💤', colour: '#cfe8f3', size: 0.7, interval: [2, 4], jitter: 0 },
  { kind: 'cold', applies: (c) => c.cold >= 100, emoji: (c) => (c.cold >= 175 ? '❄️' : '🥶'), colour: '#bfe4ff', size: 0.7, interval: [2, 4], jitter: 0 },
  { kind: 'hurt', applies: (c) => c.health < 25, emoji: () => '💔', colour: '#ef6e5a', size: 0.7, interval: [2, 4], jitter: 0 },
  { kind: 'stuck', applies: (c) => c.stuck, emoji: () => '❓', colour: '#ffd27f', size: 0.7, interval: [2, 4], jitter: 0 },
];

export interface CueTracker {
  /** Counts every qualifying colonist's countdowns down by dt (scaled game seconds) and spawns the due cues. */
  update(colonists: readonly CueColonist[], dt: number, spawn: FloatingSink): void;
}

export function createCueTracker(random: () => number = Math.random): CueTracker {
  const countdowns = new Map<string, number>();
  const live = new Set<string>();
  return {
    update(colonists, dt, spawn) {
      live.clear();
      for (const c of colonists) {
        for (const rule of CUE_RULES) {
          if (!rule.applies(c)) continue;
          const key = `${c.id}:${rule.kind}`;
          live.add(key);
          const left = (countdowns.get(key) ?? 0) - dt;
          if (left > 0) {
            countdowns.set(key, left);
            continue;
          }
          const [min, max] = rule.interval;
          countdowns.set(key, min + random() * (max - min));
          const jx = rule.jitter ? (random() * 2 - 1) * rule.jitter : 0;
          const jy = rule.jitter ? (random() * 2 - 1) * rule.jitter : 0;
          spawn({ x: c.x + jx, y: c.y + jy, text: rule.emoji(c), colour: rule.colour, size: rule.size });
        }
      }
      // A colonist that no longer qualifies loses its countdown.
      for (const key of countdowns.keys()) if (!live.has(key)) countdowns.delete(key);
    },
  };
}
