// The roof height field and ridge caps as tables, the fade and the R key (no WebGL).

import { describe, expect, it } from 'vitest';
import { liftFor, maximalRectangles, roofField } from './roof-field';
import { buildRoofGroup, ridgeCaps } from './roof-geometry';
import { fadeStep, isRoofToggleKey, ROOF_FADED } from './roof-renderer';

const flat = (): number => 8;
const box = (x0: number, y0: number, w: number, d: number): Array<[number, number]> => {
  const out: Array<[number, number]> = [];
  for (let y = y0; y < y0 + d; y++) for (let x = x0; x < x0 + w; x++) out.push([x, y]);
  return out;
};
const ctx = { seed: 7, originX: 0, originZ: 0, heightAt: flat };

describe('roof height field', () => {
  it('a room 3 deep and 5 long: eaves at 0.1, inner rows at 0.3, a flat centre row under a 0.21 cap with two king posts', () => {
    const tiles = box(10, 20, 5, 3);
    const field = roofField(tiles, flat);
    expect(field.base).toBeCloseTo((8 + 1) * 0.25 + 1.25, 12);
    for (let i = 10; i <= 15; i++) {
      expect([20, 21, 22, 23].map((j) => field.cornerLift(i, j))).toEqual([0.1, 0.1 + 0.2, 0.1 + 0.2, 0.1]);
    }
    expect(field.ridges).toHaveLength(1);
    expect(field.ridges[0]).toMatchObject({ distance: 1, wide: true });
    expect(field.ridges[0]!.lift).toBeCloseTo(0.3, 12);
    const set = new Set(tiles.map(([x, y]) => `${x},${y}`));
    const caps = ridgeCaps(field, (x, y) => set.has(`${x},${y}`), ctx);
    expect(caps).toHaveLength(1);
    expect(caps[0]!.halfWidth).toBeCloseTo(0.21, 12);
    expect(caps[0]!.alongX).toBe(true);
    expect(caps[0]!.from).toBeCloseTo(10 * 0.25 - 0.1, 12);
    expect(caps[0]!.to).toBeCloseTo(15 * 0.25 + 0.1, 12);
    expect(caps[0]!.kingPosts).toBe(2);
    expect(buildRoofGroup(tiles, new Set(), ctx).built.count).toBeGreaterThan(tiles.length * 4);
  });

  it('a box deeper than long ridges along z; an even depth ridges on a line of corner points', () => {
    const field = roofField(box(0, 0, 3, 6), flat);
    expect(field.rects[0]!.alongX).toBe(false);
    expect([0, 1, 2, 3].map((i) => field.cornerLift(i, 2))).toEqual([0.1, 0.30000000000000004, 0.30000000000000004, 0.1]);
    const even = roofField(box(0, 0, 6, 4), flat);
    expect(even.ridges[0]).toMatchObject({ distance: 2, wide: false });
    expect(even.cornerLift(3, 2)).toBeCloseTo(0.5, 12);
    const caps = ridgeCaps(even, () => true, ctx);
    expect(caps[0]!.halfWidth).toBeCloseTo(0.085, 12);
  });

  it('lifts stop at the highest ridge', () => {
    expect(liftFor(0)).toBe(0.1);
    expect(liftFor(3)).toBeCloseTo(0.7, 12);
    expect(liftFor(20)).toBe(1.5);
  });

  it('an L-shaped room is two maximal rectangles meeting in a valley at the larger distance', () => {
    // A 7 × 3 wing along x and a 3 × 6 wing along z sharing the 3 × 3 corner.
    const tiles = [...box(0, 0, 7, 3), ...box(0, 3, 3, 3)];
    const set = new Set(tiles.map(([x, y]) => `${x},${y}`));
    const rects = maximalRectangles((x, y) => set.has(`${x},${y}`), 0, 0, 6, 5);
    expect(rects.map((r) => [r.x0, r.y0, r.x1, r.y1, r.alongX])).toEqual([
      [0, 0, 6, 2, true],
      [0, 0, 2, 5, false],
    ]);
    const field = roofField(tiles, flat);
    expect(field.breadthFirst).toBe(false);
    // Inside the shared corner each wing's own distance applies where it is larger.
    expect(field.cornerDistance(1, 1)).toBe(1);
    expect(field.cornerDistance(2, 1)).toBe(1);
    expect(field.cornerDistance(1, 2)).toBe(1);
    // At the inner corner of the L the z wing is 1 from its eave, the x wing 0: the valley takes 1.
    expect(field.cornerDistance(3, 3)).toBe(0);
    expect(field.cornerDistance(2, 3)).toBe(1);
    expect(field.cornerDistance(3, 2)).toBe(1);
    expect(field.ridges.map((r) => r.distance)).toEqual([1, 1]);
  });
});

describe('roof fade and toggle', () => {
  it('eases 18 % an update toward 0.12 and back', () => {
    let o = 1;
    for (let i = 0; i < 3; i++) o = fadeStep(o, ROOF_FADED);
    expect(o).toBeCloseTo(ROOF_FADED + (1 - ROOF_FADED) * 0.82 ** 3, 12);
    for (let i = 0; i < 60; i++) o = fadeStep(o, ROOF_FADED);
    expect(o).toBeCloseTo(0.12, 4);
  });

  it('R without modifiers toggles, not with Shift or while typing', () => {
    const key = (over: Partial<KeyboardEvent> & { target?: unknown }): boolean =>
      isRoofToggleKey({ key: 'r', shiftKey: false, ctrlKey: false, altKey: false, metaKey: false, target: null, ...over } as KeyboardEvent);
    expect(key({})).toBe(true);
    expect(key({ key: 'R' })).toBe(true);
    expect(key({ shiftKey: true })).toBe(false);
    expect(key({ ctrlKey: true })).toBe(false);
    expect(key({ key: 'e' })).toBe(false);
    expect(key({ target: { tagName: 'input' } as unknown as EventTarget })).toBe(false);
    expect(key({ target: { tagName: 'DIV', isContentEditable: true } as unknown as EventTarget })).toBe(false);
  });
});
