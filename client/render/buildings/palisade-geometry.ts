// Palisades: one merged mesh for every palisade tile in the world, rebuilt only when the set of tiles
// changes. Stakes of five heights with four-sided points, turned and tilted a little; gaps in straight
// runs with stumps and rails; rails between neighbouring stakes now and then. Every triangle has its own
// tone, so the wood reads as hewn.

import { createMeshBuilder, scaleRgb, type MeshBuilder, type Rgb, type Vec3 } from './mesh-builder';
import { STRUCTURE_COLOURS, TILE, linearRgb, tileHash } from './structure-tone';

export interface PalisadeContext {
  seed: number;
  originX: number;
  originZ: number;
  heightAt(x: number, y: number): number;
  isPalisade(x: number, y: number): boolean;
}

export interface StakeLayout {
  gap: boolean;
  straight: boolean;
  height: number;
}

/** A tile's stake: a gap when it is in a straight run, its hash (salt 11) below 0.24 and below both run neighbours'. */
export function stakeLayout(ctx: PalisadeContext, x: number, y: number): StakeLayout {
  const h = (s: number, tx = x, ty = y): number => tileHash(ctx.seed, tx, ty, s);
  const n = ctx.isPalisade(x, y - 1), s = ctx.isPalisade(x, y + 1), w = ctx.isPalisade(x - 1, y), e = ctx.isPalisade(x + 1, y);
  const count = [n, s, w, e].filter(Boolean).length;
  const alongX = count === 2 && w && e;
  const alongY = count === 2 && n && s;
  const straight = alongX || alongY;
  let height = 0.75 + (Math.floor(5 * h(23)) / 4) * 0.65;
  if (!straight) height = Math.max(1.3, height);
  let gap = false;
  if (straight && h(11) < 0.24) {
    const [a, b] = alongX ? [h(11, x - 1, y), h(11, x + 1, y)] : [h(11, x, y - 1), h(11, x, y + 1)];
    gap = h(11) < a && h(11) < b;
  }
  return { gap, straight, height };
}

type P3 = [number, number, number];

function rotY([x, y, z]: P3, a: number): P3 {
  const c = Math.cos(a), s = Math.sin(a);
  return [x * c + z * s, y, -x * s + z * c];
}
function rotX([x, y, z]: P3, a: number): P3 {
  const c = Math.cos(a), s = Math.sin(a);
  return [x, y * c - z * s, y * s + z * c];
}
function rotZ([x, y, z]: P3, a: number): P3 {
  const c = Math.cos(a), s = Math.sin(a);
  return [x * c - y * s, x * s + y * c, z];
}

/** A stake (or a stump without a point) at the origin, posed and coloured triangle by triangle. */
function stake(b: MeshBuilder, at: Vec3, height: number, point: boolean, yaw: number, tiltX: number, tiltZ: number, colour: Rgb, tone: (face: number) => number): void {
  const s = 0.175 / 2;
  const pose = (p: P3): Vec3 => {
    const q = rotY(rotZ(rotX(p, tiltX), tiltZ), yaw);
    return [q[0] + at[0], q[1] + at[1], q[2] + at[2]];
  };
  const corners: P3[] = [[-s, 0, -s], [s, 0, -s], [s, 0, s], [-s, 0, s]];
  for (let k = 0; k < 4; k++) {
    const a = corners[k]!, c = corners[(k + 1) % 4]!;
    const facing = rotY([(a[0] + c[0]) / 2, 0, (a[2] + c[2]) / 2], yaw) as Vec3;
    b.quad(pose(a), pose(c), pose([c[0], height, c[2]]), pose([a[0], height, a[2]]), scaleRgb(colour, tone(k)), facing);
  }
  if (point) {
    // Four-sided point of radius 0.1295, 0.2375 high, turned 45° to the post.
    const r = 0.1295, ph = 0.2375;
    const ring: P3[] = [0, 1, 2, 3].map((k) => [Math.cos(k * Math.PI / 2) * r, height, Math.sin(k * Math.PI / 2) * r]);
    const tip = pose([0, height + ph, 0]);
    for (let k = 0; k < 4; k++) {
      const a = ring[k]!, c = ring[(k + 1) % 4]!;
      b.triangle(pose(a), pose(c), tip, scaleRgb(colour, tone(4 + k) * 1.04), rotY([(a[0] + c[0]) / 2, 0.6, (a[2] + c[2]) / 2], yaw) as Vec3);
    }
  } else {
    b.quad(pose([-s, height, -s]), pose([s, height, -s]), pose([s, height, s]), pose([-s, height, s]), scaleRgb(colour, tone(8)), [0, 1, 0]);
  }
}

export function buildPalisades(tiles: ReadonlyArray<readonly [number, number]>, ctx: PalisadeContext, colour: Rgb | null = null): MeshBuilder {
  const b = createMeshBuilder();
  const wood = colour ?? linearRgb(STRUCTURE_COLOURS.palisade);
  const h = (x: number, y: number, s: number): number => tileHash(ctx.seed, x, y, s);
  const layouts = new Map<string, StakeLayout>();
  const layoutOf = (x: number, y: number): StakeLayout => {
    const key = `${x},${y}`;
    let l = layouts.get(key);
    if (!l) layouts.set(key, (l = stakeLayout(ctx, x, y)));
    return l;
  };
  for (const [x, y] of tiles) {
    const l = layoutOf(x, y);
    const base = (ctx.heightAt(x, y) + 1) * TILE;
    const cx = ctx.originX + (x + 0.5) * TILE, cz = ctx.originZ + (y + 0.5) * TILE;
    const baseTone = 1 + (2 * h(x, y, 61) - 1) * 0.1;
    const tone = (face: number): number => baseTone * (1 + (2 * h(x, y, 71 + face) - 1) * 0.07);
    const yaw = (2 * h(x, y, 53) - 1) * 0.45;
    const tiltX = (2 * h(x, y, 83) - 1) * 0.085;
    const tiltZ = (2 * h(x, y, 97) - 1) * 0.085;
    if (l.gap) {
      stake(b, [cx, base, cz], 0.3 + 0.275 * h(x, y, 43), false, yaw, 0, 0, wood, tone);
      // Two rails across the gap at 42 % and 74 % of the lower neighbouring stake, two tiles long.
      const alongX = ctx.isPalisade(x - 1, y) && ctx.isPalisade(x + 1, y);
      const [a, c] = alongX ? [layoutOf(x - 1, y), layoutOf(x + 1, y)] : [layoutOf(x, y - 1), layoutOf(x, y + 1)];
      const low = Math.min(a.height, c.height);
      for (const f of [0.42, 0.74]) {
        const ry = base + f * low;
        const r = 0.025;
        if (alongX) b.box([cx - TILE, ry - r, cz - r], [cx + TILE, ry + r, cz + r], scaleRgb(wood, 0.9));
        else b.box([cx - r, ry - r, cz - TILE], [cx + r, ry + r, cz + TILE], scaleRgb(wood, 0.9));
      }
      continue;
    }
    stake(b, [cx, base, cz], l.height, true, yaw, tiltX, tiltZ, wood, tone);
    // A rail toward the +x or +z neighbour stake with chance 0.34.
    for (const [dx, dy, dir] of [[1, 0, 0], [0, 1, 1]] as const) {
      if (!ctx.isPalisade(x + dx, y + dy)) continue;
      const other = layoutOf(x + dx, y + dy);
      if (other.gap || h(x, y, 31 + dir) >= 0.34) continue;
      const ry = base + (0.42 + 0.24 * h(x, y, 37 + dir)) * Math.min(l.height, other.height);
      const r = 0.025;
      if (dx) b.box([cx, ry - r, cz - r], [cx + TILE, ry + r, cz + r], scaleRgb(wood, 0.92));
      else b.box([cx - r, ry - r, cz], [cx + r, ry + r, cz + TILE], scaleRgb(wood, 0.92));
    }
  }
  return b;
}
