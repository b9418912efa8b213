import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { GAMEPLAY_TIPS } from './gameplay-tips';
import { FADE_MS, ROTATE_MS, createRotation, tipCounter } from './tips-rotator';

const timers = {
  setInterval: (callback: () => void, ms: number) => setInterval(callback, ms),
  clearInterval: (handle: unknown) => clearInterval(handle as ReturnType<typeof setInterval>),
  setTimeout: (callback: () => void, ms: number) => setTimeout(callback, ms),
  clearTimeout: (handle: unknown) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

function rotationWith(reducedMotion: boolean, first = 54) {
  const shown: number[] = [];
  const fades: boolean[] = [];
  const rotation = createRotation({
    count: 56, first, reducedMotion, timers,
    view: { show: (i) => void shown.push(i), fading: (on) => void fades.push(on) },
  });
  return { rotation, shown, fades };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('the tips rotator', () => {
  it('holds 56 tips with the two bodies quoted as they are', () => {
    expect(GAMEPLAY_TIPS).toHaveLength(56);
    expect(GAMEPLAY_TIPS[0]!.title).toBe("You don't control colonists directly.");
    expect(GAMEPLAY_TIPS[55]!.title).toBe('Some colonists are just bad sleepers.');
    expect(GAMEPLAY_TIPS.find((tip) => tip.title === 'Grain never spoils.')!.body).toBe(
      'Fish, berries, and mushrooms rot in a few days — farm grain to build a winter store that keeps forever.',
    );
    expect(GAMEPLAY_TIPS.find((tip) => tip.title === 'Mind the waterline when you dig.')!.body).toBe(
      'A pit below sea level stays a dry quarry while its walls hold — cut through to the sea or a lake and the whole pit floods at once.',
    );
    for (const tip of GAMEPLAY_TIPS) expect(tip.body.length).toBeGreaterThan(20);
  });

  it.each([
    [0, '01/56'],
    [9, '10/56'],
    [55, '56/56'],
  ])('counter for index %i reads %s', (index, text) => {
    expect(tipCounter(index, 56)).toBe(text);
  });

  it('advances every 10 s with a 220 ms fade, wraps, and waits while hovered', () => {
    const { rotation, shown, fades } = rotationWith(false);
    rotation.start();
    vi.advanceTimersByTime(ROTATE_MS);
    expect(fades).toEqual([true]);
    expect(shown).toEqual([54]);
    vi.advanceTimersByTime(FADE_MS);
    expect(shown).toEqual([54, 55]);
    expect(fades).toEqual([true, false]);
    vi.advanceTimersByTime(ROTATE_MS);
    vi.advanceTimersByTime(FADE_MS);
    expect(shown.at(-1)).toBe(0);
    rotation.setHovered(true);
    vi.advanceTimersByTime(3 * ROTATE_MS);
    expect(shown.at(-1)).toBe(0);
    rotation.setHovered(false);
    rotation.stop();
    vi.advanceTimersByTime(3 * ROTATE_MS);
    expect(shown).toHaveLength(3);
  });

  it('NEXT changes at once and restarts the 10 s', () => {
    const { rotation, shown } = rotationWith(false, 3);
    rotation.start();
    vi.advanceTimersByTime(9000);
    rotation.next();
    vi.advanceTimersByTime(FADE_MS);
    expect(shown).toEqual([3, 4]);
    vi.advanceTimersByTime(9000);
    expect(shown).toEqual([3, 4]);
    vi.advanceTimersByTime(1000);
    vi.advanceTimersByTime(FADE_MS);
    expect(shown).toEqual([3, 4, 5]);
  });

  it('with reduced motion never advances by itself and never fades', () => {
    const { rotation, shown, fades } = rotationWith(true, 10);
    rotation.start();
    vi.advanceTimersByTime(10 * ROTATE_MS);
    expect(shown).toEqual([10]);
    rotation.next();
    expect(shown).toEqual([10, 11]);
    expect(fades).toEqual([]);
  });
});
