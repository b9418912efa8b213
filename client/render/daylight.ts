// Day-night lighting: the eight keyframes of the day, the season tints, and the
// interpolation between them. Plain numbers only, so the whole cycle is checked
// without a GPU; the scene renderer copies the result into its three.js objects.

export interface LinearRgb {
  r: number;
  g: number;
  b: number;
}

export interface DaylightKeyframe {
  readonly frac: number;
  readonly sky: number;
  readonly ambient: { readonly hex: number; readonly intensity: number };
  readonly sun: { readonly hex: number; readonly intensity: number };
}

export type SeasonName = 'spring' | 'summer' | 'fall' | 'winter';

export interface SeasonTint {
  readonly color: number;
  readonly mul: number;
}

// The dawn-to-night cycle on the standard phase schedule: morning [0, 0.1),
// day [0.1, 0.7), evening [0.7, 0.8), night [0.8, 1). After the last entry the
// night wraps into the next dawn.
export const DAYLIGHT_KEYFRAMES: readonly DaylightKeyframe[] = [
  { frac: 0, sky: 0x1b2236, ambient: { hex: 0x3a4a6a, intensity: 0.36 }, sun: { hex: 0x6f7ea6, intensity: 0.28 } },
  { frac: 0.06, sky: 0x55506a, ambient: { hex: 0xd9a98a, intensity: 0.55 }, sun: { hex: 0xffb778, intensity: 0.95 } },
  { frac: 0.12, sky: 0xa8c9df, ambient: { hex: 0xfff8ec, intensity: 0.66 }, sun: { hex: 0xffefd2, intensity: 1.08 } },
  { frac: 0.4, sky: 0xc1dcef, ambient: { hex: 0xfffaef, intensity: 0.72 }, sun: { hex: 0xfff3dc, intensity: 1.24 } },
  { frac: 0.7, sky: 0xa8c9df, ambient: { hex: 0xffecd8, intensity: 0.64 }, sun: { hex: 0xffe2b8, intensity: 1.04 } },
  { frac: 0.78, sky: 0xc8784a, ambient: { hex: 0xe0a070, intensity: 0.5 }, sun: { hex: 0xff7a3a, intensity: 0.85 } },
  { frac: 0.86, sky: 0x2c2e48, ambient: { hex: 0x4a5578, intensity: 0.36 }, sun: { hex: 0x6f7ea6, intensity: 0.32 } },
  { frac: 0.93, sky: 0x12172a, ambient: { hex: 0x2e3a5c, intensity: 0.28 }, sun: { hex: 0x55668f, intensity: 0.18 } },
];

export const SEASON_TINTS: Readonly<Record<SeasonName, SeasonTint>> = {
  spring: { color: 0xf1ffe4, mul: 1.04 },
  summer: { color: 0xfff1d2, mul: 1.08 },
  fall: { color: 0xffc99a, mul: 0.96 },
  winter: { color: 0xb9c9e2, mul: 0.8 },
};

// The hemisphere light's ground colour is always this share of its sky colour.
export const HEMISPHERE_GROUND_SHARE = 0.55;

/** One sRGB channel (0..1) into linear light, the same curve three.js uses. */
export function srgbChannelToLinear(c: number): number {
  return c < 0.04045 ? c * 0.0773993808 : Math.pow(c * 0.9478672986 + 0.0521327014, 2.4);
}

export function srgbHexToLinear(hex: number): LinearRgb {
  return {
    r: srgbChannelToLinear(((hex >> 16) & 255) / 255),
    g: srgbChannelToLinear(((hex >> 8) & 255) / 255),
    b: srgbChannelToLinear((hex & 255) / 255),
  };
}

export interface KeyframePair {
  i: number;
  j: number;
  t: number;
}

/**
 * The two keyframes a day fraction in [0, 1) lies between and how far along.
 * Past the last keyframe the pair is (last, first) over the span to 1 + first.
 */
export function keyframePair(
  frac: number,
  fracs: readonly number[] = DAYLIGHT_KEYFRAMES.map((k) => k.frac),
  out: KeyframePair = { i: 0, j: 0, t: 0 },
): KeyframePair {
  const n = fracs.length;
  const first = fracs[0]!;
  const last = fracs[n - 1]!;
  if (frac < first) {
    out.i = n - 1;
    out.j = 0;
    out.t = (frac + 1 - last) / (first + 1 - last);
    return out;
  }
  for (let i = 0; i < n - 1; i++) {
    const next = fracs[i + 1]!;
    if (frac < next) {
      const here = fracs[i]!;
      out.i = i;
      out.j = i + 1;
      out.t = (frac - here) / (next - here);
      return out;
    }
  }
  out.i = n - 1;
  out.j = 0;
  out.t = (frac - last) / (first + 1 - last);
  return out;
}

/** The fractional part of a day fraction, always in [0, 1) for finite input. */
export function dayFractionPart(dayFraction: number): number {
  return dayFraction - Math.floor(dayFraction);
}

interface PreparedKeyframe {
  frac: number;
  sky: LinearRgb;
  ambient: LinearRgb;
  ambientIntensity: number;
  sun: LinearRgb;
  sunIntensity: number;
}

export interface Daylight {
  sky: LinearRgb;
  ambientSky: LinearRgb;
  ambientGround: LinearRgb;
  ambientIntensity: number;
  sun: LinearRgb;
  sunIntensity: number;
}

export function createDaylightState(): Daylight {
  return {
    sky: { r: 0, g: 0, b: 0 },
    ambientSky: { r: 0, g: 0, b: 0 },
    ambientGround: { r: 0, g: 0, b: 0 },
    ambientIntensity: 0,
    sun: { r: 0, g: 0, b: 0 },
    sunIntensity: 0,
  };
}

export interface DaylightCycle {
  /** Fills `out` for the given day fraction and season; allocates nothing. */
  compute(dayFraction: number, season: string | null | undefined, out: Daylight): Daylight;
}

function lerpInto(out: LinearRgb, a: LinearRgb, b: LinearRgb, t: number): void {
  out.r = a.r + (b.r - a.r) * t;
  out.g = a.g + (b.g - a.g) * t;
  out.b = a.b + (b.b - a.b) * t;
}

function multiplyInto(out: LinearRgb, by: LinearRgb): void {
  out.r *= by.r;
  out.g *= by.g;
  out.b *= by.b;
}

/**
 * Converts the keyframe and tint colours to linear light once; every later
 * `compute` only interpolates between the prepared values.
 */
export function createDaylightCycle(
  keyframes: readonly DaylightKeyframe[] = DAYLIGHT_KEYFRAMES,
  tints: Readonly<Record<string, SeasonTint>> = SEASON_TINTS,
): DaylightCycle {
  const prepared: PreparedKeyframe[] = keyframes.map((k) => ({
    frac: k.frac,
    sky: srgbHexToLinear(k.sky),
    ambient: srgbHexToLinear(k.ambient.hex),
    ambientIntensity: k.ambient.intensity,
    sun: srgbHexToLinear(k.sun.hex),
    sunIntensity: k.sun.intensity,
  }));
  const fracs = prepared.map((k) => k.frac);
  const preparedTints = new Map<string, { color: LinearRgb; mul: number }>();
  for (const name of Object.keys(tints)) {
    const tint = tints[name]!;
    preparedTints.set(name, { color: srgbHexToLinear(tint.color), mul: tint.mul });
  }
  const pair: KeyframePair = { i: 0, j: 0, t: 0 };

  return {
    compute(dayFraction, season, out) {
      keyframePair(dayFractionPart(dayFraction), fracs, pair);
      const a = prepared[pair.i]!;
      const b = prepared[pair.j]!;
      const t = pair.t;
      lerpInto(out.sky, a.sky, b.sky, t);
      lerpInto(out.ambientSky, a.ambient, b.ambient, t);
      lerpInto(out.sun, a.sun, b.sun, t);
      out.ambientIntensity = a.ambientIntensity + (b.ambientIntensity - a.ambientIntensity) * t;
      out.sunIntensity = a.sunIntensity + (b.sunIntensity - a.sunIntensity) * t;
      const tint = season == null ? undefined : preparedTints.get(season);
      if (tint !== undefined) {
        multiplyInto(out.sky, tint.color);
        multiplyInto(out.ambientSky, tint.color);
        multiplyInto(out.sun, tint.color);
        out.ambientIntensity *= tint.mul;
        out.sunIntensity *= tint.mul;
      }
      out.ambientGround.r = out.ambientSky.r * HEMISPHERE_GROUND_SHARE;
      out.ambientGround.g = out.ambientSky.g * HEMISPHERE_GROUND_SHARE;
      out.ambientGround.b = out.ambientSky.b * HEMISPHERE_GROUND_SHARE;
      return out;
    },
  };
}

// Where morning, day, evening and night start and end on the standard schedule.
export const STANDARD_PHASE_BOUNDS: readonly number[] = [0, 0.1, 0.7, 0.8, 1];

/**
 * Maps a time of day on any phase schedule onto the standard schedule, so that
 * dawn and dusk colours line up with the phases rather than with the clock.
 * `phaseIndex` is 0..3 (morning, day, evening, night) and `progress` the share
 * of that phase already elapsed.
 */
export function standardDayFraction(phaseIndex: number, progress: number): number {
  const i = Math.min(3, Math.max(0, Math.floor(phaseIndex)));
  const p = Math.min(1, Math.max(0, progress));
  const start = STANDARD_PHASE_BOUNDS[i]!;
  const end = STANDARD_PHASE_BOUNDS[i + 1]!;
  return start + (end - start) * p;
}
