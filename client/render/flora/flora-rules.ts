// The numbers behind the look of wild plants: the seeded per-tile placement (yaw, scale, variant), tree
// dimensions by species and size, the foliage stage by day, and log size and tilt. Pure functions; the
// shapes and the renderer read them.

export type TreeSpecies = 'maple' | 'pine' | 'poplar';
export type TreeSize = 'sapling' | 'medium' | 'large';
export type Direction = 'north' | 'east' | 'south' | 'west';
export type FoliageStage = 'green' | 'amber' | 'bare';

export const SPECIES: readonly TreeSpecies[] = ['maple', 'pine', 'poplar'];
export const SIZES: readonly TreeSize[] = ['sapling', 'medium', 'large'];
export const GOLDEN_ANGLE = 2.39996323;
const TWO_PI = Math.PI * 2;

const fract = (v: number): number => v - Math.floor(v);

/** The seeded look hash of a tile (the terrain colouring's own): a number in [0, 1). */
export function placementHash(seed: number, x: number, z: number, salt: number): number {
  return fract(Math.sin((x + 1) * 12.9898 + (z + 1) * 78.233 + salt * 37.719 + seed * 0.013) * 43758.5453);
}

/** The hash behind one tree shape: species and size as 1-based indexes. */
export function shapeHash(species: TreeSpecies, size: TreeSize, variant: number, salt: number): number {
  const i = SPECIES.indexOf(species) + 1;
  const s = SIZES.indexOf(size) + 1;
  return fract(Math.sin(i * 63.319 + s * 19.193 + (variant + 1) * 43.133 + salt * 91.917) * 43758.5453);
}

export interface TreeDimensions {
  /** Whole height H. */
  height: number;
  trunkHeight: number;
  visualTrunkHeight: number;
  trunkWidth: number;
  crownBase: number;
  crownTop: number;
  crownCentre: number;
  crownRadius: number;
}

const BASE_TREE_HEIGHT = 1.22;
const SIZE_TABLE: Readonly<Record<TreeSize, { scale: number; width: number }>> = {
  sapling: { scale: 0.85, width: 0.18 },
  medium: { scale: 1.25, width: 0.34 },
  large: { scale: 1.5, width: 0.4 },
};
const SPECIES_TABLE: Readonly<Record<TreeSpecies, readonly [number, number, number, number, number, number, number, number]>> = {
  // height ×, trunk, visual trunk, trunk width ×, crown base, top, centre, radius
  maple: [1, 0.38, 0.62, 0.9, 0.42, 1.05, 0.74, 0.47],
  poplar: [1.4, 0.4, 1.04, 0.52, 0.34, 1.08, 0.72, 0.22],
  pine: [1.6, 0.65, 1.18, 0.62, 0.42, 1.12, 0.76, 0.25],
};

export function asSpecies(value: unknown): TreeSpecies {
  return value === 'pine' || value === 'poplar' ? value : 'maple';
}
export function asSize(value: unknown): TreeSize {
  return value === 'sapling' || value === 'large' ? value : 'medium';
}

export function treeDimensions(species: unknown, size: unknown): TreeDimensions {
  const sizeRow = SIZE_TABLE[asSize(size)];
  const [heightFactor, trunk, visual, widthFactor, base, top, centre, radius] = SPECIES_TABLE[asSpecies(species)];
  const H = BASE_TREE_HEIGHT * sizeRow.scale * heightFactor;
  return {
    height: H,
    trunkHeight: trunk * H,
    visualTrunkHeight: visual * H,
    trunkWidth: sizeRow.width * widthFactor,
    crownBase: base * H,
    crownTop: top * H,
    crownCentre: centre * H,
    crownRadius: radius * H,
  };
}

export interface Placement {
  yaw: number;
  scaleX: number;
  scaleY: number;
  scaleZ: number;
  variant: number;
}

export function treePlacement(seed: number, x: number, z: number): Placement {
  const h = (salt: number): number => placementHash(seed, x, z, salt);
  const yaw = fract(Math.sin((x + 1) * 12.9898 + (z + 1) * 78.233 + seed * 0.013) * 43758.5453) * TWO_PI;
  const s = 0.96 + 0.08 * h(157);
  return {
    yaw,
    scaleX: s * (0.92 + 0.12 * h(163)),
    scaleY: s * (0.94 + 0.14 * h(167)),
    scaleZ: s * (0.92 + 0.12 * h(173)),
    variant: 0,
  };
}

export function bushPlacement(seed: number, x: number, z: number): Placement {
  const h = (salt: number): number => placementHash(seed, x, z, salt);
  const s = 0.9 + 0.22 * h(71);
  return { yaw: h(67) * TWO_PI, scaleX: s, scaleY: s, scaleZ: s, variant: Math.floor(h(61) * 4) % 4 };
}

export interface Berry {
  x: number;
  y: number;
  z: number;
  radius: number;
}

/** The berries of a bush (6 to 9), in the bush's local frame already turned by its yaw and scaled. */
export function bushBerries(seed: number, x: number, z: number): Berry[] {
  const h = (salt: number): number => placementHash(seed, x, z, salt);
  const bush = bushPlacement(seed, x, z);
  const scale = bush.scaleX;
  const count = 6 + Math.floor(h(83) * 4);
  const cosY = Math.cos(bush.yaw);
  const sinY = Math.sin(bush.yaw);
  const berries: Berry[] = [];
  for (let i = 0; i < count; i++) {
    const c = h(5 * i + 4);
    const l = Math.pow(c, 0.75);
    const a = i * GOLDEN_ANGLE + 1.1 * h(5 * i + 3) + 0.37 * bush.variant;
    const u = (0.19 + 0.1 * h(5 * i + 5)) * (1 - 0.34 * l);
    const height = 0.17 + 0.32 * l + 0.018 * (0.2 + l);
    const f = (h(5 * i + 6) - 0.5) * 0.05;
    const lx = Math.cos(a) * (u + f);
    const lz = Math.sin(a) * (u - 0.5 * f);
    // A yaw about +y turns (x, z) to (x cos + z sin, −x sin + z cos), as three.js does.
    berries.push({
      x: (lx * cosY + lz * sinY) * scale,
      y: height * scale,
      z: (-lx * sinY + lz * cosY) * scale,
      radius: 0.035 * scale * (0.88 + 0.24 * h(5 * i + 7)),
    });
  }
  return berries;
}

export function boulderPlacement(seed: number, x: number, z: number): Placement {
  const h = (salt: number): number => placementHash(seed, x, z, salt);
  const s = 0.8 + 0.4 * h(53);
  const a = 0.86 + 0.28 * h(61);
  const b = 0.8 + 0.4 * h(67);
  return { yaw: h(47) * TWO_PI, scaleX: s * a, scaleY: s * b, scaleZ: s * (1.72 - a), variant: Math.floor(h(59) * 3) % 3 };
}

export function grassPlacement(seed: number, x: number, z: number, short: boolean, wearScale = 1): Placement {
  const h = (salt: number): number => placementHash(seed, x, z, salt);
  const s = (short ? 0.34 : 0.46) * (0.82 + 0.36 * h(23)) * wearScale;
  return { yaw: h(17) * TWO_PI, scaleX: s, scaleY: s, scaleZ: s, variant: short ? 1 : 0 };
}

const MUSHROOM_STAGE_FACTOR: Readonly<Record<string, number>> = { mature: 1, decay: 0.8, emerging: 0.55 };
const FLOWER_BLOOM_FACTOR: Readonly<Record<string, number>> = { bloom: 1, wilt: 0.8, bud: 0.5 };

export function mushroomStageFactor(stage: string | null | undefined): number {
  return (stage && MUSHROOM_STAGE_FACTOR[stage]) || 0;
}
export function flowerBloomFactor(stage: string | null | undefined): number {
  return (stage && FLOWER_BLOOM_FACTOR[stage]) || 0;
}

export function mushroomPlacement(seed: number, x: number, z: number, stageFactor: number): Placement {
  const h = (salt: number): number => placementHash(seed, x, z, salt);
  const s = 0.9 * stageFactor * (0.85 + 0.3 * h(37));
  return { yaw: h(31) * TWO_PI, scaleX: s, scaleY: s, scaleZ: s, variant: 0 };
}

export function flowerPlacement(seed: number, x: number, z: number, bloomFactor: number): Placement {
  const h = (salt: number): number => placementHash(seed, x, z, salt);
  const s = 0.72 * bloomFactor * (0.85 + 0.3 * h(43));
  return { yaw: h(41) * TWO_PI, scaleX: s, scaleY: s, scaleZ: s, variant: 0 };
}

export interface FoliageState {
  stage: FoliageStage;
  dropping: boolean;
}

/** A tree's leaves on a day: green, amber (dropping in its last four days) or bare; pines stay green. */
export function foliageStage(seed: number, x: number, z: number, day: number | null | undefined, species: unknown): FoliageState {
  if (asSpecies(species) === 'pine' || day === null || day === undefined || !Number.isFinite(day)) {
    return { stage: 'green', dropping: false };
  }
  const d = (((day - 1) % 120) + 120) % 120;
  const n = fract(Math.sin((x + 1) * 34.71 + (z + 1) * 91.37 + seed * 0.017) * 43758.5453);
  const a = asSpecies(species) === 'poplar' ? -2 : 0;
  const turn = 60 + a + 10 * n;
  const fall = 70 + a + 18 * n;
  const early = 5 * n;
  if (day > 120 && d < early) return { stage: 'bare', dropping: false };
  if (d < turn) return { stage: 'green', dropping: false };
  if (d < fall) return { stage: 'amber', dropping: d >= fall - 4 };
  return { stage: 'bare', dropping: false };
}

/** Whether a day lies in the leaf-drop window of the year. */
export function inLeafDropWindow(day: number): boolean {
  const d = (((day - 1) % 120) + 120) % 120;
  return d >= 64 && d <= 88;
}

export const FALL_DIRECTIONS: Readonly<Record<Direction, { dx: number; dz: number; yaw: number }>> = {
  east: { dx: 1, dz: 0, yaw: 0 },
  west: { dx: -1, dz: 0, yaw: Math.PI },
  north: { dx: 0, dz: -1, yaw: Math.PI / 2 },
  south: { dx: 0, dz: 1, yaw: -Math.PI / 2 },
};

export function asDirection(value: unknown): Direction {
  return value === 'west' || value === 'north' || value === 'south' ? value : 'east';
}

export interface LogRecord {
  wood?: number;
  woodMax?: number;
  species?: unknown;
  size?: unknown;
  fallDir?: unknown;
  lengthTiles?: number;
}

export interface LogShape {
  length: number;
  thickness: number;
  direction: Direction;
  yaw: number;
  /** Slope tilt θ in radians, within ±0.3π. */
  tilt: number;
  offset: { x: number; y: number; z: number };
}

export interface LogGround {
  inBounds(x: number, z: number): boolean;
  heightAt(x: number, z: number): number;
  isWater(x: number, z: number): boolean;
}

/** A log's length and thickness from its wood left, turned along its fall and tilted to the slope. */
export function logShape(seed: number, x: number, z: number, log: LogRecord, ground: LogGround): LogShape {
  const wood = Number.isFinite(log.wood) ? (log.wood as number) : 0;
  const divisor = (Number.isFinite(log.woodMax) && log.woodMax ? log.woodMax : 0) || wood || 1;
  const p = Math.min(1, Math.max(0, wood / divisor));
  const dims = treeDimensions(log.species, log.size);
  const placement = treePlacement(seed, x, z);
  const full = Number.isFinite(log.lengthTiles) && (log.lengthTiles as number) > 0
    ? (log.lengthTiles as number) * 0.25
    : dims.visualTrunkHeight * placement.scaleY;
  const length = Math.max(0.18, p * full);
  const thickness = Math.max(0.08, dims.trunkWidth * 0.9 * Math.max(placement.scaleX, placement.scaleZ));
  const direction = asDirection(log.fallDir);
  const dir = FALL_DIRECTIONS[direction];
  const lengthTiles = length / 0.25;
  const h0 = ground.heightAt(x, z);
  const steps = Math.max(1, Math.round(lengthTiles));
  let tilt: number | null = null;
  for (let s = 1; s <= steps; s++) {
    const tx = x + dir.dx * s;
    const tz = z + dir.dz * s;
    if (!ground.inBounds(tx, tz)) break;
    const h = ground.isWater(tx, tz) ? 5 : ground.heightAt(tx, tz);
    const angle = Math.atan2((h - h0) * 0.25, Math.min(s, lengthTiles) * 0.25);
    if (tilt === null || angle > tilt) tilt = angle;
  }
  const limit = 0.3 * Math.PI;
  const theta = tilt === null ? 0 : Math.max(-limit, Math.min(limit, tilt));
  return {
    length,
    thickness,
    direction,
    yaw: dir.yaw,
    tilt: theta,
    offset: {
      x: dir.dx * length * 0.5 * Math.cos(theta),
      y: thickness / 2 + length * 0.5 * Math.sin(theta),
      z: dir.dz * length * 0.5 * Math.cos(theta),
    },
  };
}
