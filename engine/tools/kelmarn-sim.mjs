#!/usr/bin/env node
// kelmarn-sim inside the engine module: the runner core built into build/wasm/kelmarn-engine.mjs, with
// node's files and clock. Takes the same commands and flags as build/native/kelmarn-sim and prints the
// same lines, so a scenario can be checked both ways:
//
//   node engine/tools/kelmarn-sim.mjs run (--seed N | --load FILE) --days D [--size W H] [--script F] [--save F]
//   node engine/tools/kelmarn-sim.mjs check-save FILE
//   node engine/tools/kelmarn-sim.mjs soak --seed N (--years Y | --days D) [--size W H]

import { readFileSync, renameSync, writeFileSync } from 'node:fs';
import { performance } from 'node:perf_hooks';
import { fileURLToPath } from 'node:url';

const buildDir = new URL('../../build/wasm/', import.meta.url);
const { default: createKelmarnEngine } = await import(new URL('kelmarn-engine.mjs', buildDir).href);
const engine = await createKelmarnEngine({ wasmBinary: readFileSync(fileURLToPath(new URL('kelmarn-engine.wasm', buildDir))) });

const host = {
  readFile(path) {
    try {
      return readFileSync(path, 'utf8');
    } catch {
      return null;
    }
  },
  // Written beside the target and renamed over it, so an interrupted run never leaves half a save.
  writeFile(path, text) {
    try {
      writeFileSync(`${path}.tmp`, text);
      renameSync(`${path}.tmp`, path);
      return true;
    } catch (error) {
      return String(error?.message ?? error);
    }
  },
  nowMs: () => performance.now(),
};

const result = engine.runHeadless(process.argv.slice(2), host);
process.stdout.write(result.out);
process.stderr.write(result.err);
process.exitCode = result.code;
