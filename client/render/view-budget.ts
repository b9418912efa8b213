// Numbers behind the scene renderer's settings: the pixel-ratio budget, the
// manual ratio and shadow-map size clamps, and the sun's shadow frustum. Plain
// inputs, plain outputs.

// A frame draws at most this many pixels unless the player sets a ratio by hand.
export const PIXEL_BUDGET = 12_000_000;
export const MAX_DEFAULT_PIXEL_RATIO = 2;
export const MANUAL_PIXEL_RATIO_MIN = 0.25;
export const MANUAL_PIXEL_RATIO_MAX = 4;
export const SHADOW_MAP_MIN = 256;
export const SHADOW_MAP_MAX = 4096;

/**
 * The default device pixel ratio for a view of width × height CSS pixels:
 * never above 2, never above what keeps the frame within the pixel budget,
 * never below 1.
 */
export function defaultPixelRatio(devicePixelRatio: number, width: number, height: number): number {
  const device = Number.isFinite(devicePixelRatio) && devicePixelRatio > 0 ? devicePixelRatio : 1;
  const area = Math.max(1, width * height);
  return Math.max(1, Math.min(device, MAX_DEFAULT_PIXEL_RATIO, Math.sqrt(PIXEL_BUDGET / area)));
}

/**
 * A manual ratio as the player typed it, converted to a number and clamped to
 * [0.25, 4]; null when it is not a number at all.
 */
export function clampManualPixelRatio(ratio: unknown): number | null {
  const clamped = Math.min(MANUAL_PIXEL_RATIO_MAX, Math.max(MANUAL_PIXEL_RATIO_MIN, Number(ratio)));
  return Number.isFinite(clamped) ? clamped : null;
}

/**
 * A requested shadow-map size, rounded and clamped to [256, 4096]; a value
 * that is not a number keeps the current size.
 */
export function clampShadowMapSize(size: unknown, current: number): number {
  const rounded = Math.round(Number(size));
  if (Number.isNaN(rounded)) return current;
  return Math.min(SHADOW_MAP_MAX, Math.max(SHADOW_MAP_MIN, rounded));
}

export interface SunShadowFrame {
  /** Half the side of the square shadow frustum. */
  half: number;
  /** Distance from the target to the sun along the sun direction. */
  distance: number;
  near: number;
  far: number;
  sunX: number;
  sunY: number;
  sunZ: number;
}

// The shadowed square grows with the ground in view, up to 80.5 units a side-half.
export const SUN_SHADOW_RADIUS_MIN = 1;
export const SUN_SHADOW_RADIUS_MAX = 70;
export const SUN_SHADOW_MARGIN = 1.15;
export const SUN_SHADOW_STANDOFF = 40;

export function sunShadowFrame(
  x: number,
  y: number,
  z: number,
  radius: number,
  direction: { x: number; y: number; z: number },
  out: SunShadowFrame = { half: 0, distance: 0, near: 0, far: 0, sunX: 0, sunY: 0, sunZ: 0 },
): SunShadowFrame {
  const half = Math.min(Math.max(radius, SUN_SHADOW_RADIUS_MIN), SUN_SHADOW_RADIUS_MAX) * SUN_SHADOW_MARGIN;
  const distance = half + SUN_SHADOW_STANDOFF;
  out.half = half;
  out.distance = distance;
  out.near = 1;
  out.far = distance + half + SUN_SHADOW_STANDOFF;
  out.sunX = x + direction.x * distance;
  out.sunY = y + direction.y * distance;
  out.sunZ = z + direction.z * distance;
  return out;
}
