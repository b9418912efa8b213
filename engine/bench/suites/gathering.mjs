// The mark tools' preview: milliseconds of one markValidity call for 60000 tiles on the standard start
// (seed 12345, 1088 × 1088), made the way the page makes it (an Int32Array of x, y pairs in, a Uint8Array
// out, through the engine module's binding), so the figure includes the crossing. The box is 245 × 245
// tiles (60025) around the home stockpile: land, shore, trees and the crate. A drag re-checks its tiles
// on every pointer move, so the goal is ≤ 8 ms (half a frame). The figure is the slowest of the four
// kinds (each the median of the runs); the per-kind figures are printed beside it.

const SIDE = 245;
const KINDS = ['forage', 'fishing', 'chop', 'mine'];

export async function run({ engine, timeMedian }) {
  const sim = engine.newGame({ seed: 12345 });
  try {
    const home = engine.colonyZones(sim)[0]?.tiles[0] ?? [544, 544];
    const x0 = Math.max(0, Math.min(1088 - SIDE, home[0] - (SIDE >> 1)));
    const y0 = Math.max(0, Math.min(1088 - SIDE, home[1] - (SIDE >> 1)));
    const tiles = new Int32Array(SIDE * SIDE * 2);
    for (let y = 0, i = 0; y < SIDE; y++) {
      for (let x = 0; x < SIDE; x++, i += 2) {
        tiles[i] = x0 + x;
        tiles[i + 1] = y0 + y;
      }
    }
    const figures = {};
    for (const kind of KINDS) {
      const mask = engine.markValidity(sim, kind, tiles);
      if (mask.length !== SIDE * SIDE) throw new Error(`markValidity gave ${mask.length} flags for ${SIDE * SIDE} tiles`);
      figures[`mark.validity_ms_wasm_${kind}`] = timeMedian(() => engine.markValidity(sim, kind, tiles), { runs: 7, minMs: 50 });
    }
    return { 'mark.validity_ms_wasm': Math.max(...Object.values(figures)), ...figures };
  } finally {
    sim.delete();
  }
}
