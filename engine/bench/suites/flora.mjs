// The flora's year turn: wall milliseconds of the one simulation step that begins day 121, when the grass,
// the flowers and the mushrooms each pass over the whole 1088 × 1088 map (seed 12345), timed inside
// WebAssembly by the bench module's clock; the median of the runs after a warm-up. Goal ≤ 8 ms (half a
// frame).

const RUNS = 7;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

export async function run({ benchLoops }) {
  const timed = benchLoops.timeFloraYearTurn(12345, 1088, 1088, RUNS);
  if (timed.day !== 121) throw new Error(`the timed step ended on day ${timed.day}, not 121`);
  return { 'flora.year_turn_ms_wasm': median(timed.stepMs) };
}
