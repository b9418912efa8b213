// Crates on stockpiles and mats on beds, as pure numbers. A storage zone is cut, section by section, into
// 2 × 2 blocks from each section's minimum corner, one crate per block; the zone's goods are poured into
// the crates in order, each taking up to its capacity (25 units a tile), and each crate shows its three
// largest goods at a level by how full it is. A bed is a thatch mat over its 3 × 5 cells with a bolster
// at its head.

import { tileHash } from './structure-tone';

export const UNITS_PER_TILE = 25;
export const CRATE_WIDTH = 0.34;
export const SCRAP_WIDTH = 0.46;

export interface CrateGood {
  good: string;
  units: number;
  /** 1 below 0.18 of the crate's capacity, 2 below 0.45, 3 above. */
  level: 1 | 2 | 3;
}

export interface CrateLayout {
  /** The crate's tiles (1 to 4). */
  tiles: Array<[number, number]>;
  /** Mean of its tiles, in tile coordinates. */
  x: number;
  y: number;
  capacity: number;
  units: number;
  goods: CrateGood[];
  /** A closed lid when it holds nothing. */
  lid: boolean;
  yaw: number;
  scale: number;
  offsetX: number;
  offsetY: number;
  dark: boolean;
  width: number;
  height: number;
}

export type CratePlacement = Pick<CrateLayout, 'yaw' | 'scale' | 'offsetX' | 'offsetY' | 'dark' | 'width' | 'height'>;

/**
 * A crate's seeded placement from its first tile: yaw, scale 1 ± 0.08, offset ±0.035 tile in x and y, the
 * light or dark variant, width 0.34 × scale (0.46 for a scrap bin) and height 0.85 × width (0.55).
 */
export function cratePlacement(seed: number, fx: number, fy: number, scrap: boolean): CratePlacement {
  const scale = 1 + (2 * tileHash(seed, fx, fy, 401) - 1) * 0.08;
  const width = (scrap ? SCRAP_WIDTH : CRATE_WIDTH) * scale;
  return {
    yaw: tileHash(seed, fx, fy, 403) * Math.PI * 2,
    scale,
    offsetX: (2 * tileHash(seed, fx, fy, 405) - 1) * 0.035,
    offsetY: (2 * tileHash(seed, fx, fy, 407) - 1) * 0.035,
    dark: tileHash(seed, fx, fy, 409) < 0.5,
    width,
    height: width * (scrap ? 0.55 : 0.85),
  };
}

export function levelOf(fill: number): 1 | 2 | 3 {
  return fill < 0.18 ? 1 : fill < 0.45 ? 2 : 3;
}

/** The crates of one zone: `tiles` are [x, y, section]; `goods` whole units by good, poured in key order. */
export function crateLayout(
  seed: number,
  tiles: ReadonlyArray<readonly [number, number, number]>,
  goods: Readonly<Record<string, number>>,
  options: { scrap?: boolean; reserved?: (x: number, y: number) => boolean } = {},
): CrateLayout[] {
  const sections = new Map<number, Array<[number, number]>>();
  for (const [x, y, s] of tiles) {
    if (options.reserved?.(x, y)) continue;
    let list = sections.get(s);
    if (!list) sections.set(s, (list = []));
    list.push([x, y]);
  }
  const crates: CrateLayout[] = [];
  for (const s of [...sections.keys()].sort((a, b) => a - b)) {
    const list = sections.get(s)!;
    let minX = Infinity, minY = Infinity;
    for (const [x, y] of list) {
      minX = Math.min(minX, x);
      minY = Math.min(minY, y);
    }
    const blocks = new Map<string, Array<[number, number]>>();
    for (const [x, y] of list) {
      const key = `${Math.floor((x - minX) / 2)},${Math.floor((y - minY) / 2)}`;
      let b = blocks.get(key);
      if (!b) blocks.set(key, (b = []));
      b.push([x, y]);
    }
    const ordered = [...blocks.values()].map((b) => b.sort((p, q) => p[1] - q[1] || p[0] - q[0])).sort((p, q) => p[0]![1] - q[0]![1] || p[0]![0] - q[0]![0]);
    for (const block of ordered) {
      const [fx, fy] = block[0]!;
      crates.push({
        tiles: block,
        x: block.reduce((a, t) => a + t[0], 0) / block.length,
        y: block.reduce((a, t) => a + t[1], 0) / block.length,
        capacity: block.length * UNITS_PER_TILE,
        units: 0,
        goods: [],
        lid: true,
        ...cratePlacement(seed, fx, fy, options.scrap === true),
      });
    }
  }
  // Pour whole units in order into the crates.
  const held: Array<Record<string, number>> = crates.map(() => ({}));
  let at = 0;
  for (const good of Object.keys(goods)) {
    let left = Math.floor(Math.max(0, goods[good] ?? 0));
    while (left > 0 && at < crates.length) {
      const crate = crates[at]!;
      const room = crate.capacity - crate.units;
      if (room <= 0) {
        at++;
        continue;
      }
      const put = Math.min(room, left);
      crate.units += put;
      held[at]![good] = (held[at]![good] ?? 0) + put;
      left -= put;
    }
  }
  crates.forEach((crate, i) => {
    const entries = Object.entries(held[i]!).sort((a, b) => b[1] - a[1]).slice(0, 3);
    crate.goods = entries.map(([good, units]) => ({ good, units, level: levelOf(units / crate.capacity) }));
    crate.lid = crate.units === 0 && !options.scrap;
  });
  return crates;
}

export type Facing = 'n' | 'e' | 's' | 'w';

/** Turn of a model built facing north ("n" is −y): n 0, e −π/2, s π, w π/2. */
export function facingTurn(f: Facing): number {
  return f === 'n' ? 0 : f === 'e' ? -Math.PI / 2 : f === 's' ? Math.PI : Math.PI / 2;
}

export const MAT_TOP = 0.063;
export const THATCH = 0xc1a45e;

/** A bed's mat: the cells it covers from its corner (3 × 5, or 5 × 3 facing e or w) and its head side. */
export function bedMat(x: number, y: number, facing: Facing): { x0: number; y0: number; w: number; d: number; head: Facing } {
  const across = facing === 'e' || facing === 'w';
  return { x0: x, y0: y, w: across ? 5 : 3, d: across ? 3 : 5, head: facing };
}
