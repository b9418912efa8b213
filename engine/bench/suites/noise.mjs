// Hashes and noise: ns per call natively and inside WebAssembly, and their ratio.

const LOOPS = ['hashInts', 'valueNoise2', 'valueNoise3', 'fractalNoise2_4oct'];
// Timed the same way but kept out of the ratio: the terrain look hash's sine, a floor under the mesher.
const OTHER_LOOPS = ['lookSine'];
const CALLS = 200000;

export async function run({ benchLoops, native, timeMedian }) {
  const figures = {};
  const time = (name) => {
    const record = native.get(`noise/${name}`);
    if (!record) throw new Error(`native benchmark noise/${name} missing`);
    // The counter is seconds per call (an inverted rate).
    const nativeNs = record.ns_per_call * 1e9;
    const wasmNs = (timeMedian(() => benchLoops.runLoop(name, CALLS)) * 1e6) / CALLS;
    figures[`noise.${name}_ns`] = nativeNs;
    figures[`noise.${name}_wasm_ns`] = wasmNs;
    return wasmNs / nativeNs;
  };
  let logRatio = 0;
  for (const name of LOOPS) logRatio += Math.log(time(name));
  for (const name of OTHER_LOOPS) time(name);
  // The four loops' ratios, combined as a geometric mean.
  figures['noise.wasm_over_native'] = Math.exp(logRatio / LOOPS.length);
  return {
    'noise.valueNoise2_ns': figures['noise.valueNoise2_ns'],
    'noise.fractalNoise2_4oct_ns': figures['noise.fractalNoise2_4oct_ns'],
    'noise.wasm_over_native': figures['noise.wasm_over_native'],
    ...figures,
  };
}
