// The bench driver: runs the native Google Benchmark program, loads the WebAssembly modules under node,
// lets every suite in engine/bench/suites/ turn both into named figures, prints them and writes
// build/bench/summary.json (one flat object of figures) so a change can be compared with the last run.
//
// `node engine/bench/run.mjs save start` runs only the named suites (the native benchmarks of the same
// areas, e.g. save/…) and merges their figures into the existing summary.
//
// A suite is a module exporting `async function run(context)` that returns { "<area>.<figure>": number }.
// context: { engine, benchLoops, native, timeMedian, root }
//   engine      the page's engine module (build/wasm/kelmarn-engine.mjs)
//   benchLoops  the bench module (build/wasm/kelmarn-bench-loops.mjs): runLoop(name, n) inside WebAssembly
//   native      Map of Google Benchmark name → its JSON record (real_time in ns, counters)
//   timeMedian  (fn, { runs, minMs }) → median milliseconds of one call of fn

import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { availableParallelism } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const build = (...parts) => join(root, 'build', ...parts);

// Native and WebAssembly figures are compared as ratios, so both must run on the same processor: on shared
// virtual machines one processor can run a third slower than another, and the scheduler picks one per
// process. The driver pins itself (and so the native benchmark it starts) to the last processor where
// `taskset` exists; a suite exporting `usesAllProcessors` (the browser's view) runs with every processor.
const processors = availableParallelism();
function pinTo(list) {
  try {
    execFileSync('taskset', ['-a', '-p', '-c', list, String(process.pid)], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}
const pinnedTo = String(processors - 1);
const pinned = processors > 1 && pinTo(pinnedTo);

async function loadModule(name) {
  const factory = (await import(pathToFileURL(build('wasm', `${name}.mjs`)).href)).default;
  return factory({ wasmBinary: readFileSync(build('wasm', `${name}.wasm`)) });
}

const only = process.argv.slice(2);

function runNative() {
  const program = build('bench', 'native', 'kelmarn-bench');
  if (!existsSync(program)) throw new Error(`missing ${program}: run make bench`);
  const filter = only.length ? [`--benchmark_filter=^(${only.join('|')})/`] : [];
  const text = execFileSync(program, ['--benchmark_format=json', '--benchmark_min_time=0.3', ...filter], {
    encoding: 'utf8', maxBuffer: 64 * 1024 * 1024, stdio: ['ignore', 'pipe', 'inherit'],
  });
  const records = new Map();
  // Suites chosen by name may have no native benchmarks at all: the program then prints no JSON.
  if (only.length && !text.trim()) return records;
  for (const record of JSON.parse(text).benchmarks) records.set(record.name, record);
  return records;
}

function timeMedian(fn, { runs = 7, minMs = 50 } = {}) {
  const samples = [];
  for (let r = 0; r < runs; r++) {
    let calls = 0;
    const start = performance.now();
    let elapsed = 0;
    do {
      fn();
      calls++;
      elapsed = performance.now() - start;
    } while (elapsed < minMs);
    samples.push(elapsed / calls);
  }
  samples.sort((a, b) => a - b);
  return samples[Math.floor(samples.length / 2)];
}

const context = {
  engine: await loadModule('kelmarn-engine'),
  benchLoops: await loadModule('kelmarn-bench-loops'),
  native: runNative(),
  timeMedian,
  root,
};

const summaryFile = build('bench', 'summary.json');
const summary = only.length && existsSync(summaryFile) ? JSON.parse(readFileSync(summaryFile, 'utf8')) : {};
const suitesDir = join(root, 'engine', 'bench', 'suites');
const suiteFiles = readdirSync(suitesDir).filter((f) => f.endsWith('.mjs')).sort();
for (const name of only) {
  if (!suiteFiles.includes(`${name}.mjs`)) throw new Error(`no bench suite "${name}" in ${suitesDir}`);
}
for (const file of suiteFiles.filter((f) => !only.length || only.includes(f.replace(/\.mjs$/, '')))) {
  const suite = await import(pathToFileURL(join(suitesDir, file)).href);
  if (pinned && suite.usesAllProcessors) pinTo(`0-${processors - 1}`);
  Object.assign(summary, await suite.run(context));
  if (pinned && suite.usesAllProcessors) pinTo(pinnedTo);
}

mkdirSync(build('bench'), { recursive: true });
writeFileSync(summaryFile, JSON.stringify(summary, null, 2) + '\n');
const width = Math.max(...Object.keys(summary).map((k) => k.length));
console.log('\nKelmarn benchmark figures (medians; ratios are WebAssembly ÷ native):');
for (const [name, value] of Object.entries(summary)) {
  const shown = Number.isInteger(value) ? String(value) : value.toPrecision(4);
  console.log(`  ${name.padEnd(width)}  ${shown}`);
}
console.log(pinned ? `\nnative and WebAssembly timed on processor ${pinnedTo}` : '\nnot pinned to one processor: ratios may mix fast and slow processors');
console.log(`written to ${summaryFile}`);
