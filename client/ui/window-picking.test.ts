import { describe, expect, it } from 'vitest';
import { windowTargetAt, type PickableThings } from './window-picking';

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
    ['a zone tile 2 away', [{ x: 33, y: 32 }], { kind: 'storage', id: 1 }],
    ['the nearer zone', [{ x: 33, y: 30 }], { kind: 'storage', id: 2 }],
    ['a zone 3 away is too far', [{ x: 37, y: 30 }], null],
    ['nothing picked', [null, null], null],
  ])('%s', (_name, tiles, target) => {
    expect(windowTargetAt(tiles, things)).toEqual(target);
  });
});
