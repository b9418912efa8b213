// Walls, merged per 4-connected group into one vertex-coloured mesh: a tile is a post unless it sits in a
// straight run (exactly two opposite neighbours of the group at its height); a run's plain tiles have
// their faces inset and laid in courses whose tones line up along the wall, posts are panelled.

import { createMeshBuilder, scaleRgb, type MeshBuilder, type Rgb, type Vec3 } from './mesh-builder';
import {
  BASE_BAND_TONE,
  COURSE_TONES,
  POST_PANEL_TONES,
  STRUCTURE_COLOURS,
  TILE,
  TOP_BAND_TONE,
  WALL_BASE_BAND,
  WALL_COURSE,
  WALL_HEIGHT,
  WALL_INSET,
  WALL_RUN,
  WALL_TOP_BAND,
  linearRgb,
  runTone,
  tileHash,
} from './structure-tone';

export type Side = 'n' | 'e' | 's' | 'w';
export const SIDES: readonly Side[] = ['n', 'e', 's', 'w'];
/** Tile steps of each side: n is −y (−z in the scene). */
export const SIDE_STEP: Readonly<Record<Side, readonly [number, number]>> = { n: [0, -1], e: [1, 0], s: [0, 1], w: [-1, 0] };

export interface WallTileLayout {
  post: boolean;
  /** Which sides have a neighbour of the group at the same height. */
  neighbours: Readonly<Record<Side, boolean>>;
  /** How far the core face is set back on each side (0.05 on a plain tile's open sides). */
  inset: Readonly<Record<Side, number>>;
}

/** Posts and insets from the four neighbours. */
export function wallTileLayout(neighbours: Readonly<Record<Side, boolean>>): WallTileLayout {
  const count = SIDES.filter((s) => neighbours[s]).length;
  const straight = count === 2 && ((neighbours.n && neighbours.s) || (neighbours.e && neighbours.w));
  const post = !straight;
  const inset = {} as Record<Side, number>;
  for (const s of SIDES) inset[s] = !post && !neighbours[s] ? WALL_INSET : 0;
  return { post, neighbours, inset };
}

/** Post tile tone: 1 + (⌊7·t⌋ ÷ 6·2 − 1)·0.08 for a seeded hash t of the tile. */
export function postTileTone(seed: number, x: number, y: number): number {
  const t = tileHash(seed, x, y, 5);
  return 1 + (Math.floor(7 * t) / 6 * 2 - 1) * 0.08;
}

/** Colour factor of course i on a plain tile at coordinate `along` of its run. */
export function courseTone(seed: number, course: number, along: number): number {
  return COURSE_TONES[course % 6]! * runTone(seed, course, along, WALL_RUN).tone;
}

export interface WallContext {
  seed: number;
  /** The scene x and z of tile (0, 0)'s low corner. */
  originX: number;
  originZ: number;
  heightAt(x: number, y: number): number;
  /** Whether a tile is a wall of this group. */
  inGroup(x: number, y: number): boolean;
}

const OUTWARD: Readonly<Record<Side, Vec3>> = { n: [0, 0, -1], e: [1, 0, 0], s: [0, 0, 1], w: [-1, 0, 0] };

/**
 * A vertical face on a tile side: plane offset `depth` inward from the tile edge, spanning the side's
 * along-range [a0, a1] (tile fractions 0..1, low x or low z first) and heights y0..y1.
 */
function sideFace(b: MeshBuilder, side: Side, x0: number, z0: number, depth: number, a0: number, a1: number, y0: number, y1: number, colour: Rgb): void {
  if (a1 - a0 <= 1e-9 || y1 - y0 <= 1e-9) return;
  const facing = OUTWARD[side];
  if (side === 'n' || side === 's') {
    const z = side === 'n' ? z0 + depth : z0 + TILE - depth;
    const xa = x0 + a0 * TILE, xb = x0 + a1 * TILE;
    b.quad([xa, y0, z], [xb, y0, z], [xb, y1, z], [xa, y1, z], colour, facing);
  } else {
    const x = side === 'w' ? x0 + depth : x0 + TILE - depth;
    const za = z0 + a0 * TILE, zb = z0 + a1 * TILE;
    b.quad([x, y0, za], [x, y0, zb], [x, y1, zb], [x, y1, za], colour, facing);
  }
}

/** A horizontal strip along a side between the tile edge and the inset plane (a ledge). */
function ledge(b: MeshBuilder, side: Side, x0: number, z0: number, inset: number, a0: number, a1: number, y: number, up: boolean, colour: Rgb): void {
  const facing: Vec3 = up ? [0, 1, 0] : [0, -1, 0];
  if (side === 'n' || side === 's') {
    const za = side === 'n' ? z0 : z0 + TILE - inset, zb = za + inset;
    const xa = x0 + a0 * TILE, xb = x0 + a1 * TILE;
    b.quad([xa, y, za], [xb, y, za], [xb, y, zb], [xa, y, zb], colour, facing);
  } else {
    const xa = side === 'w' ? x0 : x0 + TILE - inset, xb = xa + inset;
    const za = z0 + a0 * TILE, zb = z0 + a1 * TILE;
    b.quad([xa, y, za], [xb, y, za], [xb, y, zb], [xa, y, zb], colour, facing);
  }
}

export interface WallFaceRecord {
  x: number;
  y: number;
  side: Side;
  kind: 'course' | 'panel' | 'band' | 'ledge' | 'sliver';
  y0: number;
  y1: number;
  /** Colour factor on the wall colour. */
  tone: number;
}

/**
 * The merged mesh of one wall group. `faces`, when given, receives a record of every face laid
 * (what the geometry tests read instead of raw triangles).
 */
export function buildWallGroup(tiles: ReadonlyArray<readonly [number, number]>, ctx: WallContext, faces?: WallFaceRecord[]): MeshBuilder {
  const b = createMeshBuilder();
  const wall = linearRgb(STRUCTURE_COLOURS.wall);
  const coreY0 = WALL_BASE_BAND;
  const coreY1 = WALL_HEIGHT - WALL_TOP_BAND;
  const layoutAt = (x: number, y: number): WallTileLayout => {
    const h = ctx.heightAt(x, y);
    const n = {} as Record<Side, boolean>;
    for (const s of SIDES) {
      const [dx, dy] = SIDE_STEP[s];
      n[s] = ctx.inGroup(x + dx, y + dy) && ctx.heightAt(x + dx, y + dy) === h;
    }
    return wallTileLayout(n);
  };
  for (const [x, y] of tiles) {
    const layout = layoutAt(x, y);
    const base = (ctx.heightAt(x, y) + 1) * TILE;
    const top = base + WALL_HEIGHT;
    const x0 = ctx.originX + x * TILE;
    const z0 = ctx.originZ + y * TILE;
    const record = (side: Side, kind: WallFaceRecord['kind'], y0: number, y1: number, tone: number): void => {
      faces?.push({ x, y, side, kind, y0: y0 - base, y1: y1 - base, tone });
    };
    // Top cap over the whole tile.
    b.quad([x0, top, z0], [x0 + TILE, top, z0], [x0 + TILE, top, z0 + TILE], [x0, top, z0 + TILE], scaleRgb(wall, TOP_BAND_TONE), [0, 1, 0]);
    const postTone = layout.post ? postTileTone(ctx.seed, x, y) : 1;
    for (const side of SIDES) {
      // Along-range of the core on this side: shortened by the insets of the sides it meets.
      const lowSide: Side = side === 'n' || side === 's' ? 'w' : 'n';
      const highSide: Side = side === 'n' || side === 's' ? 'e' : 's';
      const a0 = layout.inset[lowSide] / TILE;
      const a1 = 1 - layout.inset[highSide] / TILE;
      // Along the wall: x for a face on the n/s sides, y for e/w.
      const along = side === 'n' || side === 's' ? x : y;
      if (!layout.neighbours[side]) {
        const inset = layout.inset[side];
        sideFace(b, side, x0, z0, 0, 0, 1, base, base + coreY0, scaleRgb(wall, BASE_BAND_TONE));
        record(side, 'band', base, base + coreY0, BASE_BAND_TONE);
        sideFace(b, side, x0, z0, 0, 0, 1, base + coreY1, top, scaleRgb(wall, TOP_BAND_TONE));
        record(side, 'band', base + coreY1, top, TOP_BAND_TONE);
        if (inset > 0) {
          ledge(b, side, x0, z0, inset, 0, 1, base + coreY0, true, scaleRgb(wall, BASE_BAND_TONE));
          ledge(b, side, x0, z0, inset, 0, 1, base + coreY1, false, scaleRgb(wall, TOP_BAND_TONE));
          record(side, 'ledge', base + coreY0, base + coreY0, BASE_BAND_TONE);
        }
        if (layout.post) {
          for (let p = 0; p < 3; p++) {
            const tone = POST_PANEL_TONES[p]! * postTone;
            sideFace(b, side, x0, z0, inset, a0 + ((a1 - a0) * p) / 3, a0 + ((a1 - a0) * (p + 1)) / 3, base + coreY0, base + coreY1, scaleRgb(wall, tone));
            record(side, 'panel', base + coreY0, base + coreY1, tone);
          }
        } else {
          for (let i = 0; coreY0 + i * WALL_COURSE < coreY1 - 1e-9; i++) {
            const y0 = base + coreY0 + i * WALL_COURSE;
            const y1 = Math.min(base + coreY1, y0 + WALL_COURSE);
            const tone = courseTone(ctx.seed, i, along);
            sideFace(b, side, x0, z0, inset, a0, a1, y0, y1, scaleRgb(wall, tone));
            record(side, 'course', y0, y1, tone);
          }
        }
      } else if (layout.post) {
        // Where a post meets an inset run, the run's core covers only its middle: the post's face shows
        // at both edges.
        const [dx, dy] = SIDE_STEP[side];
        const other = layoutAt(x + dx, y + dy);
        if (other.post) continue;
        const s0 = other.inset[lowSide] / TILE;
        const s1 = 1 - other.inset[highSide] / TILE;
        const tone0 = POST_PANEL_TONES[0]! * postTone;
        const tone2 = POST_PANEL_TONES[2]! * postTone;
        if (s0 > 0) {
          sideFace(b, side, x0, z0, 0, 0, s0, base + coreY0, base + coreY1, scaleRgb(wall, tone0));
          record(side, 'sliver', base + coreY0, base + coreY1, tone0);
        }
        if (s1 < 1) {
          sideFace(b, side, x0, z0, 0, s1, 1, base + coreY0, base + coreY1, scaleRgb(wall, tone2));
          record(side, 'sliver', base + coreY0, base + coreY1, tone2);
        }
      }
    }
  }
  return b;
}
