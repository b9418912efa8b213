import { Matrix4, Vector3 } from 'three';
import { describe, expect, it } from 'vitest';
import type { WorldGround } from '../world-ground';
import { createPathScatter } from './path-scatter';
import { chunkStones, createScatterLayout, SCATTER_MAX_DISTANCE, STONE, STONE_STRIDE, type ScatterWorld } from './scatter-layout';

interface Grid extends ScatterWorld {
  heights: number[];
  gravel: Set<number>;
  walls: Set<number>;
  water: Set<number>;
  trees: Set<number>;
}

/** A meadow at layer 8; tiles are changed through the sets. */
function meadow(width: number, height: number, seed = 7): Grid {
  const g: Grid = {
    width,
    height,
    seed,
    heights: new Array<number>(width * height).fill(8),
    gravel: new Set(),
    walls: new Set(),
    water: new Set(),
    trees: new Set(),
    heightAt: (x, y) => g.heights[y * width + x]!,
    isGravel: (x, y) => g.gravel.has(y * width + x),
    hasStructure: (x, y) => g.gravel.has(y * width + x) || g.walls.has(y * width + x),
    isWalkable: (x, y) => !g.walls.has(y * width + x) && !g.water.has(y * width + x) && !g.trees.has(y * width + x),
    isWater: (x, y) => g.water.has(y * width + x),
  };
  return g;
}

const at = (g: Grid, x: number, y: number): number => y * g.width + x;

interface StoneView { x: number; y: number; tile: [number, number]; halfX: number; halfZ: number; layer: number }

function stonesOf(array: Float32Array): StoneView[] {
  const out: StoneView[] = [];
  for (let i = 0; i + STONE_STRIDE <= array.length; i += STONE_STRIDE) {
    const yaw = array[i + STONE.yaw]!;
    const c = Math.abs(Math.cos(yaw));
    const s = Math.abs(Math.sin(yaw));
    const sx = array[i + STONE.sizeX]!;
    const sz = array[i + STONE.sizeZ]!;
    const x = array[i + STONE.x]!;
    const y = array[i + STONE.y]!;
    out.push({ x, y, tile: [Math.round(x), Math.round(y)], halfX: (c * sx + s * sz) / 2, halfZ: (s * sx + c * sz) / 2, layer: array[i + STONE.layer]! });
  }
  return out;
}

/** Distance from a point (tile coordinates, centres on integers) to a tile's square. */
function toTile(x: number, y: number, tx: number, ty: number): number {
  const dx = Math.max(0, Math.abs(x - tx) - 0.5);
  const dy = Math.max(0, Math.abs(y - ty) - 0.5);
  return Math.hypot(dx, dy);
}

/**
 * A walled yard (16 × 16, one chunk): walls on row 2, a gravel path along row 8 from x = 2 to 13, a pond
 * south of it at x = 4–6, a ledge one layer down at x ≥ 11 on rows 10–15, a raised bank at x = 8–9 on
 * row 6, and a tree at (3, 9).
 */
function yard(): Grid {
  const g = meadow(16, 16);
  for (let x = 0; x < 16; x++) g.walls.add(at(g, x, 2));
  for (let x = 2; x <= 13; x++) g.gravel.add(at(g, x, 8));
  for (let x = 4; x <= 6; x++) {
    g.water.add(at(g, x, 9));
    g.heights[at(g, x, 9)] = 5;
  }
  for (let y = 10; y < 16; y++) for (let x = 11; x < 16; x++) g.heights[at(g, x, y)] = 7;
  g.heights[at(g, 8, 6)] = 9;
  g.heights[at(g, 9, 6)] = 9;
  g.trees.add(at(g, 3, 9));
  return g;
}

describe('path scatter layout', () => {
  it('scatters a walled yard only on open, walkable ground at the path height, clear of drops', () => {
    const g = yard();
    const stones = stonesOf(chunkStones(g, 0, 0));
    expect(stones.length).toBeGreaterThan(30);
    const drops = (x: number, y: number): boolean =>
      x < 0 || y < 0 || x >= g.width || y >= g.height || g.heightAt(x, y) < 8 || g.isWater(x, y);
    for (const stone of stones) {
      const [tx, ty] = stone.tile;
      const i = at(g, tx, ty);
      expect(g.gravel.has(i) || g.walls.has(i) || g.water.has(i) || g.trees.has(i)).toBe(false);
      expect(g.heightAt(tx, ty)).toBe(8);
      expect(stone.layer).toBe(8);
      // Two tiles at most from the path, and nearer than the cut-off to some gravel square.
      expect(Math.abs(ty - 8)).toBeLessThanOrEqual(2);
      const d = Math.min(...[...g.gravel].map((k) => toTile(stone.x, stone.y, k % g.width, Math.floor(k / g.width))));
      expect(d).toBeLessThan(SCATTER_MAX_DISTANCE);
      // Never within 0.06 of an edge the ground drops off past.
      if (drops(tx - 1, ty)) expect(stone.x - stone.halfX - (tx - 0.5)).toBeGreaterThanOrEqual(0.06 - 1e-6);
      if (drops(tx + 1, ty)) expect(tx + 0.5 - (stone.x + stone.halfX)).toBeGreaterThanOrEqual(0.06 - 1e-6);
      if (drops(tx, ty - 1)) expect(stone.y - stone.halfZ - (ty - 0.5)).toBeGreaterThanOrEqual(0.06 - 1e-6);
      if (drops(tx, ty + 1)) expect(ty + 0.5 - (stone.y + stone.halfZ)).toBeGreaterThanOrEqual(0.06 - 1e-6);
    }
    const tiles = new Set(stones.map((s) => `${s.tile[0]},${s.tile[1]}`));
    // Both sides of the path get stones; the ledge, the bank and the pond none.
    expect([...tiles].some((t) => t.endsWith(',7'))).toBe(true);
    expect([...tiles].some((t) => t.endsWith(',9'))).toBe(true);
    for (const none of ['8,6', '9,6', '4,9', '5,9', '6,9', '3,9', '11,10', '12,10']) expect(tiles.has(none)).toBe(false);
  });

  it('keeps each tile\'s stones where they were when the layout is worked out again', () => {
    const g = yard();
    const before = stonesOf(chunkStones(g, 0, 0));
    expect(stonesOf(chunkStones(g, 0, 0))).toEqual(before);
    // A second path row north of the first feeds more tiles: the old stones stay, more may come.
    for (let x = 2; x <= 13; x++) g.gravel.add(at(g, x, 5));
    const after = stonesOf(chunkStones(g, 0, 0));
    const key = (s: StoneView): string => `${s.x},${s.y},${s.halfX},${s.halfZ}`;
    const now = new Set(after.map(key));
    // Tiles that became gravel or lost their feed lose theirs; every other stone is still there.
    for (const stone of before) {
      if (g.gravel.has(at(g, stone.tile[0], stone.tile[1]))) continue;
      expect(now.has(key(stone))).toBe(true);
    }
    expect(after.length).toBeGreaterThan(before.length);
    // Another world seed lays other stones.
    const other = yard();
    (other as { seed: number }).seed = 8;
    expect(stonesOf(chunkStones(other, 0, 0))).not.toEqual(before);
  });

  it('works out again only the chunks within two tiles of a changed tile', () => {
    const g = meadow(64, 64);
    // A path through every chunk of the top row and one in the middle.
    for (let x = 0; x < 64; x++) g.gravel.add(at(g, x, 4));
    for (let x = 20; x < 28; x++) g.gravel.add(at(g, x, 24));
    const layout = createScatterLayout(g);
    layout.flush();
    // Four chunks along the top path, one around the middle one (its feed, x 18–29 and y 22–26, stays in chunk (1, 1)).
    expect(layout.recomputed).toBe(4 + 1);
    expect(layout.chunks.size).toBe(5);
    // A change deep inside one chunk redoes that chunk alone.
    layout.tileChanged(24, 24);
    expect(layout.flush()).toEqual([]);
    expect(layout.recomputed).toBe(6);
    // Near a corner it reaches the chunks meeting there that hold stones (no gravel is near to add any).
    layout.tileChanged(17, 17);
    layout.flush();
    expect(layout.recomputed).toBe(9);
    // Far from every path, nothing at all.
    layout.tileChanged(50, 50);
    expect(layout.flush()).toEqual([]);
    expect(layout.recomputed).toBe(9);
    // Gravel laid there marks its chunk, which gains stones.
    g.gravel.add(at(g, 50, 50));
    layout.tileChanged(50, 50);
    expect(layout.flush()).toEqual([3 * 4 + 3]);
    expect(layout.recomputed).toBe(10);
    // Lifting a gravel tile changes the chunks it fed and only those are reported.
    g.gravel.delete(at(g, 40, 4));
    layout.tileChanged(40, 4);
    expect(layout.flush()).toEqual([2]);
    expect(layout.recomputed).toBe(11);
    // Outside the world: nothing to do.
    layout.tileChanged(-5, 3);
    layout.tileChanged(Number.NaN, 3);
    expect(layout.flush()).toEqual([]);
    expect(layout.recomputed).toBe(11);
  });
});

const flatGround = (size: number): WorldGround => ({
  width: size,
  height: size,
  originX: 0,
  originZ: 0,
  inBounds: (x, y) => x >= 0 && y >= 0 && x < size && y < size,
  columnTopY: () => 2.25,
  hasFloor: () => false,
  isWater: () => false,
  sceneX: (x) => (x + 0.5) * 0.25,
  sceneZ: (y) => (y + 0.5) * 0.25,
});

describe('path scatter renderer', () => {
  /** The drawn stones' tile-coordinate x positions, sorted. */
  function drawnXs(scatter: ReturnType<typeof createPathScatter>): number[] {
    const m = new Matrix4();
    const p = new Vector3();
    const out: number[] = [];
    for (let i = 0; i < scatter.mesh.count; i++) {
      scatter.mesh.getMatrixAt(i, m);
      p.setFromMatrixPosition(m);
      out.push(Math.round((p.x / 0.25 - 0.5) * 1000) / 1000);
    }
    return out.sort((a, b) => a - b);
  }
  const xsOf = (g: Grid, keys: number[]): number[] =>
    keys
      .flatMap((key) => stonesOf(chunkStones(g, key % 8, Math.floor(key / 8))).map((s) => Math.round(s.x * 1000) / 1000))
      .sort((a, b) => a - b);

  it('draws the chunks in reach nearest first, swaps out those that leave and takes in new ones', () => {
    // 128 × 128 tiles (8 × 8 chunks, 4 units each): a path along row 8 through the top row of chunks.
    const g = meadow(128, 128);
    for (let x = 0; x < 128; x++) g.gravel.add(at(g, x, 8));
    const scatter = createPathScatter(flatGround(128), g);
    expect(scatter.mesh.castShadow).toBe(false);
    expect(scatter.mesh.receiveShadow).toBe(true);
    // At the west end, radius 4: chunks whose centre lies within 4 + their radius.
    scatter.update(2, 2, 4);
    expect(scatter.readout().chunks).toBe(2);
    expect(drawnXs(scatter)).toEqual(xsOf(g, [0, 1]));
    // The target drifting less than 2 units does nothing.
    scatter.update(3.5, 2, 4);
    expect(drawnXs(scatter)).toEqual(xsOf(g, [0, 1]));
    // East: chunk 0 goes (its slots are filled from the end), 2 and 3 come; stones stay where they lie.
    scatter.update(10, 2, 4);
    expect(drawnXs(scatter)).toEqual(xsOf(g, [1, 2, 3]));
    // A path lifted in a chunk on screen redraws that chunk without it.
    for (let x = 32; x < 48; x++) {
      g.gravel.delete(at(g, x, 8));
      scatter.tileChanged(x, 8);
    }
    scatter.update(10, 2, 4);
    expect(drawnXs(scatter)).toEqual(xsOf(g, [1, 2, 3]));
    expect(scatter.readout().chunks).toBe(3);
  });

  it('stops taking chunks when the capacity is spent', () => {
    const g = meadow(128, 128);
    for (let x = 0; x < 128; x++) g.gravel.add(at(g, x, 8));
    const one = chunkStones(g, 0, 0).length / STONE_STRIDE;
    const scatter = createPathScatter(flatGround(128), g, one + 5);
    scatter.update(2, 2, 40);
    expect(scatter.readout()).toMatchObject({ chunks: 1, stones: one });
  });
});
