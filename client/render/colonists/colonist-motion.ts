// The colonist figure's small rules, kept pure so they can be tested as tables: which clip an activity
// plays, the blink, the status sways, the limited turn toward a facing, and the chop blow's moment.

/** The clips in the model's order; the file's clips are named by this list, not by their own names. */
export const CLIP_NAMES = ['idle', 'afraid', 'sleep', 'death', 'chop', 'run', 'dig', 'walk'] as const;
export type ClipName = (typeof CLIP_NAMES)[number];

export const CLIP_PLAY: Readonly<Record<ClipName, { loop: boolean; speed: number }>> = {
  idle: { loop: true, speed: 1 },
  afraid: { loop: true, speed: 1 },
  sleep: { loop: false, speed: 1 },
  death: { loop: false, speed: 1 },
  chop: { loop: true, speed: 2 },
  run: { loop: true, speed: 1 },
  dig: { loop: true, speed: 1 },
  walk: { loop: true, speed: 3.5 },
};

/** The walk's speed while wandering about. */
export const WANDER_WALK_SPEED = 1.6;
export const CROSS_FADE_SECONDS = 0.18;
/** The fastest a colonist turns, radians per second. */
export const TURN_RATE = 12;
/** The chop clip's blow, as a share of the clip. */
export const CHOP_STRIKE_PHASE = 0.328;

export interface Activity {
  state: string;
  /** The job's type while the colonist holds one, else null. */
  jobType: string | null;
  /** In the work phase of its job (not travelling to it). */
  working: boolean;
  combat?: { mode: 'fight' | 'flee'; moving: boolean } | null;
  rallying?: boolean;
}

const DIG_WORDS = ['forage', 'harvest', 'grass', 'mushroom', 'till', 'sow', 'plant', 'farm'];
const WALK_STATES = new Set(['moving', 'walking', 'wandering', 'arriving']);

export function colonistRole(activity: Activity): ClipName {
  if (activity.state === 'sleeping') return 'sleep';
  const combat = activity.combat;
  if (combat) {
    if (combat.mode === 'fight') return combat.moving ? 'run' : 'chop';
    return combat.moving ? 'run' : 'afraid';
  }
  if (activity.rallying && activity.state === 'moving') return 'run';
  if (activity.working && activity.jobType !== null) {
    const type = activity.jobType;
    if (type.includes('chop')) return 'chop';
    if (type.includes('mine')) return 'dig';
    if (type.includes('fish')) return 'idle';
    if (DIG_WORDS.some((word) => type.includes(word))) return 'dig';
    return 'chop';
  }
  if (WALK_STATES.has(activity.state)) return 'walk';
  return 'idle';
}

/** The eyes' height scale: shut while asleep, and a short blink once a period that differs per colonist. */
export function blinkScale(id: number, time: number, sleeping: boolean): number {
  if (sleeping) return 0.12;
  const period = 3.1 + ((id * 0.618) % 1) * 1.7;
  const at = (((time + id * 1.37) % period) + period) % period;
  return at < 0.13 ? 0.12 : 1;
}

export interface SwayState {
  /** Seconds since the colonist was shaken, or null. */
  shakenAge: number | null;
  shivering: boolean;
  trembling: boolean;
  wandering: boolean;
}

/** The body's roll (z rotation) at wall-clock time t: the first status that applies. */
export function swayRoll(id: number, t: number, s: SwayState): number {
  if (s.shakenAge !== null && s.shakenAge < 0.45) return Math.sin(28 * s.shakenAge) * 0.32 * (1 - s.shakenAge / 0.45);
  if (s.shivering) return Math.sin(34 * t + 2.1 * id) * 0.06;
  if (s.trembling) return Math.sin(18 * t + 1.7 * id) * 0.09;
  if (s.wandering) return Math.sin(3.4 * t + 1.3 * id) * 0.11;
  return 0;
}

/** Turns yaw toward target by at most maxStep, the shorter way round. */
export function turnToward(yaw: number, target: number, maxStep: number): number {
  let delta = (target - yaw) % (2 * Math.PI);
  if (delta > Math.PI) delta -= 2 * Math.PI;
  if (delta < -Math.PI) delta += 2 * Math.PI;
  if (Math.abs(delta) <= maxStep) return target;
  return yaw + Math.sign(delta) * maxStep;
}

/** Whether a looping clip's phase crossed the mark between two frames, counting a crossing across the wrap. */
export function crossedPhase(previous: number, current: number, mark: number): boolean {
  if (current >= previous) return previous < mark && current >= mark;
  // Wrapped past the end of the clip.
  return previous < mark || current >= mark;
}

export type Facing = 'n' | 'e' | 's' | 'w';
const FACING_STEP: Readonly<Record<Facing, readonly [number, number]>> = { n: [0, -1], e: [1, 0], s: [0, 1], w: [-1, 0] };
/** A bed's head lies at the end of its 5 tiles along its facing: 2.5 tiles from its centre tile. */
const BED_HALF_LENGTH = 2.5;

export interface SleepTune {
  drop: number;
  bedHeadOffset: number;
  groundDrop: number;
}

export interface SleepingPlace {
  /** The bed the colonist sleeps in tonight, or null. */
  bed: { orientation: Facing; centerX: number; centerY: number } | null;
  /** Fires near enough to lie by (any fire, tile positions). */
  fires: ReadonlyArray<{ x: number; y: number }>;
}

export interface SleeperPose {
  /** Where the figure lies (tile coordinates). */
  x: number;
  y: number;
  /** The figure's yaw, or null to keep the one it had. */
  yaw: number | null;
  /** How far it sinks below the tile top. */
  drop: number;
}

/**
 * A rigged sleeper's pose. In a bed: along it, its head toward the bed's head, lying bedHeadOffset tiles
 * from the head toward the centre. On the ground: turned away from the nearest fire within 5 tiles
 * (Chebyshev; the first of equals), if any. The yaw is the direction's, less a quarter turn, because the
 * sleep clip lies along the model's z.
 */
export function sleeperPose(x: number, y: number, place: SleepingPlace, tune: SleepTune): SleeperPose {
  if (place.bed) {
    const [sx, sy] = FACING_STEP[place.bed.orientation];
    const along = BED_HALF_LENGTH - tune.bedHeadOffset;
    return {
      x: place.bed.centerX + sx * along,
      y: place.bed.centerY + sy * along,
      yaw: Math.atan2(sx, sy) - Math.PI / 2,
      drop: tune.drop,
    };
  }
  const tx = Math.round(x);
  const ty = Math.round(y);
  let best: { x: number; y: number } | null = null;
  let bestDistance = Infinity;
  for (const fire of place.fires) {
    const d = Math.max(Math.abs(fire.x - tx), Math.abs(fire.y - ty));
    if (d <= 5 && d < bestDistance) {
      best = fire;
      bestDistance = d;
    }
  }
  // Lying on the fire's own tile gives no direction away from it.
  const yaw = best && bestDistance > 0 ? Math.atan2(tx - best.x, ty - best.y) - Math.PI / 2 : null;
  return { x, y, yaw, drop: tune.groundDrop };
}
