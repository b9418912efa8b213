// The colony at work: the standard start (seed 12345, 1088 × 1088) over days 1–3 with the four colonists on
// developer test jobs and two storage zones (engine/bench/colony-work.json), run by the native headless
// runner. The runner reports the wall milliseconds of its steps; the figure is the median over a few runs
// of microseconds per simulation step (budget: 50). sim.step_us_4col_winter is the same measure over the
// winter-fire scenario (engine/tools/scenarios/winter-fire.json: winter, 40 grain, a fuelled campfire and
// 20 wood) for its first two days, where the cold, the fire and its stocking work every step (budget: 50).

import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';

const RUNS = 5;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

export async function run({ root }) {
  const candidates = [join(root, 'build', 'bench', 'native', 'kelmarn-sim'), join(root, 'build', 'native', 'kelmarn-sim')];
  const program = candidates.find((p) => existsSync(p));
  if (!program) throw new Error('missing kelmarn-sim: run make native-release');
  const measure = (script, days) => {
    const samples = [];
    for (let i = 0; i < RUNS; i++) {
      const out = execFileSync(program, ['run', '--seed', '12345', '--days', days, '--script', script], { encoding: 'utf8' });
      const steps = Number(/steps=(\d+)/.exec(out)?.[1]);
      const ms = Number(/ms=(\d+)/.exec(out)?.[1]);
      if (!(steps > 0) || !/ alive=4 /.test(out)) throw new Error(`unexpected runner output: ${out}`);
      samples.push((ms * 1000) / steps);
    }
    return median(samples);
  };
  return {
    'sim.step_us_4col': measure(join(root, 'engine', 'bench', 'colony-work.json'), '3'),
    'sim.step_us_4col_winter': measure(join(root, 'engine', 'tools', 'scenarios', 'winter-fire.json'), '2'),
  };
}
