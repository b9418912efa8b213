// Thatch roofs over a group's height field. A tile sloping along one axis is laid as thatch: a fringe
// strip over an open eave, then courses whose boundaries are jittered and which lie flatter than the roof
// (each a step with a riser below it, most risers with a hanging tuft on a built roof), then a band over
// an open high side. Any other tile (hips, valleys, the flat ridge row) is one surface over its four
// (overhung) corners, split along the diagonal that puts the tile-centre height on the right side. Under
// every tile a soffit,
// eave and gable end faces on open sides and barge boards along open gables; ridge caps with king posts
// at their open ends. Built tiles in thatch; blueprint tiles the same surface in the ghost material.

import { createMeshBuilder, scaleRgb, type MeshBuilder, type Rgb, type Vec3 } from './mesh-builder';
import { roofField, roofTune, type RoofField, type RoofRidge, type RoofTune } from './roof-field';
import { linearRgb, tileHash } from './structure-tone';

const TILE = 0.25;
export const ROOF_COLOURS = { thatch: 0xc1a45e, gable: 0x8e7f61, barge: 0x6f6148 } as const;

export interface RoofContext {
  seed: number;
  originX: number;
  originZ: number;
  heightAt(x: number, y: number): number;
}

export interface RidgeCap {
  /** Along x or z, from–to in scene units (with verge overhangs at open ends), at the ridge height. */
  alongX: boolean;
  from: number;
  to: number;
  /** Across-axis centre in scene units. */
  across: number;
  halfWidth: number;
  height: number;
  /** King posts: one per open end. */
  kingPosts: number;
  openFrom: boolean;
  openTo: boolean;
}

/** Ridge caps of a field, one per rectangle: base half-width = ridge width ÷ 2 + ridgeHalf. */
export function ridgeCaps(field: RoofField, has: (x: number, y: number) => boolean, ctx: RoofContext, tune: RoofTune = roofTune): RidgeCap[] {
  return field.ridges.map((ridge: RoofRidge) => {
    const r = ridge.rect;
    const ridgeWidth = ridge.wide ? TILE : 0;
    if (r.alongX) {
      const row = r.y0 + ridge.distance;
      const across = ctx.originZ + (ridge.wide ? row + 0.5 : row) * TILE;
      const openLow = !has(r.x0 - 1, ridge.wide ? row : row - 1) && !has(r.x0 - 1, row);
      const openHigh = !has(r.x1 + 1, ridge.wide ? row : row - 1) && !has(r.x1 + 1, row);
      return {
        alongX: true,
        from: ctx.originX + r.x0 * TILE - (openLow ? tune.vergeOverhang : 0),
        to: ctx.originX + (r.x1 + 1) * TILE + (openHigh ? tune.vergeOverhang : 0),
        across,
        halfWidth: ridgeWidth / 2 + tune.ridgeHalf,
        height: field.base + ridge.lift,
        kingPosts: (openLow ? 1 : 0) + (openHigh ? 1 : 0),
        openFrom: openLow,
        openTo: openHigh,
      };
    }
    const col = r.x0 + ridge.distance;
    const across = ctx.originX + (ridge.wide ? col + 0.5 : col) * TILE;
    const openLow = !has(ridge.wide ? col : col - 1, r.y0 - 1) && !has(col, r.y0 - 1);
    const openHigh = !has(ridge.wide ? col : col - 1, r.y1 + 1) && !has(col, r.y1 + 1);
    return {
      alongX: false,
      from: ctx.originZ + r.y0 * TILE - (openLow ? tune.vergeOverhang : 0),
      to: ctx.originZ + (r.y1 + 1) * TILE + (openHigh ? tune.vergeOverhang : 0),
      across,
      halfWidth: ridgeWidth / 2 + tune.ridgeHalf,
      height: field.base + ridge.lift,
      kingPosts: (openLow ? 1 : 0) + (openHigh ? 1 : 0),
      openFrom: openLow,
      openTo: openHigh,
    };
  });
}

/** Per-corner wobble and fringe factors, 1 ± eaveWobble and 1 ± eaveFringe. */
function cornerFactors(seed: number, i: number, j: number, tune: RoofTune): { wobble: number; fringe: number } {
  return {
    wobble: 1 + (2 * tileHash(seed, i, j, 131) - 1) * tune.eaveWobble,
    fringe: 1 + (2 * tileHash(seed, i, j, 137) - 1) * tune.eaveFringe,
  };
}

interface ThatchTile {
  seed: number;
  x: number;
  y: number;
  /** Lifts of the corners (x, y), (x + 1, y), (x + 1, y + 1), (x, y + 1). */
  lift: readonly number[];
  /** The same corners pushed over open sides and dropped under open eaves. */
  pts: readonly Vec3[];
  open: Readonly<Record<'n' | 'e' | 's' | 'w', boolean>>;
  base: number;
  tone: number;
  /** Courses below this tile, counted from the eave. */
  course: number;
  /** Built thatch gets tufts; a planned roof only the courses. */
  built: boolean;
  thatch: Rgb;
  tune: RoofTune;
  /** A corner's scene x and z, not overhung. */
  corner(k: number): [number, number];
}

/**
 * The thatch of a tile that slopes along one axis only (two pairs of equal corner heights): the fringe
 * over an open low side, `courses` bands between the low and high edges, each rising over only
 * (1 − courseFlat) of its width with a riser (and, on a built roof, perhaps a tuft) at its low edge, and a
 * band over an open high side. Band boundaries inside the roof are jittered by a hash of where they lie, so
 * a boundary shared by two tiles moves the same way in both. False (nothing laid) for any other tile.
 */
export function thatchCourses(b: MeshBuilder, t: ThatchTile): boolean {
  const { lift, pts, tune } = t;
  const same = (a: number, c: number): boolean => Math.abs(lift[a]! - lift[c]!) < 1e-9;
  // Low and high corner pairs, matched side by side (A then B across the slope), and their sides.
  let low: [number, number], high: [number, number], lowSide: 'n' | 'e' | 's' | 'w', highSide: 'n' | 'e' | 's' | 'w';
  let sideA: 'n' | 'e' | 's' | 'w', sideB: 'n' | 'e' | 's' | 'w';
  if (same(0, 1) && same(3, 2) && !same(0, 3)) {
    const north = lift[0]! < lift[3]!;
    [low, high, lowSide, highSide] = north ? [[0, 1], [3, 2], 'n', 's'] : [[3, 2], [0, 1], 's', 'n'];
    [sideA, sideB] = ['w', 'e'];
  } else if (same(0, 3) && same(1, 2) && !same(0, 1)) {
    const west = lift[0]! < lift[1]!;
    [low, high, lowSide, highSide] = west ? [[0, 3], [1, 2], 'w', 'e'] : [[1, 2], [0, 3], 'e', 'w'];
    [sideA, sideB] = ['n', 's'];
  } else {
    return false;
  }
  const alongX = lowSide === 'w' || lowSide === 'e';
  const yLow = t.base + lift[low[0]]!, yHigh = t.base + lift[high[0]]!;
  const hAt = (a: number): number => yLow + (yHigh - yLow) * a;
  // Across the slope, the sides reach over open verges.
  const overA = t.open[sideA] ? tune.vergeOverhang : 0, overB = t.open[sideB] ? tune.vergeOverhang : 0;
  const [lax, laz] = t.corner(low[0]), [hax, haz] = t.corner(high[0]);
  const [lbx, lbz] = t.corner(low[1]), [hbx, hbz] = t.corner(high[1]);
  const point = (a: number, side: 0 | 1, yy: number): Vec3 => {
    const x0 = side === 0 ? lax : lbx, z0 = side === 0 ? laz : lbz, x1 = side === 0 ? hax : hbx, z1 = side === 0 ? haz : hbz;
    const out = side === 0 ? -overA : overB;
    return [x0 + (x1 - x0) * a + (alongX ? 0 : out), yy, z0 + (z1 - z0) * a + (alongX ? out : 0)];
  };
  // Outward down the slope (risers and tufts face it).
  const downSlope: Vec3 = lowSide === 'n' ? [0, 0, -1] : lowSide === 's' ? [0, 0, 1] : lowSide === 'w' ? [-1, 0, 0] : [1, 0, 0];
  const up: Vec3 = [-downSlope[0] * 0.3, 1, -downSlope[2] * 0.3];
  // A boundary's place along the slope in tile units, jittered unless it lies on an open edge.
  const n = Math.max(1, Math.round(tune.courses));
  const lowEdge = alongX ? (lowSide === 'w' ? t.x : t.x + 1) : lowSide === 'n' ? t.y : t.y + 1;
  const dir = lowSide === 'w' || lowSide === 'n' ? 1 : -1;
  const acrossIndex = alongX ? t.y : t.x;
  const boundary = (k: number): number => {
    const a = k / n;
    if ((k === 0 && t.open[lowSide]) || (k === n && t.open[highSide])) return a;
    const at = Math.round((lowEdge + dir * a) * n);
    return a + (2 * tileHash(t.seed, acrossIndex, at, alongX ? 157 : 151) - 1) * (tune.courseJitter / n);
  };
  const quadUp = (a: Vec3, bb: Vec3, c: Vec3, d: Vec3, colour: Rgb): void => b.quad(a, bb, c, d, colour, up);
  const thatch = scaleRgb(t.thatch, t.tone);
  if (t.open[lowSide]) {
    // The fringe: from the hanging eave edge up to the tile's low edge.
    quadUp(pts[low[0]]!, pts[low[1]]!, point(0, 1, hAt(0)), point(0, 0, hAt(0)), scaleRgb(thatch, tune.courseShades[t.course % tune.courseShades.length]!));
  }
  for (let k = 0; k < n; k++) {
    const a0 = boundary(k), a1 = boundary(k + 1);
    const h0 = hAt(a0), h1 = hAt(a1);
    const top0 = h0 + tune.courseFlat * (h1 - h0);
    const index = t.course * n + k;
    const colour = scaleRgb(thatch, tune.courseShades[index % tune.courseShades.length]!);
    quadUp(point(a0, 0, top0), point(a0, 1, top0), point(a1, 1, h1), point(a1, 0, h1), colour);
    // The riser: the course's butt end, standing over the one below.
    b.quad(point(a0, 0, h0), point(a0, 1, h0), point(a0, 1, top0), point(a0, 0, top0), scaleRgb(colour, tune.riserShade), downSlope);
    if (!t.built || tileHash(t.seed, t.x * 7 + k, t.y, 163) >= tune.tuftChance) continue;
    // A tuft hanging from the butt: a triangle across part of the tile, out and down.
    const width = tune.tuftWidth;
    const centre = width / 2 + tileHash(t.seed, t.x, t.y * 7 + k, 167) * (1 - width);
    const lerp = (p: Vec3, q: Vec3, f: number): Vec3 => [p[0] + (q[0] - p[0]) * f, p[1] + (q[1] - p[1]) * f, p[2] + (q[2] - p[2]) * f];
    const ra = point(a0, 0, top0), rb = point(a0, 1, top0);
    const left = lerp(ra, rb, centre - width / 2), right = lerp(ra, rb, centre + width / 2), mid = lerp(ra, rb, centre);
    const tip: Vec3 = [mid[0] + downSlope[0] * tune.tuftLen, mid[1] - tune.tuftDroop, mid[2] + downSlope[2] * tune.tuftLen];
    b.triangle(left, right, tip, scaleRgb(colour, tune.tuftShade), [downSlope[0], 0.6, downSlope[2]]);
  }
  if (t.open[highSide]) {
    // Over an open high side, a band out to its overhung edge.
    quadUp(point(1, 0, hAt(1)), point(1, 1, hAt(1)), pts[high[1]]!, pts[high[0]]!, scaleRgb(thatch, tune.courseShades[(t.course * n + n) % tune.courseShades.length]!));
  }
  return true;
}

export interface RoofMeshes {
  built: MeshBuilder;
  pending: MeshBuilder;
  field: RoofField;
  caps: RidgeCap[];
}

/**
 * The meshes of one roof group. `built` tiles get thatch, caps and barge boards; `pending` tiles (roof
 * blueprints) get the bare surface, to be drawn in the ghost material.
 */
export function buildRoofGroup(
  tiles: ReadonlyArray<readonly [number, number]>,
  pending: ReadonlySet<string>,
  ctx: RoofContext,
  tune: RoofTune = roofTune,
): RoofMeshes {
  const field = roofField(tiles, ctx.heightAt, tune);
  const set = new Set(tiles.map(([x, y]) => `${x},${y}`));
  const has = (x: number, y: number): boolean => set.has(`${x},${y}`);
  const built = createMeshBuilder();
  const ghost = createMeshBuilder();
  const thatch = linearRgb(ROOF_COLOURS.thatch);
  const gable = linearRgb(ROOF_COLOURS.gable);
  const barge = linearRgb(ROOF_COLOURS.barge);
  const sx = (i: number): number => ctx.originX + i * TILE;
  const sz = (j: number): number => ctx.originZ + j * TILE;
  for (const [x, y] of tiles) {
    const isPending = pending.has(`${x},${y}`);
    const b = isPending ? ghost : built;
    const tone = 1 + (2 * tileHash(ctx.seed, x, y, 149) - 1) * tune.jitterAmp;
    const cornersIJ: Array<[number, number]> = [[x, y], [x + 1, y], [x + 1, y + 1], [x, y + 1]];
    const lift = cornersIJ.map(([i, j]) => field.cornerLift(i, j));
    const open = { n: !has(x, y - 1), e: !has(x + 1, y), s: !has(x, y + 1), w: !has(x - 1, y) };
    const atEave = (a: number, c: number): boolean => Math.abs(lift[a]! - tune.minEave) < 1e-9 && Math.abs(lift[c]! - tune.minEave) < 1e-9;
    const eave = { n: open.n && atEave(0, 1), e: open.e && atEave(1, 2), s: open.s && atEave(2, 3), w: open.w && atEave(3, 0) };
    // Each corner pushed out over its open sides and dropped below an open eave.
    const pts: Vec3[] = cornersIJ.map(([i, j], k) => {
      const f = cornerFactors(ctx.seed, i, j, tune);
      const over = (side: 'n' | 'e' | 's' | 'w'): number => (!open[side] ? 0 : eave[side] ? tune.eaveOverhang * f.wobble : tune.vergeOverhang);
      const dropSide = (k === 0 && (eave.n || eave.w)) || (k === 1 && (eave.n || eave.e)) || (k === 2 && (eave.s || eave.e)) || (k === 3 && (eave.s || eave.w));
      const dx = k === 0 || k === 3 ? -over('w') : over('e');
      const dz = k === 0 || k === 1 ? -over('n') : over('s');
      return [sx(i) + dx, field.base + lift[k]! - (dropSide ? tune.eaveDrop * f.fringe : 0), sz(j) + dz];
    });
    const course = Math.floor(Math.max(0, field.centreDistance(x, y)));
    const colour = scaleRgb(thatch, tone * tune.courseShades[course % tune.courseShades.length]!);
    // The diagonal whose midpoint is nearer the tile-centre height.
    const centreY = field.base + Math.min(tune.maxRidge, tune.minEave + Math.max(0, field.centreDistance(x, y)) * tune.pitch);
    const d02 = Math.abs((pts[0]![1] + pts[2]![1]) / 2 - centreY);
    const d13 = Math.abs((pts[1]![1] + pts[3]![1]) / 2 - centreY);
    const up: Vec3 = [0, 1, 0];
    const down: Vec3 = [0, -1, 0];
    const under = pts.map((p) => [p[0], p[1] - 0.04, p[2]] as Vec3);
    const sloped = thatchCourses(b, {
      seed: ctx.seed, x, y, lift, pts, open, base: field.base, tone, course, built: !isPending, thatch, tune,
      corner: (k) => [sx(cornersIJ[k]![0]), sz(cornersIJ[k]![1])],
    });
    if (d02 <= d13) {
      if (!sloped) {
        b.triangle(pts[0]!, pts[1]!, pts[2]!, colour, up);
        b.triangle(pts[0]!, pts[2]!, pts[3]!, colour, up);
      }
      b.triangle(under[0]!, under[1]!, under[2]!, scaleRgb(colour, 0.88), down);
      b.triangle(under[0]!, under[2]!, under[3]!, scaleRgb(colour, 0.88), down);
    } else {
      if (!sloped) {
        b.triangle(pts[0]!, pts[1]!, pts[3]!, colour, up);
        b.triangle(pts[1]!, pts[2]!, pts[3]!, colour, up);
      }
      b.triangle(under[0]!, under[1]!, under[3]!, scaleRgb(colour, 0.88), down);
      b.triangle(under[1]!, under[2]!, under[3]!, scaleRgb(colour, 0.88), down);
    }
    // End faces on open sides: eaves a thin edge, gables a wall down to the roof base.
    const sides: Array<['n' | 'e' | 's' | 'w', number, number, Vec3]> = [['n', 0, 1, [0, 0, -1]], ['e', 1, 2, [1, 0, 0]], ['s', 2, 3, [0, 0, 1]], ['w', 3, 0, [-1, 0, 0]]];
    for (const [side, a, c, facing] of sides) {
      if (!open[side]) continue;
      const pa = pts[a]!, pc = pts[c]!;
      if (eave[side]) {
        b.quad(pa, pc, under[c]!, under[a]!, scaleRgb(colour, 0.92), facing);
        continue;
      }
      // The gable face stands at the tile edge (under the verge), from the roof line down to the base.
      const ea: Vec3 = [side === 'e' ? sx(x + 1) : side === 'w' ? sx(x) : pa[0], 0, side === 's' ? sz(y + 1) : side === 'n' ? sz(y) : pa[2]];
      const ec: Vec3 = [side === 'e' ? sx(x + 1) : side === 'w' ? sx(x) : pc[0], 0, side === 's' ? sz(y + 1) : side === 'n' ? sz(y) : pc[2]];
      const clampAlong = (p: Vec3, i: number, j: number): Vec3 => [side === 'n' || side === 's' ? sx(i) : p[0], p[1], side === 'e' || side === 'w' ? sz(j) : p[2]];
      const [ia, ja] = cornersIJ[a]!, [ic, jc] = cornersIJ[c]!;
      const ga = clampAlong(ea, ia, ja), gc = clampAlong(ec, ic, jc);
      const ya = field.base + lift[a]! - 0.04, yc = field.base + lift[c]! - 0.04;
      const gTone = tune.gableShades[course % tune.gableShades.length]!;
      const gColour = isPending ? colour : scaleRgb(gable, gTone);
      b.quad([ga[0], field.base, ga[2]], [gc[0], field.base, gc[2]], [gc[0], yc, gc[2]], [ga[0], ya, ga[2]], gColour, facing);
      b.quad(pa, pc, under[c]!, under[a]!, scaleRgb(isPending ? colour : gable, 0.92), facing);
      if (!isPending) {
        // A barge board along the gable's upper edge, a little proud of it.
        const out: Vec3 = [facing[0] * tune.bargeProud, 0, facing[2] * tune.bargeProud];
        const qa: Vec3 = [pa[0] + out[0], pa[1] + 0.02, pa[2] + out[2]];
        const qc: Vec3 = [pc[0] + out[0], pc[1] + 0.02, pc[2] + out[2]];
        b.quad([qa[0], qa[1] - tune.bargeH, qa[2]], [qc[0], qc[1] - tune.bargeH, qc[2]], qc, qa, barge, facing);
      }
    }
  }
  // Caps and king posts crown built roofs only: a rectangle still wholly planned gets none.
  const builtIn = (r: { x0: number; y0: number; x1: number; y1: number }): boolean => {
    for (let y = r.y0; y <= r.y1; y++) for (let x = r.x0; x <= r.x1; x++) if (has(x, y) && !pending.has(`${x},${y}`)) return true;
    return false;
  };
  const caps = ridgeCaps(field, (x, y) => has(x, y) && !pending.has(`${x},${y}`), ctx, tune).filter((_, i) => builtIn(field.ridges[i]!.rect));
  for (const cap of caps) {
    if (!Number.isFinite(cap.height)) continue;
    const capColour = scaleRgb(thatch, tune.ridgeShade);
    const sideColour = scaleRgb(capColour, 0.9);
    const h = cap.height, top = h + tune.ridgeRise, low = h - tune.ridgeSink;
    const hw = cap.halfWidth, tw = hw * tune.ridgeTaper;
    const P = (along: number, acrossOff: number, yy: number): Vec3 =>
      cap.alongX ? [along, yy, cap.across + acrossOff] : [cap.across + acrossOff, yy, along];
    const accross = (v: number): Vec3 => (cap.alongX ? [0, 0.5, v] : [v, 0.5, 0]);
    built.quad(P(cap.from, -tw, top), P(cap.to, -tw, top), P(cap.to, tw, top), P(cap.from, tw, top), capColour, [0, 1, 0]);
    built.quad(P(cap.from, -hw, low), P(cap.to, -hw, low), P(cap.to, -tw, top), P(cap.from, -tw, top), sideColour, accross(-1));
    built.quad(P(cap.from, hw, low), P(cap.to, hw, low), P(cap.to, tw, top), P(cap.from, tw, top), sideColour, accross(1));
    const endFacing = (sign: number): Vec3 => (cap.alongX ? [sign, 0, 0] : [0, 0, sign]);
    built.quad(P(cap.from, -hw, low), P(cap.from, hw, low), P(cap.from, tw, top), P(cap.from, -tw, top), sideColour, endFacing(-1));
    built.quad(P(cap.to, -hw, low), P(cap.to, hw, low), P(cap.to, tw, top), P(cap.to, -tw, top), sideColour, endFacing(1));
    // King posts at the open ends: from the cap down kingFrac of the way to the base, proud of the gable.
    const postLength = (h - field.base) * tune.kingFrac;
    const k = tune.kingW / 2;
    for (const [end, sign, isOpen] of [[cap.from, -1, cap.openFrom], [cap.to, 1, cap.openTo]] as const) {
      if (!isOpen) continue;
      const at = end + sign * tune.kingProud;
      const min: Vec3 = cap.alongX ? [at - k, h - postLength, cap.across - k] : [cap.across - k, h - postLength, at - k];
      const max: Vec3 = cap.alongX ? [at + k, h, cap.across + k] : [cap.across + k, h, at + k];
      built.box(min, max, barge);
    }
  }
  return { built, pending: ghost, field, caps };
}

export type { Rgb };
