// The same scenarios through both builds of the runner: build/native/kelmarn-sim and the engine module's
// copy (node engine/tools/kelmarn-sim.mjs) must print the same lines and write the same save bytes. Every
// rule that lands in the engine is checked here both ways with a scenario that exercises it.

import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, describe, expect, it } from 'vitest';

const root = fileURLToPath(new URL('../..', import.meta.url));
const native = join(root, 'build/native/kelmarn-sim');
const wasmTool = join(root, 'engine/tools/kelmarn-sim.mjs');
const dir = mkdtempSync(join(tmpdir(), 'kelmarn-runner-'));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

interface Run {
  code: number;
  out: string;
  err: string;
}

function runTool(command: string[], args: string[]): Run {
  try {
    const out = execFileSync(command[0]!, [...command.slice(1), ...args], { cwd: dir, encoding: 'utf8', stdio: 'pipe' });
    return { code: 0, out, err: '' };
  } catch (error) {
    const failed = error as { status: number; stdout: string; stderr: string };
    return { code: failed.status, out: failed.stdout, err: failed.stderr };
  }
}

const both = (args: string[]) => ({
  native: runTool([native], args),
  wasm: runTool([process.execPath, wasmTool], args),
});

/** The printed lines without the wall time, which no two runs share. */
const lines = (run: Run) => run.out.replace(/ ms=\d+/, '');
const snapshotHex = (run: Run) => /snapshot=([0-9a-f]{16})/.exec(run.out)?.[1];

describe('the headless runner, native and in WebAssembly', () => {
  it('plays a scripted scenario to the same lines and the same save bytes', () => {
    writeFileSync(join(dir, 'script.json'), JSON.stringify([
      { t: 60, cmd: 'time', args: { phase: 'evening' } },
      { t: 400, cmd: 'season', args: { season: 'winter', dayInSeason: 29 } },
      { t: 27000, cmd: 'time', args: { phase: 'morning' } },
      { t: 35000, cmd: 'day', args: { day: 2 } },
    ]));
    const args = (save: string) => ['run', '--seed', '987654321', '--size', '80', '72', '--days', '4.25', '--script', 'script.json', '--save', save];
    const nativeRun = runTool([native], args('native.json'));
    const wasmRun = runTool([process.execPath, wasmTool], args('wasm.json'));
    expect(nativeRun.code, nativeRun.err).toBe(0);
    expect(lines(wasmRun)).toBe(lines(nativeRun));
    expect(readFileSync(join(dir, 'wasm.json'), 'utf8')).toBe(readFileSync(join(dir, 'native.json'), 'utf8'));
    // Winter day 29, the next morning (day 120), back to winter day 2, then 4.25 days on.
    expect(nativeRun.out).toMatch(/^day=95 steps=38250 .*\nseed=987654321 season=winter dayInSeason=5 phase=night /);
  });

  it('continues a saved game exactly as the game it was saved from, both ways', () => {
    const straight = both(['run', '--seed', '12345', '--days', '5']);
    const first = both(['run', '--seed', '12345', '--days', '3', '--save', 'a.json']);
    const chained = both(['run', '--load', 'a.json', '--days', '2']);
    for (const run of [straight.native, straight.wasm, first.native, first.wasm, chained.native, chained.wasm]) {
      expect(run.code, run.err).toBe(0);
    }
    expect(snapshotHex(chained.native)).toBe(snapshotHex(straight.native));
    expect(lines(straight.wasm)).toBe(lines(straight.native));
    expect(lines(chained.wasm)).toBe(lines(chained.native));
  });

  it('refuses a spoilt save the same way', () => {
    writeFileSync(join(dir, 'spoilt.json'), '{"version":46,"clock":{"elapsed":60},"world":{"width":8}}');
    const check = both(['check-save', 'spoilt.json']);
    expect(check.native.code).toBe(1);
    expect(check.native.out).toMatch(/^version=46 refused: /);
    expect(check.wasm).toEqual(check.native);
  });
});
