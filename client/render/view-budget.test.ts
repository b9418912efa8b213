import { describe, expect, it } from 'vitest';
import { clampManualPixelRatio, clampShadowMapSize, defaultPixelRatio, sunShadowFrame } from './view-budget';

describe('the pixel-ratio budget', () => {
  it.each([
    // device ratio, width, height, expected default ratio
    [2, 3840, 2160, Math.sqrt(12_000_000 / 8_294_400)],
    [2, 1920, 1080, 2],
    [3, 800, 600, 2],
    [1, 1920, 1080, 1],
    [0.5, 800, 600, 1],
    [2, 7680, 4320, 1],
    [1.5, 0, 0, 1.5],
    [Number.NaN, 800, 600, 1],
  ])('dpr %s at %i × %i gives %s', (dpr, width, height, expected) => {
    expect(defaultPixelRatio(dpr, width, height)).toBeCloseTo(expected, 12);
  });

  it('keeps a 4K frame at dpr 2 within twelve million pixels', () => {
    const ratio = defaultPixelRatio(2, 3840, 2160);
    expect(ratio).toBeCloseTo(1.2028, 4);
    expect(3840 * ratio * 2160 * ratio).toBeLessThanOrEqual(12_000_000 + 1e-6);
  });

  it.each([
    [0.1, 0.25],
    [5, 4],
    [1.5, 1.5],
    ['1.5', 1.5],
    [Infinity, 4],
    [-3, 0.25],
    ['abc', null],
    [Number.NaN, null],
    [{}, null],
  ])('a manual ratio of %j becomes %s', (input, expected) => {
    expect(clampManualPixelRatio(input)).toBe(expected);
  });
});

describe('the shadow-map size', () => {
  it.each([
    [5000, 4096],
    [100, 256],
    [1023.6, 1024],
    ['512', 512],
    ['big', 2048],
    [Number.NaN, 2048],
  ])('a request of %j with 2048 in force gives %i', (size, expected) => {
    expect(clampShadowMapSize(size, 2048)).toBe(expected);
  });
});

describe('the sun shadow frustum', () => {
  const direction = { x: 0.48, y: 0.6, z: 0.64 };

  it.each([
    [0, 1.15],
    [-5, 1.15],
    [30, 34.5],
    [70, 80.5],
    [200, 80.5],
  ])('stream radius %s gives half-size %s', (radius, half) => {
    const frame = sunShadowFrame(0, 0, 0, radius, direction);
    expect(frame.half).toBeCloseTo(half, 12);
    expect(frame.distance).toBeCloseTo(half + 40, 12);
    expect(frame.near).toBe(1);
    expect(frame.far).toBeCloseTo(half + 40 + half + 40, 12);
  });

  it('places the sun up the fixed sun direction from the target', () => {
    const frame = sunShadowFrame(10, 2, -4, 30, direction);
    expect(frame.sunX).toBeCloseTo(10 + 0.48 * 74.5, 12);
    expect(frame.sunY).toBeCloseTo(2 + 0.6 * 74.5, 12);
    expect(frame.sunZ).toBeCloseTo(-4 + 0.64 * 74.5, 12);
  });
});
