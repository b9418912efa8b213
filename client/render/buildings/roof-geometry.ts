// Thatch roofs over a group's height field: per tile a sloped surface over its four (overhung) corners,
// split along the diagonal that puts the tile-centre height on the right side, with a soffit under it,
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
    if (d02 <= d13) {
      b.triangle(pts[0]!, pts[1]!, pts[2]!, colour, up);
      b.triangle(pts[0]!, pts[2]!, pts[3]!, colour, up);
      b.triangle(under[0]!, under[1]!, under[2]!, scaleRgb(colour, 0.88), down);
      b.triangle(under[0]!, under[2]!, under[3]!, scaleRgb(colour, 0.88), down);
    } else {
      b.triangle(pts[0]!, pts[1]!, pts[3]!, colour, up);
      b.triangle(pts[1]!, pts[2]!, pts[3]!, colour, up);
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
