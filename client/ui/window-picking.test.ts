import { describe, expect, it } from 'vitest';
import { colonistAt, windowTargetAt, type PickableThings } from './window-picking';

const things: PickableThings = {
  racks: [{ id: 4, cells: [10, 10, 11, 10, 12, 10] }],
  stations: [{ id: 7, x: 20, y: 20 }, { id: 8, x: 11, y: 11 }],
  zones: [
    { id: 1, tiles: [[30, 30, 0], [31, 30, 0]] },
    { id: 2, tiles: [[34, 30, 0]] },
  ],
};

describe('which window a double-click opens', () => {
  it.each([
    ['a rack cell', [{ x: 12, y: 10 }], { kind: 'rack', id: 4 }],
    ['a station', [{ x: 20, y: 20 }], { kind: 'station', id: 7 }],
    ['the raised pick finds the station', [{ x: 20, y: 21 }, { x: 20, y: 20 }], { kind: 'station', id: 7 }],
    ['the rack before the station', [{ x: 11, y: 11 }, { x: 11, y: 10 }], { kind: 'rack', id: 4 }],
    ['a crate under the raised pick before a zone in reach', [{ x: 32, y: 30 }, { x: 34, y: 30 }], { kind: 'storage', id: 2 }],
    ['a zone tile 2 away', [{ x: 33, y: 32 }], { kind: 'storage', id: 1 }],
    ['the nearer zone', [{ x: 33, y: 30 }], { kind: 'storage', id: 2 }],
    ['a zone 3 away is too far', [{ x: 37, y: 30 }], null],
    ['nothing picked', [null, null], null],
  ])('%s', (_name, tiles, target) => {
    expect(windowTargetAt(tiles, things)).toEqual(target);
  });
});

describe('the colonist under the pointer', () => {
  const colonists = [{ id: 1, x: 10.2, y: 9.8 }, { id: 2, x: 40, y: 40 }, { id: 3, x: 41, y: 40 }];
  // Each tile projects to 10 px per tile on both axes.
  const project = (x: number, y: number) => ({ x: x * 10, y: y * 10 });
  it.each([
    ['standing on the ground pick', { x: 0, y: 0 }, [{ x: 10, y: 10 }], 1],
    ['standing on the raised pick', { x: 0, y: 0 }, [{ x: 5, y: 5 }, { x: 10, y: 10 }], 1],
    ['the nearest projected within reach', { x: 408, y: 400 }, [null], 3],
    ['too far from every one', { x: 300, y: 300 }, [{ x: 30, y: 30 }], null],
  ])('%s', (_name, pointer, tiles, id) => {
    expect(colonistAt(pointer, tiles, colonists, project)).toBe(id);
  });
});
