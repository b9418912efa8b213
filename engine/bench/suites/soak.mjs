// The soak: `kelmarn-sim soak --seed N --years 10` for seeds 1 to 3 on the standard world (the monkey's
// commands every game hour, the colony's rules checked every hour, save → restore → save every day).
// soak.years_clean is the game years run without a broken rule, soak.failures the seeds that broke one
// (goal 0). A failure's seed, time and rule are printed, with its save and command script left in
// build/bench/.

import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';

const SEEDS = [1, 2, 3];
const YEARS = 10;

export async function run({ root }) {
  const candidates = [join(root, 'build', 'bench', 'native', 'kelmarn-sim'), join(root, 'build', 'native', 'kelmarn-sim')];
  const program = candidates.find((p) => existsSync(p));
  if (!program) throw new Error('missing kelmarn-sim: run make native-release');
  let failures = 0;
  let yearsClean = 0;
  for (const seed of SEEDS) {
    const out = join(root, 'build', 'bench');
    const result = spawnSync(program, ['soak', '--seed', String(seed), '--years', String(YEARS),
      '--fail-save', join(out, `soak-${seed}-save.json`), '--fail-script', join(out, `soak-${seed}-script.json`)], { encoding: 'utf8' });
    const days = Number(/ days=([\d.]+)/.exec(result.stdout)?.[1] ?? 0);
    if (result.status === 0) {
      yearsClean += YEARS;
    } else {
      failures += 1;
      yearsClean += days / 120;
      console.error(result.stderr.trim());
    }
  }
  return { 'soak.years_clean': yearsClean, 'soak.failures': failures };
}
