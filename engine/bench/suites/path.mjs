// Path planning on a generated 1088 × 1088 world (seed 12345): per-query microseconds through the portal
// graph for short (4–24 tiles), medium (60–160) and long (500–1000) queries, the speed-up over a plain
// full-grid A* on the long ones, the first query after an edit, the fully built graph's memory, and the
// WebAssembly/native ratio for the same passes (wall time on both sides). Native per-query times are
// thread CPU time, which a busy shared machine disturbs less.

const CLASSES = ['short', 'medium', 'long'];

function record(native, name) {
  // Benchmarks run a fixed number of times carry "/iterations:N" in their names.
  const found = native.get(name) ?? [...native.entries()].find(([key]) => key.startsWith(`${name}/`))?.[1];
  if (!found) throw new Error(`native benchmark ${name} missing`);
  return found;
}

export async function run({ benchLoops, native, timeMedian }) {
  const figures = {};
  for (const c of CLASSES) {
    const portal = record(native, `path/portal_${c}`);
    figures[`path.${c}_p50_us`] = portal.p50_us;
    figures[`path.${c}_p99_us`] = portal.p99_us;
  }
  const astarLong = record(native, 'path/astar_long');
  figures['path.astar_long_p50_us'] = astarLong.p50_us;
  figures['path.speedup_vs_astar_long'] = astarLong.p50_us / figures['path.long_p50_us'];
  figures['path.errand_short_p50_us'] = record(native, 'path/errand_short').p50_us;
  figures['path.errand_long_p50_us'] = record(native, 'path/errand_long').p50_us;
  figures['path.after_edit_p50_us'] = record(native, 'path/after_edit').p50_us;
  const graph = record(native, 'path/graph');
  figures['path.graph_bytes'] = graph.graph_bytes;
  figures['path.graph_regions'] = graph.regions;

  benchLoops.preparePathWorkload();
  let logRatio = 0;
  for (const c of CLASSES) {
    const pass = record(native, `path/pass_${c}`);
    // Wall time on both sides: node can only measure wall time.
    const nativeMs = pass.time_unit === 'ms' ? pass.real_time : pass.real_time / 1e6;
    const tiles = benchLoops.runPathPass(c);
    if (tiles !== pass.path_tiles) {
      throw new Error(`path pass "${c}": WebAssembly walked ${tiles} tiles, native ${pass.path_tiles}`);
    }
    const wasmMs = timeMedian(() => benchLoops.runPathPass(c), { runs: 5, minMs: 100 });
    figures[`path.pass_${c}_wasm_ms`] = wasmMs;
    logRatio += Math.log(wasmMs / nativeMs);
  }
  figures['path.wasm_over_native'] = Math.exp(logRatio / CLASSES.length);
  const errandTiles = benchLoops.runErrandPass('medium');
  const errandNative = record(native, 'path/errand_pass_medium').path_tiles;
  if (errandTiles !== errandNative) {
    throw new Error(`errand pass: WebAssembly walked ${errandTiles} tiles, native ${errandNative}`);
  }

  return {
    'path.short_p50_us': figures['path.short_p50_us'],
    'path.long_p50_us': figures['path.long_p50_us'],
    'path.long_p99_us': figures['path.long_p99_us'],
    'path.speedup_vs_astar_long': figures['path.speedup_vs_astar_long'],
    'path.wasm_over_native': figures['path.wasm_over_native'],
    'path.graph_bytes': figures['path.graph_bytes'],
    ...figures,
  };
}
