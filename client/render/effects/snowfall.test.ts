import { describe, expect, it } from 'vitest';
import { FLAKES, createSnowfall } from './snowfall';

describe('snowfall', () => {
  it('starts and stops over about 15 s, and flakes stay within reach of the target', () => {
    const snow = createSnowfall();
    const target = { x: 10, y: 2, z: -4 };
    for (let i = 0; i < 30; i++) snow.update(0.1, target, true);
    const early = snow.readout().active;
    expect(early).toBeGreaterThan(0);
    expect(early).toBeLessThan(FLAKES / 2);
    for (let i = 0; i < 900; i++) snow.update(0.1, target, true);
    expect(snow.readout().active).toBeGreaterThan(FLAKES * 0.95);
    // The day ends: the fall thins out over the next seconds rather than stopping at once.
    for (let i = 0; i < 50; i++) snow.update(0.1, target, false);
    const fading = snow.readout().active;
    expect(fading).toBeGreaterThan(FLAKES * 0.5);
    expect(fading).toBeLessThan(FLAKES);
    for (let i = 0; i < 900; i++) snow.update(0.1, target, false);
    expect(snow.readout().active).toBeLessThan(5);
    // Paused (dt 0) nothing moves.
    const before = snow.readout();
    snow.update(0, target, true);
    expect(snow.readout()).toEqual(before);
    expect(snow.group.position.toArray()).toEqual([10, 2, -4]);
    snow.dispose();
  });
});
