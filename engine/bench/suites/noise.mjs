// Hashes and noise: ns per call natively and inside WebAssembly, and their ratio.

const LOOPS = ['hashInts', 'valueNoise2', 'valueNoise3', 'fractalNoise2_4oct'];
const CALLS = 200000;

export async function run({ benchLoops, native, timeMedian }) {
  const figures = {};
  let logRatio = 0;
  for (const name of LOOPS) {
    const record = native.get(`noise/${name}`);
    if (!record) throw new Error(`native benchmark noise/${name} missing`);
    // The counter is seconds per call (an inverted rate).
    const nativeNs = record.ns_per_call * 1e9;
    const wasmNs = (timeMedian(() => benchLoops.runLoop(name, CALLS)) * 1e6) / CALLS;
    figures[`noise.${name}_ns`] = nativeNs;
    figures[`noise.${name}_wasm_ns`] = wasmNs;
    logRatio += Math.log(wasmNs / nativeNs);
  }
  // The four loops' ratios, combined as a geometric mean.
  figures['noise.wasm_over_native'] = Math.exp(logRatio / LOOPS.length);
  return {
    'noise.valueNoise2_ns': figures['noise.valueNoise2_ns'],
    'noise.fractalNoise2_4oct_ns': figures['noise.fractalNoise2_4oct_ns'],
    'noise.wasm_over_native': figures['noise.wasm_over_native'],
    ...figures,
  };
}
