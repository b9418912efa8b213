// Paired comparison of two builds of the mesh worker's module, for a speed change on a busy machine:
//
//   node engine/bench/compare-meshers.mjs <folder A> <folder B> [full|far] [streaming|bench] [seconds]
//
// Each folder holds a kelmarn-mesher.mjs and .wasm (a copy of build/wasm from before the change, and
// build/wasm). Both load into one node process and mesh the same chunks in alternating rounds, A first in
// one round and B first in the next, each round with a new mesher (as a worker starts), built before the
// clock starts. Load from other programs then falls on both sides alike; the median of the per-round ratios
// B/A is the figure to quote. "streaming" meshes 40 neighbouring chunks once per round, "bench" the four
// bench chunks of `make bench`. Both builds must give the same bytes, or the comparison stops.

import { readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { benchChunks, meshDigest, moduleSnapshot, streamingChunks } from '../terrain/bench_chunks.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const [folderA, folderB, level = 'full', set = 'streaming', seconds = '20'] = process.argv.slice(2);
if (!folderA || !folderB || !['full', 'far'].includes(level) || !['streaming', 'bench'].includes(set)) {
  console.error('usage: node engine/bench/compare-meshers.mjs <folder A> <folder B> [full|far] [streaming|bench] [seconds]');
  process.exit(2);
}
const lod = level === 'far' ? 1 : 0;

async function load(path, tag) {
  // The query keeps the two builds' glue apart: node caches modules by URL.
  const factory = (await import(`${pathToFileURL(path).href}?${tag}`)).default;
  return factory({ wasmBinary: readFileSync(path.replace(/\.mjs$/, '.wasm')) });
}

const engine = await load(join(root, 'build', 'wasm', 'kelmarn-engine.mjs'), 'engine');
const chunks = (set === 'bench' ? benchChunks(engine) : streamingChunks(engine)).map((chunk) => ({
  ...chunk,
  snap: moduleSnapshot(chunk.snap),
}));
const builds = [await load(join(resolve(folderA), 'kelmarn-mesher.mjs'), 'a'), await load(join(resolve(folderB), 'kelmarn-mesher.mjs'), 'b')];

function digestOf(build) {
  const mesher = new build.ChunkMesher();
  let digest = 2166136261;
  for (const { snap, col, row } of chunks) {
    const mesh = mesher.meshChunk(snap, col, row, lod, false, undefined);
    if (mesh.error) throw new Error(`mesher failed: ${mesh.error}`);
    digest = meshDigest(mesh, digest);
  }
  mesher.delete();
  return digest;
}

// Microseconds per chunk for one round.
function round(build) {
  const mesher = new build.ChunkMesher();
  const start = performance.now();
  for (const { snap, col, row } of chunks) mesher.meshChunk(snap, col, row, lod, false, undefined);
  const elapsed = performance.now() - start;
  mesher.delete();
  return (elapsed * 1000) / chunks.length;
}

if (digestOf(builds[0]) !== digestOf(builds[1])) {
  console.error('the two builds mesh different bytes: compare speed only between builds with the same output');
  process.exit(1);
}
// Warm-up: both modules reach their optimised code before anything is counted.
const warmUntil = performance.now() + 2000;
while (performance.now() < warmUntil) builds.forEach(round);

const times = [[], []];
const ratios = [];
const until = performance.now() + Number(seconds) * 1000;
for (let k = 0; performance.now() < until; k++) {
  const first = k % 2;
  const pair = [0, 0];
  pair[first] = round(builds[first]);
  pair[1 - first] = round(builds[1 - first]);
  times[0].push(pair[0]);
  times[1].push(pair[1]);
  ratios.push(pair[1] / pair[0]);
}
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
console.log(
  `${level} level, ${set} chunks: A ${median(times[0]).toFixed(1)} µs, B ${median(times[1]).toFixed(1)} µs per chunk; ` +
    `median B/A ${median(ratios).toFixed(3)} over ${ratios.length} rounds`,
);
