// Floors, merged per group into vertex-coloured meshes: timber in plank rows with seams, flagstone in
// rows of stones with joints and kerbs on the outer edges, gravel with its outline cut at the corners so
// diagonal paths read as continuous, and small stones on top. Slabs stand from the column top + 0.01 to
// + 0.055.

import { createMeshBuilder, scaleRgb, type MeshBuilder, type Rgb, type Vec3 } from './mesh-builder';
import {
  FLAG_JOINT,
  FLAG_ROW_TONES,
  FLAG_RUN,
  FLOOR_LIFT,
  FLOOR_THICKNESS,
  GRAVEL_STONE_LIFT,
  KERB_GAP,
  KERB_HEIGHT,
  KERB_WIDTH,
  NARROW_SEAM,
  STRUCTURE_COLOURS,
  TILE,
  TIMBER_ROW_TONES,
  TIMBER_RUN,
  WIDE_SEAM,
  linearRgb,
  runTone,
  tileHash,
} from './structure-tone';
import type { FloorName } from './structure-source';

export type PlankDirection = 'x' | 'z';

export interface FloorContext {
  seed: number;
  originX: number;
  originZ: number;
  heightAt(x: number, y: number): number;
  floorAt(x: number, y: number): FloorName | null;
}

/** Planks along the longer side of a component's box; a seeded coin flip when it is square. */
export function plankDirection(seed: number, tiles: ReadonlyArray<readonly [number, number]>): PlankDirection {
  let minX = Infinity, maxX = -Infinity, minY = Infinity, maxY = -Infinity;
  for (const [x, y] of tiles) {
    minX = Math.min(minX, x); maxX = Math.max(maxX, x);
    minY = Math.min(minY, y); maxY = Math.max(maxY, y);
  }
  const w = maxX - minX, d = maxY - minY;
  if (w > d) return 'x';
  if (w < d) return 'z';
  return tileHash(seed, minX, minY, 41) < 0.5 ? 'x' : 'z';
}

/** Row and position of a tile for a plank direction: rows run across the planks. */
export function rowOf(x: number, y: number, dir: PlankDirection): { row: number; position: number } {
  return dir === 'x' ? { row: y, position: x } : { row: x, position: y };
}

export interface SeamRecord {
  x: number;
  y: number;
  /** The low edge the seam lies on. */
  edge: 'lowX' | 'lowZ';
  kind: 'wide' | 'narrow' | 'joint';
}

export interface FloorRecords {
  seams: SeamRecord[];
  kerbs: Array<{ x: number; y: number; side: 'n' | 'e' | 's' | 'w' }>;
}

const UP: Vec3 = [0, 1, 0];

function slabSides(b: MeshBuilder, ctx: FloorContext, x: number, y: number, base: number, colour: Rgb, joins: (nx: number, ny: number) => boolean): void {
  const x0 = ctx.originX + x * TILE, z0 = ctx.originZ + y * TILE, x1 = x0 + TILE, z1 = z0 + TILE;
  const y0 = base + FLOOR_LIFT, y1 = base + FLOOR_THICKNESS;
  const side = scaleRgb(colour, 0.85);
  if (!joins(x, y - 1)) b.quad([x0, y0, z0], [x1, y0, z0], [x1, y1, z0], [x0, y1, z0], side, [0, 0, -1]);
  if (!joins(x, y + 1)) b.quad([x0, y0, z1], [x1, y0, z1], [x1, y1, z1], [x0, y1, z1], side, [0, 0, 1]);
  if (!joins(x - 1, y)) b.quad([x0, y0, z0], [x0, y0, z1], [x0, y1, z1], [x0, y1, z0], side, [-1, 0, 0]);
  if (!joins(x + 1, y)) b.quad([x1, y0, z0], [x1, y0, z1], [x1, y1, z1], [x1, y1, z0], side, [1, 0, 0]);
  b.quad([x0, y0, z0], [x1, y0, z0], [x1, y0, z1], [x0, y0, z1], side, [0, -1, 0]);
}

/** Timber or flagstone tiles of one group, all of one plank direction. */
export function buildBoardGroup(
  tiles: ReadonlyArray<readonly [number, number]>,
  material: 'timber' | 'flagstone',
  dir: PlankDirection,
  ctx: FloorContext,
  records?: FloorRecords,
): MeshBuilder {
  const b = createMeshBuilder();
  const timber = material === 'timber';
  const colour = linearRgb(timber ? STRUCTURE_COLOURS.timber : STRUCTURE_COLOURS.flagstone);
  const kerbColour = linearRgb(STRUCTURE_COLOURS.kerb);
  const tones = timber ? TIMBER_ROW_TONES : FLAG_ROW_TONES;
  const run = timber ? TIMBER_RUN : FLAG_RUN;
  for (const [x, y] of tiles) {
    const h = ctx.heightAt(x, y);
    const base = (h + 1) * TILE;
    const same = (nx: number, ny: number): boolean => ctx.floorAt(nx, ny) === material && ctx.heightAt(nx, ny) === h;
    const { row, position } = rowOf(x, y, dir);
    const rt = runTone(ctx.seed, row, position, run);
    const tile = scaleRgb(colour, tones[((row % 6) + 6) % 6]! * rt.tone);
    const x0 = ctx.originX + x * TILE, z0 = ctx.originZ + y * TILE, x1 = x0 + TILE, z1 = z0 + TILE;
    const top = base + FLOOR_THICKNESS;
    // Seams on the low edges (each shared edge once): across the rows between rows, within a row
    // only where this tile starts a run.
    const seamAt = (edge: 'lowX' | 'lowZ'): number => {
      const joined = edge === 'lowX' ? same(x - 1, y) : same(x, y - 1);
      if (!joined) return 0;
      const betweenRows = (edge === 'lowZ') === (dir === 'x');
      if (!timber) {
        if (!betweenRows && !rt.starts) return 0;
        records?.seams.push({ x, y, edge, kind: 'joint' });
        return FLAG_JOINT;
      }
      if (betweenRows) {
        records?.seams.push({ x, y, edge, kind: 'wide' });
        return WIDE_SEAM;
      }
      if (!rt.starts) return 0;
      records?.seams.push({ x, y, edge, kind: 'narrow' });
      return NARROW_SEAM;
    };
    const sx = seamAt('lowX');
    const sz = seamAt('lowZ');
    const seamTone = (wide: boolean): number => (!timber ? 0.8 : wide ? 0.84 : 0.93);
    const wideX = (dir === 'z');
    b.quad([x0 + sx, top, z0 + sz], [x1, top, z0 + sz], [x1, top, z1], [x0 + sx, top, z1], tile, UP);
    if (sx > 0) b.quad([x0, top, z0], [x0 + sx, top, z0], [x0 + sx, top, z1], [x0, top, z1], scaleRgb(tile, seamTone(wideX)), UP);
    if (sz > 0) b.quad([x0 + sx, top, z0], [x1, top, z0], [x1, top, z0 + sz], [x0 + sx, top, z0 + sz], scaleRgb(tile, seamTone(!wideX)), UP);
    slabSides(b, ctx, x, y, base, tile, (nx, ny) => ctx.floorAt(nx, ny) !== null && ctx.heightAt(nx, ny) === h);
    if (!timber) {
      // Kerbs on every side without a flagstone neighbour: two blocks per edge, gaps at the ends and the middle.
      const open = { n: !same(x, y - 1), s: !same(x, y + 1), w: !same(x - 1, y), e: !same(x + 1, y) };
      let block = 0;
      const kerb = (ax0: number, az0: number, ax1: number, az1: number, alongX: boolean): void => {
        const len = alongX ? ax1 - ax0 : az1 - az0;
        const half = (len - 3 * KERB_GAP) / 2;
        for (let k = 0; k < 2; k++) {
          const s0 = KERB_GAP + k * (half + KERB_GAP);
          const r = tileHash(ctx.seed, x * 4 + block, y, 61);
          const tone = 1 + (block % 2 === 0 ? 1 : -1) * (0.45 + 0.55 * r) * 0.08;
          block++;
          const min: Vec3 = alongX ? [ax0 + s0, top, az0] : [ax0, top, az0 + s0];
          const max: Vec3 = alongX ? [ax0 + s0 + half, top + KERB_HEIGHT, az1] : [ax1, top + KERB_HEIGHT, az0 + s0 + half];
          b.box(min, max, scaleRgb(kerbColour, tone), { bottom: true });
        }
      };
      if (open.w) { kerb(x0, z0, x0 + KERB_WIDTH, z1, false); records?.kerbs.push({ x, y, side: 'w' }); }
      if (open.e) { kerb(x1 - KERB_WIDTH, z0, x1, z1, false); records?.kerbs.push({ x, y, side: 'e' }); }
      const kx0 = x0 + (open.w ? KERB_WIDTH : 0), kx1 = x1 - (open.e ? KERB_WIDTH : 0);
      if (open.n) { kerb(kx0, z0, kx1, z0 + KERB_WIDTH, true); records?.kerbs.push({ x, y, side: 'n' }); }
      if (open.s) { kerb(kx0, z1 - KERB_WIDTH, kx1, z1, true); records?.kerbs.push({ x, y, side: 's' }); }
    }
  }
  return b;
}

// ---- gravel ---------------------------------------------------------------------------------------

export type GravelCorner = 'nw' | 'ne' | 'se' | 'sw';
export type CornerType = 'square' | 'step' | 'fillet' | 'clip';
export const GRAVEL_CORNERS: readonly GravelCorner[] = ['nw', 'ne', 'se', 'sw'];
/** Each corner's two cardinal steps (the n/s one first) and its diagonal. */
const CORNER_STEPS: Readonly<Record<GravelCorner, { ns: readonly [number, number]; ew: readonly [number, number]; diag: readonly [number, number] }>> = {
  nw: { ns: [0, -1], ew: [-1, 0], diag: [-1, -1] },
  ne: { ns: [0, -1], ew: [1, 0], diag: [1, -1] },
  se: { ns: [0, 1], ew: [1, 0], diag: [1, 1] },
  sw: { ns: [0, 1], ew: [-1, 0], diag: [-1, 1] },
};

export interface GravelCornerInfo {
  type: CornerType;
  /** Which cardinal neighbours are floors at the same height. */
  ns: boolean;
  ew: boolean;
  diagonal: boolean;
}

/** Corner types of a gravel tile: cardinals count as any floor at the same height, the diagonal only as gravel. */
export function gravelCorners(x: number, y: number, ctx: Pick<FloorContext, 'heightAt' | 'floorAt'>): Record<GravelCorner, GravelCornerInfo> {
  const h = ctx.heightAt(x, y);
  const floor = (dx: number, dy: number): boolean => ctx.floorAt(x + dx, y + dy) !== null && ctx.heightAt(x + dx, y + dy) === h;
  const gravel = (dx: number, dy: number): boolean => ctx.floorAt(x + dx, y + dy) === 'gravel' && ctx.heightAt(x + dx, y + dy) === h;
  const out = {} as Record<GravelCorner, GravelCornerInfo>;
  for (const c of GRAVEL_CORNERS) {
    const s = CORNER_STEPS[c];
    const ns = floor(...s.ns), ew = floor(...s.ew), diagonal = gravel(...s.diag);
    const cardinals = (ns ? 1 : 0) + (ew ? 1 : 0);
    const type: CornerType = cardinals === 2 ? 'square' : cardinals === 1 ? (diagonal ? 'step' : 'square') : diagonal ? 'fillet' : 'clip';
    out[c] = { type, ns, ew, diagonal };
  }
  return out;
}

/** Cut lengths (tile fractions) of a corner along its n/s edge (the x edge) and its e/w edge. */
export function cornerCuts(corners: Record<GravelCorner, GravelCornerInfo>, c: GravelCorner): { alongX: number; alongZ: number } {
  const info = corners[c];
  if (info.type === 'square' || info.type === 'step') return { alongX: 0, alongZ: 0 };
  if (info.type === 'fillet') return { alongX: 0.5, alongZ: 0.5 };
  // A clip reaches half way when the far corner of that edge has gravel on its diagonal.
  const farAlongX: GravelCorner = ({ nw: 'ne', ne: 'nw', se: 'sw', sw: 'se' } as const)[c];
  const farAlongZ: GravelCorner = ({ nw: 'sw', sw: 'nw', ne: 'se', se: 'ne' } as const)[c];
  return { alongX: corners[farAlongX].diagonal ? 0.5 : 0.34, alongZ: corners[farAlongZ].diagonal ? 0.5 : 0.34 };
}

/** Brightness jitter of the terrain colouring at tile coordinates, amplitude a. */
export function brightnessJitter(seed: number, x: number, z: number, a: number): number {
  if (a === 0) return 1;
  return 1 + ((0.7 * valueNoise(seed, x * 0.16, z * 0.16, 0) + 0.3 * valueNoise(seed, x * 0.368, z * 0.368, 7)) * 2 - 1) * a;
}

export function valueNoise(seed: number, x: number, z: number, salt: number): number {
  const i = Math.floor(x), j = Math.floor(z);
  const sm = (t: number): number => t * t * (3 - 2 * t);
  const fx = sm(x - i), fz = sm(z - j);
  const a = tileHash(seed, i, j, salt), b = tileHash(seed, i + 1, j, salt);
  const c = tileHash(seed, i, j + 1, salt), d = tileHash(seed, i + 1, j + 1, salt);
  return (a * (1 - fx) + b * fx) * (1 - fz) + (c * (1 - fx) + d * fx) * fz;
}

export interface GravelRecords {
  diamonds: Array<{ x: number; y: number; corner: GravelCorner }>;
  triangles: Array<{ x: number; y: number; corner: GravelCorner }>;
  stones: number;
}

/** Gravel tiles of one group; the mesh carries texture coordinates (scene x, z ÷ 1.0). */
export function buildGravelGroup(tiles: ReadonlyArray<readonly [number, number]>, ctx: FloorContext, records?: GravelRecords): MeshBuilder {
  const b = createMeshBuilder({ uvScale: 1 });
  const bed = linearRgb(STRUCTURE_COLOURS.gravelBed);
  const stoneColour = linearRgb(STRUCTURE_COLOURS.gravelStone);
  for (const [x, y] of tiles) {
    const h = ctx.heightAt(x, y);
    const base = (h + 1) * TILE;
    const top = base + FLOOR_THICKNESS;
    const bottom = base + FLOOR_LIFT;
    const colour = scaleRgb(bed, brightnessJitter(ctx.seed, x, y, 0.05));
    const side = scaleRgb(colour, 0.85);
    const x0 = ctx.originX + x * TILE, z0 = ctx.originZ + y * TILE;
    const corners = gravelCorners(x, y, ctx);
    const floorAt = (dx: number, dy: number): boolean => ctx.floorAt(x + dx, y + dy) !== null && ctx.heightAt(x + dx, y + dy) === h;
    // Outline in tile fractions, clockwise seen from above starting at nw: each corner becomes one point
    // or two (cut), in order along the outline.
    const pt = (u: number, v: number): [number, number] => [u, v];
    const outline: Array<[number, number]> = [];
    const cutNw = cornerCuts(corners, 'nw'), cutNe = cornerCuts(corners, 'ne'), cutSe = cornerCuts(corners, 'se'), cutSw = cornerCuts(corners, 'sw');
    const addCorner = (u: number, v: number, inPt: [number, number] | null, outPt: [number, number] | null): void => {
      if (inPt && outPt) {
        outline.push(inPt, outPt);
      } else {
        outline.push(pt(u, v));
      }
    };
    // nw: comes in along the west edge (going north), leaves along the north edge.
    addCorner(0, 0, cutNw.alongZ > 0 ? pt(0, cutNw.alongZ) : null, cutNw.alongX > 0 ? pt(cutNw.alongX, 0) : null);
    addCorner(1, 0, cutNe.alongX > 0 ? pt(1 - cutNe.alongX, 0) : null, cutNe.alongZ > 0 ? pt(1, cutNe.alongZ) : null);
    addCorner(1, 1, cutSe.alongZ > 0 ? pt(1, 1 - cutSe.alongZ) : null, cutSe.alongX > 0 ? pt(1 - cutSe.alongX, 1) : null);
    addCorner(0, 1, cutSw.alongX > 0 ? pt(cutSw.alongX, 1) : null, cutSw.alongZ > 0 ? pt(0, 1 - cutSw.alongZ) : null);
    const at = (p: readonly [number, number], yy: number): Vec3 => [x0 + p[0] * TILE, yy, z0 + p[1] * TILE];
    const c: [number, number] = [0.5, 0.5];
    for (let i = 0; i < outline.length; i++) {
      const p = outline[i]!, q = outline[(i + 1) % outline.length]!;
      b.triangle(at(c, top), at(p, top), at(q, top), colour, UP);
      b.triangle(at(c, bottom), at(p, bottom), at(q, bottom), side, [0, -1, 0]);
      // A wall on every outline edge not covered by a cardinal neighbour: edges on the tile sides check
      // that side's neighbour; cut edges (diagonals) are always open.
      const onSide = sideOfEdge(p, q);
      if (onSide && floorAt(...SIDE_DELTA[onSide])) continue;
      let [pa, qa] = [p, q];
      if (onSide) [pa, qa] = pullStepEnds(pa, qa, onSide, corners);
      const mid: Vec3 = [(pa[0] + qa[0]) / 2 - 0.5, 0, (pa[1] + qa[1]) / 2 - 0.5];
      b.quad(at(pa, bottom), at(qa, bottom), at(qa, top), at(pa, top), side, mid);
    }
    // Bridges toward diagonal gravel, from the ne and se corners only (the other tile draws its own).
    for (const corner of ['ne', 'se'] as const) {
      const info = corners[corner];
      const cu = 1, cv = corner === 'ne' ? 0 : 1;
      if (info.type === 'fillet') {
        records?.diamonds.push({ x, y, corner });
        const d = [pt(cu - 0.5, cv), pt(cu, cv - 0.5), pt(cu + 0.5, cv), pt(cu, cv + 0.5)];
        b.quad(at(d[0]!, top), at(d[1]!, top), at(d[2]!, top), at(d[3]!, top), colour, UP);
        b.quad(at(d[0]!, bottom), at(d[1]!, bottom), at(d[2]!, bottom), at(d[3]!, bottom), side, [0, -1, 0]);
        // The exposed edges are the two reaching into the empty cardinal tiles.
        const outerV = corner === 'ne' ? -1 : 1;
        const e1: [[number, number], [number, number]] = [pt(cu - 0.5, cv), pt(cu, cv + outerV * 0.5)];
        const e2: [[number, number], [number, number]] = [pt(cu, cv - outerV * 0.5), pt(cu + 0.5, cv)];
        for (const [p, q] of [e1, e2]) {
          const mid: Vec3 = [(p[0] + q[0]) / 2 - cu, 0, (p[1] + q[1]) / 2 - cv];
          b.quad(at(p, bottom), at(q, bottom), at(q, top), at(p, top), side, mid);
        }
      } else if (info.type === 'step') {
        records?.triangles.push({ x, y, corner });
        const vStep = corner === 'ne' ? 1 : -1;
        // The empty cardinal: east (the n/s neighbour is the floor) or the n/s one.
        const emptyEast = info.ns;
        const a: [number, number] = emptyEast ? pt(cu, cv + vStep * 0.5) : pt(cu - 0.5, cv);
        const bb: [number, number] = emptyEast ? pt(cu + 0.5, cv) : pt(cu, cv - vStep * 0.5);
        const corn = pt(cu, cv);
        b.triangle(at(corn, top), at(a, top), at(bb, top), colour, UP);
        b.triangle(at(corn, bottom), at(a, bottom), at(bb, bottom), side, [0, -1, 0]);
        const mid: Vec3 = [(a[0] + bb[0]) / 2 - cu, 0, (a[1] + bb[1]) / 2 - cv];
        b.quad(at(a, bottom), at(bb, bottom), at(bb, top), at(a, top), side, mid);
      }
    }
    // Stones: 3 × 3 cells, each holding one with chance 0.16; none over a cut corner.
    for (let cj = 0; cj < 3; cj++) {
      for (let ci = 0; ci < 3; ci++) {
        const salt = 200 + cj * 3 + ci;
        if (tileHash(ctx.seed, x, y, salt) >= 0.16) continue;
        const cornerCell = (ci === 0 || ci === 2) && (cj === 0 || cj === 2);
        if (cornerCell) {
          const corner: GravelCorner = cj === 0 ? (ci === 0 ? 'nw' : 'ne') : ci === 0 ? 'sw' : 'se';
          const cut = cornerCuts(corners, corner);
          if (cut.alongX > 0 || cut.alongZ > 0) continue;
        }
        const r = tileHash(ctx.seed, x, y, salt + 17);
        const jx = (tileHash(ctx.seed, x, y, salt + 29) - 0.5) * 0.12;
        const jz = (tileHash(ctx.seed, x, y, salt + 31) - 0.5) * 0.12;
        const cx = (ci + 0.5 + jx) / 3, cz = (cj + 0.5 + jz) / 3;
        const radius = (0.36 + 0.08 * r) / 3;
        const rot = tileHash(ctx.seed, x, y, salt + 37) * (Math.PI / 2);
        const sign = (ci + cj) % 2 === 0 ? 1 : -1;
        const tone = 1 + sign * (0.45 + 0.55 * r) * 0.17;
        const sc = scaleRgb(stoneColour, tone);
        const corners4: Array<[number, number]> = [];
        for (let k = 0; k < 4; k++) {
          const ang = rot + (k * Math.PI) / 2 + (k % 2 === 0 ? 0.22 : -0.22);
          const rr = radius * (0.82 + 0.18 * r);
          corners4.push([cx + Math.cos(ang) * rr, cz + Math.sin(ang) * rr]);
        }
        const centre: [number, number] = [cx, cz];
        const topPts = corners4.map((p) => [centre[0] + (p[0] - centre[0]) * 0.8, centre[1] + (p[1] - centre[1]) * 0.8] as [number, number]);
        const ys = top + GRAVEL_STONE_LIFT;
        b.quad(at(topPts[0]!, ys), at(topPts[1]!, ys), at(topPts[2]!, ys), at(topPts[3]!, ys), sc, UP);
        for (let k = 0; k < 4; k++) {
          const p = corners4[k]!, q = corners4[(k + 1) % 4]!;
          const tp = topPts[k]!, tq = topPts[(k + 1) % 4]!;
          const out: Vec3 = [(p[0] + q[0]) / 2 - cx, 0.5, (p[1] + q[1]) / 2 - cz];
          b.quad(at(p, top), at(q, top), at(tq, ys), at(tp, ys), scaleRgb(sc, 0.88), out);
        }
        if (records) records.stones++;
      }
    }
  }
  return b;
}

type TileSide = 'n' | 'e' | 's' | 'w';
const SIDE_DELTA: Readonly<Record<TileSide, readonly [number, number]>> = { n: [0, -1], e: [1, 0], s: [0, 1], w: [-1, 0] };

function sideOfEdge(p: readonly [number, number], q: readonly [number, number]): TileSide | null {
  if (p[1] === 0 && q[1] === 0) return 'n';
  if (p[1] === 1 && q[1] === 1) return 's';
  if (p[0] === 0 && q[0] === 0) return 'w';
  if (p[0] === 1 && q[0] === 1) return 'e';
  return null;
}

/** An exposed side edge ending at a step corner stops at the edge midpoint (the bridge covers the rest). */
function pullStepEnds(p: [number, number], q: [number, number], side: TileSide, corners: Record<GravelCorner, GravelCornerInfo>): [[number, number], [number, number]] {
  const ends: Record<TileSide, readonly [GravelCorner, GravelCorner]> = { n: ['nw', 'ne'], e: ['ne', 'se'], s: ['se', 'sw'], w: ['sw', 'nw'] };
  const pull = (point: [number, number]): [number, number] => {
    for (const corner of ends[side]) {
      if (corners[corner].type !== 'step') continue;
      const cu = corner.endsWith('e') ? 1 : 0, cv = corner.startsWith('n') ? 0 : 1;
      if (point[0] === cu && point[1] === cv) {
        return side === 'n' || side === 's' ? [0.5, cv] : [cu, 0.5];
      }
    }
    return point;
  };
  return [pull(p), pull(q)];
}
