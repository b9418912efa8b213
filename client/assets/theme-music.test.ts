import { describe, expect, it } from 'vitest';
import { BAR_SECONDS, LOOP_SECONDS, SAMPLE_RATE, SCALE, buildThemeWav, renderTheme, themeScore } from './theme-music';

const samples = renderTheme();
const wav = buildThemeWav();

/** Energy of one frequency over a stretch of samples (Goertzel). */
function power(from: number, to: number, hz: number): number {
  const k = (2 * Math.cos((2 * Math.PI * hz) / SAMPLE_RATE));
  let s1 = 0;
  let s2 = 0;
  for (let i = from; i < to; i++) {
    const s0 = samples[i]! + k * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return (s1 * s1 + s2 * s2 - k * s1 * s2) / (to - from) ** 2;
}

describe('the theme', () => {
  it('is a 16-bit mono PCM WAV at 32000 Hz, 26 s long', () => {
    const view = new DataView(wav.buffer);
    const text = (at: number, n: number) => String.fromCharCode(...wav.subarray(at, at + n));
    expect([text(0, 4), text(8, 4), text(12, 4), text(36, 4)]).toEqual(['RIFF', 'WAVE', 'fmt ', 'data']);
    expect([view.getUint16(20, true), view.getUint16(22, true), view.getUint32(24, true), view.getUint16(34, true)]).toEqual([1, 1, 32000, 16]);
    expect(view.getUint32(40, true)).toBe(wav.length - 44);
    expect(LOOP_SECONDS).toBe(26);
    expect((wav.length - 44) / 2 / SAMPLE_RATE).toBe(26);
  });

  it('never clips and is the same bytes every build', () => {
    let peak = 0;
    for (const s of samples) peak = Math.max(peak, Math.abs(s));
    expect(peak).toBeLessThan(0.9);
    expect(peak).toBeGreaterThan(0.8);
    expect(buildThemeWav()).toEqual(wav);
  });

  it('joins its end to its start without a click', () => {
    const last = samples[samples.length - 1]!;
    expect(Math.abs(samples[0]!)).toBeLessThan(1e-3);
    expect(Math.abs(last)).toBeLessThan(1e-3);
    // No jump across the seam larger than the loudest ordinary step in the piece.
    let biggestStep = 0;
    for (let i = 1; i < samples.length; i++) biggestStep = Math.max(biggestStep, Math.abs(samples[i]! - samples[i - 1]!));
    expect(Math.abs(samples[0]! - last)).toBeLessThan(biggestStep / 10);
  });

  it('puts every note on the C major scale', () => {
    for (const note of themeScore()) expect(SCALE).toContain(note.midi % 12);
  });

  it('sounds the chord of each bar: the first bar rings C, not C sharp', () => {
    const bar = Math.round(BAR_SECONDS * SAMPLE_RATE);
    const c3 = 130.81;
    const cSharp3 = 138.59;
    expect(power(0, bar, c3)).toBeGreaterThan(20 * power(0, bar, cSharp3));
    // The last bar's G chord: G2 in the bass against A flat.
    const last = samples.length - bar;
    expect(power(last, samples.length, 98.0)).toBeGreaterThan(20 * power(last, samples.length, 103.83));
  });
});
