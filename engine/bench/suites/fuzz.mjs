// The saved game's fuzzer (build/fuzz/snapshot_fuzz, `make fuzz`) for a million inputs from its seed
// corpus and dictionary: how many it executed and how many findings it stopped on (a crash, a sanitizer
// report, a leak, a time-out or running out of memory; goal 0). libFuzzer stops at the first finding and
// writes it to build/bench/fuzz-findings/; rerun the target on that file to see it again.

import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, rmSync } from 'node:fs';
import { join } from 'node:path';

const RUNS = 1000000;

function runFuzzer(program, args) {
  return new Promise((resolve, reject) => {
    const child = spawn(program, args, { stdio: ['ignore', 'ignore', 'pipe'] });
    let log = '';
    child.stderr.setEncoding('utf8');
    child.stderr.on('data', (chunk) => {
      log += chunk;
      // Only the tail matters: the status lines and the final statistics.
      if (log.length > 1 << 20) log = log.slice(-(1 << 19));
    });
    child.on('error', reject);
    child.on('close', (code) => resolve({ code, log }));
  });
}

export async function run({ root }) {
  const fuzz = join(root, 'build', 'fuzz');
  const program = join(fuzz, 'snapshot_fuzz');
  if (!existsSync(program)) throw new Error(`missing ${program}: run make fuzz`);
  const findings = join(root, 'build', 'bench', 'fuzz-findings');
  rmSync(findings, { recursive: true, force: true });
  mkdirSync(findings, { recursive: true });
  mkdirSync(join(fuzz, 'grown'), { recursive: true });

  const started = performance.now();
  const { code, log } = await runFuzzer(program, [
    `-runs=${RUNS}`, '-rss_limit_mb=2048', '-max_len=65536', '-timeout=120', '-print_final_stats=1',
    `-dict=${join(root, 'engine', 'persistence', 'fuzz', 'snapshot.dict')}`, `-artifact_prefix=${findings}/`,
    join(fuzz, 'grown'), join(fuzz, 'corpus'),
  ]);
  const seconds = (performance.now() - started) / 1000;

  const stat = /stat::number_of_executed_units:\s*(\d+)/.exec(log);
  const statuses = [...log.matchAll(/^#(\d+)\s/gm)];
  const execs = stat ? Number(stat[1]) : statuses.length ? Number(statuses.at(-1)[1]) : 0;
  const crashes = readdirSync(findings).length;
  if (code !== 0 && crashes === 0) {
    throw new Error(`snapshot_fuzz exited with ${code} and wrote no finding:\n${log.slice(-4000)}`);
  }
  if (crashes > 0) console.warn(`snapshot fuzzer finding in ${findings}:\n${log.slice(-4000)}`);
  console.log(`snapshot fuzzer: ${execs} inputs in ${seconds.toFixed(0)} s (${(execs / seconds).toFixed(0)}/s)`);
  return {
    'fuzz.snapshot_execs': execs,
    'fuzz.snapshot_crashes': crashes,
    'fuzz.snapshot_execs_per_s': execs / seconds,
  };
}
