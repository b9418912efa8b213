// A year of the starter colony: `kelmarn-sim run --seed 12345 --days 120` with the starter script kept in
// the repository (engine/tools/scenarios/starter.json: it gathers, fishes and farms, builds a walled,
// roofed shelter with a fireplace and beds, and is sent wood each day to keep the fire through the winter).
// sim.year_s_native is the native runner's wall seconds for the year (goal ≤ 60), sim.year_colonists_end the
// colonists alive at its end: a colony that died out would make the time meaningless.

import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';

export async function run({ root }) {
  const candidates = [join(root, 'build', 'bench', 'native', 'kelmarn-sim'), join(root, 'build', 'native', 'kelmarn-sim')];
  const program = candidates.find((p) => existsSync(p));
  if (!program) throw new Error('missing kelmarn-sim: run make native-release');
  const script = join(root, 'engine', 'tools', 'scenarios', 'starter.json');
  const out = execFileSync(program, ['run', '--seed', '12345', '--days', '120', '--script', script], { encoding: 'utf8' });
  const ms = Number(/ ms=(\d+)/.exec(out)?.[1]);
  const alive = Number(/ alive=(\d+)/.exec(out)?.[1]);
  if (!(ms >= 0) || !(alive >= 0)) throw new Error(`unexpected runner output: ${out}`);
  return { 'sim.year_s_native': ms / 1000, 'sim.year_colonists_end': alive };
}
