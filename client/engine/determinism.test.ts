// The same calls, natively (kelmarn-probe) and in WebAssembly under node, must give the same doubles
// bit for bit: draws, hashes and noise over a grid, calendar values and clock stepping.

import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { beforeAll, describe, expect, it } from 'vitest';
import type { EngineModule } from './engine';
import { loadEngineForNode } from './node-loader';

const PROBE_CANDIDATES = ['../../build/native/kelmarn-probe', '../../build/native-test/kelmarn-probe'].map((p) =>
  fileURLToPath(new URL(p, import.meta.url)),
);

const bits = new DataView(new ArrayBuffer(8));
function hex(value: number): string {
  bits.setFloat64(0, value);
  return bits.getBigUint64(0).toString(16).padStart(16, '0');
}

/** A small seeded generator for choosing inputs (not the engine's; the inputs only need to vary). */
function inputs(seed: number) {
  let s = seed >>> 0;
  const next = (): number => {
    s = (Math.imul(s ^ (s >>> 15), 2246822519) + 0x9e3779b9) >>> 0;
    s ^= s >>> 13;
    return (s >>> 0) / 4294967296;
  };
  const special = [0, -0, 0.5, -0.5, 1e-300, 2147483647, 2147483648, -2147483649, 4294967296, 1e20, -1e20, NaN, Infinity, -Infinity];
  return {
    unit: next,
    seed: () => (next() < 0.1 ? special[Math.floor(next() * special.length)]! : Math.floor(next() * 8589934592) - 4294967296),
    coord: () => (next() - 0.5) * 2000 * (next() < 0.5 ? 1 : 0.01),
    int: (lo: number, hi: number) => lo + Math.floor(next() * (hi - lo + 1)),
  };
}

interface Call {
  verb: string;
  args: number[];
  wasm(engine: EngineModule): number[];
}

function buildCalls(): Call[] {
  const pick = inputs(20261216);
  const calls: Call[] = [];
  for (let i = 0; i < 40; i++) {
    const seed = pick.seed();
    const count = 100;
    calls.push({
      verb: 'random', args: [seed, count],
      wasm: (e) => {
        const g = e.createSeededRandom(seed);
        const out = Array.from({ length: count }, () => g.next());
        out.push(g.getState());
        g.delete();
        return out;
      },
    });
    const lo = pick.int(-50, 50);
    const hi = lo + pick.int(0, 100);
    calls.push({
      verb: 'randomInt', args: [seed, lo, hi, 20],
      wasm: (e) => {
        const g = e.createSeededRandom(seed);
        const out = Array.from({ length: 20 }, () => e.randomInt(g, lo, hi));
        g.delete();
        return out;
      },
    });
  }
  for (let i = 0; i < 600; i++) {
    const seed = pick.seed();
    const values = Array.from({ length: pick.int(0, 5) }, () => (pick.unit() < 0.2 ? pick.coord() : pick.int(-1e6, 1e6)));
    calls.push({ verb: 'hashInts', args: [seed, ...values], wasm: (e) => [e.hashInts(seed, values)] });
    const [x, y, z] = [pick.coord(), pick.coord(), pick.coord()];
    calls.push({ verb: 'hashCoord2', args: [seed, Math.round(x), Math.round(y)], wasm: (e) => [e.hashCoord2(seed, Math.round(x), Math.round(y))] });
    calls.push({ verb: 'hashCoord3', args: [seed, x, y, z], wasm: (e) => [e.hashCoord3(seed, x, y, z)] });
    calls.push({ verb: 'valueNoise2', args: [seed, x, y], wasm: (e) => [e.valueNoise2(seed, x, y)] });
    calls.push({ verb: 'valueNoise3', args: [seed, x / 6, y / 6, z / 6], wasm: (e) => [e.valueNoise3(seed, x / 6, y / 6, z / 6)] });
    const octaves = pick.int(1, 6);
    calls.push({ verb: 'fractalNoise2', args: [seed, x / 37, y / 37, octaves], wasm: (e) => [e.fractalNoise2(seed, x / 37, y / 37, octaves)] });
  }
  // A whole grid of noise, as world generation samples it.
  for (let gy = 0; gy < 24; gy++) {
    for (let gx = 0; gx < 24; gx++) {
      const [x, y] = [gx * 0.37, gy * 0.41];
      calls.push({ verb: 'valueNoise2', args: [12345, x, y], wasm: (e) => [e.valueNoise2(12345, x, y)] });
      calls.push({ verb: 'fractalNoise2', args: [777, x / 3, y / 3, 4], wasm: (e) => [e.fractalNoise2(777, x / 3, y / 3, 4)] });
    }
  }
  const phases = ['morning', 'day', 'evening', 'night'] as const;
  const seasons = ['spring', 'summer', 'fall', 'winter'] as const;
  for (let i = 0; i < 300; i++) {
    const seconds = pick.unit() < 0.5 ? pick.int(-400, 900) : (pick.unit() - 0.3) * 1000;
    const winter = pick.int(0, 1);
    const schedule = winter ? 'winter' : 'standard';
    const phase = pick.int(0, 3);
    calls.push({
      verb: 'phaseAt', args: [seconds, winter],
      wasm: (e) => {
        const r = e.phaseAt(seconds, schedule);
        return [r.index, r.elapsedInPhase, r.remainingInPhase];
      },
    });
    calls.push({ verb: 'daylightFraction', args: [seconds, winter], wasm: (e) => [e.daylightFraction(seconds, schedule)] });
    calls.push({ verb: 'secondsUntilPhase', args: [seconds, winter, phase], wasm: (e) => [e.secondsUntilPhase(seconds, schedule, phases[phase]!)] });
    const day = pick.unit() < 0.8 ? pick.int(-130, 500) : pick.unit() * 600;
    const seed = pick.seed();
    calls.push({
      verb: 'calendar', args: [day, seed],
      wasm: (e) => [
        e.dayOfYear(day), e.yearIndex(day), seasons.indexOf(e.seasonOf(day)!), e.dayInSeason(day),
        ...seasons.map((s) => e.daysUntilSeason(day, s)), e.isSnowyDay(seed, day) ? 1 : 0, e.snowAccumulation(seed, day),
      ],
    });
  }
  const frames = Array.from({ length: 200 }, () => (pick.unit() < 0.1 ? [NaN, -1, Infinity, 5][pick.int(0, 3)]! : pick.unit() / 10));
  calls.push({
    verb: 'clock', args: frames,
    wasm: (e) => {
      const clock = e.createSimClock();
      const out = frames.flatMap((f) => [clock.update(f), clock.elapsed, clock.tickCount]);
      clock.delete();
      return out;
    },
  });
  return calls;
}

let engine: EngineModule;
beforeAll(async () => {
  engine = await loadEngineForNode();
});

describe('native and WebAssembly engines', () => {
  const probe = PROBE_CANDIDATES.find((path) => existsSync(path));

  it('give bit-identical results for the same calls', () => {
    expect(probe, 'build the native tools first (make build)').toBeDefined();
    const calls = buildCalls();
    const input = calls.map((c) => [c.verb, ...c.args.map(hex)].join(' ')).join('\n') + '\n';
    const run = spawnSync(probe!, { input, encoding: 'utf8', maxBuffer: 64 * 1024 * 1024 });
    expect(run.status).toBe(0);
    const nativeLines = run.stdout.trimEnd().split('\n');
    expect(nativeLines).toHaveLength(calls.length);
    const mismatches: string[] = [];
    calls.forEach((call, i) => {
      const wasmLine = call.wasm(engine).map(hex).join(' ');
      if (wasmLine !== nativeLines[i]) mismatches.push(`${call.verb}(${call.args.join(', ')}): native ${nativeLines[i]} wasm ${wasmLine}`);
    });
    expect(mismatches.slice(0, 5)).toEqual([]);
    expect(calls.length).toBeGreaterThan(4000);
  });
});
