import { describe, expect, it } from 'vitest';
import { arcLift, flightSeconds, planArrow, stuckOpacity } from './arrow-flight';

/** random() answering the given values in turn. */
const answers = (...values: number[]): (() => number) => {
  let i = 0;
  return () => values[i++ % values.length]!;
};
const noTrees = (): boolean => false;

describe('arrow flights', () => {
  it('a hit flies to the wolf with an arc, in distance ÷ 7.5 seconds', () => {
    const plan = planArrow({ x: 0, y: 0 }, { x: 3, y: 4 }, true, answers(0.5), noTrees);
    expect(plan).toEqual({ endX: 3, endY: 4, end: 'wolf', arc: 0.3, seconds: 5 / 7.5 });
  });

  it.each([
    { name: 'overshoots 1 tile straight on', r: [0, 0.5], end: [11, 0] },
    { name: 'overshoots 3 tiles straight on', r: [1, 0.5], end: [13, 0] },
    { name: 'sideways by up to 0.8 tile', r: [0, 1], end: [11, 0.8] },
  ])('a miss in the open $name and lands in the ground', ({ r, end }) => {
    const plan = planArrow({ x: 0, y: 0 }, { x: 10, y: 0 }, false, answers(...r), noTrees);
    expect(plan.end).toBe('ground');
    expect(plan.endX).toBeCloseTo(end[0]!, 9);
    expect(plan.endY).toBeCloseTo(end[1]!, 9);
    expect(plan.arc).toBeCloseTo(0.3, 9);
  });

  it('a miss whose path crosses a tree sticks in the first tree, without an arc', () => {
    const trees = new Set(['6,0', '8,0']);
    const plan = planArrow({ x: 0, y: 0 }, { x: 4, y: 0 }, false, answers(1, 0.5), (x, y) => trees.has(`${x},${y}`));
    expect(plan).toMatchObject({ end: 'tree', endX: 6, endY: 0, arc: 0 });
    expect(plan.seconds).toBeCloseTo(6 / 7.5, 9);
  });

  it("the archer's own tile never stops the shot", () => {
    const plan = planArrow({ x: 0, y: 0 }, { x: 4, y: 0 }, false, answers(0, 0.5), (x, y) => x === 0 && y === 0);
    expect(plan.end).toBe('ground');
  });

  it.each([
    { distance: 0, seconds: 0.08 },
    { distance: 0.3, seconds: 0.08 },
    { distance: 15, seconds: 2 },
  ])('flies $distance tiles in $seconds s', ({ distance, seconds }) => {
    expect(flightSeconds(distance)).toBeCloseTo(seconds, 9);
  });

  it('the arc peaks midway and a stuck arrow fades over its last 0.6 s', () => {
    expect(arcLift(0.3, 0.5)).toBeCloseTo(0.3, 9);
    expect(arcLift(0.3, 0)).toBe(0);
    expect(stuckOpacity(2.4)).toBe(1);
    expect(stuckOpacity(2.7)).toBeCloseTo(0.5, 9);
    expect(stuckOpacity(3)).toBe(0);
  });
});
