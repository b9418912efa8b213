import { describe, expect, it } from 'vitest';
import { craftCostLine, craftFigures, parseCraftCount, type OpenOrderInput } from './craft-counts';

const timber = { input: 'wood', inputPerUnit: 1, upTo: true };
const block = { input: 'stone', inputPerUnit: 3, upTo: false };
const timberOrder = (remaining: number): OpenOrderInput => ({ input: 'wood', inputPerUnit: 1, remainingOutput: remaining });
const blockOrder = (remaining: number): OpenOrderInput => ({ input: 'stone', inputPerUnit: 3, remainingOutput: remaining });

describe('the Craft menu\'s figures', () => {
  it.each([
    // item, held, orders, available, reserved, max, any affordable
    ['5 wood with a timber order of 3 left', timber, 5, [timberOrder(3)], 2, 3, 2, true],
    ['carried and stored wood, floored', timber, 7.6, [], 7, 0, 7, true],
    ['stone orders reserve 3 a block, rounded up per order', block, 20, [blockOrder(2), blockOrder(1)], 11, 9, 3, true],
    ['orders of the other input reserve nothing', timber, 4, [blockOrder(5)], 4, 0, 4, true],
    ['orders reserving more than is held leave none, not a negative amount', timber, 2, [timberOrder(5)], 0, 5, 1, false],
    ['two stone is not one block; Max still offers 1', block, 2, [], 2, 0, 1, false],
    ['nothing held', timber, 0, [], 0, 0, 1, false],
  ] as const)('%s', (_, item, held, orders, available, reserved, max, any) => {
    const figures = craftFigures(item.input, item.inputPerUnit, held, orders);
    expect(figures).toMatchObject({ available, reserved, max, anyAffordable: any });
  });

  it('writes the cost line with "up to" for timber and the reserved part only when something is reserved', () => {
    const reserved = craftFigures('wood', 1, 5, [timberOrder(3)]);
    expect(craftCostLine(timber, 2, reserved)).toEqual({ text: 'up to 2 wood — you have 2 (3 reserved)', affordable: true });
    expect(craftCostLine(timber, 3, reserved)).toEqual({ text: 'up to 3 wood — you have 2 (3 reserved)', affordable: false });
    const stone = craftFigures('stone', 3, 7, []);
    expect(craftCostLine(block, 2, stone)).toEqual({ text: '6 stone — you have 7', affordable: true });
    expect(craftCostLine(block, 3, stone).affordable).toBe(false);
  });

  it.each([
    ['1', 1], ['12', 12], [' 7 ', 7], ['', 1], ['0', 1], ['-4', 1], ['2.5', 2], ['abc', 1], ['1e3', 1000], ['1e30', 999999999],
  ])('reads the count field "%s" as %i', (text, count) => {
    expect(parseCraftCount(text)).toBe(count);
  });
});
