import { Color } from 'three';
import { describe, expect, it } from 'vitest';
import {
  DAYLIGHT_KEYFRAMES,
  SEASON_TINTS,
  createDaylightCycle,
  createDaylightState,
  keyframePair,
  srgbHexToLinear,
  standardDayFraction,
  type LinearRgb,
} from './daylight';

function expectRgb(actual: LinearRgb, expected: LinearRgb): void {
  expect(actual.r).toBeCloseTo(expected.r, 12);
  expect(actual.g).toBeCloseTo(expected.g, 12);
  expect(actual.b).toBeCloseTo(expected.b, 12);
}

function mix(a: LinearRgb, b: LinearRgb, t: number): LinearRgb {
  return { r: a.r + (b.r - a.r) * t, g: a.g + (b.g - a.g) * t, b: a.b + (b.b - a.b) * t };
}

describe('sRGB colours into linear light', () => {
  it('matches the conversion three.js applies to hex colours', () => {
    for (const hex of [0x000000, 0xffffff, 0x0e1116, 0x1b2236, 0xc8784a, 0xb9c9e2, 0x010203]) {
      const c = new Color(hex);
      expectRgb(srgbHexToLinear(hex), { r: c.r, g: c.g, b: c.b });
    }
  });
});

describe('keyframe lookup', () => {
  it.each([
    // frac, i, j, t
    [0, 0, 1, 0],
    [0.03, 0, 1, 0.5],
    [0.06, 1, 2, 0],
    [0.4, 3, 4, 0],
    [0.55, 3, 4, 0.5],
    [0.82, 5, 6, 0.5],
    [0.93, 7, 0, 0],
    [0.95, 7, 0, 0.02 / 0.07],
    [0.999, 7, 0, 0.069 / 0.07],
  ])('day fraction %s lies between keyframes %i and %i at %s', (frac, i, j, t) => {
    const pair = keyframePair(frac);
    expect([pair.i, pair.j]).toEqual([i, j]);
    expect(pair.t).toBeCloseTo(t, 12);
  });

  it('pairs a fraction before the first keyframe across the wrap', () => {
    const pair = keyframePair(0.05, [0.1, 0.5, 0.9]);
    expect([pair.i, pair.j]).toEqual([2, 0]);
    expect(pair.t).toBeCloseTo((0.05 + 1 - 0.9) / (0.1 + 1 - 0.9), 12);
  });
});

describe('daylight through the day', () => {
  const cycle = createDaylightCycle();
  const prepared = DAYLIGHT_KEYFRAMES.map((k) => ({
    sky: srgbHexToLinear(k.sky),
    ambient: srgbHexToLinear(k.ambient.hex),
    sun: srgbHexToLinear(k.sun.hex),
    ambientIntensity: k.ambient.intensity,
    sunIntensity: k.sun.intensity,
  }));

  it('shows each keyframe exactly at its own fraction', () => {
    const out = createDaylightState();
    DAYLIGHT_KEYFRAMES.forEach((key, index) => {
      cycle.compute(key.frac, null, out);
      const k = prepared[index]!;
      expectRgb(out.sky, k.sky);
      expectRgb(out.ambientSky, k.ambient);
      expectRgb(out.sun, k.sun);
      expect(out.ambientIntensity).toBeCloseTo(k.ambientIntensity, 12);
      expect(out.sunIntensity).toBeCloseTo(k.sunIntensity, 12);
      expectRgb(out.ambientGround, mix({ r: 0, g: 0, b: 0 }, k.ambient, 0.55));
    });
  });

  it('blends linearly between keyframes, including the night wrapping into dawn', () => {
    const out = createDaylightState();
    // Halfway between the dusk keyframe (0.78) and the night one (0.86).
    cycle.compute(0.82, null, out);
    expectRgb(out.sky, mix(prepared[5]!.sky, prepared[6]!.sky, 0.5));
    expect(out.sunIntensity).toBeCloseTo((0.85 + 0.32) / 2, 12);

    const t = 0.02 / 0.07;
    cycle.compute(0.95, null, out);
    expectRgb(out.sky, mix(prepared[7]!.sky, prepared[0]!.sky, t));
    expectRgb(out.sun, mix(prepared[7]!.sun, prepared[0]!.sun, t));
    expect(out.ambientIntensity).toBeCloseTo(0.28 + (0.36 - 0.28) * t, 12);
  });

  it.each([
    [1.25, 0.25],
    [7.95, 0.95],
    [-0.75, 0.25],
    [1, 0],
  ])('treats day fraction %s as %s', (fraction, equivalent) => {
    const a = cycle.compute(fraction, 'summer', createDaylightState());
    const b = cycle.compute(equivalent, 'summer', createDaylightState());
    expectRgb(a.sky, b.sky);
    expectRgb(a.ambientSky, b.ambientSky);
    expectRgb(a.ambientGround, b.ambientGround);
    expectRgb(a.sun, b.sun);
    expect(a.ambientIntensity).toBeCloseTo(b.ambientIntensity, 12);
    expect(a.sunIntensity).toBeCloseTo(b.sunIntensity, 12);
  });

  it('tints sky, ambient and sun by the season and scales both strengths', () => {
    const plain = cycle.compute(0.4, null, createDaylightState());
    for (const [season, tint] of Object.entries(SEASON_TINTS)) {
      const tinted = cycle.compute(0.4, season, createDaylightState());
      const c = srgbHexToLinear(tint.color);
      const times = (v: LinearRgb): LinearRgb => ({ r: v.r * c.r, g: v.g * c.g, b: v.b * c.b });
      expectRgb(tinted.sky, times(plain.sky));
      expectRgb(tinted.ambientSky, times(plain.ambientSky));
      expectRgb(tinted.sun, times(plain.sun));
      expectRgb(tinted.ambientGround, mix({ r: 0, g: 0, b: 0 }, tinted.ambientSky, 0.55));
      expect(tinted.ambientIntensity).toBeCloseTo(0.72 * tint.mul, 12);
      expect(tinted.sunIntensity).toBeCloseTo(1.24 * tint.mul, 12);
    }
  });

  it.each([[undefined], [null], ['monsoon'], ['Winter'], ['toString']])(
    'applies no tint for season %s',
    (season) => {
      const plain = cycle.compute(0.3, null, createDaylightState());
      expect(cycle.compute(0.3, season, createDaylightState())).toEqual(plain);
    },
  );

  it('is clearly darker at night than at noon', () => {
    const noon = cycle.compute(0.4, 'summer', createDaylightState());
    const night = cycle.compute(0.9, 'summer', createDaylightState());
    const luminance = (c: LinearRgb): number => 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
    expect(luminance(noon.sky)).toBeGreaterThan(luminance(night.sky) * 10);
    expect(noon.sunIntensity).toBeGreaterThan(night.sunIntensity * 4);
  });

  it('writes into the record it is given and returns that same record', () => {
    const out = createDaylightState();
    const sky = out.sky;
    expect(cycle.compute(0.5, 'fall', out)).toBe(out);
    expect(out.sky).toBe(sky);
  });
});

describe('time of day on the standard schedule', () => {
  it.each([
    // phase index, share of the phase elapsed, standard day fraction
    [0, 0, 0],
    [0, 0.5, 0.05],
    [1, 0, 0.1],
    [1, 0.5, 0.4],
    [2, 0.5, 0.75],
    [3, 0, 0.8],
    [3, 0.5, 0.9],
    [3, 1, 1],
  ])('phase %i at %s maps to %s', (phase, progress, expected) => {
    expect(standardDayFraction(phase, progress)).toBeCloseTo(expected, 12);
  });

  it('puts a winter dusk on the standard dusk although the winter day is shorter', () => {
    // Winter: morning 30 s, day 120 s, evening 30 s, night 120 s. Halfway
    // through the winter evening is 165 s into the day (0.55 of it), yet it
    // must show the standard evening's colours at 0.75.
    expect(standardDayFraction(2, 15 / 30)).toBeCloseTo(0.75, 12);
  });
});
