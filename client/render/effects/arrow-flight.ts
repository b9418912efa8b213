// Where a shot arrow goes and how long it flies, as a pure rule: a hit flies to its wolf; a miss
// overshoots 1–3 tiles past the target along the shot with up to ±0.8 tile sideways, and its path, sampled
// every half tile, stops in the first tree it meets (stuck there without an arc); otherwise it lands in the
// ground. Flight time is max(0.08, distance ÷ 7.5) s; the arc's height min(0.08 × distance, 0.3).

export interface ArrowPlan {
  /** Where the flight ends, in tiles (continuous). */
  endX: number;
  endY: number;
  /** Stuck in a tree (no arc), in the ground, or the wolf hit. */
  end: 'wolf' | 'tree' | 'ground';
  /** The arc's peak height over the straight line (scene units); 0 into a tree. */
  arc: number;
  seconds: number;
}

export const ARROW_SPEED = 7.5;

export function flightSeconds(distance: number): number {
  return Math.max(0.08, distance / ARROW_SPEED);
}

/**
 * Plans a shot from a tile point to a wolf's; random() gives the miss's overshoot and sideways offset.
 * isTree answers for whole tiles.
 */
export function planArrow(
  from: { x: number; y: number },
  to: { x: number; y: number },
  hit: boolean,
  random: () => number,
  isTree: (x: number, y: number) => boolean,
): ArrowPlan {
  const dx = to.x - from.x;
  const dy = to.y - from.y;
  const length = Math.hypot(dx, dy);
  if (hit) return { endX: to.x, endY: to.y, end: 'wolf', arc: Math.min(0.08 * length, 0.3), seconds: flightSeconds(length) };
  const ux = length > 0 ? dx / length : 1;
  const uy = length > 0 ? dy / length : 0;
  const beyond = 1 + 2 * random();
  const side = (random() * 2 - 1) * 0.8;
  let endX = to.x + ux * beyond - uy * side;
  let endY = to.y + uy * beyond + ux * side;
  const total = Math.hypot(endX - from.x, endY - from.y);
  const steps = Math.floor(total / 0.5);
  let end: ArrowPlan['end'] = 'ground';
  const fromTileX = Math.round(from.x);
  const fromTileY = Math.round(from.y);
  for (let i = 1; i <= steps; i++) {
    const t = (i * 0.5) / total;
    const px = from.x + (endX - from.x) * t;
    const py = from.y + (endY - from.y) * t;
    const tx = Math.round(px);
    const ty = Math.round(py);
    // The archer's own tile never stops the shot.
    if (tx === fromTileX && ty === fromTileY) continue;
    if (isTree(tx, ty)) {
      endX = tx;
      endY = ty;
      end = 'tree';
      break;
    }
  }
  const distance = Math.hypot(endX - from.x, endY - from.y);
  return { endX, endY, end, arc: end === 'tree' ? 0 : Math.min(0.08 * distance, 0.3), seconds: flightSeconds(distance) };
}

/** The arc's lift at a moment t (0–1) of the flight: arc × 4t(1 − t). */
export function arcLift(arc: number, t: number): number {
  return arc * 4 * t * (1 - t);
}

/** A stuck arrow's opacity at an age: 1 until the last 0.6 s of its 3 s, then down to 0. */
export const STUCK_SECONDS = 3;
export function stuckOpacity(age: number): number {
  if (age <= STUCK_SECONDS - 0.6) return 1;
  return Math.max(0, (STUCK_SECONDS - age) / 0.6);
}
