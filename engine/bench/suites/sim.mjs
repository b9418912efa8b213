// A busy colony's step (engine/session/simulation_bench.cpp, kelmarn-bench's sim/step_busy): the standard
// start with 30 colonists, 1000 open jobs and 10 hunting wolves; the median native microseconds per step
// over 30 game seconds. Goal ≤ 300.

export async function run({ native }) {
  // Run a fixed number of times, the benchmark's name carries the count ("sim/step_busy/iterations:2").
  const record = [...native.entries()].find(([name]) => name.startsWith('sim/step_busy'))?.[1];
  return { 'sim.step_us_busy': record ? record.median_us : Number.NaN };
}
