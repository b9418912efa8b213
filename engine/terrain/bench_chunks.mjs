// The mesher benchmarks' four chunks (flat, hilly, shore, terraced) from a seeded synthetic 1088 × 1088
// height field: the same integer hash and double arithmetic as engine/terrain/bench_chunks.h, so the
// WebAssembly module meshes exactly the snapshots the native benchmark meshes.

export const WORLD_SIZE = 1088;
export const SEED = 20261216;
export const KINDS = ['flat', 'hilly', 'shore', 'terraced'];
const MATERIALS = ['water', 'sand', 'fertile_grass', 'plain_grass', 'rock', 'dirt', 'ore'];
const CHUNK = 16;
const MARGIN = 3;

function hash2(seed, x, z) {
  let h = (seed ^ Math.imul(x, 0x165667b1) ^ Math.imul(z, 0x27d4eb2f)) >>> 0;
  h = Math.imul(h ^ (h >>> 15), 0x85ebca77) >>> 0;
  h = (h ^ (h >>> 13)) >>> 0;
  h = Math.imul(h, 0xc2b2ae3d) >>> 0;
  h = (h ^ (h >>> 16)) >>> 0;
  return h / 4294967296;
}

function noise(seed, x, z) {
  const i = Math.floor(x);
  const j = Math.floor(z);
  const fx = x - i;
  const fz = z - j;
  const sx = fx * fx * (3 - 2 * fx);
  const sz = fz * fz * (3 - 2 * fz);
  const a = hash2(seed, i, j);
  const b = hash2(seed, i + 1, j);
  const c = hash2(seed, i, j + 1);
  const d = hash2(seed, i + 1, j + 1);
  const near = a + (b - a) * sx;
  const far = c + (d - c) * sx;
  return near + (far - near) * sz;
}

export function heightAt(kind, x, z) {
  switch (kind) {
    case 1: return 6 + Math.floor(noise(SEED, x / 6, z / 6) * 8);
    case 2: return 2 + Math.floor(noise(SEED + 1, x / 10, z / 10) * 9);
    case 3: return 8 + 2 * Math.floor(noise(SEED + 2, x / 9, z / 9) * 4);
    default: return 8;
  }
}

function materialFor(h) {
  if (h < 6) return 0;
  if (h < 8) return 1;
  if (h < 11) return 2;
  if (h < 13) return 3;
  return 4;
}

export const chunkCol = (kind) => 30 + 2 * kind;
export const chunkRow = () => 30;

/** The snapshot of one bench chunk in the worker's message form. */
export function benchSnapshot(kind) {
  const gx0 = chunkCol(kind) * CHUNK - MARGIN;
  const gy0 = chunkRow() * CHUNK - MARGIN;
  const w = CHUNK + 2 * MARGIN;
  const h = CHUNK + 2 * MARGIN;
  const heights = new Int16Array(w * h);
  const materials = [];
  for (let z = 0; z < h; z++) {
    for (let x = 0; x < w; x++) {
      const height = heightAt(kind, gx0 + x, gy0 + z);
      heights[z * w + x] = height;
      materials.push(MATERIALS[materialFor(height)]);
    }
  }
  return {
    gx0, gy0, w, h, worldWidth: WORLD_SIZE, worldHeight: WORLD_SIZE, seed: SEED,
    heights, materials, floorMats: new Array(w * h).fill(null), dry: new Uint8Array(w * h), wearShades: null,
  };
}

/** FNV-1a over the bytes of pos, norm, col and water, continuing from `h`. */
export function meshDigest(mesh, h = 2166136261) {
  for (const part of [mesh.pos, mesh.norm, mesh.col, mesh.water]) {
    const bytes = new Uint8Array(part.buffer, part.byteOffset, part.byteLength);
    for (let i = 0; i < bytes.length; i++) {
      h ^= bytes[i];
      h = Math.imul(h, 16777619) >>> 0;
    }
  }
  return h >>> 0;
}
