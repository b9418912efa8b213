// The roof height field and ridge caps as tables, the fade and the R key (no WebGL).

import { describe, expect, it } from 'vitest';
import { liftFor, maximalRectangles, roofField } from './roof-field';
import { buildRoofGroup, ridgeCaps, thatchCourses } from './roof-geometry';
import { createMeshBuilder } from './mesh-builder';
import { roofTune } from './roof-field';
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

describe('thatch courses', () => {
  // Tile (4, 6) on the north eave of a roof: lifts 0.1 at its north corners, 0.3 at its south ones.
  const tile = (over: Partial<Parameters<typeof thatchCourses>[1]> = {}): Parameters<typeof thatchCourses>[1] => {
    const base = 3;
    const lift = [0.1, 0.1, 0.3, 0.3];
    const corner = (k: number): [number, number] => [(4 + (k === 1 || k === 2 ? 1 : 0)) * 0.25, (6 + (k >= 2 ? 1 : 0)) * 0.25];
    const pts = [0, 1, 2, 3].map((k) => [corner(k)[0], base + lift[k]! - (k < 2 ? 0.09 : 0), corner(k)[1] + (k < 2 ? -0.13 : 0)] as [number, number, number]);
    return {
      seed: 7, x: 4, y: 6, lift, pts, open: { n: true, e: false, s: false, w: false }, base, tone: 1, course: 0, built: true,
      thatch: [0.5, 0.4, 0.2], tune: { ...roofTune, tuftChance: 1 }, corner, ...over,
    };
  };
  /** Triangles whose three corners share one z (standing faces across the slope). */
  const standing = (b: ReturnType<typeof createMeshBuilder>): number[][] => {
    const out: number[][] = [];
    for (let i = 0; i < b.positions.length; i += 9) {
      const z = [b.positions[i + 2]!, b.positions[i + 5]!, b.positions[i + 8]!];
      if (Math.abs(z[0]! - z[1]!) < 1e-9 && Math.abs(z[0]! - z[2]!) < 1e-9) out.push([b.positions[i + 1]!, b.positions[i + 4]!, b.positions[i + 7]!]);
    }
    return out;
  };

  it('an eave tile: a fringe, a course lying flatter than the roof with a riser of 0.4 of its rise, and a tuft', () => {
    const b = createMeshBuilder();
    expect(thatchCourses(b, tile())).toBe(true);
    // Fringe 2, course 2, riser 2, tuft 1.
    expect(b.count).toBe(7);
    const riser = standing(b).flat();
    // At the open eave the course starts on the tile edge: the riser stands from 3.1 up by 0.4 of the
    // course's rise (0.2 over the tile, its far boundary jittered by up to 0.16 of a course).
    expect(Math.min(...riser)).toBeCloseTo(3.1, 9);
    const rise = Math.max(...riser) - 3.1;
    expect(rise).toBeGreaterThanOrEqual(0.4 * 0.2 * 0.84 - 1e-9);
    expect(rise).toBeLessThanOrEqual(0.4 * 0.2 * 1.16 + 1e-9);
  });

  it('a planned roof lays the courses without tufts; hips and flat tiles are not laid as courses', () => {
    const planned = createMeshBuilder();
    thatchCourses(planned, tile({ built: false }));
    expect(planned.count).toBe(6);
    expect(thatchCourses(createMeshBuilder(), tile({ lift: [0.3, 0.3, 0.3, 0.3] }))).toBe(false);
    expect(thatchCourses(createMeshBuilder(), tile({ lift: [0.1, 0.3, 0.3, 0.3] }))).toBe(false);
  });

  it('a boundary shared by two tiles is jittered the same way in both, so the courses meet', () => {
    // Tile (4, 7) above, its low edge shared with the first tile's high edge (closed there).
    const lower = createMeshBuilder();
    thatchCourses(lower, tile({ tune: { ...roofTune, tuftChance: 0 } }));
    const upperCorner = (k: number): [number, number] => [(4 + (k === 1 || k === 2 ? 1 : 0)) * 0.25, (7 + (k >= 2 ? 1 : 0)) * 0.25];
    const upper = createMeshBuilder();
    thatchCourses(upper, tile({
      y: 7, lift: [0.3, 0.3, 0.5, 0.5], corner: upperCorner, open: { n: false, e: false, s: false, w: false }, tune: { ...roofTune, tuftChance: 0 },
      pts: [0, 1, 2, 3].map((k) => [upperCorner(k)[0], 3 + [0.3, 0.3, 0.5, 0.5][k]!, upperCorner(k)[1]] as [number, number, number]),
    }));
    const zs = (b: ReturnType<typeof createMeshBuilder>): number[] => b.positions.filter((_, i) => i % 3 === 2);
    // The lower tile's highest z is where the upper tile's riser stands.
    const meet = Math.max(...zs(lower));
    expect(meet).not.toBeCloseTo(8 * 0.25 - 0.25, 6);
    expect(Math.min(...zs(upper))).toBeCloseTo(meet, 9);
  });
});
