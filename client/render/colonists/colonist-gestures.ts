// Bone gestures laid over a colonist's clip: eating, a melee blow, drawing a bow, and the rally's sway.
// Pure rules, so they are checked as tables: which gesture an activity asks for, how the gesture's weight
// blends from one to the next, and the turns a gesture gives its bones at a moment. The numbers live in
// `colonistAnimTune`, which the page exposes on window for live tuning; `colonistForceGesture` there forces
// one gesture on every colonist.

export const GESTURE_NAMES = ['eat', 'melee', 'bow', 'rally'] as const;
export type GestureName = (typeof GESTURE_NAMES)[number];

/** Periods (seconds) and amplitudes of the gestures; read every frame, so tuning shows at once. */
export const colonistAnimTune = {
  eat: { period: 1.2, upperarm: 0.9, forearm: 2.1, forearmLift: 1.1, head: 0.18, nibble: 0.12, nibbleRate: 22 },
  melee: { period: 0.9, strike: 0.35, raise: 2.3, follow: 0.35, cock: 1.1, twist: 0.45 },
  bow: { period: 1.7, release: 0.72, hold: 1.2, draw: 1, drawTurn: 1, forearm: 2, twist: 0.18 },
  rally: { period: 3.6, twist: 0.24, nod: 0.06, arms: 0.14 },
};

/** What forces a gesture on every colonist (window.colonistForceGesture); null leaves them to their activity. */
export const gestureOverride: { gesture: GestureName | null } = { gesture: null };

/** Sets the forced gesture from the page: a gesture's name forces it; anything else clears the force. */
export function forceGesture(value: unknown): GestureName | null {
  gestureOverride.gesture = typeof value === 'string' && (GESTURE_NAMES as readonly string[]).includes(value) ? (value as GestureName) : null;
  return gestureOverride.gesture;
}

export interface GestureActivity {
  state: string;
  /** Fighting a wolf in place (fight mode, no path, the wolf exists). */
  fightingInPlace?: boolean;
  /** The equipped weapon is a bow. */
  bow?: boolean;
  rallying?: boolean;
}

/** The gesture an awake colonist's activity asks for, or null. */
export function chooseGesture(a: GestureActivity): GestureName | null {
  if (a.state === 'eating') return 'eat';
  if (a.fightingInPlace) return a.bow ? 'bow' : 'melee';
  if (a.rallying && a.state === 'idle') return 'rally';
  return null;
}

export interface GestureState {
  name: GestureName | null;
  weight: number;
  time: number;
}

/**
 * One frame of blending toward the chosen gesture: the current one grows toward full weight; another
 * decays, and below 0.02 the chosen one takes over from weight 0 and time 0. The time advances by dt.
 */
export function blendGesture(state: GestureState, chosen: GestureName | null, dt: number): GestureState {
  const k = Math.min(1, Math.max(0, dt) * 12);
  let { name, weight, time } = state;
  if (chosen === name) {
    weight += (1 - weight) * k;
  } else {
    weight -= weight * k;
    if (weight < 0.02) {
      name = chosen;
      weight = 0;
      time = 0;
    }
  }
  return { name, weight, time: time + Math.max(0, dt) };
}

/** The moment `notifyAttack` jumps to, so the visible blow or release meets the hit. */
export function attackMoment(kind: 'melee' | 'bow'): number {
  return kind === 'melee'
    ? colonistAnimTune.melee.strike * colonistAnimTune.melee.period
    : colonistAnimTune.bow.release * colonistAnimTune.bow.period;
}

export type Axis = readonly [number, number, number];
export interface BoneTurn {
  bone: string;
  axis: Axis;
  angle: number;
}

const X: Axis = [1, 0, 0];
const Y: Axis = [0, 1, 0];
const MINUS_Z: Axis = [0, 0, -1];

function smoothstep(a: number, b: number, x: number): number {
  const t = Math.min(1, Math.max(0, (x - a) / (b - a)));
  return t * t * (3 - 2 * t);
}

/** The bone turns of a gesture at its time, scaled by its weight; turns below 0.0001 rad are left out. */
export function gestureTurns(name: GestureName, time: number, weight: number): BoneTurn[] {
  const w = weight;
  const turns: BoneTurn[] = [];
  const turn = (bone: string, axis: Axis, angle: number): void => {
    if (Math.abs(angle) >= 0.0001) turns.push({ bone, axis, angle });
  };
  const tune = colonistAnimTune;
  const phase = (period: number): number => ((time / period) % 1 + 1) % 1;
  switch (name) {
    case 'eat': {
      const t = tune.eat;
      const s = phase(t.period);
      const r = 0.5 - 0.5 * Math.cos(2 * Math.PI * s);
      const nibble = r > 0.6 ? Math.sin(t.nibbleRate * time) * t.nibble : 0;
      turn('R_Upperarm', X, t.upperarm * r * w);
      turn('R_Forearm', MINUS_Z, (t.forearm * r + nibble) * w);
      turn('R_Forearm', X, t.forearmLift * r * w);
      turn('Head', X, t.head * r * w);
      break;
    }
    case 'melee': {
      const t = tune.melee;
      const s = phase(t.period);
      const strike = t.strike;
      let a: number;
      let c: number;
      if (s < strike) {
        a = t.raise * smoothstep(0, strike, s);
        c = smoothstep(0, strike, s);
      } else if (s < 0.5) {
        a = t.raise + (t.follow - t.raise) * smoothstep(strike, 0.5, s);
        c = 1 - smoothstep(strike, 0.5, s);
      } else {
        a = t.follow * (1 - smoothstep(0.5, 1, s));
        c = 0;
      }
      turn('R_Upperarm', X, a * w);
      turn('R_Forearm', MINUS_Z, t.cock * c * w);
      turn('Spine02', Y, t.twist * c * w);
      break;
    }
    case 'bow': {
      const t = tune.bow;
      const s = phase(t.period);
      const release = t.release;
      let d: number;
      if (s < 0.45) d = smoothstep(0, 0.45, s);
      else if (s < release) d = 1;
      else if (s < 0.8) d = 1 - smoothstep(release, 0.8, s);
      else d = 0;
      turn('L_Upperarm', X, t.hold * w);
      turn('R_Upperarm', X, t.draw * w);
      turn('R_Upperarm', MINUS_Z, t.drawTurn * d * w);
      turn('R_Forearm', MINUS_Z, t.forearm * d * w);
      turn('Spine02', Y, t.twist * d * w);
      break;
    }
    case 'rally': {
      const t = tune.rally;
      const s = phase(t.period);
      const r = Math.sin(2 * Math.PI * s);
      turn('Spine02', Y, t.twist * r * w);
      turn('Head', X, t.nod * Math.sin(4 * Math.PI * s + 1) * w);
      turn('R_Upperarm', X, t.arms * w);
      turn('L_Upperarm', X, t.arms * w);
      break;
    }
  }
  return turns;
}
