// Saving and loading a fresh 1088 × 1088 game (seed 12345): milliseconds to write the saved text and to
// restore a game from it, timed inside WebAssembly by the bench module's own clock (median of the runs
// after a warm-up) and natively (kelmarn-bench's save/serialize_1088 and save/load_1088), and the byte
// length of the text. Goals: serialize ≤ 50 ms, load ≤ 100 ms, text ≤ 2.5 MB.

const RUNS = 7;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

const toMs = { ns: 1e-6, us: 1e-3, ms: 1, s: 1e3 };
const nativeMs = (record) => (record ? record.real_time * (toMs[record.time_unit] ?? Number.NaN) : Number.NaN);

export async function run({ benchLoops, native }) {
  const timed = benchLoops.timeSaveAndLoad(12345, 1088, 1088, RUNS);
  const serialize = native.get('save/serialize_1088');
  if (serialize && serialize.snapshot_bytes !== timed.bytes) {
    throw new Error(`save text: WebAssembly wrote ${timed.bytes} bytes, native ${serialize.snapshot_bytes}`);
  }
  return {
    'save.serialize_ms_wasm': median(timed.serializeMs),
    'save.load_ms_wasm': median(timed.loadMs),
    'save.serialize_ms_native': nativeMs(serialize),
    'save.load_ms_native': nativeMs(native.get('save/load_1088')),
    'save.snapshot_bytes': timed.bytes,
  };
}
