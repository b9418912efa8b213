import { describe, expect, it } from 'vitest';
import { orderCount } from './crafting-window';

describe('the crafting count field', () => {
  it.each([
    ['3', 3], ['1', 1], ['0', 1], ['-2', 1], ['', 1], ['2.7', 2], ['abc', 1], ['1e9', 999], ['Infinity', 1],
  ])('"%s" orders %d', (text, count) => {
    expect(orderCount(text)).toBe(count);
  });
});
