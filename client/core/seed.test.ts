import { describe, expect, it } from 'vitest';
import { newGameSeed } from './seed';

describe('new-game seed', () => {
  it('is an integer from 1 to 4294967294', () => {
    const cases: Array<[number, number]> = [
      [0, 1],
      [0.5, 2147483647],
      [0.9999999999999999, 4294967294],
      [1 / 4294967295, 1],
    ];
    for (const [draw, seed] of cases) expect(newGameSeed(() => draw)).toBe(seed);
  });
});
