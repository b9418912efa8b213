// Where the loose stones beside gravel paths lie, free of three: every bare, walkable tile within two tiles
// of a gravel path at the path's own height is split into 3 × 3 cells, and each cell may hold one stone,
// likelier the nearer it is to the gravel. The stones of a tile come from a generator seeded by the world
// seed and the tile, drawing the same numbers per cell whether a stone is placed or not, so working a tile
// out again after a change elsewhere puts every stone back where it was.
//
// Stones are kept per 16 × 16 chunk. A changed tile marks only the chunks that hold tiles within two of it
// (a gravel tile feeds that far), and of those only chunks that hold stones unless gravel lies within three
// of it (a tree felled or a column raised far from any path changes nothing); only marked chunks are worked
// out again.

export const SCATTER_CHUNK = 16;
/** Tiles a gravel tile feeds, in both axes. */
const FEED_REACH = 2;
const CELLS = 3;
/** Cells farther than this from every feeding gravel square get no stone. */
export const SCATTER_MAX_DISTANCE = 1.35;
const STONE_CHANCE = 0.45;
/** A cell's point is jittered this share of a cell about its centre. */
const JITTER = 0.14;
/** A stone keeps this far (tile) from an edge toward a drop: lower ground, water or the world's end. */
const EDGE_MARGIN = 0.06;

/** Numbers per stone in a chunk's array. */
export const STONE_STRIDE = 8;
/** Offsets in a stone's numbers. */
export const STONE = {
  /** Position in tile coordinates (x = 3 is tile 3's centre). */
  x: 0,
  y: 1,
  /** The tile's column height (layers). */
  layer: 2,
  /** Footprint and height in tiles. */
  sizeX: 3,
  sizeZ: 4,
  height: 5,
  yaw: 6,
  tone: 7,
} as const;

/** What the layout reads of the world; the session backs it with the engine's views and walkability. */
export interface ScatterWorld {
  readonly width: number;
  readonly height: number;
  readonly seed: number;
  heightAt(x: number, y: number): number;
  isGravel(x: number, y: number): boolean;
  hasStructure(x: number, y: number): boolean;
  isWalkable(x: number, y: number): boolean;
  isWater(x: number, y: number): boolean;
}

export interface ScatterChunk {
  readonly key: number;
  readonly cx: number;
  readonly cy: number;
  /** STONE_STRIDE numbers per stone. */
  readonly stones: Float32Array;
  readonly count: number;
}

/** The stone generator of one tile: mulberry32 over a hash of the world seed and the tile. */
function tileRandom(seed: number, x: number, y: number): () => number {
  let h = (seed ^ Math.imul(x + 1, 0x9e3779b1) ^ Math.imul(y + 1, 0x85ebca77)) >>> 0;
  h = Math.imul(h ^ (h >>> 16), 0x7feb352d);
  h = Math.imul(h ^ (h >>> 15), 0x846ca68b);
  let state = (h ^ (h >>> 16)) >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** Distance from a point to the unit square with its low corner at (gx, gy) (0 inside). */
function toSquare(px: number, py: number, gx: number, gy: number): number {
  const dx = px < gx ? gx - px : px > gx + 1 ? px - gx - 1 : 0;
  const dy = py < gy ? gy - py : py > gy + 1 ? py - gy - 1 : 0;
  return Math.sqrt(dx * dx + dy * dy);
}

const inWorld = (world: ScatterWorld, x: number, y: number): boolean => x >= 0 && y >= 0 && x < world.width && y < world.height;

/**
 * The gravel tiles feeding (x, y) as flat x, y pairs, or an empty list when the tile takes no stones: not
 * bare (a structure), off the paths' height, or not walkable.
 */
export function feedingGravel(world: ScatterWorld, x: number, y: number): number[] {
  const feeders: number[] = [];
  if (!inWorld(world, x, y) || world.hasStructure(x, y)) return feeders;
  const layer = world.heightAt(x, y);
  for (let gy = y - FEED_REACH; gy <= y + FEED_REACH; gy++) {
    for (let gx = x - FEED_REACH; gx <= x + FEED_REACH; gx++) {
      if ((gx === x && gy === y) || !inWorld(world, gx, gy)) continue;
      if (world.isGravel(gx, gy) && world.heightAt(gx, gy) === layer) feeders.push(gx, gy);
    }
  }
  // Asked last: the engine's walkability is the one read that crosses into the module.
  if (feeders.length > 0 && !world.isWalkable(x, y)) feeders.length = 0;
  return feeders;
}

/** Whether the ground falls away past the tile's edge toward (nx, ny). */
function dropsToward(world: ScatterWorld, layer: number, nx: number, ny: number): boolean {
  return !inWorld(world, nx, ny) || world.heightAt(nx, ny) < layer || world.isWater(nx, ny);
}

/** Appends the stones of one tile to `out` (STONE_STRIDE numbers each); returns how many. */
export function tileStones(world: ScatterWorld, x: number, y: number, out: number[]): number {
  const feeders = feedingGravel(world, x, y);
  if (feeders.length === 0) return 0;
  const layer = world.heightAt(x, y);
  const dropWest = dropsToward(world, layer, x - 1, y);
  const dropEast = dropsToward(world, layer, x + 1, y);
  const dropNorth = dropsToward(world, layer, x, y - 1);
  const dropSouth = dropsToward(world, layer, x, y + 1);
  const random = tileRandom(world.seed, x, y);
  let placed = 0;
  for (let row = 0; row < CELLS; row++) {
    for (let col = 0; col < CELLS; col++) {
      // Every cell draws all its numbers, stone or not, so the tile's layout never shifts.
      const jx = random();
      const jy = random();
      const chance = random();
      const r = random();
      const stretchRoll = random();
      const yawRoll = random();
      const toneRoll = random();
      const u = (col + 0.5 + (jx * 2 - 1) * JITTER) / CELLS;
      const v = (row + 0.5 + (jy * 2 - 1) * JITTER) / CELLS;
      let d = Infinity;
      for (let i = 0; i < feeders.length; i += 2) d = Math.min(d, toSquare(x + u, y + v, feeders[i]!, feeders[i + 1]!));
      if (d >= SCATTER_MAX_DISTANCE) continue;
      if (chance >= STONE_CHANCE * (1 - d / SCATTER_MAX_DISTANCE)) continue;
      const size = (0.14 + 0.12 * r) / CELLS;
      const stretch = (stretchRoll * 2 - 1) * 0.35;
      const sizeX = size * (1 + stretch);
      const sizeZ = size * (1 - stretch);
      const yaw = yawRoll * Math.PI * 2;
      const c = Math.abs(Math.cos(yaw));
      const s = Math.abs(Math.sin(yaw));
      const halfX = (c * sizeX + s * sizeZ) / 2;
      const halfZ = (s * sizeX + c * sizeZ) / 2;
      if (dropWest && u - halfX < EDGE_MARGIN) continue;
      if (dropEast && u + halfX > 1 - EDGE_MARGIN) continue;
      if (dropNorth && v - halfZ < EDGE_MARGIN) continue;
      if (dropSouth && v + halfZ > 1 - EDGE_MARGIN) continue;
      // Tile coordinates put a tile's centre on its index: the square spans x − 0.5 to x + 0.5.
      out.push(x - 0.5 + u, y - 0.5 + v, layer, sizeX, sizeZ, (0.5 + 0.45 * r) * size, yaw, 1 + (toneRoll * 2 - 1) * 0.22);
      placed++;
    }
  }
  return placed;
}

/** Every stone of one chunk. */
export function chunkStones(world: ScatterWorld, cx: number, cy: number): Float32Array {
  const out: number[] = [];
  const x0 = cx * SCATTER_CHUNK;
  const y0 = cy * SCATTER_CHUNK;
  for (let y = y0; y < Math.min(world.height, y0 + SCATTER_CHUNK); y++) {
    for (let x = x0; x < Math.min(world.width, x0 + SCATTER_CHUNK); x++) tileStones(world, x, y, out);
  }
  return new Float32Array(out);
}

export interface ScatterLayout {
  /** Chunks holding stones, by key. */
  readonly chunks: ReadonlyMap<number, ScatterChunk>;
  /** A tile changed (a path laid or lifted, a wall, a column raised, a tree grown): its chunks are redone. */
  tileChanged(x: number, y: number): void;
  /** Works every marked chunk out again; returns the keys whose stones changed (added, changed or gone). */
  flush(): number[];
  /** Chunks worked out since the layout was made. */
  readonly recomputed: number;
}

/** The layout over the whole world: the chunks near every gravel tile are marked and worked out at the first flush. */
export function createScatterLayout(world: ScatterWorld): ScatterLayout {
  const across = Math.ceil(world.width / SCATTER_CHUNK);
  const down = Math.ceil(world.height / SCATTER_CHUNK);
  const chunks = new Map<number, ScatterChunk>();
  const marked = new Set<number>();
  let recomputed = 0;

  /** Marks the chunks holding tiles within reach of (x, y); with `only`, just those among it. */
  const mark = (x: number, y: number, only: ReadonlyMap<number, unknown> | null = null): void => {
    const cx0 = Math.max(0, Math.floor((x - FEED_REACH) / SCATTER_CHUNK));
    const cx1 = Math.min(across - 1, Math.floor((x + FEED_REACH) / SCATTER_CHUNK));
    const cy0 = Math.max(0, Math.floor((y - FEED_REACH) / SCATTER_CHUNK));
    const cy1 = Math.min(down - 1, Math.floor((y + FEED_REACH) / SCATTER_CHUNK));
    for (let cy = cy0; cy <= cy1; cy++) {
      for (let cx = cx0; cx <= cx1; cx++) {
        const key = cy * across + cx;
        if (only === null || only.has(key)) marked.add(key);
      }
    }
  };
  for (let y = 0; y < world.height; y++) for (let x = 0; x < world.width; x++) if (world.isGravel(x, y)) mark(x, y);

  return {
    chunks,
    tileChanged(x, y) {
      if (!Number.isInteger(x) || !Number.isInteger(y)) return;
      if (x < -FEED_REACH || y < -FEED_REACH || x >= world.width + FEED_REACH || y >= world.height + FEED_REACH) return;
      // A chunk without stones gains some only if gravel lies near: within reach of a tile this one borders.
      let gravelNear = false;
      const reach = FEED_REACH + 1;
      for (let gy = Math.max(0, y - reach); gy <= Math.min(world.height - 1, y + reach) && !gravelNear; gy++) {
        for (let gx = Math.max(0, x - reach); gx <= Math.min(world.width - 1, x + reach) && !gravelNear; gx++) gravelNear = world.isGravel(gx, gy);
      }
      mark(x, y, gravelNear ? null : chunks);
    },
    flush() {
      const changed: number[] = [];
      for (const key of marked) {
        const cx = key % across;
        const cy = Math.floor(key / across);
        const stones = chunkStones(world, cx, cy);
        recomputed++;
        const before = chunks.get(key);
        if (stones.length === 0) {
          if (before) {
            chunks.delete(key);
            changed.push(key);
          }
          continue;
        }
        if (before && sameNumbers(before.stones, stones)) continue;
        chunks.set(key, { key, cx, cy, stones, count: stones.length / STONE_STRIDE });
        changed.push(key);
      }
      marked.clear();
      return changed;
    },
    get recomputed() { return recomputed; },
  };
}

function sameNumbers(a: Float32Array, b: Float32Array): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}
