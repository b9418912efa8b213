// The mesher's bench chunks, picked and cut from the WebAssembly engine's generated world (seed 12345,
// 1088 × 1088) by the same rule as engine/terrain/bench_chunks.h (see there): flat, hilly, shore and
// terraced. Native and WebAssembly generate the same world, so both time identical snapshots.

export const WORLD_SEED = 12345;
export const KINDS = ['flat', 'hilly', 'shore', 'terraced'];
const MATERIALS = ['water', 'sand', 'fertile_grass', 'plain_grass', 'rock', 'dirt', 'ore'];
const FLOORS = [null, 'timber', 'gravel', 'flagstone'];
const CHUNK = 16;
const MARGIN = 3;
const WATER_LEVEL = 6;
const FLAG_DRY = 1;

function tallyChunk(world, col, row) {
  const { width, heights, flags } = world;
  const wet = (i) => heights[i] < WATER_LEVEL && (flags[i] & FLAG_DRY) === 0;
  const tally = { water: 0, relief: 0, cliffs: 0, steps: 0, shore: 0 };
  const pair = (a, b) => {
    const dh = Math.abs(heights[a] - heights[b]);
    tally.relief += dh;
    if (dh >= 2) tally.cliffs++;
    if (dh === 1) tally.steps++;
    if (wet(a) !== wet(b)) tally.shore++;
  };
  for (let z = row * CHUNK; z < (row + 1) * CHUNK; z++) {
    for (let x = col * CHUNK; x < (col + 1) * CHUNK; x++) {
      const i = z * width + x;
      if (wet(i)) tally.water++;
      if (x + 1 < (col + 1) * CHUNK) pair(i, i + 1);
      if (z + 1 < (row + 1) * CHUNK) pair(i, i + width);
    }
  }
  return tally;
}

function score(kind, t) {
  if (kind !== 2 && t.water > 0) return -1;
  switch (kind) {
    case 0: return 1_000_000 - t.relief;
    case 1: return t.cliffs;
    case 2: return t.shore;
    default: return t.steps;
  }
}

/** The four chunks ({ col, row }) in kind order. world: { width, height, heights, flags }. */
export function pickChunks(world) {
  const cols = Math.floor(world.width / CHUNK);
  const rows = Math.floor(world.height / CHUNK);
  const candidates = [];
  for (let row = 1; row + 1 < rows; row++) {
    for (let col = 1; col + 1 < cols; col++) candidates.push({ col, row, tally: tallyChunk(world, col, row) });
  }
  const taken = new Set();
  return KINDS.map((_, kind) => {
    let best = -1;
    let bestIndex = 0;
    candidates.forEach((c, i) => {
      const s = score(kind, c.tally);
      if (!taken.has(i) && s > best) {
        best = s;
        bestIndex = i;
      }
    });
    taken.add(bestIndex);
    return { col: candidates[bestIndex].col, row: candidates[bestIndex].row };
  });
}

/** The chunk's margin-3 neighbourhood in the worker's message form, as the page copies it. */
export function cutSnapshot(world, { col, row }) {
  const gx0 = Math.max(0, col * CHUNK - MARGIN);
  const gy0 = Math.max(0, row * CHUNK - MARGIN);
  const w = Math.min(world.width, (col + 1) * CHUNK + MARGIN) - gx0;
  const h = Math.min(world.height, (row + 1) * CHUNK + MARGIN) - gy0;
  const heights = new Int16Array(w * h);
  const dry = new Uint8Array(w * h);
  const materials = [];
  const floorMats = [];
  for (let z = 0; z < h; z++) {
    for (let x = 0; x < w; x++) {
      const source = (gy0 + z) * world.width + gx0 + x;
      heights[z * w + x] = world.heights[source];
      dry[z * w + x] = world.flags[source] & FLAG_DRY ? 1 : 0;
      materials.push(MATERIALS[world.materials[source]]);
      floorMats.push(FLOORS[world.floorMaterials[source]] ?? null);
    }
  }
  return {
    gx0, gy0, w, h, worldWidth: world.width, worldHeight: world.height, seed: world.seed,
    heights, materials, floorMats, dry, wearShades: null,
  };
}

/** The snapshot as the mesher module takes it: material and floor names as codes (what client/render/worker does). */
export function moduleSnapshot(snap) {
  return {
    ...snap,
    materialCodes: Uint8Array.from(snap.materials, (name) => {
      const index = MATERIALS.indexOf(name);
      return index < 0 ? 7 : index;
    }),
    floorCodes: Uint8Array.from(snap.floorMats, (name) => (name === null ? 0 : Math.max(1, FLOORS.indexOf(name)))),
  };
}

/** Generates the world in the engine module and hands `use` its plain-array form; the views are only valid inside. */
function withWorld(engine, use) {
  const sim = engine.newGame({ seed: WORLD_SEED });
  try {
    const info = engine.worldInfo(sim);
    // Views into engine memory: read them before anything else can allocate there.
    const views = engine.worldViews(sim);
    return use({
      width: info.width, height: info.height, seed: info.seed,
      heights: views.heights, materials: views.materials, flags: views.flags, floorMaterials: views.floorMaterials,
    });
  } finally {
    sim.delete();
  }
}

/**
 * Generates the world in the engine module (build/wasm/kelmarn-engine.mjs) and cuts the four bench chunks:
 * [{ kind, col, row, snap }] in kind order.
 */
export function benchChunks(engine) {
  return withWorld(engine, (world) =>
    pickChunks(world).map((place, kind) => ({ kind, ...place, snap: cutSnapshot(world, place) })));
}

/**
 * A block of neighbouring chunks, each to be meshed once as streaming does (rows 30–34, columns 30–37 of the
 * same world: hills, cliffs and shore): [{ col, row, snap }].
 */
export function streamingChunks(engine) {
  return withWorld(engine, (world) => {
    const chunks = [];
    for (let row = 30; row < 35; row++) {
      for (let col = 30; col < 38; col++) chunks.push({ col, row, snap: cutSnapshot(world, { col, row }) });
    }
    return chunks;
  });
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
