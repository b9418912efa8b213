import { describe, expect, it } from 'vitest';
import {
  START_WIDTHS,
  beginPlacement,
  pressEscape,
  pressF,
  pressR,
  setRouteStart,
  variantOptions,
  wheelWidths,
  type PlacementState,
} from './placement-mode';

const after = (item: string, keys: string): PlacementState => {
  let state = beginPlacement(item);
  for (const key of keys) state = key === 'R' ? pressR(state) : pressF(state);
  return state;
};

describe('placement variants', () => {
  it.each<[string, string, object]>([
    ['door', '', { orientation: 'ew', swing: 'positive' }],
    ['door', 'R', { orientation: 'ns', swing: 'positive' }],
    ['door', 'RR', { orientation: 'ew', swing: 'negative' }],
    ['door', 'RRR', { orientation: 'ns', swing: 'negative' }],
    ['door', 'RRRR', { orientation: 'ew', swing: 'positive' }],
    // F jumps two: same orientation, the other swing, and back.
    ['gate', 'F', { orientation: 'ew', swing: 'negative' }],
    ['gate', 'RF', { orientation: 'ns', swing: 'negative' }],
    ['gate', 'FF', { orientation: 'ew', swing: 'positive' }],
    ['bed', 'R', { orientation: 'e' }],
    ['rack', 'RRR', { orientation: 'w' }],
    ['forge', 'RRRR', { orientation: 'n' }],
    // F flips doors and gates only.
    ['bench', 'F', { orientation: 'n' }],
    ['wall', 'RF', {}],
    ['campfire', 'R', {}],
  ])('%s after %j', (item, keys, options) => {
    expect(variantOptions(after(item, keys))).toEqual(options);
  });

  it('starts every placement at the first variant', () => {
    expect(after('door', 'RF').variant).not.toBe(0);
    expect(variantOptions(beginPlacement('door'))).toEqual({ orientation: 'ew', swing: 'positive' });
  });
});

describe('route mode and Escape', () => {
  it('R toggles route mode on the paving tools, not with Shift or mid-drag, and forgets the start', () => {
    const floor = beginPlacement('gravel');
    const route = pressR(floor);
    expect(route.route).toBe(true);
    expect(pressR(floor, { shift: true })).toBe(floor);
    expect(pressR(floor, { dragging: true })).toBe(floor);
    const started = setRouteStart(route, { x: 3, y: 4 });
    expect(started.routeStart).toEqual({ x: 3, y: 4 });
    expect(pressR(started)).toMatchObject({ route: false, routeStart: null });
    // Outside route mode a start means nothing.
    expect(setRouteStart(floor, { x: 1, y: 1 }).routeStart).toBeNull();
  });

  it('Escape clears a route start first, then leaves the placement', () => {
    const started = setRouteStart(pressR(beginPlacement('floor')), { x: 3, y: 4 });
    const cleared = pressEscape(started);
    expect(cleared).toMatchObject({ item: 'floor', route: true, routeStart: null });
    expect(pressEscape(cleared!)).toBeNull();
    expect(pressEscape(beginPlacement('wall'))).toBeNull();
  });
});

describe('paving widths', () => {
  it.each<[string, boolean, number[], { brush: number; route: number }]>([
    ['the start', false, [], { brush: 1, route: 4 }],
    ['wheel up widens the brush', false, [-100, -100], { brush: 3, route: 4 }],
    ['the brush stops at 1', false, [100, 100], { brush: 1, route: 4 }],
    ['the brush stops at 6', false, [-1, -1, -1, -1, -1, -1, -1, -1], { brush: 6, route: 4 }],
    ['route mode steps the route width', true, [-3, -3, -3], { brush: 1, route: 6 }],
    ['route width down to 1', true, [5, 5, 5, 5, 5], { brush: 1, route: 1 }],
    ['no delta, no step', false, [0, Number.NaN], { brush: 1, route: 4 }],
  ])('%s', (_, route, deltas, expected) => {
    expect(deltas.reduce((widths, delta) => wheelWidths(widths, route, delta), START_WIDTHS)).toEqual(expected);
  });
});
