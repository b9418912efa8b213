import { describe, expect, it } from 'vitest';
import { clearLine, fireLook, GLOW_HALF, GLOW_TILES, glowStrength, glowTexels } from './fire-rules';

describe('a fire by its fuel', () => {
  it.each([
    // fuel, flicker, what shows
    { fuel: 24, flame: true, light: 2.8, emberGlow: 0.7, stackLogs: 6 },
    { fuel: 12, flame: true, light: 2.8, emberGlow: 0.7, stackLogs: 3 },
    { fuel: 1.01, flame: true, light: 2.8, emberGlow: 0.7, stackLogs: 1 },
    { fuel: 1, flame: false, light: 0.4, emberGlow: 1.15, stackLogs: 1 },
    { fuel: 0.5, flame: false, light: 0.4, emberGlow: 1.15, stackLogs: 1 },
    { fuel: 0, flame: false, light: 0.05, emberGlow: 0.05, stackLogs: 0 },
    { fuel: Number.NaN, flame: false, light: 0.05, emberGlow: 0.05, stackLogs: 0 },
    { fuel: 40, flame: true, light: 2.8, emberGlow: 0.7, stackLogs: 6 },
  ])('fuel $fuel: flame $flame, light $light, embers $emberGlow, $stackLogs logs stacked', ({ fuel, ...want }) => {
    const look = fireLook(fuel, 1);
    expect(look).toMatchObject({ flame: want.flame, stackLogs: want.stackLogs });
    expect(look.light).toBeCloseTo(want.light);
    expect(look.emberGlow).toBeCloseTo(want.emberGlow);
  });

  it('flickers the flame, light and embers together, but not dead ash', () => {
    expect(fireLook(20, 0.8)).toMatchObject({ flameHeight: 0.8, light: 2.8 * 0.8, emberGlow: 0.7 * 0.8 });
    expect(fireLook(0, 0.8)).toMatchObject({ light: 0.05, emberGlow: 0.05 });
  });
});

describe('the glow strength', () => {
  // sin(9t + 2.1·id) = 0 at t = 0, id = 0: the flicker's middle.
  it.each([
    { name: 'a fire with flames at night', fuel: 20, night: 1, want: 0.9 * 0.55 },
    { name: 'embers at night glow 45 %', fuel: 0.5, night: 1, want: 0.45 * 0.9 * 0.55 },
    { name: 'no glow by day although the fire burns', fuel: 20, night: 0, want: 0 },
    { name: 'barely dusk', fuel: 20, night: 0.001, want: 0 },
    { name: 'half way into dusk', fuel: 20, night: 0.5, want: 0.9 * 0.55 * 0.5 },
    { name: 'a dead fire', fuel: 0, night: 1, want: 0 },
  ])('$name', ({ fuel, night, want }) => {
    expect(glowStrength(fuel, 0, 0, night)).toBeCloseTo(want);
  });

  it('embers give 45 % of a full fire\'s glow at every moment', () => {
    for (const t of [0, 0.3, 1.7]) expect(glowStrength(0.5, t, 3, 1) / glowStrength(20, t, 3, 1)).toBeCloseTo(0.45);
  });
});

describe('the glow over the ground', () => {
  const open = () => false;
  const world = (x: number, y: number) => x >= 0 && y >= 0 && x < 100 && y < 100;
  const value = (texels: Float32Array, dx: number, dy: number) => texels[(dy + GLOW_HALF) * GLOW_TILES + dx + GLOW_HALF]!;

  it('falls off with distance and stops past 2.56 units', () => {
    const t = glowTexels(50, 50, world, open);
    expect(value(t, 0, 0)).toBe(1);
    expect(value(t, 4, 0)).toBeCloseTo(Math.exp(-1 / (2 * 0.64)));
    expect(value(t, 10, 0)).toBeGreaterThan(0); // 2.5 units
    expect(value(t, 11, 0)).toBe(0); // 2.75 units
    expect(value(t, 8, 7)).toBe(0); // 2.66 units
    expect(value(t, -11, -11)).toBe(0);
  });

  it('gives nothing outside the world', () => {
    const t = glowTexels(1, 1, world, open);
    expect(value(t, -2, 0)).toBe(0);
    expect(value(t, -1, 0)).toBeGreaterThan(0);
  });

  it('stops at a wall and leaves the ground behind it dark, but lights around its end', () => {
    // A wall along x = 53 from y = 48 to 52.
    const wall = (x: number, y: number) => x === 53 && y >= 48 && y <= 52;
    const t = glowTexels(50, 50, world, wall);
    expect(value(t, 3, 0)).toBe(0); // the wall itself
    expect(value(t, 5, 0)).toBe(0); // behind it
    expect(value(t, 2, 0)).toBeGreaterThan(0); // in front of it
    expect(value(t, 5, 5)).toBeGreaterThan(0); // past its end
  });
});

describe('the straight line between tiles', () => {
  it.each([
    { name: 'along a row', to: [4, 0], blocked: [[2, 0]], clear: false },
    { name: 'the far end itself does not block', to: [4, 0], blocked: [[4, 0]], clear: true },
    { name: 'a diagonal passes exactly through the corners', to: [3, 3], blocked: [[1, 0], [0, 1]], clear: true },
    { name: 'a diagonal is stopped on it', to: [3, 3], blocked: [[2, 2]], clear: false },
    { name: 'a shallow line steps along x first', to: [4, 1], blocked: [[1, 0]], clear: false },
  ])('$name', ({ to, blocked, clear }) => {
    const blocks = (x: number, y: number) => blocked.some(([bx, by]) => bx === x && by === y);
    expect(clearLine(0, 0, to[0]!, to[1]!, blocks)).toBe(clear);
  });
});
