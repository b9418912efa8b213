// The engine's randomness against the design's arithmetic written plainly in JavaScript (Math.imul,
// |0, >>>): every draw, hash and noise value must be the identical double, including at awkward inputs
// (fractions, negatives, values past 2^31 and 2^32, NaN and infinities).

import { beforeAll, describe, expect, it } from 'vitest';
import type { EngineModule } from './engine';
import { loadEngineForNode } from './node-loader';

const js = {
  mulberry32(seed: number) {
    let s = seed >>> 0;
    return () => {
      s = (s + 0x6d2b79f5) | 0;
      let t = Math.imul(s ^ (s >>> 15), 1 | s);
      t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
      return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
  },
  finish(h: number) {
    h = Math.imul(h ^ (h >>> 13), 0x4bf19f61);
    return ((h ^ (h >>> 16)) >>> 0) / 4294967296;
  },
  hashInts(seed: number, ...values: number[]) {
    let h = seed | 0;
    for (const v of values) {
      h = Math.imul(h ^ (v | 0), 0x27d4eb2f) | 0;
      h ^= h >>> 15;
    }
    return js.finish(h);
  },
  hashCoord2: (seed: number, x: number, y: number) =>
    js.finish((seed ^ Math.imul(x | 0, 0x165667b1) ^ Math.imul(y | 0, 0x27d4eb2f)) | 0),
  hashCoord3: (seed: number, x: number, y: number, z: number) =>
    js.finish((seed ^ Math.imul(x | 0, 0x165667b1) ^ Math.imul(y | 0, 0x27d4eb2f) ^ Math.imul(z | 0, 0x85ebca77)) | 0),
  fade: (f: number) => f * f * (3 - 2 * f),
  valueNoise2(seed: number, x: number, y: number) {
    const x0 = Math.floor(x), y0 = Math.floor(y);
    const fx = js.fade(x - x0), fy = js.fade(y - y0);
    const a = js.hashCoord2(seed, x0, y0), b = js.hashCoord2(seed, x0 + 1, y0);
    const c = js.hashCoord2(seed, x0, y0 + 1), d = js.hashCoord2(seed, x0 + 1, y0 + 1);
    const bottom = a + (b - a) * fx, top = c + (d - c) * fx;
    return bottom + (top - bottom) * fy;
  },
  valueNoise3(seed: number, x: number, y: number, z: number) {
    const x0 = Math.floor(x), y0 = Math.floor(y), z0 = Math.floor(z);
    const fx = js.fade(x - x0), fy = js.fade(y - y0), fz = js.fade(z - z0);
    const h = (dx: number, dy: number, dz: number) => js.hashCoord3(seed, x0 + dx, y0 + dy, z0 + dz);
    const lerp = (a: number, b: number, t: number) => a + (b - a) * t;
    const near = lerp(lerp(h(0, 0, 0), h(1, 0, 0), fx), lerp(h(0, 1, 0), h(1, 1, 0), fx), fy);
    const far = lerp(lerp(h(0, 0, 1), h(1, 0, 1), fx), lerp(h(0, 1, 1), h(1, 1, 1), fx), fy);
    return lerp(near, far, fz);
  },
  fractalNoise2(seed: number, x: number, y: number, octaves: number) {
    let sum = 0, norm = 0, amplitude = 1, frequency = 1;
    for (let c = 0; c < octaves; c++) {
      sum += amplitude * js.valueNoise2(seed + c * 1013, x * frequency, y * frequency);
      norm += amplitude;
      amplitude *= 0.5;
      frequency *= 2;
    }
    return sum / norm;
  },
};

let engine: EngineModule;
beforeAll(async () => {
  engine = await loadEngineForNode();
});

const awkward = [0, -0, 0.75, -0.75, 1.5, -2.5, 2147483647, 2147483648, -2147483648, -2147483649, 4294967295,
  4294967296, 4294967297.9, -4294967297, 1e20, -1e20, 2 ** 53 + 2, NaN, Infinity, -Infinity, 12345, 99, -3];

describe('engine randomness matches the design arithmetic', () => {
  it('mulberry32 draws and state, for awkward and random seeds', () => {
    for (const seed of [...awkward, ...Array.from({ length: 50 }, (_, i) => i * 86028121.7 - 2e9)]) {
      const reference = js.mulberry32(seed);
      const g = engine.createSeededRandom(seed);
      for (let i = 0; i < 50; i++) expect(g.next()).toBe(reference());
      g.delete();
    }
  });

  it('hashes and noise, over awkward arguments and a coordinate sweep', () => {
    const mismatches: string[] = [];
    const check = (name: string, got: number, want: number) => {
      if (!Object.is(got, want)) mismatches.push(`${name}: ${got} vs ${want}`);
    };
    for (const seed of awkward) {
      for (const v of awkward) {
        check(`hashInts(${seed},${v})`, engine.hashInts(seed, [v, 7]), js.hashInts(seed, v, 7));
        check(`hashCoord2(${seed},${v})`, engine.hashCoord2(seed, v, -v), js.hashCoord2(seed, v, -v));
        check(`hashCoord3(${seed},${v})`, engine.hashCoord3(seed, 3, v, v), js.hashCoord3(seed, 3, v, v));
      }
      check(`hashInts(${seed})`, engine.hashInts(seed), js.hashInts(seed));
      for (let i = -20; i <= 20; i++) {
        const x = i * 0.731 + 0.01, y = i * -1.37;
        check(`valueNoise2(${seed},${x},${y})`, engine.valueNoise2(seed, x, y), js.valueNoise2(seed, x, y));
        check(`valueNoise3(${seed},${x})`, engine.valueNoise3(seed, x, y, x / 3), js.valueNoise3(seed, x, y, x / 3));
        check(`fractalNoise2(${seed},${x})`, engine.fractalNoise2(seed, x, y, 1 + (i & 3)), js.fractalNoise2(seed, x, y, 1 + (i & 3)));
      }
    }
    expect(mismatches.slice(0, 5)).toEqual([]);
  });
});
