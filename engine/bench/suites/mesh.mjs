// The terrain mesher: microseconds per chunk for the full and far levels, natively (kelmarn-bench's
// mesh/full and mesh/far) and in the mesh worker's WebAssembly module under node, on the same four chunks
// (flat, hilly, shore, terraced) cut from a generated 1088 × 1088 world: natively from generateWorld, here
// from the engine module's world. Also checks that both builds produced the same bytes.

import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { KINDS, benchChunks, meshDigest, moduleSnapshot } from '../../terrain/bench_chunks.mjs';

const toMicroseconds = { ns: 1e-3, us: 1, ms: 1e3, s: 1e6 };

function nativePerChunk(record) {
  if (!record) return NaN;
  return (record.real_time * (toMicroseconds[record.time_unit] ?? NaN)) / (record.chunks ?? KINDS.length);
}

export async function run({ native, timeMedian, root, engine }) {
  const path = join(root, 'build', 'wasm', 'kelmarn-mesher.mjs');
  const factory = (await import(pathToFileURL(path).href)).default;
  const module = await factory({ wasmBinary: readFileSync(path.replace(/\.mjs$/, '.wasm')) });
  const mesher = new module.ChunkMesher();
  const chunks = benchChunks(engine).map((chunk) => ({ ...chunk, snap: moduleSnapshot(chunk.snap) }));
  const meshAll = (lod) => chunks.map(({ snap, col, row }) => mesher.meshChunk(snap, col, row, lod, false, undefined));

  const figures = {};
  for (const [name, lod] of [['full', 0], ['far', 1]]) {
    const meshes = meshAll(lod);
    const failed = meshes.find((m) => m.error);
    if (failed) throw new Error(`mesher failed: ${failed.error}`);
    const digest = meshes.reduce((h, m) => meshDigest(m, h), 2166136261);
    const triangles = meshes.reduce((sum, m) => sum + m.pos.length / 9, 0) / meshes.length;
    // Warm first: the module starts in the engine's baseline code, and the optimised code arrives from a
    // background compile that shares the pinned processor.
    const warmUntil = performance.now() + 1000;
    while (performance.now() < warmUntil) meshAll(lod);
    const wasmUs = (timeMedian(() => meshAll(lod), { runs: 7, minMs: 200 }) * 1000) / chunks.length;
    const record = native.get(`mesh/${name}`);
    figures[`mesh.${name}_us_native`] = nativePerChunk(record);
    figures[`mesh.${name}_us_wasm`] = wasmUs;
    figures[`mesh.${name}_triangles_per_chunk`] = triangles;
    figures[`mesh.${name}_native_wasm_identical`] = record && record.digest === digest ? 1 : 0;
  }
  figures['mesh.wasm_over_native'] = figures['mesh.full_us_wasm'] / figures['mesh.full_us_native'];
  mesher.delete();
  return figures;
}
