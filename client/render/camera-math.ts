// The orbit camera's numbers: limits derived from the world size, the eases,
// the target height rule and the stream radius. Plain inputs only.

// One tile is 0.25 scene units wide, one height layer 0.25 units tall.
export const TILE_SIZE = 0.25;
export const LAYER_HEIGHT = 0.25;

export const CAMERA_PITCH = 0.62;
export const DEFAULT_YAW = Math.PI / 4;
export const KEY_ROTATE_SPEED = 1.4;
export const KEY_PAN_SPEED = 1.6;
export const MOUSE_ROTATE_PER_PIXEL = 0.005;
export const MOUSE_PAN_FACTOR = 0.022;
export const WHEEL_ZOOM_STEP = 1.06;
export const ANIMATION_SECONDS = 0.45;
export const CINEMATIC_TIME_CONSTANT = 0.45;
export const CINEMATIC_FACTOR_MIN = 0.05;
export const CINEMATIC_FACTOR_MAX = 1;
export const CINEMATIC_SNAP = 0.01;
export const FRAME_STEP_CAP = 0.1;
export const STREAM_RADIUS_CAP = 90;

const MAX_SPAN = 192;

/** What the camera needs to know of the world: its size and the column heights. */
export interface CameraWorld {
  readonly width: number;
  readonly height: number;
  inBounds(x: number, y: number): boolean;
  /** Column height in layers. */
  getHeight(x: number, y: number): number;
}

export interface CameraLimits {
  /** Span R in scene units. */
  span: number;
  spanTiles: number;
  minDistance: number;
  /** Base maximum distance L. */
  maxDistance: number;
  playerCap: number;
  developerCap: number;
  /** Default target height H, orbited when fully zoomed out. */
  defaultHeight: number;
  halfWidth: number;
  halfHeight: number;
}

export function cameraLimits(width: number, height: number): CameraLimits {
  const s = Math.max(width, height) * TILE_SIZE;
  const span = Math.min(s, MAX_SPAN);
  const maxDistance = span * 0.45;
  return {
    span,
    spanTiles: span / TILE_SIZE,
    minDistance: Math.min(span * 0.45, 5),
    maxDistance,
    playerCap: maxDistance * 0.21,
    developerCap: maxDistance * 1.15,
    defaultHeight: span * 0.25 * 0.5,
    halfWidth: (width * TILE_SIZE) / 2,
    halfHeight: (height * TILE_SIZE) / 2,
  };
}

export function clamp(value: number, lo: number, hi: number): number {
  return Math.max(lo, Math.min(hi, value));
}

/** Cubic ease-in-out over p in [0, 1]. */
export function ease(p: number): number {
  return p < 0.5 ? 4 * p * p * p : 1 - Math.pow(-2 * p + 2, 3) / 2;
}

/** An angle difference mapped into (−π, π]. */
export function shortestAngle(delta: number): number {
  const twoPi = Math.PI * 2;
  let a = ((delta % twoPi) + twoPi) % twoPi;
  if (a > Math.PI) a -= twoPi;
  return a;
}

/** Top of the ground under a scene point; 0.25 (layer 0) outside the world. */
export function groundHeightAt(world: CameraWorld, x: number, z: number): number {
  const tx = Math.floor((x + (world.width * TILE_SIZE) / 2) / TILE_SIZE);
  const ty = Math.floor((z + (world.height * TILE_SIZE) / 2) / TILE_SIZE);
  if (!world.inBounds(tx, ty)) return LAYER_HEIGHT;
  return (world.getHeight(tx, ty) + 1) * LAYER_HEIGHT;
}

/**
 * Zoomed fully in the camera orbits a point on the ground; fully out, a point
 * at the default height; in between, a straight blend by distance.
 */
export function targetHeightFor(distance: number, ground: number, limits: CameraLimits): number {
  const range = limits.maxDistance - limits.minDistance;
  // Worlds so small that the minimum equals the maximum count as zoomed out.
  const t = range > 0 ? clamp((distance - limits.minDistance) / range, 0, 1) : 1;
  return ground + (limits.defaultHeight - ground) * t;
}

/** Distance for a zoom level between 0 (far) and 1 (near). */
export function distanceForZoom(zoom: number, limits: CameraLimits, cap: number): number {
  const d = limits.maxDistance + (limits.minDistance - limits.maxDistance) * clamp(zoom, 0, 1);
  return clamp(d, limits.minDistance, cap);
}

/** Camera offset from the target for a yaw, pitch and distance. */
export function orbitOffset(
  yaw: number,
  distance: number,
  out: { x: number; y: number; z: number },
  pitch: number = CAMERA_PITCH,
): { x: number; y: number; z: number } {
  const c = Math.cos(pitch);
  out.x = distance * c * Math.sin(yaw);
  out.y = distance * Math.sin(pitch);
  out.z = distance * c * Math.cos(yaw);
  return out;
}

/**
 * How far the view reaches over the ground: the largest horizontal distance
 * from the target to where the screen corners meet the target's plane, never
 * less than the camera distance, capped at 90; a corner above the horizon
 * (`null`) means the cap.
 */
export function streamRadiusFrom(
  distance: number,
  targetX: number,
  targetZ: number,
  cornerHits: readonly ({ x: number; z: number } | null)[],
): number {
  let farthest = distance;
  for (const hit of cornerHits) {
    if (hit === null) return STREAM_RADIUS_CAP;
    farthest = Math.max(farthest, Math.hypot(hit.x - targetX, hit.z - targetZ));
  }
  return Math.min(STREAM_RADIUS_CAP, farthest);
}
