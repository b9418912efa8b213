import { describe, expect, it } from 'vitest';
import type { PerfSample } from '../core/frame-loop';
import { compactNumber, figureColour, recordSpike, spikeAge, spikeKind, type Spike } from './perf-overlay';

const frame = (simMs: number, reconcileMs: number, renderMs: number, day = 3): PerfSample => ({
  frameDt: (simMs + reconcileMs + renderMs + 2) / 1000,
  simMs,
  reconcileMs,
  renderMs,
  ticks: 1,
  systems: new Map([['jobs', simMs * 0.5], ['hunger', simMs * 0.1], ['health', simMs * 0.3], ['cold', 0.01]]),
  info: null,
  sceneChildren: 0,
  sizes: null,
  day,
});

describe('spikes', () => {
  it.each([
    [30, 20, 25, null],
    [31, 0, 0, 'sim'],
    [10, 21, 0, 'recon'],
    [10, 0, 26, 'draw'],
    [31, 40, 26, 'recon'],
    [50, 40, 26, 'sim'],
  ])('sim %i recon %i draw %i → %s', (sim, recon, draw, kind) => {
    expect(spikeKind(sim, recon, draw)).toBe(kind);
  });

  it('merges a spike of the same kind within 500 ms, keeping the worst frame; another kind or a later one is new', () => {
    const list: Spike[] = [];
    expect(recordSpike(list, frame(5, 5, 5), 0)).toBe(false);
    recordSpike(list, frame(40, 0, 0), 1000);
    recordSpike(list, frame(70, 0, 0), 1300);
    recordSpike(list, frame(35, 0, 0), 1700);
    expect(list).toHaveLength(1);
    expect(list[0]).toMatchObject({ kind: 'sim', count: 3, simMs: 70, at: 1000, last: 1700 });
    expect(list[0]!.steps.map(([name]) => name)).toEqual(['jobs', 'health', 'hunger']);
    recordSpike(list, frame(0, 0, 30), 1800);
    recordSpike(list, frame(40, 0, 0), 1900);
    recordSpike(list, frame(40, 0, 0), 2500);
    expect(list.map((s) => [s.kind, s.count])).toEqual([['sim', 3], ['draw', 1], ['sim', 1], ['sim', 1]]);
  });

  it('keeps at most 50, dropping the oldest', () => {
    const list: Spike[] = [];
    for (let i = 0; i < 60; i++) recordSpike(list, frame(40, 0, 0, i), i * 1000);
    expect(list).toHaveLength(50);
    expect(list[0]!.day).toBe(10);
  });
});

describe('overlay figures', () => {
  it.each([
    [999, '999'],
    [1000, '1.0K'],
    [15420, '15.4K'],
    [2_345_678, '2.35M'],
  ])('%i reads %s', (n, text) => {
    expect(compactNumber(n)).toBe(text);
  });

  it.each([
    [3400, '3.4s'],
    [42_900, '42s'],
    [125_000, '2m5s'],
    [3_725_000, '1h2m'],
  ])('an age of %i ms reads %s', (ms, text) => {
    expect(spikeAge(ms)).toBe(text);
  });

  it.each([
    ['fps', 60, '#9ee493'], ['fps', 50, '#ffd166'], ['fps', 30, '#ff7a7a'],
    ['worstFrame', 21.9, '#9ee493'], ['worstFrame', 22, '#ffd166'], ['worstFrame', 33, '#ff7a7a'],
    ['ticks', 1, '#9ee493'], ['ticks', 2, '#ffd166'], ['ticks', 4, '#ff7a7a'],
    ['step', 3.9, '#9ee493'], ['step', 4, '#ffd166'], ['step', 12, '#ff7a7a'],
  ] as const)('%s %d is %s', (figure, value, colour) => {
    expect(figureColour(figure, value)).toBe(colour);
  });
});
