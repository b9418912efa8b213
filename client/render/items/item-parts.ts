// Weapons and tools as parts: boxes and four-sided points, each wood-like (lit) or metal (standard material
// so steel keeps its sheen under the lambert model), each attached or detached. Every item lies along +x
// about the origin; a broken item is in two pieces and the detached one is hidden while it is carried. The
// furniture renderer draws items on the ground, at stations and on racks from these parts; the items in
// colonists' hands still come from item-models.ts, built alongside, and the two are yet to become one.

import { BufferGeometry, Float32BufferAttribute } from 'three';
import { linearRgb } from '../buildings/structure-tone';

export type ItemKind = 'weapon' | 'tool';
type Vec3 = [number, number, number];

export interface ItemPart {
  shape: 'box' | 'point';
  /** Box: the centre. Point: the centre of its base. */
  at: Vec3;
  /** Box: half sizes. Point: [length, half height, half width] along its axis. */
  size: Vec3;
  /** Turn about y (radians): a point's axis is +x turned by it. */
  yaw: number;
  colour: number;
  metal: boolean;
  detached: boolean;
}

export const ITEM_COLOURS = {
  wood: 0x8a6233,
  darkWood: 0x5f4424,
  steel: 0xb9c0c9,
  guard: 0x9c7b2f,
  string: 0xe6dcc2,
  haft: 0x8a6233,
  stoneHead: 0x877f75,
  lashing: 0x6b4f2c,
} as const;

/** Wear tint on every colour of an item: × 0.42 broken (durability ≤ 0), × 0.62 worn (below a quarter). */
export function wearTint(durability: number, maximum: number): number {
  if (!(durability > 0)) return 0.42;
  return durability < 0.25 * maximum ? 0.62 : 1;
}

const box = (at: Vec3, half: Vec3, colour: number, o: { metal?: boolean; detached?: boolean; yaw?: number } = {}): ItemPart => ({
  shape: 'box', at, size: half, yaw: o.yaw ?? 0, colour, metal: o.metal ?? false, detached: o.detached ?? false,
});
const point = (at: Vec3, length: number, hy: number, hz: number, colour: number, o: { metal?: boolean; detached?: boolean; yaw?: number } = {}): ItemPart => ({
  shape: 'point', at, size: [length, hy, hz], yaw: o.yaw ?? 0, colour, metal: o.metal ?? false, detached: o.detached ?? false,
});

/** A shaft piece from x0 to x1 (square section of half size h). */
const shaft = (x0: number, x1: number, h: number, colour: number, detached = false): ItemPart =>
  box([(x0 + x1) / 2, 0, 0], [(x1 - x0) / 2, h, h], colour, { detached });

function bowArc(from: number, to: number, detached: boolean): ItemPart[] {
  // 0.82π of a ring of radius 0.19 in the x-z plane, its chord along x, as short tube segments.
  const parts: ItemPart[] = [];
  const span = 0.82 * Math.PI, segments = 12, r = 0.19;
  const centreZ = -r * Math.cos(span / 2);
  for (let i = from; i < to; i++) {
    const a = -span / 2 + ((i + 0.5) / segments) * span;
    const len = (span / segments) * r * 0.55;
    parts.push(box([r * Math.sin(a), 0, r * Math.cos(a) + centreZ], [len, 0.014, 0.014], ITEM_COLOURS.wood, { yaw: -a, detached }));
  }
  return parts;
}

/** The parts of a weapon; unknown types draw as a quarterstaff. */
export function weaponParts(type: string, broken: boolean): ItemPart[] {
  const c = ITEM_COLOURS;
  switch (type) {
    case 'spear':
      if (!broken) {
        return [
          shaft(-0.21, 0.21, 0.015, c.wood),
          box([0.21, 0, 0], [0.02, 0.02, 0.02], c.steel, { metal: true }),
          point([0.23, 0, 0], 0.13, 0.028, 0.028, c.steel, { metal: true }),
        ];
      }
      return [
        shaft(-0.21, 0.04, 0.015, c.wood),
        point([0.04, 0, 0], 0.02, 0.012, 0.012, c.wood),
        shaft(0.07, 0.21, 0.015, c.wood, true),
        box([0.21, 0, 0], [0.02, 0.02, 0.02], c.steel, { metal: true, detached: true }),
        point([0.23, 0, 0], 0.13, 0.028, 0.028, c.steel, { metal: true, detached: true }),
      ];
    case 'bow':
      if (!broken) return [...bowArc(0, 12, false), shaft(-0.18, 0.18, 0.003, c.string)];
      return [...bowArc(0, 6, false), ...bowArc(6, 12, true)];
    case 'shortsword': {
      const hilt = [
        box([-0.19, 0, 0], [0.015, 0.015, 0.015], c.guard),
        shaft(-0.175, -0.095, 0.012, c.darkWood),
        box([-0.084, 0, 0], [0.011, 0.014, 0.055], c.guard),
      ];
      if (!broken) {
        return [...hilt, box([0.087, 0, 0], [0.16, 0.007, 0.025], c.steel, { metal: true }), point([0.247, 0, 0], 0.06, 0.007, 0.025, c.steel, { metal: true })];
      }
      return [
        ...hilt,
        box([-0.01, 0, 0], [0.063, 0.007, 0.025], c.steel, { metal: true }),
        point([0.053, 0, 0], 0.02, 0.007, 0.025, c.steel, { metal: true }),
        box([0.16, 0, 0], [0.087, 0.007, 0.025], c.steel, { metal: true, detached: true }),
        point([0.247, 0, 0], 0.06, 0.007, 0.025, c.steel, { metal: true, detached: true }),
      ];
    }
    default: {
      // The quarterstaff.
      const bands = (x: number, detached: boolean): ItemPart => box([x, 0, 0], [0.018, 0.021, 0.021], c.darkWood, { detached });
      if (!broken) return [shaft(-0.23, 0.23, 0.018, c.wood), bands(-0.17, false), bands(0.17, false)];
      return [
        shaft(-0.23, -0.03, 0.018, c.wood),
        point([-0.03, 0, 0], 0.025, 0.014, 0.014, c.wood),
        bands(-0.17, false),
        shaft(0.03, 0.23, 0.018, c.wood, true),
        point([0.03, 0, 0], 0.025, 0.014, 0.014, c.wood, { yaw: Math.PI, detached: true }),
        bands(0.17, true),
      ];
    }
  }
}

/** The parts of a tool: a haft with its head near the far end; steel heads for "steel…" types. */
export function toolParts(type: string, broken: boolean): ItemPart[] {
  const c = ITEM_COLOURS;
  const steel = type.startsWith('steel');
  const head = steel ? c.steel : c.stoneHead;
  const metal = steel;
  const hx = 0.14;
  const d = broken;
  const parts: ItemPart[] = broken
    ? [shaft(-0.21, 0.03, 0.013, c.haft), point([0.03, 0, 0], 0.02, 0.01, 0.01, c.haft), shaft(0.05, 0.21, 0.013, c.haft, true)]
    : [shaft(-0.21, 0.21, 0.013, c.haft)];
  if (type.includes('pickaxe')) {
    parts.push(box([hx, 0, 0], [0.025, 0.025, 0.025], head, { metal, detached: d }));
    parts.push(point([hx, 0, 0.025], 0.18, 0.022, 0.022, head, { metal, detached: d, yaw: -Math.PI / 2 }));
    parts.push(point([hx, 0, -0.025], 0.18, 0.022, 0.022, head, { metal, detached: d, yaw: Math.PI / 2 }));
  } else if (type.includes('axe')) {
    // A wedge: the eye round the haft, then two boxes widening toward the edge (+z).
    parts.push(box([hx, 0, 0.005], [0.025, 0.022, 0.03], head, { metal, detached: d }));
    parts.push(box([hx, 0, 0.05], [0.035, 0.014, 0.02], head, { metal, detached: d }));
    parts.push(box([hx, 0, 0.08], [0.05, 0.008, 0.014], head, { metal, detached: d }));
  } else {
    parts.push(box([hx, 0, 0.02], [0.03, 0.02, 0.045], head, { metal, detached: d }));
  }
  if (!steel) parts.push(box([hx, 0, 0], [0.03, 0.017, 0.017], c.lashing, { detached: d }));
  return parts;
}

export function itemParts(kind: ItemKind, type: string, broken: boolean): ItemPart[] {
  return kind === 'weapon' ? weaponParts(type, broken) : toolParts(type, broken);
}

/** The parts shown: a carried item leaves its detached piece behind. */
export function visibleParts(parts: readonly ItemPart[], carried: boolean): ItemPart[] {
  return carried ? parts.filter((p) => !p.detached) : [...parts];
}

/** Lowest y of the parts (a model lying on the ground is lifted by minus this). */
export function partsBottom(parts: readonly ItemPart[]): number {
  let min = 0;
  for (const p of parts) min = Math.min(min, p.at[1] - p.size[1]);
  return min;
}

/**
 * One vertex-coloured, flat-shaded geometry of the parts of one sort (metal or not), or null when there are
 * none. Faces are wound outward from each part's centre.
 */
export function partsGeometry(parts: readonly ItemPart[], metal: boolean): BufferGeometry | null {
  const positions: number[] = [];
  const colours: number[] = [];
  const tri = (a: Vec3, b: Vec3, c: Vec3, centre: Vec3, rgb: readonly number[]): void => {
    const ux = b[0] - a[0], uy = b[1] - a[1], uz = b[2] - a[2];
    const vx = c[0] - a[0], vy = c[1] - a[1], vz = c[2] - a[2];
    const nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const mx = (a[0] + b[0] + c[0]) / 3 - centre[0], my = (a[1] + b[1] + c[1]) / 3 - centre[1], mz = (a[2] + b[2] + c[2]) / 3 - centre[2];
    const order = nx * mx + ny * my + nz * mz >= 0 ? [a, b, c] : [a, c, b];
    for (const p of order) {
      positions.push(p[0], p[1], p[2]);
      colours.push(rgb[0]!, rgb[1]!, rgb[2]!);
    }
  };
  for (const p of parts) {
    if (p.metal !== metal) continue;
    const rgb = linearRgb(p.colour);
    const cos = Math.cos(p.yaw), sin = Math.sin(p.yaw);
    // Local (x, y, z) turned about y and moved to the part's place.
    const at = (x: number, y: number, z: number): Vec3 => [p.at[0] + x * cos + z * sin, p.at[1] + y, p.at[2] - x * sin + z * cos];
    if (p.shape === 'box') {
      const [hx, hy, hz] = p.size;
      const v = (i: number): Vec3 => at(i & 1 ? hx : -hx, i & 2 ? hy : -hy, i & 4 ? hz : -hz);
      const centre = at(0, 0, 0);
      for (const [a, b, c, d] of [[0, 1, 3, 2], [4, 5, 7, 6], [0, 1, 5, 4], [2, 3, 7, 6], [0, 2, 6, 4], [1, 3, 7, 5]] as const) {
        tri(v(a), v(b), v(c), centre, rgb);
        tri(v(a), v(c), v(d), centre, rgb);
      }
    } else {
      const [len, hy, hz] = p.size;
      const tip = at(len, 0, 0);
      const base = [at(0, -hy, -hz), at(0, hy, -hz), at(0, hy, hz), at(0, -hy, hz)];
      const centre = at(len / 3, 0, 0);
      for (let i = 0; i < 4; i++) tri(base[i]!, base[(i + 1) % 4]!, tip, centre, rgb);
      tri(base[0]!, base[1]!, base[2]!, centre, rgb);
      tri(base[0]!, base[2]!, base[3]!, centre, rgb);
    }
  }
  if (positions.length === 0) return null;
  const geometry = new BufferGeometry();
  geometry.setAttribute('position', new Float32BufferAttribute(positions, 3));
  geometry.setAttribute('color', new Float32BufferAttribute(colours, 3));
  geometry.computeVertexNormals();
  return geometry;
}
