// The structure models' numbers and tone rules: dimensions, colours, the tone tables and the run pattern
// that makes blocks of 2 to 4 wall tiles (or planks, or flagstones) read slightly lighter and darker.
// Pure functions of the world seed and tile coordinates, so every rebuild of a group looks the same.

import { Color } from 'three';

export const TILE = 0.25;
export const WALL_HEIGHT = 1.25;
export const WALL_BASE_BAND = 0.175;
export const WALL_TOP_BAND = 0.15;
export const WALL_COURSE = 0.155;
export const WALL_INSET = 0.05;
export const FLOOR_LIFT = 0.01;
export const FLOOR_SLAB = 0.045;
/** A floor's top above its column: what every renderer stands things on. */
export const FLOOR_THICKNESS = FLOOR_LIFT + FLOOR_SLAB;
export const WIDE_SEAM = 0.02125;
export const NARROW_SEAM = 0.01375;
export const FLAG_JOINT = 0.0175;
export const KERB_WIDTH = 0.04;
export const KERB_HEIGHT = 0.027;
export const KERB_GAP = 0.015;
export const GRAVEL_STONE_LIFT = 0.0135;

export const COURSE_TONES = [1.08, 0.93, 1.02, 0.9, 1.05, 0.965] as const;
export const BASE_BAND_TONE = 0.8;
export const TOP_BAND_TONE = 1.15;
export const POST_PANEL_TONES = [1.17, 1.08, 1.12] as const;
export const TIMBER_ROW_TONES = [1.08, 0.9, 1.02, 0.87, 1.05, 0.95] as const;
export const FLAG_ROW_TONES = [1.05, 0.9, 1, 0.86, 1.04, 0.94] as const;

export interface RunSettings {
  min: number;
  span: number;
  amplitude: number;
}
export const WALL_RUN: RunSettings = { min: 2, span: 3, amplitude: 0.05 };
export const TIMBER_RUN: RunSettings = { min: 4, span: 5, amplitude: 0.075 };
export const FLAG_RUN: RunSettings = { min: 1, span: 2, amplitude: 0.07 };

/** Colours as sRGB hex; three converts them into the working colour space once. */
export const STRUCTURE_COLOURS = {
  wall: 0x9a8c6e,
  timber: 0xc2a877,
  gravelBed: 0x776f64,
  gravelStone: 0x9c8d7c,
  flagstone: 0x938e86,
  kerb: 0x77716a,
  doorPlank: 0x7c5a32,
  doorFrame: 0x807254,
  doorCore: 0x2a1d12,
  doorIron: 0x4a443a,
  palisade: 0xb0894f,
  gatePost: 0x7a5a32,
  gateRail: 0x6b4f2c,
  ghost: 0x4aa3ff,
} as const;

const fract = (v: number): number => v - Math.floor(v);

/** The run hash: fract(sin((a + 1)·127.1 + (b + 1)·311.7 + seed·0.013) × 43758.5453). */
export function runHash(seed: number, a: number, b: number): number {
  return fract(Math.sin((a + 1) * 127.1 + (b + 1) * 311.7 + seed * 0.013) * 43758.5453);
}

/** The placement hash the terrain and flora share, with a salt. */
export function tileHash(seed: number, x: number, z: number, salt: number): number {
  return fract(Math.sin((x + 1) * 12.9898 + (z + 1) * 78.233 + salt * 37.719 + seed * 0.013) * 43758.5453);
}

export interface RunTone {
  tone: number;
  /** This position begins a run (a seam or joint falls on its low edge). */
  starts: boolean;
}

/** The tone of a position in a row: runs of min..min + span − 1, alternately lighter and darker. */
export function runTone(seed: number, row: number, position: number, settings: RunSettings): RunTone {
  const n = settings.min + Math.floor(runHash(seed, row, 9001) * settings.span);
  const p = (((Math.floor(runHash(seed, 0, 7717) * n) + row) % n) + n) % n;
  const k = Math.floor((position - p) / n);
  const size = (0.45 + 0.55 * runHash(seed, row, k)) * settings.amplitude;
  const tone = k % 2 === 0 ? 1 + size : 1 - size;
  return { tone, starts: (((position - p) % n) + n) % n === 0 };
}

/** A colour as linear RGB components, converted once. */
export function linearRgb(hex: number): [number, number, number] {
  const c = new Color(hex);
  return [c.r, c.g, c.b];
}

/** A colour with its HSL lightness moved by `offset` (the door and gate plank shades), as linear RGB. */
export function shadeRgb(hex: number, offset: number): [number, number, number] {
  const c = new Color(hex);
  const hsl = { h: 0, s: 0, l: 0 };
  c.getHSL(hsl);
  c.setHSL(hsl.h, hsl.s, Math.min(1, Math.max(0, hsl.l + offset)));
  return [c.r, c.g, c.b];
}
