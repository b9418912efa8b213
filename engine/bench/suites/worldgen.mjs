// World generation of a new game's 1088 × 1088 world: native milliseconds (Google Benchmark) and
// WebAssembly milliseconds under node in the same run, and their ratio.

export async function run({ engine, native, timeMedian }) {
  const record = native.get('world/generate_1088');
  if (!record) throw new Error('native benchmark world/generate_1088 missing');
  // Reported in milliseconds (the benchmark's unit).
  const nativeMs = record.real_time;
  // One generation per sample; a few samples, the median kept.
  const wasmMs = timeMedian(() => engine.timeWorldGeneration(12345, 1088, 1088), { runs: 5, minMs: 0 });
  return {
    'worldgen.native_ms': nativeMs,
    'worldgen.wasm_ms': wasmMs,
    'worldgen.wasm_over_native': wasmMs / nativeMs,
  };
}
