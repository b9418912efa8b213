// World generation of a new game's 1088 × 1088 world: native milliseconds (Google Benchmark) and
// WebAssembly milliseconds under node, and their ratio.
//
// The machines are shared and their speed drifts over a run, so native and WebAssembly are timed in
// alternating rounds and each side's median is kept: a slow spell then weighs on both sides of the ratio.
// WebAssembly is warmed first, since generation is one long call and the first calls run in the engine's
// baseline code before the optimising compiler has taken over.

import { execFileSync } from 'node:child_process';
import { join } from 'node:path';

const ROUNDS = 3;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

function nativeRound(root) {
  const text = execFileSync(join(root, 'build', 'bench', 'native', 'kelmarn-bench'),
    ['--benchmark_filter=^world/generate_1088$', '--benchmark_format=json', '--benchmark_min_time=0.3'],
    { encoding: 'utf8', stdio: ['ignore', 'pipe', 'inherit'] });
  const record = JSON.parse(text).benchmarks.find((b) => b.name === 'world/generate_1088');
  if (!record) throw new Error('native benchmark world/generate_1088 missing');
  return record.real_time;
}

export async function run({ engine, native, timeMedian, root }) {
  const record = native.get('world/generate_1088');
  if (!record) throw new Error('native benchmark world/generate_1088 missing');
  // Milliseconds: the benchmark's unit.
  const nativeSamples = [record.real_time];
  const wasmSamples = [];
  for (let i = 0; i < 3; i++) engine.timeWorldGeneration(12345, 1088, 1088);
  for (let round = 0; round < ROUNDS; round++) {
    wasmSamples.push(timeMedian(() => engine.timeWorldGeneration(12345, 1088, 1088), { runs: 3, minMs: 0 }));
    nativeSamples.push(nativeRound(root));
  }
  const nativeMs = median(nativeSamples);
  const wasmMs = median(wasmSamples);
  return {
    'worldgen.native_ms': nativeMs,
    'worldgen.wasm_ms': wasmMs,
    'worldgen.wasm_over_native': wasmMs / nativeMs,
  };
}
