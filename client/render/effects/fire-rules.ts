// The fires' small rules, pure so they can be checked as tables: how a fire looks by its fuel, the ground
// glow's strength (the darkness it scales with is the engine's) and the warm pool it casts over the tiles
// around it (none through walls, palisades or closed gates).

/** A fire's full load of fuel. */
export const FIRE_FUEL_CAPACITY = 24;
/** The glow's square: 23 tiles wide, the fire's tile in the middle. */
export const GLOW_TILES = 23;
export const GLOW_HALF = (GLOW_TILES - 1) / 2;
/** Scene units of one tile. */
const TILE = 0.25;
/** The glow's fall-off (scene units) and the distance past which it gives nothing. */
export const GLOW_SIGMA = 0.8;
export const GLOW_REACH = 2.56;

export interface FireLook {
  /** Flame and logs drawn (more than one unit of fuel). */
  flame: boolean;
  /** The flame's height factor. */
  flameHeight: number;
  /** The fire's own light. */
  light: number;
  /** The embers' glow; 0.05 is dead ash. */
  emberGlow: number;
  /** Logs left on the wood stack beside a campfire, 0–6. */
  stackLogs: number;
  /** The fuel's share of a full fire, 0–1. */
  fuelShare: number;
}

/** The flicker of one fire at time t; `jitter` is a random draw in [0, 1). */
export function fireFlicker(t: number, id: number, jitter: number): number {
  return 0.86 + 0.14 * Math.sin(12 * t + 2.1 * id) + (jitter - 0.5) * 0.06;
}

export function fireLook(fuel: number, flicker: number): FireLook {
  const f = Number.isFinite(fuel) ? fuel : 0;
  const fuelShare = Math.min(1, Math.max(0, f / FIRE_FUEL_CAPACITY));
  const stackLogs = Math.min(6, Math.ceil(fuelShare * 6));
  if (f > 1) return { flame: true, flameHeight: flicker, light: 2.8 * flicker, emberGlow: 0.7 * flicker, stackLogs, fuelShare };
  if (f > 0) return { flame: false, flameHeight: 0, light: 0.4 * flicker, emberGlow: 1.15 * flicker, stackLogs, fuelShare };
  return { flame: false, flameHeight: 0, light: 0.05, emberGlow: 0.05, stackLogs, fuelShare };
}

/** The glow's brightness: full from a fire with flames, 45 % from embers, nothing by day or unlit. */
export function glowStrength(fuel: number, t: number, id: number, night: number): number {
  if (!(fuel > 0) || !(night > 0.001)) return 0;
  const base = fuel > 1 ? 1 : 0.45;
  return Math.min(1.1, base * (0.9 + 0.1 * Math.sin(9 * t + 2.1 * id)) * night * 0.55);
}

/**
 * Whether the straight line between two tiles is clear: the grid walk steps diagonally when the error
 * term (1 + 2i)·|dy| − (1 + 2j)·|dx| is 0, along x when it is negative, along y when positive; any tile
 * between the ends for which `blocks` holds stops it.
 */
export function clearLine(ax: number, ay: number, bx: number, by: number, blocks: (x: number, y: number) => boolean): boolean {
  const nx = Math.abs(bx - ax);
  const ny = Math.abs(by - ay);
  const sx = Math.sign(bx - ax);
  const sy = Math.sign(by - ay);
  let x = ax;
  let y = ay;
  let i = 0;
  let j = 0;
  while (i < nx || j < ny) {
    const e = (1 + 2 * i) * ny - (1 + 2 * j) * nx;
    if (e === 0) {
      x += sx;
      y += sy;
      i++;
      j++;
    } else if (e < 0) {
      x += sx;
      i++;
    } else {
      y += sy;
      j++;
    }
    if ((x !== bx || y !== by) && blocks(x, y)) return false;
  }
  return true;
}

/**
 * The glow's 23 × 23 values around a fire at (fx, fy), row by row from the square's low corner:
 * exp(−d² ÷ (2σ²)) of the tile's distance d (scene units) from the fire, and 0 beyond the reach, outside
 * the world, on a blocking tile or behind one.
 */
export function glowTexels(
  fx: number,
  fy: number,
  inWorld: (x: number, y: number) => boolean,
  blocks: (x: number, y: number) => boolean,
  out: Float32Array = new Float32Array(GLOW_TILES * GLOW_TILES),
): Float32Array {
  for (let row = 0; row < GLOW_TILES; row++) {
    for (let col = 0; col < GLOW_TILES; col++) {
      const x = fx + col - GLOW_HALF;
      const y = fy + row - GLOW_HALF;
      const d = Math.hypot(col - GLOW_HALF, row - GLOW_HALF) * TILE;
      let value = 0;
      if (d <= GLOW_REACH && inWorld(x, y) && !blocks(x, y) && clearLine(fx, fy, x, y, blocks)) {
        value = Math.exp(-(d * d) / (2 * GLOW_SIGMA * GLOW_SIGMA));
      }
      out[row * GLOW_TILES + col] = value;
    }
  }
  return out;
}
