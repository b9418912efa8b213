// How a wolf moves on screen, as pure steps over a small state: it turns toward where it goes (or the
// colonist it bites) at a limited rate, eases into a standoff and lunges while attacking, trots with a gait
// that follows the distance it covered, and wags its tail. Also the fog of war's rule and the health
// bar's colour. Kept free of three so the node tests read the numbers directly.

export const WOLF_TURN_RATE = 14;
/** A wolf that left the pack stays this long to topple and fade. */
export const WOLF_FADE_SECONDS = 1.1;
/** How far a colonist sees a wolf under the fog of war (tiles, Chebyshev on rounded positions). */
export const FOG_SIGHT_TILES = 22;
const STANDOFF = -0.39;
const LEG_SWING = 0.36;
const BOB = 0.018;

export interface WolfMotion {
  x: number;
  y: number;
  yaw: number;
  targetYaw: number;
  standoff: number;
  lungeClock: number;
  gaitPhase: number;
  gaitAmplitude: number;
  idleClock: number;
}

export interface WolfStepInput {
  id: number;
  x: number;
  y: number;
  attacking: boolean;
  /** The bitten colonist's position while attacking; null when it has none. */
  target: { x: number; y: number } | null;
}

export function newWolfMotion(x: number, y: number): WolfMotion {
  return { x, y, yaw: 0, targetYaw: 0, standoff: 0, lungeClock: 0, gaitPhase: 0, gaitAmplitude: 0, idleClock: 0 };
}

/** Turns a toward b by at most step along the shorter way. */
export function turnTowardYaw(a: number, b: number, step: number): number {
  let d = b - a;
  while (d > Math.PI) d -= 2 * Math.PI;
  while (d < -Math.PI) d += 2 * Math.PI;
  if (Math.abs(d) <= step) return b;
  return a + Math.sign(d) * step;
}

/** One frame of a wolf's motion (dt in game seconds); mutates and returns the state. */
export function stepWolfMotion(m: WolfMotion, input: WolfStepInput, dt: number): WolfMotion {
  const dx = input.x - m.x;
  const dy = input.y - m.y;
  const moved2 = dx * dx + dy * dy;
  if (moved2 > 1e-8) m.targetYaw = Math.atan2(dx, dy);
  if (input.attacking && input.target) m.targetYaw = Math.atan2(input.target.x - input.x, input.target.y - input.y);
  m.yaw = turnTowardYaw(m.yaw, m.targetYaw, WOLF_TURN_RATE * dt);
  const ease = Math.min(1, 7 * dt);
  m.standoff += ((input.attacking ? STANDOFF : 0) - m.standoff) * ease;
  if (input.attacking) m.lungeClock += dt;
  const distance = Math.sqrt(moved2);
  m.gaitPhase += 4.5 * distance;
  m.gaitAmplitude += ((distance > 0.0001 ? 1 : 0) - m.gaitAmplitude) * Math.min(1, 9 * dt);
  m.idleClock += dt;
  m.x = input.x;
  m.y = input.y;
  return m;
}

/** The lunge's strength, 0–1: max(0, sin(9·clock + id)) while attacking. */
export function lungeAmount(m: WolfMotion, id: number, attacking: boolean): number {
  return attacking ? Math.max(0, Math.sin(9 * m.lungeClock + id)) : 0;
}

/** The pose: forward shift (standoff plus lunge), pitch, and bob height. */
export function wolfPose(m: WolfMotion, id: number, attacking: boolean): { forward: number; pitch: number; bob: number } {
  const b = lungeAmount(m, id, attacking);
  return { forward: m.standoff + 0.2 * b, pitch: 0.3 * b, bob: BOB * m.gaitAmplitude * Math.abs(Math.sin(m.gaitPhase)) };
}

/** The four legs' phases: diagonal pairs (front left with back right) swing together, the pairs opposite. */
export const LEG_PHASES = [0, Math.PI, Math.PI, 0] as const;

export function legSwing(m: WolfMotion, leg: number): number {
  return LEG_SWING * m.gaitAmplitude * Math.sin(m.gaitPhase + (LEG_PHASES[leg] ?? 0));
}

export function tailWag(m: WolfMotion, id: number): number {
  return 0.3 * (0.4 + 0.6 * m.gaitAmplitude) * Math.sin(2.4 * m.idleClock + id);
}

/** A fading wolf's topple roll, height squash and opacity at an age (seconds since it left the pack). */
export function wolfFade(age: number, leaving: boolean): { roll: number; squash: number; opacity: number } {
  const p = Math.min(1, Math.max(0, age / WOLF_FADE_SECONDS));
  const u = Math.min(1, p / 0.45);
  const opacity = p <= 0.45 ? 1 : Math.max(0, 1 - (p - 0.45) / 0.55);
  return leaving ? { roll: 0, squash: 1, opacity } : { roll: u * (Math.PI / 2), squash: 1 - 0.5 * u, opacity };
}

export type BarColour = 'low' | 'mid' | 'high';

export function barColour(fraction: number): BarColour {
  if (fraction <= 0.25) return 'low';
  if (fraction <= 0.5) return 'mid';
  return 'high';
}

/** hp ÷ maxHp kept within 0–1 (0 for a nonsense maximum). */
export function barFraction(hp: number, maxHp: number): number {
  if (!(maxHp > 0) || !Number.isFinite(hp)) return 0;
  return Math.min(1, Math.max(0, hp / maxHp));
}

export type LineOfSight = (ax: number, ay: number, bx: number, by: number) => boolean;

/**
 * Under the fog of war a wolf shows only when some colonist within 22 tiles (Chebyshev on rounded
 * positions) has a clear line to it; colonists are x, y pairs.
 */
export function seenByColonists(wolfX: number, wolfY: number, colonists: ArrayLike<number>, sight: LineOfSight): boolean {
  const wx = Math.round(wolfX);
  const wy = Math.round(wolfY);
  for (let i = 0; i + 1 < colonists.length; i += 2) {
    const cx = Math.round(colonists[i] ?? Number.NaN);
    const cy = Math.round(colonists[i + 1] ?? Number.NaN);
    if (!Number.isFinite(cx) || !Number.isFinite(cy)) continue;
    if (Math.max(Math.abs(cx - wx), Math.abs(cy - wy)) > FOG_SIGHT_TILES) continue;
    if (sight(cx, cy, wx, wy)) return true;
  }
  return false;
}
